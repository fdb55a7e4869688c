// Engine contracts: scene objects, their transforms and shown state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "unit/engine_fixture.h"

namespace tk {
namespace {

using namespace enginetest;

// ---- scene objects and transforms ------------------------------------------

struct HierarchyCase {
    // Also becomes the last part of the test's name, so gtest needs it unique within the suite and
    // made of letters, digits and underscores.
    const char* name;
    // The parent is made without a parent of its own, so these local values are its world values
    // too. The child's are relative to it; angles are in degrees.
    Vec3 parentPos, parentEuler, parentScale;
    Vec3 childLocal, childEuler;
    Vec3 wantPos;
    float wantAngleZ;
};
// A case prints as its name, as in the test's name; gtest would print its
// bytes, addresses among them, which change from build to build.
void PrintTo(const HierarchyCase& c, std::ostream* os) { *os << c.name; }

// EngineTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class Hierarchy : public EngineTest, public ::testing::WithParamInterface<HierarchyCase> {};

TEST_P(Hierarchy, WorldPositionAndRotationThroughTheParent) {
    const HierarchyCase& c = GetParam();
    Object& parent = make("Parent", c.parentPos);
    parent.setLocalEuler(c.parentEuler);
    parent.setLocalScale(c.parentScale);
    Object& child = make("Child", c.childLocal, &parent);
    child.setLocalEuler(c.childEuler);

    // The child's offset is scaled first, then turned, then moved by the parent's position.
    // RotatedAndScaled shows the order: (10,0) scaled by (2,1) is (20,0), and a quarter turn makes
    // that (0,20). Turning first would leave y at 10, as the scale of 2 would then act on a zero
    // x.
    expectNear(child.position(), c.wantPos);
    EXPECT_LT(angleGap(child.eulerAngles().z, c.wantAngleZ), 1e-3f) << child.eulerAngles().z;

    // Setting the world position back finds the same local position.
    Vec3 before = child.localPosition();
    // The setter has to undo the parent's move, turn and scale in reverse order. Any step undone
    // wrongly would leave a local position other than the one read just before.
    child.setPosition(child.position());
    expectNear(child.localPosition(), before);
    // A world position set through the parent is read back as set.
    child.setPosition({-40, 75, 0});
    expectNear(child.position(), {-40, 75, 0});
    // Turning in the world must not shift the object, so the position set above is checked once
    // more afterwards.
    child.setEulerAngles({0, 0, 33});
    EXPECT_LT(angleGap(child.eulerAngles().z, 33), 1e-3f);
    expectNear(child.position(), {-40, 75, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, Hierarchy,
    ::testing::Values(
        HierarchyCase{"Moved", {100, 50, 0}, {}, {1, 1, 1}, {10, 20, 0}, {}, {110, 70, 0}, 0},
        HierarchyCase{"Rotated", {100, 50, 0}, {0, 0, 90}, {1, 1, 1}, {10, 0, 0}, {0, 0, 30}, {100, 60, 0}, 120},
        HierarchyCase{"Scaled", {100, 50, 0}, {}, {2, 3, 1}, {10, 10, 0}, {}, {120, 80, 0}, 0},
        HierarchyCase{"RotatedAndScaled", {0, 0, 0}, {0, 0, 90}, {2, 1, 1}, {10, 0, 0}, {0, 0, -45}, {0, 20, 0}, 45},
        HierarchyCase{"Mirrored", {0, 0, 0}, {0, 180, 0}, {1, 1, 1}, {10, 5, 0}, {}, {-10, 5, 0}, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// A scaled grandparent stretches its whole subtree along its own axes, also
// where a rotated parent turns the child's offset onto the other axis.
TEST_F(EngineTest, ScaleOfAGrandparentAppliesAfterTheParentsRotation) {
    Object& grand = make("Grand", {100, 0, 0});
    grand.setLocalScale({1, 3, 1});
    Object& parent = make("Parent", {0, 10, 0}, &grand);
    parent.setLocalEuler({0, 0, 90});
    Object& child = make("Child", {10, 0, 0}, &parent);
    // Parent space: (0,10) + rot90(10,0) = (0,20); grandparent's scale: (0,60).
    expectNear(child.position(), {100, 60, 0});
    // The way back undoes one ancestor at a time: less the grandparent's place (30,90), its scale
    // divided out (30,30), less the parent's place (30,20), turned back by 90 degrees (20,-30).
    // One combined scale for both ancestors could not give this, because the stretch lies across
    // the parent's turn.
    child.setPosition({130, 90, 0});
    expectNear(child.position(), {130, 90, 0});
}

// The world place of a point, worked out afresh up the whole chain from
// the local transforms, as a check on what the objects keep.
Vec3 walkedPoint(const Object& o, Vec3 p) {
    // Each level applies its own scale, turn and move, in that order, and hands the result to the
    // level above. For the leaf's origin in the unchanged chain below: (0,5), (10,5), (10,15),
    // then (110,15).
    for (const Object* a = &o; a; a = a->parent()) {
        const Vec3 s = a->localScale();
        p = a->localPosition() + Quat::fromEuler(a->localEuler()).rotate({p.x * s.x, p.y * s.y, p.z * s.z});
    }
    return p;
}

// An ancestor's turn stands on the left of the product, so the object's own turn is applied first.
// Scale takes no part in it.
Quat walkedTurn(const Object& o) {
    const Quat local = Quat::fromEuler(o.localEuler());
    return o.parent() ? walkedTurn(*o.parent()) * local : local;
}

// What an object answers about its place in the world follows every
// change above it: a kept answer is never a stale one.
TEST_F(EngineTest, WorldTransformFollowsEveryChangeAboveIt) {
    // The expected place is written out by hand for the child alone; the other objects are checked
    // against the walk up the chain.
    struct Case {
        const char* what;
        std::function<void(Object& grand, Object& parent, Object& child, Object& other)> change;
        Vec3 wantChild;
    };
    const Case cases[] = {
        {"nothing", [](Object&, Object&, Object&, Object&) {}, {110, 10, 0}},
        {"parent moved",
         [](Object&, Object& p, Object&, Object&) {
             p.setLocalPosition({0, 20, 0});
         },
         {110, 20, 0}},
        {"grandparent moved",
         [](Object& g, Object&, Object&, Object&) {
             g.setLocalPosition({200, 0, 0});
         },
         {210, 10, 0}},
        {"parent turned",
         [](Object&, Object& p, Object&, Object&) {
             p.setLocalEuler({0, 0, 90});
         },
         {100, 20, 0}},
        {"grandparent scaled",
         [](Object& g, Object&, Object&, Object&) {
             g.setLocalScale({2, 3, 1});
         },
         {120, 30, 0}},
        {"parent placed in the world",
         [](Object&, Object& p, Object&, Object&) {
             p.setPosition({50, 50, 0});
         },
         {60, 50, 0}},
        {"parent turned in the world",
         [](Object&, Object& p, Object&, Object&) {
             p.setEulerAngles({0, 0, 180});
         },
         {90, 10, 0}},
        {"child to the top", [](Object&, Object&, Object& c, Object&) { c.setParent(nullptr); }, {10, 0, 0}},
        {"child under another", [](Object&, Object&, Object& c, Object& o) { c.setParent(&o); }, {290, 300, 0}},
        {"parent under another", [](Object&, Object& p, Object&, Object& o) { p.setParent(&o); }, {290, 290, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, so that one change never carries over into the next.
        Object& grand = make("Grand", {100, 0, 0});
        Object& parent = make("Parent", {0, 10, 0}, &grand);
        Object& child = make("Child", {10, 0, 0}, &parent);
        Object& leaf = make("Leaf", {0, 5, 0}, &child);
        Object& other = make("Other", {300, 300, 0});
        other.setLocalEuler({0, 0, 180});
        // Asked once before the change, so that a kept answer exists.
        expectNear(leaf.position(), {110, 15, 0});
        c.change(grand, parent, child, other);
        expectNear(child.position(), c.wantChild);
        for (Object* o : {&parent, &child, &leaf}) {
            SCOPED_TRACE(o->name);
            // The leaf is two levels or more below most of the changes, so this fails if a change
            // reaches only the direct children.
            expectNear(o->position(), walkedPoint(*o, {}));
            expectNear(o->transformPoint({3, -4, 0}), walkedPoint(*o, {3, -4, 0}));
            // The inverse is given a point from the walk, not from transformPoint, so two errors
            // that cancel each other cannot pass.
            expectNear(o->inverseTransformPoint(walkedPoint(*o, {3, -4, 0})), {3, -4, 0});
            // Rotations are compared by what they do to two axes, since a quaternion and its
            // negative are the same turn. The third axis follows from these two.
            expectNear(o->rotation().rotate({1, 0, 0}), walkedTurn(*o).rotate({1, 0, 0}));
            expectNear(o->rotation().rotate({0, 1, 0}), walkedTurn(*o).rotate({0, 1, 0}));
        }
        for (Object* o : {&grand, &other}) scene().destroy(o);
        scene().flushDestroyed();
    }
}

TEST_F(EngineTest, EulerAnglesInDegreesRoundTrip) {
    struct Case {
        Vec3 set, want;
    };
    const Case cases[] = {
        {{0, 0, 30}, {0, 0, 30}},     {{0, 0, -90}, {0, 0, 270}},   {{0, 0, 450}, {0, 0, 90}},
        {{10, 20, 30}, {10, 20, 30}}, {{-30, 0, 0}, {330, 0, 0}},   {{0, 135, 0}, {0, 135, 0}},
        {{45, 60, 75}, {45, 60, 75}}, {{0, 180, 30}, {0, 180, 30}},
    };
    Object& parent = make("Parent");
    // With the parent at 40 degrees the child's world angles differ from its local ones: a world z
    // of 30 needs a local z of -10.
    parent.setLocalEuler({0, 0, 40});
    Object& child = make("Child", {}, &parent);
    for (const Case& c : cases) {
        for (Object* o : {&parent, &child}) {
            // Setting the parent's world angles replaces its 40 degrees. They are put back at the
            // end of its turn, so the child is tested under the same parent in every case.
            Vec3 keep = parent.localEuler();
            o->setEulerAngles(c.set);
            Vec3 got = o->eulerAngles();
            EXPECT_LT(angleGap(got.x, c.want.x), 2e-3f) << o->name << " " << got.x;
            EXPECT_LT(angleGap(got.y, c.want.y), 2e-3f) << o->name << " " << got.y;
            EXPECT_LT(angleGap(got.z, c.want.z), 2e-3f) << o->name << " " << got.z;
            // Holds the reading of z to one full turn from zero: -90 must come back as 270, and
            // 450 as 90.
            EXPECT_GE(got.z, 0.0f);
            EXPECT_LT(got.z, 360.0f);
            if (o == &parent) parent.setLocalEuler(keep);
        }
    }
    // Straight up or down (x = 90) the angles are not unique: the rotation is.
    child.setEulerAngles({90, 0, 40});
    Quat want = Quat::fromEuler({90, 0, 40});
    Quat got = Quat::fromEuler(child.eulerAngles());
    // Three axes turned alike prove the same rotation, whichever angles were read back.
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) expectNear(got.rotate(v), want.rotate(v));
}

struct TranslateCase {
    const char* name;
    // Both angles are local; move is along the object's own axes, and want is the resulting shift
    // in the world.
    Vec3 parentEuler, euler, move, want;
};
// gtest finds this through the argument's type, so it has to stay in the namespace of
// TranslateCase.
void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }

class Translate : public EngineTest, public ::testing::WithParamInterface<TranslateCase> {};

// translate() moves along the object's own axes: "left" of a turned object
// is not the canvas's left.
TEST_P(Translate, AlongTheObjectsOwnAxes) {
    const TranslateCase& c = GetParam();
    Object& parent = make("Parent", {200, 100, 0});
    parent.setLocalEuler(c.parentEuler);
    Object& o = make("Mover", {}, &parent);
    o.setLocalEuler(c.euler);
    // The parent stands away from the origin, so the shift is measured from here. Its turn counts
    // as well: in BothTurned 45 and 45 add up to 90 degrees, and (0,10) becomes (-10,0).
    Vec3 start = o.position();
    o.translate(c.move);
    expectNear(o.position() - start, c.want);
}

INSTANTIATE_TEST_SUITE_P(Transforms, Translate,
                         ::testing::Values(TranslateCase{"Plain", {}, {}, {-10, 0, 0}, {-10, 0, 0}},
                                           TranslateCase{"TurnedQuarter", {}, {0, 0, 90}, {-10, 0, 0}, {0, -10, 0}},
                                           TranslateCase{"TurnedHalf", {}, {0, 0, 180}, {-10, 5, 0}, {10, -5, 0}},
                                           TranslateCase{"FlippedAboutY", {}, {0, 180, 0}, {-10, 0, 0}, {10, 0, 0}},
                                           TranslateCase{"ParentTurned", {0, 0, 90}, {}, {-10, 0, 0}, {0, -10, 0}},
                                           TranslateCase{
                                               "BothTurned", {0, 0, 45}, {0, 0, 45}, {0, 10, 0}, {-10, 0, 0}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineTest, ShownStateFollowsTheHierarchy) {
    Object& root = make("Root");
    Object& mid = make("Mid", {}, &root);
    Object& leaf = make("Leaf", {}, &mid);
    leaf.addComponent<Life>();
    frames();
    // The later counts build on this one step, hence the assert.
    ASSERT_EQ(countOf("Leaf:update"), 1);

    root.setActive(false);
    // Hiding an ancestor leaves the objects' own flags alone; only the answer for the whole
    // hierarchy changes.
    EXPECT_TRUE(mid.activeSelf());
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(mid.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    frames();
    EXPECT_EQ(countOf("Leaf:update"), 1) << "a hidden ancestor stops the steps";

    root.setActive(true);
    mid.setActive(false);
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    // The leaf shows again without a call on itself, as every flag from it up to the root is now
    // set.
    mid.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    frames();
    EXPECT_EQ(countOf("Leaf:update"), 2);
    // Being hidden and shown again resumes the updates but does not start the component a second
    // time.
    EXPECT_EQ(countOf("Leaf:start"), 1);
}

TEST_F(EngineTest, ReparentingKeepsTheLocalTransformAndRefusesACycle) {
    Object& a = make("A", {100, 0, 0});
    Object& b = make("B", {0, 100, 0});
    Object& c = make("C", {5, 5, 0}, &a);
    c.setParent(&b);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_TRUE(a.children().empty());
    ASSERT_EQ(b.childCount(), 1);
    // The local (5,5) is kept and now counts from b, so the world place jumps from (105,5) to
    // (5,105).
    expectNear(c.position(), {5, 105, 0});

    // Were it accepted, b and c would be each other's parent, and a walk up the parents would
    // never end. The refusal must leave both links as they were.
    b.setParent(&c);  // under its own child: refused
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    c.setParent(nullptr);
    EXPECT_EQ(c.parent(), nullptr);
    // The roots are a, b and c: the refused call must not have taken b out, and c must have joined
    // when it lost its parent.
    EXPECT_EQ(scene().roots().size(), 3u);
}

}  // namespace
}  // namespace tk
