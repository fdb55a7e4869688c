#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tk {
namespace {

constexpr float kStep = PhysicsWorld::kStep;

BodyDef box(Vec3 pos, bool dynamic, bool trigger, float w = 20, float h = 20) {
    BodyDef d;
    d.position = pos;
    d.dynamic = dynamic;
    d.trigger = trigger;
    d.w = w;
    d.h = h;
    return d;
}

BodyDef drivenTrigger(Vec3 pos) { return box(pos, false, true); }

BodyDef weightless(BodyDef d) {
    d.gravityScale = 0;
    return d;
}

std::string describe(const std::vector<ContactEvent>& events) {
    std::string s;
    for (const ContactEvent& e : events)
        s += (e.begin ? "begin(" : "end(") + std::to_string(e.a) + "," + std::to_string(e.b) + ") ";
    return s.empty() ? "none" : s;
}

// Exactly one event, between a and b (in either order), of the given kind.
void expectOne(const std::vector<ContactEvent>& events, int a, int b, bool begin) {
    ASSERT_EQ(events.size(), 1u) << describe(events);
    EXPECT_EQ(events[0].begin, begin) << describe(events);
    EXPECT_EQ(std::set<int>({events[0].a, events[0].b}), std::set<int>({a, b})) << describe(events);
}

void expectNear(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// ---- contacts ------------------------------------------------------------

struct OtherKind {
    const char* name;
    bool dynamic, trigger;
};
// A case prints as its name, as in the test's name; gtest would print its
// bytes, addresses among them, which change from build to build.
void PrintTo(const OtherKind& c, std::ostream* os) { *os << c.name; }

class TriggerMeetsEveryKind : public ::testing::TestWithParam<OtherKind> {};

// A driven trigger placed onto another collider by setTransform begins a
// contact at the next step, reports it once, and a teleport away ends it
// exactly once. The other collider is never pushed by the trigger.
TEST_P(TriggerMeetsEveryKind, BeginOnceThenEndOnceAfterTeleport) {
    const OtherKind k = GetParam();
    PhysicsWorld w;
    const Vec3 home(-400, 0);
    const Vec3 spot(200, 100);
    const int trig = w.createBody(drivenTrigger(home));
    const int other = w.createBody(weightless(box(spot, k.dynamic, k.trigger)));

    // Long enough at rest for Box2D to put bodies to sleep, were it allowed.
    for (int i = 0; i < 100; ++i) w.step();
    EXPECT_TRUE(w.takeContacts().empty());

    w.setTransform(trig, spot + Vec3(5, -5), 0);
    EXPECT_TRUE(w.takeContacts().empty()) << "contacts come from the step only";
    w.step();
    expectOne(w.takeContacts(), trig, other, true);

    for (int i = 0; i < 3; ++i) {
        w.setTransform(trig, spot + Vec3(5, -5), 0);
        w.step();
    }
    EXPECT_TRUE(w.takeContacts().empty()) << "an ongoing contact is not reported again";

    w.setTransform(trig, home, 0);
    w.step();
    expectOne(w.takeContacts(), trig, other, false);
    w.step();
    EXPECT_TRUE(w.takeContacts().empty());

    expectNear(w.position(other), spot, 1e-3f);
    expectNear(w.velocity(other), Vec3(), 1e-6f);
    expectNear(w.position(trig), home, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggerMeetsEveryKind,
                         ::testing::Values(OtherKind{"DrivenTrigger", false, true},
                                           OtherKind{"DrivenSolid", false, false},
                                           OtherKind{"DynamicSolid", true, false},
                                           OtherKind{"DynamicTrigger", true, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Dragged across a trigger a few pixels per step, then released and jumped
// back: one begin while dragging, one end at the jump.
TEST(PhysicsContacts, DragOverThenJumpBack) {
    PhysicsWorld w;
    const int fixed = w.createBody(drivenTrigger(Vec3(100, 0)));
    const int dragged = w.createBody(drivenTrigger(Vec3(0, 0)));
    std::vector<ContactEvent> all;
    for (float x = 0; x <= 100; x += 4) {
        w.setTransform(dragged, Vec3(x, 0), 0);
        w.step();
        for (const ContactEvent& e : w.takeContacts()) all.push_back(e);
    }
    expectOne(all, fixed, dragged, true);

    w.setTransform(dragged, Vec3(0, 0), 0);
    w.step();
    expectOne(w.takeContacts(), fixed, dragged, false);
}

struct Overlap {
    const char* name;
    BodyDef::Shape shape;
    float w, h, angle;
    Vec3 other;  // centre of a 20 x 20 driven trigger; ours sits at the origin
    bool touch;
};
void PrintTo(const Overlap& c, std::ostream* os) { *os << c.name; }

class PhysicsGeometry : public ::testing::TestWithParam<Overlap> {};

// Sizes and angles are canvas pixels and degrees: the colliders touch where
// they are drawn (edges within a pixel), not at some other scale.
TEST_P(PhysicsGeometry, TouchesWhereDrawn) {
    const Overlap c = GetParam();
    PhysicsWorld w;
    BodyDef d = drivenTrigger(Vec3());
    d.shape = c.shape;
    d.w = c.w;
    d.h = c.h;
    d.angle = c.angle;
    const int ours = w.createBody(d);
    const int other = w.createBody(drivenTrigger(c.other));
    w.step();
    const auto events = w.takeContacts();
    if (c.touch) expectOne(events, ours, other, true);
    else EXPECT_TRUE(events.empty()) << describe(events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsGeometry,
    ::testing::Values(Overlap{"BoxesOverlapByOnePixel", BodyDef::Shape::Box, 20, 20, 0, Vec3(19, 0), true},
                      Overlap{"BoxesApartByOnePixel", BodyDef::Shape::Box, 20, 20, 0, Vec3(21, 0), false},
                      Overlap{"TallBoxReachesUp", BodyDef::Shape::Box, 10, 60, 0, Vec3(0, 39), true},
                      Overlap{"TallBoxEndsBelow", BodyDef::Shape::Box, 10, 60, 0, Vec3(0, 41), false},
                      Overlap{"CircleOverlapsByOnePixel", BodyDef::Shape::Circle, 40, 0, 0, Vec3(29, 0), true},
                      Overlap{"CircleApartByOnePixel", BodyDef::Shape::Circle, 40, 0, 0, Vec3(31, 0), false},
                      Overlap{"LyingBarMissesAbove", BodyDef::Shape::Box, 80, 10, 0, Vec3(0, 30), false},
                      Overlap{"BarTurnedUprightReaches", BodyDef::Shape::Box, 80, 10, 90, Vec3(0, 30), true},
                      Overlap{"BarTurnedMissesAside", BodyDef::Shape::Box, 80, 10, 90, Vec3(30, 0), false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Hiding or destroying a collider in contact ends the contact: Box2D reports
// it from inside the call; it must reach takeContacts, once.
TEST(PhysicsContacts, DisableAndDestroyEndContacts) {
    PhysicsWorld w;
    const int a = w.createBody(drivenTrigger(Vec3(0, 0)));
    const int b = w.createBody(drivenTrigger(Vec3(12, 0)));
    const int c = w.createBody(weightless(box(Vec3(-12, 0), true, false)));
    w.step();
    ASSERT_EQ(w.takeContacts().size(), 2u);  // a-b, a-c

    w.setEnabled(b, false);
    expectOne(w.takeContacts(), a, b, false);
    w.setEnabled(b, false);
    w.step();
    EXPECT_TRUE(w.takeContacts().empty()) << "a disabled body stays out";

    w.setEnabled(b, true);
    w.step();
    expectOne(w.takeContacts(), a, b, true);

    w.destroyBody(c);
    expectOne(w.takeContacts(), a, c, false);
    EXPECT_FALSE(w.exists(c));
    w.step();
    EXPECT_TRUE(w.takeContacts().empty());

    // A destroyed body while disabled has no contacts left to end.
    w.setEnabled(b, false);
    w.takeContacts();
    w.destroyBody(b);
    EXPECT_TRUE(w.takeContacts().empty());
}

// A dynamic body falls through a trigger: contact, no push.
TEST(PhysicsContacts, TriggerSeesFallingBodyWithoutStoppingIt) {
    PhysicsWorld w;
    const int trig = w.createBody(drivenTrigger(Vec3(0, 0)));
    const int ball = w.createBody(box(Vec3(0, 25), true, false, 10, 10));
    w.setVelocity(ball, Vec3(0, -200));
    std::vector<ContactEvent> all;
    for (int i = 0; i < 20; ++i) {
        w.step();
        for (const ContactEvent& e : w.takeContacts()) all.push_back(e);
    }
    ASSERT_EQ(all.size(), 2u) << describe(all);
    expectOne({all[0]}, trig, ball, true);
    expectOne({all[1]}, trig, ball, false);
    EXPECT_LT(w.velocity(ball).y, -200.0f) << "the trigger must not brake it";
}

// ---- motion --------------------------------------------------------------

class PhysicsGravity : public ::testing::TestWithParam<float> {};

// Gravity is 9.81 canvas px/s^2 times the body's scale.
TEST_P(PhysicsGravity, FallsAtScaledGravity) {
    const float scale = GetParam();
    PhysicsWorld w;
    EXPECT_EQ(w.gravity().y, -9.81f);
    BodyDef d = box(Vec3(100, 300), true, false);
    d.gravityScale = scale;
    const int id = w.createBody(d);
    const int steps = 50;
    for (int i = 0; i < steps; ++i) w.step();
    const float t = steps * kStep;
    EXPECT_NEAR(w.velocity(id).y, -9.81f * scale * t, 1e-3f);
    EXPECT_NEAR(w.velocity(id).x, 0, 1e-6f);
    // Semi-implicit Euler: drop = g h^2 n (n + 1) / 2.
    const float drop = 9.81f * scale * kStep * kStep * steps * (steps + 1) / 2;
    EXPECT_NEAR(w.position(id).y, 300 - drop, 5e-3f);
    if (scale == 0) {
        EXPECT_EQ(w.position(id), Vec3(100, 300));
    }

    // Switching gravity off keeps the velocity it has.
    w.setGravityScale(id, 0);
    const Vec3 v = w.velocity(id);
    for (int i = 0; i < 10; ++i) w.step();
    expectNear(w.velocity(id), v, 1e-5f);
}

// Named by the scale, "0_5" for a half.
INSTANTIATE_TEST_SUITE_P(Scales, PhysicsGravity, ::testing::Values(1.0f, 2.0f, 0.5f, 0.0f), [](const auto& i) {
    std::string name = ::testing::PrintToString(i.param);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// A force acts for one step, whatever the shape: velocity change F h / m.
TEST(PhysicsMotion, ForceActsForOneStep) {
    struct Case {
        BodyDef::Shape shape;
        float w, h, mass;
    };
    for (const Case c : {Case{BodyDef::Shape::Box, 10, 10, 2}, Case{BodyDef::Shape::Box, 80, 20, 0.5f},
                         Case{BodyDef::Shape::Circle, 30, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "w=" << c.w << " mass=" << c.mass);
        PhysicsWorld w;
        BodyDef d = weightless(box(Vec3(), true, false, c.w, c.h));
        d.shape = c.shape;
        d.mass = c.mass;
        const int id = w.createBody(d);
        EXPECT_FLOAT_EQ(w.mass(id), c.mass);
        w.setVelocity(id, Vec3(10, 0));

        const Vec3 force(100, -40);
        w.addForce(id, force);
        w.step();
        const Vec3 expected = Vec3(10, 0) + force * (kStep / c.mass);
        expectNear(w.velocity(id), expected, 1e-3f);
        for (int i = 0; i < 5; ++i) w.step();
        expectNear(w.velocity(id), expected, 1e-3f);
    }
}

// A requested position is reached at the next step; the body then moves
// on as if it had not been moved (same velocity as its untouched twin).
TEST(PhysicsMotion, MovePositionReachesTargetThenCarriesOn) {
    PhysicsWorld w;
    BodyDef d = box(Vec3(0, 0), true, false);
    d.linearDamping = 0.5f;
    const int moved = w.createBody(d);
    d.position = Vec3(0, 300);
    const int twin = w.createBody(d);
    for (int id : {moved, twin}) {
        w.setVelocity(id, Vec3(30, 5));
        w.addForce(id, Vec3(50, 0));
    }
    const Vec3 target(40, -25, 3);
    w.movePosition(moved, target);
    w.step();
    expectNear(w.position(moved), target, 0.01f);
    EXPECT_EQ(w.position(moved).z, 3);
    expectNear(w.velocity(moved), w.velocity(twin), 1e-4f);

    const Vec3 p = w.position(moved);
    const Vec3 pt = w.position(twin);
    w.step();
    expectNear(w.position(moved) - p, w.position(twin) - pt, 1e-3f);

    // A driven body just goes there.
    const int driven = w.createBody(box(Vec3(500, 0), false, false));
    w.movePosition(driven, Vec3(520, 10));
    expectNear(w.position(driven), Vec3(520, 10), 1e-3f);
}

// A driven solid wall in the way stops a moved body at the wall; afterwards
// it does not keep flying and the wall stays put.
TEST(PhysicsMotion, WallStopsMovePosition) {
    PhysicsWorld w;
    const int body = w.createBody(weightless(box(Vec3(0, 0), true, false)));
    const int wall = w.createBody(box(Vec3(60, 0), false, false, 20, 200));  // left face x = 50
    w.movePosition(body, Vec3(150, 0));
    w.step();
    const float right = w.position(body).x + 10;
    EXPECT_LE(right, 50 + 2.0f) << "went through the wall";
    EXPECT_GT(right, 45.0f) << "should have moved up to the wall";
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_LE(w.position(body).x + 10, 50 + 2.0f);
    EXPECT_GT(w.position(body).x + 10, 40.0f);
    EXPECT_LT(std::fabs(w.velocity(body).x), 1.0f);
    expectNear(w.position(wall), Vec3(60, 0), 1e-4f);
}

// A held axis: pushed any way, the body moves only along the free one, and
// a body held on both stays where it is.
TEST(PhysicsMotion, HeldAxesKeepTheBodyOnItsLine) {
    struct Case {
        const char* what;
        bool freezeX, freezeY;
        bool movesX, movesY;
    };
    const Case cases[] = {{"x held", true, false, false, true},
                          {"y held", false, true, true, false},
                          {"both held", true, true, false, false},
                          {"none held", false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        BodyDef d = weightless(box(Vec3(100, 50), true, false));
        d.fixedRotation = true;
        d.freezeX = c.freezeX;
        d.freezeY = c.freezeY;
        const int id = w.createBody(d);
        w.addForce(id, Vec3(300, -200));
        for (int i = 0; i < 20; ++i) w.step();
        const Vec3 p = w.position(id);
        EXPECT_EQ(std::fabs(p.x - 100) > 1, c.movesX) << p.x;
        EXPECT_EQ(std::fabs(p.y - 50) > 1, c.movesY) << p.y;
        if (!c.movesX) {
            EXPECT_NEAR(p.x, 100, 0.01f);
        }
        if (!c.movesY) {
            EXPECT_NEAR(p.y, 50, 0.01f);
        }
    }
}

// A light body sliding along a heavy one's side: with friction it is slowed
// by the rub, without it it keeps its speed; and a mass changed at run time
// is what the next push divides by, with the velocity kept.
TEST(PhysicsMotion, FrictionAndAMassChangedAtRunTime) {
    float speedAfter[2];
    for (int rub = 0; rub < 2; ++rub) {
        PhysicsWorld w;
        BodyDef floor = box(Vec3(0, -20), false, false, 400, 20);  // top face y = -10
        floor.friction = rub ? 1.0f : 0.0f;
        w.createBody(floor);
        BodyDef d = box(Vec3(-100, 0), true, false);  // bottom face y = -10, resting on it
        d.gravityScale = 50;                          // pressed onto the floor
        d.fixedRotation = true;
        d.friction = rub ? 1.0f : 0.0f;
        const int id = w.createBody(d);
        w.setVelocity(id, Vec3(50, 0));
        for (int i = 0; i < 25; ++i) w.step();
        speedAfter[rub] = w.velocity(id).x;
    }
    EXPECT_NEAR(speedAfter[0], 50, 0.5f);
    EXPECT_LT(speedAfter[1], 40);

    PhysicsWorld w;
    const int id = w.createBody(weightless(box(Vec3(), true, false)));
    w.setVelocity(id, Vec3(10, 0));
    w.setMass(id, 0.1f);
    EXPECT_FLOAT_EQ(w.mass(id), 0.1f);
    w.setMass(id, -1);  // refused
    EXPECT_FLOAT_EQ(w.mass(id), 0.1f);
    w.addForce(id, Vec3(500, 0));
    w.step();
    expectNear(w.velocity(id), Vec3(10 + 500 * kStep / 0.1f, 0), 1e-2f);
}

// ---- bookkeeping ---------------------------------------------------------

TEST(PhysicsBodies, TransformsRoundTripAndStaleIdsAreHarmless) {
    PhysicsWorld w;
    BodyDef d = drivenTrigger(Vec3(12.5f, -30, 4));
    d.angle = 30;
    const int a = w.createBody(d);
    expectNear(w.position(a), Vec3(12.5f, -30), 1e-4f);
    EXPECT_EQ(w.position(a).z, 4);
    EXPECT_NEAR(w.angle(a), 30, 1e-4f);
    w.setTransform(a, Vec3(-7, 8, 1), -45);
    w.step();
    expectNear(w.position(a), Vec3(-7, 8), 1e-4f);
    EXPECT_EQ(w.position(a).z, 1);
    EXPECT_NEAR(w.angle(a), -45, 1e-4f);
    EXPECT_EQ(w.mass(a), 0) << "driven bodies have no mass";
    w.setVelocity(a, Vec3(500, 0));
    w.addForce(a, Vec3(500, 0));
    w.step();
    expectNear(w.position(a), Vec3(-7, 8), 1e-4f);
    EXPECT_EQ(w.velocity(a), Vec3()) << "driven bodies only follow their transform";

    // Degenerate and non-finite input must not trip Box2D's asserts.
    BodyDef flat = box(Vec3(), true, false, 0, 0);
    flat.mass = 0;
    const int b = w.createBody(flat);
    w.setTransform(b, Vec3(NAN, 0), 0);
    w.addForce(b, Vec3(INFINITY, 0));
    w.step();
    EXPECT_TRUE(std::isfinite(w.position(b).x));

    w.destroyBody(b);
    const int c = w.createBody(drivenTrigger(Vec3()));
    EXPECT_NE(c, b) << "ids are never reused";
    EXPECT_GT(c, std::max(a, b));
    for (int stale : {b, -1, 999}) {
        EXPECT_FALSE(w.exists(stale));
        w.setTransform(stale, Vec3(1, 1), 0);
        w.setVelocity(stale, Vec3(1, 1));
        w.addForce(stale, Vec3(1, 1));
        w.movePosition(stale, Vec3(1, 1));
        w.setGravityScale(stale, 2);
        w.setEnabled(stale, false);
        w.destroyBody(stale);
        EXPECT_EQ(w.position(stale), Vec3());
        EXPECT_EQ(w.velocity(stale), Vec3());
        EXPECT_EQ(w.angle(stale), 0);
        EXPECT_EQ(w.mass(stale), 0);
    }
    w.step();
    EXPECT_TRUE(w.exists(a) && w.exists(c));
}

}  // namespace
}  // namespace tk
