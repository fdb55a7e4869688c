// Engine contracts the game relies on: scene objects and transforms,
// deferred destroy, component hooks and their order, pointer input, contacts,
// physics bodies, time, copies of templates and live objects, widgets,
// the animator, the video service, statistics and device requests.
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

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#ifndef TRICKS_CONTENT_DIR
// Used when the build does not define the folder. The path is relative, so the tests must then be
// run from the directory that holds it.
#define TRICKS_CONTENT_DIR "content"
#endif

namespace tk {
namespace {

// A frame is shorter than a physics step: 1/60 s against 1/50 s. A plain frames() call therefore
// may or may not contain a step, and tests that need exactly one use step().
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = PhysicsWorld::kStep;

// What the test components saw, in order: "Name:event".
std::vector<std::string> gJournal;
// The first colon separates the name from the event, and the readers below split there, so object
// names and labels must not contain a colon.
void note(const std::string& who, const std::string& what) { gJournal.push_back(who + ":" + what); }

// Entries are separated by single spaces, and an event such as "begin Zone" holds a space itself.
// Compare the result as a whole; it cannot be split back into entries.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Entries of the journal whose event starts with `what` ("up" is not "update").
std::vector<std::string> entries(const std::string& what) {
    // The comparison starts after the colon and covers only the length of `what`, so "down" picks
    // both "A:down0" and "A:down7", and "begin" picks "M1:begin Zone".
    std::vector<std::string> out;
    for (auto& e : gJournal)
        if (e.compare(e.find(':') + 1, what.size(), what) == 0) out.push_back(e);
    return out;
}

// Entries of one object (or component label).
std::vector<std::string> of(const std::string& who) {
    // The whole part before the colon must match, so asking for "A" does not pick up the entries
    // of "After".
    std::vector<std::string> out;
    for (auto& e : gJournal)
        if (e.compare(0, e.find(':'), who) == 0) out.push_back(e);
    return out;
}

// Counts entries equal to the full text, name and event together; each comparison adds 0 or 1.
int countOf(const std::string& entry) {
    int n = 0;
    for (auto& e : gJournal) n += e == entry;
    return n;
}

// ---- test components -------------------------------------------------------

// Lifecycle: creation, start, per-frame steps (with an optional action).
class Life : public Component {
public:
    // Templates name a component by kName, as in {"class": "Life"}, and set the fields bound in
    // describe by the names given there. The deltas and the action are not bound, so a template
    // cannot set them.
    static constexpr const char* kName = "Life";
    static void describe(Fields<Life>& f) { f.pub("count", &Life::count).pub("label", &Life::label); }
    int count = 0;
    std::string label;
    std::vector<float> deltas;
    std::function<void(Life&)> each;
    // Shared by all instances and counted in the destructor, so engines torn down by earlier tests
    // add to it too. The fixture's SetUp puts it back to zero.
    static int destroyed;
    ~Life() override { ++destroyed; }
    // A label tells apart several components on one object. It is read at each call, so entries
    // written before the label is set carry the object's name.
    std::string who() const { return label.empty() ? object().name : label; }
    void onCreate() override { note(who(), "create"); }
    void onStart() override { note(who(), "start"); }
    // The entry and the time are stored before the action runs, so an action that creates or
    // destroys objects finds this step already in the journal.
    void onUpdate() override {
        note(who(), "update");
        deltas.push_back(engine().time().deltaTime);
        if (each) each(*this);
    }
};
int Life::destroyed = 0;

// Every pointer hook.
class Touch : public Component {
public:
    static constexpr const char* kName = "Touch";
    static void describe(Fields<Touch>&) {}
    std::function<void()> onDown;
    void onPointerDown(const PointerEvent& e) override {
        // The finger number is joined to the event, giving "A:down7", so a test can tell which
        // pointer was heard. The optional action runs after the entry is written.
        note(object().name, "down" + std::to_string(e.finger));
        if (onDown) onDown();
    }
    void onPointerUp(const PointerEvent& e) override { note(object().name, "up" + std::to_string(e.finger)); }
    void onPointerEnter(const PointerEvent& e) override { note(object().name, "enter" + std::to_string(e.finger)); }
    void onPointerExit(const PointerEvent& e) override { note(object().name, "exit" + std::to_string(e.finger)); }
};

// Enter and exit only: it does not take presses.
class Hover : public Component {
public:
    // Its entries have no finger number, so "Middle:enter" can be told from a Touch's
    // "Outer:enter0" in the same journal.
    static constexpr const char* kName = "Hover";
    static void describe(Fields<Hover>&) {}
    void onPointerEnter(const PointerEvent&) override { note(object().name, "enter"); }
    void onPointerExit(const PointerEvent&) override { note(object().name, "exit"); }
};

// Contact reports, with the other object's name.
class Contact : public Component {
public:
    static constexpr const char* kName = "Contact";
    static void describe(Fields<Contact>& f) { f.pub("label", &Contact::label); }
    std::string label;
    std::function<void(Contact&, Object&)> onBegin;
    std::string who() const { return label.empty() ? object().name : label; }
    // The report is noted before the handler runs, so it is on record even when the handler hides
    // or destroys one of the two objects.
    void onContactBegin(Object& other) override {
        note(who(), "begin " + other.name);
        if (onBegin) onBegin(*this, other);
    }
    void onContactEnd(Object& other) override { note(who(), "end " + other.name); }
};

// The game's drag: a press picks it up, it follows the primary pointer, a
// release puts it back where it started.
class Drag : public Component {
public:
    // The start position is read in onCreate, so the object must stand in its place before the
    // component is added. The release moves it back within pointer handling, while following the
    // finger happens in the per-frame step.
    static constexpr const char* kName = "Drag";
    static void describe(Fields<Drag>& f) { f.priv("startPos", &Drag::startPos).priv("held", &Drag::held); }
    Vec3 startPos;
    bool held = false;
    void onCreate() override { startPos = object().position(); }
    void onUpdate() override {
        if (held) object().setPosition(engine().input().primaryPosition());
    }
    void onPointerDown(const PointerEvent&) override { held = true; }
    void onPointerUp(const PointerEvent&) override {
        held = false;
        object().setPosition(startPos);
    }
};

// Samples the polled primary pointer each frame.
class Poll : public Component {
public:
    static constexpr const char* kName = "Poll";
    static void describe(Fields<Poll>&) {}
    // The order of the fields matters, because onUpdate fills a sample by position: went down,
    // held, went up, then the place.
    struct Sample {
        bool down, held, up;
        Vec3 pos;
    };
    std::vector<Sample> samples;
    void onUpdate() override {
        const Input& in = engine().input();
        samples.push_back({in.primaryWentDown(), in.primaryHeld(), in.primaryWentUp(), in.primaryPosition()});
    }
};

// References inside and outside a tree, for copies.
class Linker : public Component {
public:
    static constexpr const char* kName = "Linker";
    // The field names are the keys used by the kCrate template. Together they cover a reference to
    // an object, to a part of an object, to the tree's own root, a list, a target outside the tree
    // and a plain number.
    static void describe(Fields<Linker>& f) {
        f.pub("target", &Linker::target)
            .pub("button", &Linker::button)
            .pub("self", &Linker::self)
            .pub("items", &Linker::items)
            .pub("outside", &Linker::outside)
            .pub("amount", &Linker::amount);
    }
    Ref<Object> target;
    Ref<Button> button;
    Ref<Object> self;
    std::vector<Ref<Object>> items;
    Ref<Object> outside;
    int amount = 0;
};

// Hides an object when it is created.
class Hider : public Component {
public:
    static constexpr const char* kName = "Hider";
    static void describe(Fields<Hider>& f) { f.pub("target", &Hider::target); }
    Ref<Object> target;
    // Runs while the tree around it is still being created, so the target's own components may not
    // have been created yet. The target may also be the object this component sits on.
    void onCreate() override {
        if (Object* o = target.object()) o->setActive(false);
    }
};

// Built once, on the first call, and kept until the program ends, so every engine in these tests
// can be given the same reference. A new test component has to be added to this list.
const ComponentTable& table() {
    static const ComponentTable t = [] {
        ComponentTable c;
        c.add<Life>().add<Touch>().add<Hover>().add<Contact>().add<Drag>().add<Poll>().add<Linker>().add<Hider>();
        return c;
    }();
    return t;
}

// ---- fixtures ---------------------------------------------------------------


EngineDrivers testDrivers(const std::string& storeFile = "") {
    // Graphics, the device and the sound record are left at their defaults. A test that needs one
    // of them sets it on the result before moving the drivers into an engine.
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = TRICKS_CONTENT_DIR;
    d.storeFile = storeFile;
    return d;
}

// Checks each axis on its own and does not stop the test, so one run reports every axis that is
// off. Failures point at these lines, which is why loops over cases add a SCOPED_TRACE.
void expectNear(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angles equal modulo 360.
float angleGap(float a, float b) {
    // Takes the shorter way round. For 350 and 10 the difference is 340, and the result is 20; for
    // -90 and 270 the difference is 360, which fmod turns into 0.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

class EngineTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is built first and destroyed last, and is in place while
    // the engine starts up and shuts down.
    LogCapture log;
    Engine e{testDrivers(), table()};

    // The fixture and its engine are new for every test, but the journal and the counter are
    // globals and have to be cleared by hand. A derived SetUp calls this one first, so that
    // entries from its own objects are not wiped.
    void SetUp() override {
        gJournal.clear();
        Life::destroyed = 0;
    }

    Scene& scene() { return e.scene(); }
    // Passes dt as real time. The engine limits and scales it before components see it, so a test
    // may pass 0 to handle input without letting time move.
    void frames(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }
    // One frame that holds exactly one physics step.
    void step(int n = 1) { frames(n, kStep); }

    // The position is relative to the parent, or to the canvas when there is none.
    Object& make(const std::string& name, Vec3 pos = {}, Object* parent = nullptr) {
        Object& o = scene().createObject(name, parent);
        o.setLocalPosition(pos);
        return o;
    }
    // A graphic that takes presses.
    Object& graphic(const std::string& name, Vec3 pos, Vec2 size, Object* parent = nullptr) {
        Object& o = make(name, pos, parent);
        o.size = size;
        o.addImage();
        return o;
    }
    // A trigger area moved by code.
    Object& trigger(const std::string& name, Vec3 pos, Vec2 size = {40, 40}) {
        Object& o = make(name, pos);
        o.size = size;
        o.addCollider().trigger = true;
        return o;
    }

    // Only queues the event; nothing reacts until the next frame is run. Several events queued
    // before one frame are all handled in that frame.
    void pointer(PointerInput::Kind k, int finger, float x, float y) { e.input().pointer({k, finger, {x, y}}); }
    void down(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Down, finger, x, y); }
    void move(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Move, finger, x, y); }
    void up(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Up, finger, x, y); }
    // Press and release fall in the same frame, so a listener has already run when this returns.
    void click(float x, float y) {
        down(x, y);
        up(x, y);
        frames();
    }

    // A template that does not parse fails the test with the parser's message, and an empty
    // definition is returned so that the caller has something to work on.
    TemplateDef parse(const std::string& json) {
        std::string error;
        auto def = parseTemplate(json, "test.json", error);
        EXPECT_TRUE(def) << error;
        return def ? *def : TemplateDef{};
    }
};

// ---- scene objects and transforms ------------------------------------------

struct HierarchyCase {
    const char* name;
    Vec3 parentPos, parentEuler, parentScale;
    Vec3 childLocal, childEuler;
    Vec3 wantPos;
    float wantAngleZ;
};
// A case prints as its name, as in the test's name; gtest would print its
// bytes, addresses among them, which change from build to build.
void PrintTo(const HierarchyCase& c, std::ostream* os) { *os << c.name; }

// Each case runs as a test of its own with a new engine, so no object is left over from the case
// before.
class Hierarchy : public EngineTest, public ::testing::WithParamInterface<HierarchyCase> {};

TEST_P(Hierarchy, WorldPositionAndRotationThroughTheParent) {
    const HierarchyCase& c = GetParam();
    Object& parent = make("Parent", c.parentPos);
    parent.setLocalEuler(c.parentEuler);
    parent.setLocalScale(c.parentScale);
    Object& child = make("Child", c.childLocal, &parent);
    child.setLocalEuler(c.childEuler);

    // In RotatedAndScaled the offset (10,0) is first stretched to (20,0) by the parent's scale and
    // then turned by 90 degrees to (0,20). The angles add up: 90 - 45 = 45. Scaling after the turn
    // would give (0,10).
    expectNear(child.position(), c.wantPos);
    EXPECT_LT(angleGap(child.eulerAngles().z, c.wantAngleZ), 1e-3f) << child.eulerAngles().z;

    // Setting the world position back finds the same local position.
    Vec3 before = child.localPosition();
    child.setPosition(child.position());
    expectNear(child.localPosition(), before);
    // A world position set through the parent is read back as set.
    child.setPosition({-40, 75, 0});
    expectNear(child.position(), {-40, 75, 0});
    // The world angle has to be reached through the parent: under the one turned by 90 degrees,
    // the child's own angle becomes -57. Turning the child must not move it, hence the second look
    // at the position.
    child.setEulerAngles({0, 0, 33});
    EXPECT_LT(angleGap(child.eulerAngles().z, 33), 1e-3f);
    expectNear(child.position(), {-40, 75, 0});
}

// The lambda at the end makes each case's name part of the test's name, so names must be unique
// and hold only letters, digits and underscores. In Rotated, (10,0) turned by 90 degrees is
// (0,10), which added to (100,50) gives (100,60), and the angle is 90 + 30 = 120.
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
    // Backwards through the chain: less the grandparent's place (30,90), without its scale
    // (30,30), less the parent's place (30,20), and turned back by 90 degrees (20,-30). That is
    // the local position this call has to find.
    child.setPosition({130, 90, 0});
    expectNear(child.position(), {130, 90, 0});
}

// The world place of a point, worked out afresh up the whole chain from
// the local transforms, as a check on what the objects keep.
Vec3 walkedPoint(const Object& o, Vec3 p) {
    // Carries the point outwards one level at a time: scaled, then turned, then moved by each
    // object in turn, until there is no parent left. The order within a level matters, since
    // scaling after the turn would stretch the wrong axis.
    for (const Object* a = &o; a; a = a->parent()) {
        const Vec3 s = a->localScale();
        p = a->localPosition() + Quat::fromEuler(a->localEuler()).rotate({p.x * s.x, p.y * s.y, p.z * s.z});
    }
    return p;
}

// The parent's turn stands on the left, so the object's own turn is applied first. Scale plays no
// part here.
Quat walkedTurn(const Object& o) {
    const Quat local = Quat::fromEuler(o.localEuler());
    return o.parent() ? walkedTurn(*o.parent()) * local : local;
}

// What an object answers about its place in the world follows every
// change above it: a kept answer is never a stale one.
TEST_F(EngineTest, WorldTransformFollowsEveryChangeAboveIt) {
    struct Case {
        const char* what;
        std::function<void(Object& grand, Object& parent, Object& child, Object& other)> change;
        Vec3 wantChild;
    };
    // Each case gives the child's place after one change, starting from (110,10). Under "other",
    // which stands at (300,300) turned by 180 degrees, the child's offset (10,0) becomes (-10,0)
    // and lands at (290,300). When the parent moves there with it, its (0,10) becomes (0,-10) as
    // well, which gives (290,290).
    const Case cases[] = {
        {"nothing", [](Object&, Object&, Object&, Object&) {}, {110, 10, 0}},
        {"parent moved", [](Object&, Object& p, Object&, Object&) { p.setLocalPosition({0, 20, 0}); }, {110, 20, 0}},
        {"grandparent moved", [](Object& g, Object&, Object&, Object&) { g.setLocalPosition({200, 0, 0}); },
         {210, 10, 0}},
        {"parent turned", [](Object&, Object& p, Object&, Object&) { p.setLocalEuler({0, 0, 90}); }, {100, 20, 0}},
        {"grandparent scaled", [](Object& g, Object&, Object&, Object&) { g.setLocalScale({2, 3, 1}); },
         {120, 30, 0}},
        {"parent placed in the world", [](Object&, Object& p, Object&, Object&) { p.setPosition({50, 50, 0}); },
         {60, 50, 0}},
        {"parent turned in the world", [](Object&, Object& p, Object&, Object&) { p.setEulerAngles({0, 0, 180}); },
         {90, 10, 0}},
        {"child to the top", [](Object&, Object&, Object& c, Object&) { c.setParent(nullptr); }, {10, 0, 0}},
        {"child under another", [](Object&, Object&, Object& c, Object& o) { c.setParent(&o); }, {290, 300, 0}},
        {"parent under another", [](Object&, Object& p, Object&, Object& o) { p.setParent(&o); }, {290, 290, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object& grand = make("Grand", {100, 0, 0});
        Object& parent = make("Parent", {0, 10, 0}, &grand);
        Object& child = make("Child", {10, 0, 0}, &parent);
        // The leaf is never changed directly. It shows that a change reaches objects two and three
        // levels below it.
        Object& leaf = make("Leaf", {0, 5, 0}, &child);
        Object& other = make("Other", {300, 300, 0});
        other.setLocalEuler({0, 0, 180});
        // Asked once before the change, so that a kept answer exists.
        expectNear(leaf.position(), {110, 15, 0});
        c.change(grand, parent, child, other);
        expectNear(child.position(), c.wantChild);
        for (Object* o : {&parent, &child, &leaf}) {
            SCOPED_TRACE(o->name);
            expectNear(o->position(), walkedPoint(*o, {}));
            expectNear(o->transformPoint({3, -4, 0}), walkedPoint(*o, {3, -4, 0}));
            expectNear(o->inverseTransformPoint(walkedPoint(*o, {3, -4, 0})), {3, -4, 0});
            // Two turned axes are compared and not the quaternions themselves, since a quaternion
            // and its negative stand for the same rotation.
            expectNear(o->rotation().rotate({1, 0, 0}), walkedTurn(*o).rotate({1, 0, 0}));
            expectNear(o->rotation().rotate({0, 1, 0}), walkedTurn(*o).rotate({0, 1, 0}));
        }
        // Destroying the two roots takes along whatever is under them by now. The flush carries it
        // out at once, without running a frame.
        for (Object* o : {&grand, &other}) scene().destroy(o);
        scene().flushDestroyed();
    }
}

TEST_F(EngineTest, EulerAnglesInDegreesRoundTrip) {
    struct Case {
        Vec3 set, want;
    };
    // Angles are read back in the range from 0 up to 360, so -90 returns as 270, 450 as 90 and an
    // x of -30 as 330.
    const Case cases[] = {
        {{0, 0, 30}, {0, 0, 30}},     {{0, 0, -90}, {0, 0, 270}}, {{0, 0, 450}, {0, 0, 90}},
        {{10, 20, 30}, {10, 20, 30}}, {{-30, 0, 0}, {330, 0, 0}}, {{0, 135, 0}, {0, 135, 0}},
        {{45, 60, 75}, {45, 60, 75}}, {{0, 180, 30}, {0, 180, 30}},
    };
    Object& parent = make("Parent");
    parent.setLocalEuler({0, 0, 40});
    Object& child = make("Child", {}, &parent);
    for (const Case& c : cases) {
        for (Object* o : {&parent, &child}) {
            // The parent is turned by the test too, so its local angles are put back afterwards.
            // The child is then set under the same turn of 40 degrees in every case, and the
            // engine has to work that turn out of the world angles.
            Vec3 keep = parent.localEuler();
            o->setEulerAngles(c.set);
            Vec3 got = o->eulerAngles();
            EXPECT_LT(angleGap(got.x, c.want.x), 2e-3f) << o->name << " " << got.x;
            EXPECT_LT(angleGap(got.y, c.want.y), 2e-3f) << o->name << " " << got.y;
            EXPECT_LT(angleGap(got.z, c.want.z), 2e-3f) << o->name << " " << got.z;
            EXPECT_GE(got.z, 0.0f);
            EXPECT_LT(got.z, 360.0f);
            if (o == &parent) parent.setLocalEuler(keep);
        }
    }
    // Straight up or down (x = 90) the angles are not unique: the rotation is.
    child.setEulerAngles({90, 0, 40});
    Quat want = Quat::fromEuler({90, 0, 40});
    Quat got = Quat::fromEuler(child.eulerAngles());
    // Three axes are turned by both rotations and compared, which holds whichever set of angles
    // was chosen for this position.
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) expectNear(got.rotate(v), want.rotate(v));
}

struct TranslateCase {
    const char* name;
    Vec3 parentEuler, euler, move, want;
};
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
    // The parent does not stand at the origin, so the start is taken away and only the movement is
    // compared. For BothTurned the two turns of 45 degrees make 90, and the object's own "up" of
    // (0,10) comes out as (-10,0).
    Vec3 start = o.position();
    o.translate(c.move);
    expectNear(o.position() - start, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, Translate,
    ::testing::Values(TranslateCase{"Plain", {}, {}, {-10, 0, 0}, {-10, 0, 0}},
                      TranslateCase{"TurnedQuarter", {}, {0, 0, 90}, {-10, 0, 0}, {0, -10, 0}},
                      TranslateCase{"TurnedHalf", {}, {0, 0, 180}, {-10, 5, 0}, {10, -5, 0}},
                      TranslateCase{"FlippedAboutY", {}, {0, 180, 0}, {-10, 0, 0}, {10, 0, 0}},
                      TranslateCase{"ParentTurned", {0, 0, 90}, {}, {-10, 0, 0}, {0, -10, 0}},
                      TranslateCase{"BothTurned", {0, 0, 45}, {0, 0, 45}, {0, 10, 0}, {-10, 0, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineTest, ShownStateFollowsTheHierarchy) {
    Object& root = make("Root");
    Object& mid = make("Mid", {}, &root);
    Object& leaf = make("Leaf", {}, &mid);
    leaf.addComponent<Life>();
    frames();
    ASSERT_EQ(countOf("Leaf:update"), 1);

    // activeSelf is the object's own switch and is left alone; activeInHierarchy also asks every
    // ancestor. Hiding the root changes only the second answer for the objects below it.
    root.setActive(false);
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
    mid.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    frames();
    EXPECT_EQ(countOf("Leaf:update"), 2);
    // Hiding and showing again resumes the steps without a second start.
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
    // The local offset (5,5) is kept and now counts from B at (0,100). The child therefore jumps
    // from (105,5) to (5,105) in the world.
    expectNear(c.position(), {5, 105, 0});

    b.setParent(&c);  // under its own child: refused
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    c.setParent(nullptr);
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_EQ(scene().roots().size(), 3u);
}

// ---- deferred destroy --------------------------------------------------------

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Object& victim = make("Victim");
    Object& kid = make("Kid", {}, &victim);
    kid.addComponent<Life>();
    Ref<Object> victimRef(&victim);
    Ref<Object> kidRef(&kid);
    ObjectHandle kidHandle = kid.handle();

    // A component that comes first destroys the victim; one that comes
    // later in the same frame still finds it and its child.
    bool seenLater = false;
    Object& killer = make("Killer");
    // The killer's component is added before the watcher's, so it steps first within the frame.
    // The frame count is 1 in the first frame, so the destroy falls in the second.
    killer.addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) scene().destroy(victimRef.object());
    };
    make("Watcher").addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) seenLater = victimRef && kidRef && kidRef->childCount() == 0;
    };
    uint64_t before = scene().objectCount();

    frames();
    EXPECT_TRUE(victimRef);
    frames();
    EXPECT_TRUE(seenLater);
    EXPECT_FALSE(victimRef) << "empty after the frame";
    EXPECT_FALSE(kidRef) << "children go too";
    EXPECT_EQ(kidHandle.get(), nullptr);
    // The killer and the watcher carry a Life too and stay alive, so only the child's may be
    // counted.
    EXPECT_EQ(Life::destroyed, 1) << "the child's component went with it";
    EXPECT_EQ(scene().objectCount(), before - 2);
    for (Component* c : scene().componentsInOrder()) EXPECT_NE(c->object().name, "Kid");

    // No step of the destroyed component after its frame.
    int kidUpdates = countOf("Kid:update");
    frames(3);
    EXPECT_EQ(countOf("Kid:update"), kidUpdates);
}

// A level root destroyed by a restart must raise nothing after it: its
// components take no further step, even those that come after the
// destroyer in the frame's order.
TEST_F(EngineTest, ATreeMarkedForDestroyTakesNoFurtherStepInItsFrame) {
    Ref<Object> root(&make("Root"));
    make("Killer").addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) scene().destroy(root.object());
    };
    // Its component is created after the killer's, so its turn in the second frame comes after the
    // destroy. Created earlier it would have stepped already, and the test would show nothing.
    make("Later", {}, root.object()).addComponent<Life>();
    frames();
    ASSERT_EQ(countOf("Later:update"), 1);
    frames();
    EXPECT_EQ(countOf("Later:update"), 1) << "marked in this frame: no step";
    EXPECT_FALSE(root);
}

TEST_F(EngineTest, DestroyOutsideAFrameWaitsForTheNextFrame) {
    Object& o = make("Early");
    Ref<Object> r(&o);
    scene().destroy(&o);
    scene().destroy(&o);  // twice is once
    // The object can still be used until the next frame ends; only destroyRequested tells that it
    // is on its way out.
    EXPECT_TRUE(r);
    EXPECT_TRUE(o.destroyRequested());
    frames();
    EXPECT_FALSE(r);
}

TEST_F(EngineTest, AReusedSlotDoesNotReviveOldHandles) {
    Object& old = make("Old");
    Ref<Object> oldRef(&old);
    ObjectHandle oldHandle = old.handle();
    scene().destroy(&old);
    frames();

    Object& fresh = make("Fresh");
    // The test means something only when the new object really sits in the old slot, hence the
    // ASSERT. An index alone is then not enough to tell the two apart, and the old handle must
    // still come back empty.
    ASSERT_EQ(fresh.handle().index, oldHandle.index) << "the slot is taken again";
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(oldHandle.get(), nullptr);
    EXPECT_EQ(oldRef.object(), nullptr);
    EXPECT_EQ(Ref<Object>(&fresh).object(), &fresh);
    EXPECT_FALSE(oldRef == Ref<Object>(&fresh));
}

TEST_F(EngineTest, ARefToAPartReadsEmptyWhenThePartIsMissing) {
    Object& plain = make("Plain");
    // The part is looked up each time the reference is read, not when it is made. The same
    // reference therefore turns true once the button is added, while object() gives the holder all
    // along.
    Ref<Button> btn(&plain);
    Ref<Object> obj(&plain);
    EXPECT_FALSE(btn);
    EXPECT_EQ(btn.object(), &plain);
    EXPECT_TRUE(obj);
    plain.addButton();
    EXPECT_TRUE(btn);
    Ref<Life> life(&plain);
    EXPECT_FALSE(life);
    plain.addComponent<Life>();
    EXPECT_TRUE(life);
}

// ---- component hooks and their order ------------------------------------------

TEST_F(EngineTest, CreateAtCreationStartOnceThenStepsInCreationOrder) {
    Object& first = make("First");
    Object& second = make("Second");
    // Creation order, not the order of the objects.
    second.addComponent<Life>().label = "S";
    // onCreate runs inside addComponent, before the label is assigned, so this entry carries the
    // object's name and the later ones carry the label.
    EXPECT_EQ(joined(gJournal), "Second:create") << "created at once on a shown object";
    first.addComponent<Life>().label = "F";
    gJournal.clear();

    frames();
    // Each component gets its start directly before its first step. The starts are not all run
    // ahead of the steps.
    EXPECT_EQ(joined(gJournal), "S:start S:update F:start F:update");
    gJournal.clear();
    frames();
    EXPECT_EQ(joined(gJournal), "S:update F:update");
}

TEST_F(EngineTest, CreationOrderSurvivesSlotReuse) {
    Object& a = make("A");
    a.addComponent<Life>();
    make("B").addComponent<Life>();
    scene().destroy(&a);
    frames();
    make("C").addComponent<Life>();  // takes A's slot, still comes last
    gJournal.clear();
    // B and C have both started by now or start in this frame; only the "update" entries are
    // compared, so a late start does not matter.
    frames();
    EXPECT_EQ(joined(entries("update")), "B:update C:update");
}

TEST_F(EngineTest, AHiddenObjectsComponentsAreCreatedWhenFirstShown) {
    Object& parent = make("Parent");
    // Hidden before the component is added, so that not even the creation hook may run.
    parent.setActive(false);
    Object& o = make("Late", {}, &parent);
    o.addComponent<Life>();
    frames(2);
    EXPECT_TRUE(gJournal.empty()) << joined(gJournal);

    // Showing the parent runs the waiting creation hooks at once, before any frame; start still
    // waits for the next one.
    parent.setActive(true);
    EXPECT_EQ(joined(gJournal), "Late:create");
    frames();
    EXPECT_EQ(joined(gJournal), "Late:create Late:start Late:update");

    parent.setActive(false);
    parent.setActive(true);
    frames();
    EXPECT_EQ(countOf("Late:create"), 1);
    EXPECT_EQ(countOf("Late:start"), 1);
}

// As a panel registry does at start-up: its creation hook hides panels (its
// own among them), and what it hid is created only when first shown.
TEST_F(EngineTest, WhatACreationHookHidesWaitsForItsShowing) {
    TemplateDef def = parse(R"({"format": 1, "root": {"name": "Main", "children": [
        {"name": "Registry", "components": [{"class": "Hider", "target": "Menu"}]},
        {"name": "Menu", "children": [{"name": "MenuButton", "components": [{"class": "Life"}]}]},
        {"name": "Self", "components": [{"class": "Hider", "target": "Self"}],
         "children": [{"name": "SelfButton", "components": [{"class": "Life"}]}]}]}})");
    Object* main = e.instantiate(def, nullptr);
    ASSERT_NE(main, nullptr);
    // Neither Life was created: the registry hid the menu before its button's turn, and the node
    // hid itself before its child's turn.
    EXPECT_EQ(joined(gJournal), "");
    main->findChild("Self")->setActive(true);
    main->findChild("Menu")->setActive(true);
    // The entries follow the order in which the panels were shown, not their order in the
    // template.
    EXPECT_EQ(joined(gJournal), "SelfButton:create MenuButton:create");
}

TEST_F(EngineTest, DisabledComponentsDoNotStepAndStartWhenEnabled) {
    Object& o = make("Switch");
    Life& life = o.addComponent<Life>();
    life.setEnabled(false);
    frames(2);
    // The component was enabled when it was added, so its creation hook has run. Being disabled
    // holds back only start and the steps.
    EXPECT_EQ(joined(gJournal), "Switch:create");
    EXPECT_FALSE(life.isActiveAndEnabled());
    life.setEnabled(true);
    frames();
    EXPECT_EQ(joined(gJournal), "Switch:create Switch:start Switch:update");
}

TEST_F(EngineTest, AComponentCreatedDuringAFrameStartsTheNextFrame) {
    Object& spawner = make("Spawner");
    spawner.addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 1) make("Child").addComponent<Life>();
    };
    // One made by a pointer handler, at the start of the frame, waits too.
    Object& pad = graphic("Pad", {100, 100, 0}, {50, 50});
    // The press is handled before the components step, which makes it the earliest moment in a
    // frame at which a component can appear.
    pad.addComponent<Touch>().onDown = [&] { make("FromPress").addComponent<Life>(); };
    make("After").addComponent<Life>();

    down(100, 100);
    // Drops the creation entries of the set-up, so that the journal holds only what this one frame
    // does.
    gJournal.clear();
    frames();
    EXPECT_EQ(joined(of("Child")), "Child:create");
    EXPECT_EQ(joined(of("FromPress")), "FromPress:create");
    gJournal.clear();
    frames();
    // Creation order: the one made by the press came before the one made in a step.
    EXPECT_EQ(joined(gJournal),
              "Spawner:update After:update FromPress:start FromPress:update Child:start Child:update");
}

// ---- pointer input -------------------------------------------------------------

class PointerTest : public EngineTest {
protected:
    // Two pads side by side, each handling every pointer hook.
    Object* a = nullptr;
    Object* b = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        // A covers x from 50 to 150 and B from 250 to 350, both y from 50 to 150. The point
        // (200,100) used below lies in the gap and hits neither.
        a = &graphic("A", {100, 100, 0}, {100, 100});
        a->addComponent<Touch>();
        b = &graphic("B", {300, 100, 0}, {100, 100});
        b->addComponent<Touch>();
    }
};

struct PointerStep {
    char kind;  // 'd'own, 'm'ove, 'u'p
    float x, y;
    // An empty string means that no pad may hear anything in that frame, which is checked like
    // every other expectation.
    const char* want;  // journal of that frame
};

struct PointerCase {
    const char* name;
    std::vector<PointerStep> steps;
};
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class PointerSequence : public PointerTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerSequence, FollowsTouchSemantics) {
    for (const PointerStep& s : GetParam().steps) {
        gJournal.clear();
        auto kind = s.kind == 'd' ? PointerInput::Kind::Down : s.kind == 'm' ? PointerInput::Kind::Move : PointerInput::Kind::Up;
        // Each event gets a frame of its own, so the journal shows what that single event caused.
        pointer(kind, 0, s.x, s.y);
        frames();
        EXPECT_EQ(joined(gJournal), s.want) << s.kind << " at " << s.x << "," << s.y;
    }
}

// Enter and exit follow the finger's place while it is down, but the release goes to the object
// that was pressed. In ReleaseGoesToThePressedObject the finger ends on B, so A hears "up0" and B
// only "exit0". Without a press a moving pointer causes nothing, as on a touch screen.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerSequence,
    ::testing::Values(
        PointerCase{"TapOnAnObject", {{'d', 100, 100, "A:enter0 A:down0"}, {'u', 100, 100, "A:up0 A:exit0"}}},
        PointerCase{"MoveInsideSaysNothing",
                    {{'d', 90, 90, "A:enter0 A:down0"}, {'m', 120, 80, ""}, {'u', 120, 80, "A:up0 A:exit0"}}},
        PointerCase{"SlideOffAndOnto",
                    {{'d', 100, 100, "A:enter0 A:down0"},
                     {'m', 200, 100, "A:exit0"},
                     {'m', 300, 100, "B:enter0"},
                     {'m', 100, 100, "B:exit0 A:enter0"},
                     {'u', 100, 100, "A:up0 A:exit0"}}},
        PointerCase{"ReleaseGoesToThePressedObject",
                    {{'d', 100, 100, "A:enter0 A:down0"},
                     {'m', 300, 100, "A:exit0 B:enter0"},
                     {'u', 300, 100, "A:up0 B:exit0"}}},
        PointerCase{"ReleaseFarAway",
                    {{'d', 300, 100, "B:enter0 B:down0"}, {'m', 800, 400, "B:exit0"}, {'u', 800, 400, "B:up0"}}},
        PointerCase{"DownOnNothingThenSlideOnto",
                    {{'d', 500, 400, ""}, {'m', 100, 100, "A:enter0"}, {'u', 100, 100, "A:exit0"}}},
        PointerCase{"NoHoverWithoutATouch", {{'m', 100, 100, ""}, {'m', 300, 100, ""}, {'u', 300, 100, ""}}}),
    [](const auto& i) { return std::string(i.param.name); });

struct HitCase {
    const char* name;
    // Runs after both pads are complete, so a case can change or move the upper one freely before
    // the press.
    std::function<void(Object& top)> change;  // done to the upper pad
    const char* want;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class TopmostWins : public EngineTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TopmostWins, ThePressGoesToTheTopmostGraphicThatTakesPresses) {
    Object& under = graphic("Under", {200, 200, 0}, {100, 100});
    under.addComponent<Touch>();
    // The pads overlap: Under covers x from 150 to 250 and Over from 160 to 260. The press at
    // (200,200) falls on both, ten units left of the middle of Over.
    Object& over = graphic("Over", {210, 200, 0}, {100, 100});
    over.addComponent<Touch>();
    GetParam().change(over);
    down(200, 200);
    up(200, 200);
    frames();
    EXPECT_EQ(joined(entries("down")), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, TopmostWins,
    ::testing::Values(
        HitCase{"LaterSibling", [](Object&) {}, "Over:down0"},
        HitCase{"NoPresses", [](Object& o) { o.image()->takesPresses = false; }, "Under:down0"},
        HitCase{"NotDrawn", [](Object& o) { o.image()->drawn = false; }, "Under:down0"},
        HitCase{"Hidden", [](Object& o) { o.setActive(false); }, "Under:down0"},
        HitCase{"TextOnly",
                [](Object& o) {
                    o.addText().text = "label";
                    o.image()->takesPresses = false;
                },
                "Under:down0"},
        HitCase{"MovedAway", [](Object& o) { o.setLocalPosition({400, 400, 0}); }, "Under:down0"},
        HitCase{"Rotated45StillCoversTheCentre", [](Object& o) { o.setLocalEuler({0, 0, 45}); }, "Over:down0"},
        HitCase{"ScaledDownMissesThePoint",
                [](Object& o) {
                    // At a tenth of its size the pad covers only x from 205 to 215, and the press
                    // at 200 passes it.
                    o.setLocalScale({0.1f, 0.1f, 1});
                },
                "Under:down0"},
        HitCase{"ChildOfTheUnderOneIsDrawnAboveIt",
                [](Object& o) {
                    // As Under's child it is drawn, and hit, above Under.
                    o.setParent(o.scene().roots().front());
                    // The offset counts from Under at (200,200), so the pad is back at (210,200)
                    // where it started, and only its place in the tree has changed.
                    o.setLocalPosition({10, 0, 0});
                },
                "Over:down0"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineTest, TheEventGoesToTheNearestObjectUpwardsThatHandlesIt) {
    Object& outer = graphic("Outer", {480, 270, 0}, {400, 400});
    outer.addComponent<Touch>();
    Object& middle = graphic("Middle", {0, 0, 0}, {200, 200}, &outer);
    middle.addComponent<Hover>();  // enter and exit, but no press
    Object& inner = graphic("Inner", {0, 0, 0}, {100, 100}, &middle);
    inner.addComponent<Life>();    // no pointer hooks at all

    down(480, 270);
    // Inner is the topmost graphic under the finger but handles nothing. The press climbs past
    // Middle, which takes no presses, and ends at Outer.
    frames();
    EXPECT_EQ(joined(entries("down")), "Outer:down0");
    // Enter reaches every object under the pointer that handles it, outer first.
    EXPECT_EQ(joined(entries("enter")), "Outer:enter0 Middle:enter");
    gJournal.clear();
    up(480, 270);
    frames();
    EXPECT_EQ(joined(entries("up0")), "Outer:up0");
    // Exits run from the inside out, the reverse of the enters.
    EXPECT_EQ(joined(entries("exit")), "Middle:exit Outer:exit0");
}

TEST_F(EngineTest, DisabledComponentsGetNoPointerEventsAndPassThemUp) {
    Object& parent = graphic("Parent", {200, 200, 0}, {300, 300});
    parent.addComponent<Touch>();
    Object& pad = graphic("Pad", {0, 0, 0}, {100, 100}, &parent);
    Touch& t = pad.addComponent<Touch>();
    // The pad's picture is still hit by the finger. Only its component is passed over, and the
    // search for a handler goes on to the parent.
    t.setEnabled(false);
    down(200, 200);
    up(200, 200);
    frames();
    EXPECT_EQ(joined(of("Pad")), "");
    EXPECT_EQ(joined(of("Parent")), "Parent:enter0 Parent:down0 Parent:up0 Parent:exit0");
}

TEST_F(EngineTest, AFullCanvasBlockerStopsEverythingBeneath) {
    Object& btn = graphic("Btn", {300, 200, 0}, {120, 60});
    btn.addComponent<Touch>();
    int clicks = 0;
    btn.addButton().addListener([&] { ++clicks; });
    Object& dialog = make("Dialog", {480, 270, 0});
    // The blocker has no component and no button. It works because the topmost graphic alone
    // decides where a press goes: the search climbs to its own parents and does not drop to the
    // objects beneath.
    Object& blocker = graphic("Blocker", {0, 0, 0}, {960, 540}, &dialog);
    blocker.image()->color = {0, 0, 0, 128};

    click(300, 200);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(gJournal.empty()) << joined(gJournal);
    EXPECT_FALSE(btn.button()->pressed);

    dialog.setActive(false);
    click(300, 200);
    EXPECT_EQ(clicks, 1);
}

struct ClickCase {
    const char* name;
    // The lower-case letter is the kind of event, and the point is where it happens on the canvas.
    std::vector<std::pair<char, Vec2>> moves;  // d/m/u, each in its own frame
    int wantClicks;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ButtonClick : public EngineTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClick, IsAPressAndAReleaseOnTheSameButton) {
    int clicks = 0, otherClicks = 0;
    Object& btn = graphic("Btn", {200, 200, 0}, {100, 60});
    btn.addButton().addListener([&] { ++clicks; });
    Sound& clickSound = btn.addSound();
    clickSound.clip = "sounds/click";
    clickSound.playOnClick = true;
    // The label lies over the whole button and comes later in the drawing order. The clicks count
    // only if text lets the press through to the button's picture.
    Object& label = make("Label", {}, &btn);  // a label child does not take presses
    label.size = {100, 60};
    label.addText().text = "按我";
    Object& other = graphic("Other", {500, 200, 0}, {100, 60});
    other.addButton().addListener([&] { ++otherClicks; });
    for (auto& [k, p] : GetParam().moves) {
        pointer(k == 'd' ? PointerInput::Kind::Down : k == 'm' ? PointerInput::Kind::Move : PointerInput::Kind::Up, 0,
                p.x, p.y);
        frames();
        if (k == 'd') {
            // In the cases below only a press on this button starts at x = 200, so the comparison
            // gives the expected state for presses elsewhere too.
            EXPECT_EQ(btn.button()->pressed, p.x == 200) << "held down while pressed";
        }
    }
    EXPECT_FALSE(btn.button()->pressed);
    EXPECT_EQ(clicks, GetParam().wantClicks);
    EXPECT_EQ(clickSound.startCount(), GetParam().wantClicks) << "its own click sound, once a click";
    EXPECT_EQ(otherClicks, 0);
}

// What counts is where the press began and where it was released. In SlidOffAndBack the finger
// leaves and returns to (210,205), inside the button's area of x 150 to 250 and y 170 to 230, and
// that is one click.
INSTANTIATE_TEST_SUITE_P(
    Pointer, ButtonClick,
    ::testing::Values(ClickCase{"PressAndRelease", {{'d', {200, 200}}, {'u', {200, 200}}}, 1},
                      ClickCase{"ReleasedOffIt", {{'d', {200, 200}}, {'m', {400, 400}}, {'u', {400, 400}}}, 0},
                      ClickCase{"SlidOffAndBack",
                                {{'d', {200, 200}}, {'m', {400, 400}}, {'m', {210, 205}}, {'u', {210, 205}}},
                                1},
                      ClickCase{"PressedElsewhere", {{'d', {400, 400}}, {'m', {200, 200}}, {'u', {200, 200}}}, 0},
                      ClickCase{"PressedOnAnother", {{'d', {500, 200}}, {'m', {200, 200}}, {'u', {200, 200}}}, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// A button's sound is its click sound only when the template says so;
// otherwise the level's code plays it. Copies keep the choice, and a
// listener that hides the button does not silence the press.
TEST_F(EngineTest, AButtonPlaysItsOwnSoundOnClickOnlyWhenToldTo) {
    TemplateDef def = parse(R"({"format": 1, "root": {"name": "Row", "children": [
        {"name": "Loud", "position": [-100, 0], "size": [80, 60], "image": {}, "button": true,
         "sound": {"clip": "sounds/click", "playOnClick": true}},
        {"name": "Quiet", "position": [100, 0], "size": [80, 60], "image": {}, "button": true,
         "sound": {"clip": "sounds/click"}}
    ]}})");
    Object* row = e.instantiate(def, nullptr, {480, 270, 0}, {});
    ASSERT_TRUE(row);
    // Copied before the listener below is added, so the copy's clicks are counted without anything
    // hiding the copy.
    Object* copy = e.copyObject(*row, nullptr, {480, 100, 0}, {});
    Object* loud = row->findChild("Loud");
    loud->button()->addListener([&] { loud->setActive(false); });

    // The row stands at x = 480 with its buttons 100 to either side, hence 380 and 580. The copy
    // is the same row at y = 100.
    click(380, 270);
    click(580, 270);
    click(380, 100);
    click(580, 100);
    EXPECT_EQ(loud->sound()->startCount(), 1);
    EXPECT_EQ(row->findChild("Quiet")->sound()->startCount(), 0);
    EXPECT_EQ(copy->findChild("Loud")->sound()->startCount(), 1);
    EXPECT_EQ(copy->findChild("Quiet")->sound()->startCount(), 0);
}

TEST_F(EngineTest, RemovingAllListenersInsideAListenerIsSafe) {
    Object& btn = graphic("Btn", {200, 200, 0}, {100, 60});
    Button& b = btn.addButton();
    std::vector<std::string> ran;
    b.addListener([&] {
        ran.push_back("first");
        b.removeAllListeners();
        // Added while the click is being handled. It must not run in the same click, or "added"
        // would show up already in the first check.
        b.addListener([&] { ran.push_back("added"); });
    });
    b.addListener([&] { ran.push_back("second"); });
    click(200, 200);
    EXPECT_EQ(joined(ran), "first second") << "the click runs the listeners it started with";
    // The removal took both first listeners away, so just the newly added one is left for the next
    // click.
    ASSERT_EQ(b.listenerCount(), 1u);
    click(200, 200);
    EXPECT_EQ(joined(ran), "first second added");
    b.removeAllListeners();
    click(200, 200);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(PointerTest, EachFingerIsItsOwnPointerAndTheFirstIsPrimary) {
    Poll& poll = make("Poller").addComponent<Poll>();
    // Finger numbers 7 and 9 show that the primary pointer is the one that went down first, not
    // the one numbered 0.
    down(100, 100, 7);
    frames();
    down(300, 100, 9);
    move(320, 110, 9);
    frames();
    move(110, 90, 7);
    frames();
    up(320, 110, 9);
    frames();
    frames();
    up(110, 90, 7);
    frames();
    frames();

    EXPECT_EQ(joined(gJournal), "A:enter7 A:down7 B:enter9 B:down9 B:up9 B:exit9 A:up7 A:exit7");
    ASSERT_EQ(poll.samples.size(), 7u);
    struct Want {
        bool down, held, up;
        float x;
    };
    // One row for each frame, all of them following finger 7: it goes down at 100, moves to 110 in
    // the third frame and goes up in the sixth. Finger 9 comes and goes without a trace, and the
    // position stays at 110 after the release.
    const Want want[] = {{true, true, false, 100}, {false, true, false, 100}, {false, true, false, 110},
                         {false, true, false, 110}, {false, true, false, 110}, {false, false, true, 110},
                         {false, false, false, 110}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(poll.samples[i].down, want[i].down) << "frame " << i;
        EXPECT_EQ(poll.samples[i].held, want[i].held) << "frame " << i;
        EXPECT_EQ(poll.samples[i].up, want[i].up) << "frame " << i;
        EXPECT_EQ(poll.samples[i].pos.x, want[i].x) << "frame " << i;
    }
    // A new first finger becomes the primary one.
    down(300, 100, 9);
    frames();
    EXPECT_TRUE(poll.samples.back().down);
    EXPECT_EQ(poll.samples.back().pos.x, 300);
}

TEST_F(PointerTest, ATapWithinOneFrameIsSeenByPolling) {
    Poll& poll = make("Poller").addComponent<Poll>();
    down(100, 100);
    up(100, 100);
    frames();
    ASSERT_EQ(poll.samples.size(), 1u);
    EXPECT_TRUE(poll.samples[0].down);
    // Both edges show in the same frame, while held tells the state at its end. Code that polled
    // held alone would miss this tap.
    EXPECT_TRUE(poll.samples[0].up);
    EXPECT_FALSE(poll.samples[0].held);
}

TEST_F(PointerTest, AnObjectHiddenWhilePressedGetsNoRelease) {
    down(100, 100);
    frames();
    // Hiding happens outside a frame, and the journal is cleared after it, so only the release is
    // being judged.
    a->setActive(false);
    gJournal.clear();
    up(100, 100);
    frames();
    EXPECT_EQ(joined(gJournal), "");
}

TEST_F(PointerTest, APressedObjectDestroyedBeforeTheReleaseIsSafe) {
    down(100, 100);
    frames();
    scene().destroy(a);
    frames();
    gJournal.clear();
    up(100, 100);
    // The finger is already up when it moves over B, so B must not hear an enter either.
    move(300, 100);
    frames();
    EXPECT_EQ(joined(gJournal), "");
}

// ---- contacts ------------------------------------------------------------------

class ContactTest : public EngineTest {
protected:
    Object* mover = nullptr;
    Object* zone = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        mover = &trigger("Mover", {100, 300, 0});
        zone = &trigger("Zone", {400, 300, 0}, {100, 100});
        // Two components on each, one of them disabled: all hear contacts.
        mover->addComponent<Contact>().label = "M1";
        mover->addComponent<Contact>().label = "M2";
        // back() is the component just added, so the second of each pair, M2 and Z2, is the
        // disabled one.
        mover->components().back()->setEnabled(false);
        zone->addComponent<Contact>().label = "Z1";
        zone->addComponent<Contact>().label = "Z2";
        zone->components().back()->setEnabled(false);
        // The areas stand far apart here: the mover covers x from 80 to 120 and the zone from 350
        // to 450. Contacts that turn up later thus come from what the test itself does.
        step(2);
    }
    // Which side of a pair Box2D names first is its own business: sort.
    static std::string sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return joined(v);
    }
    // Begins stand before the bar and ends after it, each part sorted on its own, so nothing is
    // said about the order between the two sides.
    std::string contacts() { return sorted(entries("begin")) + " | " + sorted(entries("end")); }
};

TEST_F(ContactTest, TeleportedTriggersBeginAndEndOnceForEveryComponent) {
    EXPECT_EQ(contacts(), " | ");
    mover->setPosition({410, 310, 0});
    step();
    EXPECT_EQ(contacts(), "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover | ");
    step(3);
    // Four entries are one meeting: two components on each side, the disabled ones among them.
    // Staying inside for three more steps adds none.
    EXPECT_EQ(entries("begin").size(), 4u) << "once";
    mover->setPosition({100, 300, 0});
    step();
    EXPECT_EQ(contacts(), "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover | "
                          "M1:end Zone M2:end Zone Z1:end Mover Z2:end Mover");
    step(3);
    EXPECT_EQ(entries("end").size(), 4u);
}

TEST_F(ContactTest, ReportsArriveAfterTheStepAndBeforeThePerFrameSteps) {
    make("Stepper").addComponent<Life>();
    mover->setPosition({400, 300, 0});
    gJournal.clear();
    frames();  // 1/60 s: not yet a physics step
    EXPECT_EQ(joined(gJournal), "Stepper:start Stepper:update");
    gJournal.clear();
    // Two frames make 2/60 s, about 0.033 s, which is enough for one step of 0.02 s but not for
    // two. The contact reports must then come before the stepper's entry.
    frames();  // the step falls in this frame
    ASSERT_EQ(gJournal.size(), 5u) << joined(gJournal);
    EXPECT_EQ(gJournal.back(), "Stepper:update");
    gJournal.pop_back();
    EXPECT_EQ(sorted(gJournal), "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover");
}

TEST_F(ContactTest, HandlersMayHideAndDestroyInsideAReport) {
    // As targets do: hide the other object, destroy their own.
    Ref<Object> zoneRef(zone);
    // getComponent gives the first of the two, Z1. Its handler hides the mover and asks for the
    // zone's destruction while Z2 has not been told yet.
    zone->getComponent<Contact>()->onBegin = [this](Contact& self, Object& other) {
        other.setActive(false);
        scene().destroy(&self.object());
    };
    mover->setPosition({400, 300, 0});
    step();
    EXPECT_FALSE(mover->activeSelf());
    step(3);
    EXPECT_EQ(zoneRef.object(), nullptr);
    EXPECT_EQ(countOf("Z2:begin Mover"), 1) << "the rest of the report still arrives";
    EXPECT_EQ(entries("end").size(), 0u) << "the hidden and the destroyed report nothing more";
}

// The first side's handler destroys its object, which takes it out of the
// physics at once; the other side must still be read safely.
TEST_F(ContactTest, BothSidesDestroyingThemselvesInOneReportIsSafe) {
    Ref<Object> moverRef(mover), zoneRef(zone);
    // Which side hears first is not fixed, so both get the same handler and the checks below hold
    // either way.
    for (Object* o : {mover, zone})
        o->getComponent<Contact>()->onBegin = [this](Contact& self, Object&) { scene().destroy(&self.object()); };
    mover->setPosition({400, 300, 0});
    step(2);
    // Each comparison yields a bool, and two bools differ only when exactly one of the objects is
    // gone.
    EXPECT_NE(moverRef.object() == nullptr, zoneRef.object() == nullptr) << "the first side goes; the other hears nothing";
    EXPECT_EQ(entries("begin").size(), 2u) << "the first side's two components";
}

TEST_F(ContactTest, TheDropEndsTheContactAtTheNextStepExactlyOnce) {
    // The picture is what a finger can hit; a collider alone takes no presses. Drag is added while
    // the mover stands at (100,300), which becomes the place it returns to.
    mover->addImage();
    Drag& drag = mover->addComponent<Drag>();
    down(100, 300);
    frames();
    // Six moves from 150 to 400, one in each frame, since the drag copies the finger's place only
    // once a frame.
    for (float x = 150; x <= 400; x += 50) {
        move(x, 300);
        frames();
    }
    step(2);
    EXPECT_EQ(countOf("Z1:begin Mover"), 1);
    EXPECT_EQ(countOf("Z2:begin Mover"), 1);
    EXPECT_TRUE(drag.held);

    up(400, 300);
    // With no time passing, the release is handled and the mover is back at its start, yet the
    // physics has not noticed. The contact may end only with the next step.
    frames(1, 0);  // input only: no physics step in this frame
    expectNear(mover->position(), {100, 300, 0});
    EXPECT_EQ(entries("end").size(), 0u);
    step();
    EXPECT_EQ(countOf("Z1:end Mover"), 1);
    EXPECT_EQ(countOf("Z2:end Mover"), 1);
    EXPECT_EQ(countOf("M1:end Zone"), 1);
    // Runs on well past the drop: a contact ended twice, or begun again, would push the counts
    // over four.
    step(5);
    frames(10);
    EXPECT_EQ(entries("end").size(), 4u) << contacts();
    EXPECT_EQ(entries("begin").size(), 4u) << contacts();
}

struct HideCase {
    const char* name;
    bool hideParent;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class ContactsOnHide : public ContactTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(ContactsOnHide, EndWhenTheObjectIsHiddenAndBeginAgainWhenShown) {
    // The holder stands at the origin, so taking the mover under it does not shift the mover. One
    // case hides the mover itself, the other the object above it.
    Object& holder = make("Holder");
    mover->setParent(&holder);
    mover->setPosition({400, 300, 0});
    step();
    ASSERT_EQ(countOf("Z1:begin Mover"), 1);
    Object& hidden = GetParam().hideParent ? holder : *mover;

    hidden.setActive(false);
    step();
    EXPECT_EQ(countOf("Z1:end Mover"), 1);
    EXPECT_EQ(countOf("Z2:end Mover"), 1);
    EXPECT_EQ(countOf("M1:end Zone"), 0) << "a hidden object's components are stopped";
    step(3);
    // Only Z1 and Z2 report the end, because the hidden side is silent. Both sides report again
    // when the contact begins anew.
    EXPECT_EQ(entries("end").size(), 2u);

    hidden.setActive(true);
    step();
    EXPECT_EQ(countOf("Z1:begin Mover"), 2);
    EXPECT_EQ(countOf("M1:begin Zone"), 2);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactsOnHide,
                         ::testing::Values(HideCase{"Self", false}, HideCase{"Parent", true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ContactTest, ADestroyedPartnersReportsNeverReachTheObjectInItsSlot) {
    mover->setPosition({400, 300, 0});
    step();
    scene().destroy(mover);
    // A frame without time carries out the destroy but takes no physics step. The slot is
    // therefore free before the physics could report the end of the old contact.
    frames(1, 0);
    // The new object takes the slot and sits where the old one was.
    Object& heir = trigger("Heir", {400, 300, 0});
    heir.addComponent<Contact>();
    gJournal.clear();
    step(3);
    // Just one new meeting: the heir hears nothing about the mover's contact, and the zone gets no
    // end entry for it.
    EXPECT_EQ(sorted(gJournal), "Heir:begin Zone Z1:begin Heir Z2:begin Heir");
}

// A restart destroys the old level and builds the new one in the same
// frame: the new level's trigger must not meet the old level's objects,
// which still sit where the new ones appear until the end of the frame.
struct DyingCase {
    const char* name;
    bool destroyParent;
};
void PrintTo(const DyingCase& c, std::ostream* os) { *os << c.name; }

class ContactsWhileDying : public ContactTest, public ::testing::WithParamInterface<DyingCase> {};

TEST_P(ContactsWhileDying, ATriggerCreatedAsItsPartnerIsDestroyedSeesNothing) {
    Object& oldRoot = make("OldRoot");
    // Both roots stand at the origin, so the mover keeps its place. Destroying the parent must
    // count for the mover as much as destroying it directly.
    mover->setParent(&oldRoot);
    mover->setPosition({400, 300, 0});
    step();
    ASSERT_EQ(countOf("Z1:begin Mover"), 1);
    gJournal.clear();

    scene().destroy(GetParam().destroyParent ? &oldRoot : mover);
    // No frame has run since the destroy, so the old mover is still in the scene, at the very spot
    // where this area is made.
    Object& fresh = trigger("Fresh", {400, 300, 0});
    fresh.addComponent<Contact>();
    step(3);
    // Fresh meets the zone, which lives on; never the dying mover.
    EXPECT_EQ(sorted(gJournal), "Fresh:begin Zone Z1:begin Fresh Z2:begin Fresh");
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactsWhileDying,
                         ::testing::Values(DyingCase{"Self", false}, DyingCase{"Parent", true}),
                         [](const auto& i) { return std::string(i.param.name); });

struct KindCase {
    const char* name;
    // The two flags are separate choices: trigger makes the other collider an area instead of a
    // solid one, and body hands its movement to the simulation.
    bool trigger, body;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ContactKinds : public EngineTest, public ::testing::WithParamInterface<KindCase> {};

// A trigger area meets every kind of collider: another area moved by code, a
// solid wall moved by code, and a physics body moved by the simulation.
TEST_P(ContactKinds, ATriggerMeetsEveryKindOfCollider) {
    Object& area = trigger("Area", {400, 300, 0}, {100, 100});
    area.addComponent<Contact>();
    Object& other = make("Other", {250, 300, 0});
    other.size = {20, 20};
    other.addCollider().trigger = GetParam().trigger;
    other.addComponent<Contact>();
    // Without gravity the body travels in a straight line and does not drop below the area on its
    // way.
    if (GetParam().body) other.addBody().gravityScale = 0;
    step();
    if (GetParam().body) other.body()->setVelocity({500, 0, 0});
    // Both kinds advance by 10 units a step, since 500 units a second times 0.02 s is 10. From x =
    // 250 the other reaches 400 after 15 steps, and the limit of 30 ends the loop if something
    // holds it back.
    for (int i = 0; i < 30 && other.position().x < 400; ++i) {
        if (!GetParam().body) other.setPosition(other.position() + Vec3{10, 0, 0});
        step();
    }
    EXPECT_EQ(countOf("Area:begin Other"), 1);
    EXPECT_EQ(countOf("Other:begin Area"), 1);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactKinds,
                         ::testing::Values(KindCase{"Area", true, false}, KindCase{"Wall", false, false},
                                           KindCase{"Body", false, true}, KindCase{"TriggerBody", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- physics bodies ------------------------------------------------------------

struct FallCase {
    const char* name;
    float mass, gravityScale, wantDrop;  // after one second
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class Falling : public EngineTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Falling, BodiesFallByTheirGravityScaleWhateverTheirMass) {
    Object& o = make("Stone", {300, 400, 0});
    o.size = {20, 20};
    o.addCollider().trigger = false;
    Body& b = o.addBody();
    b.mass = GetParam().mass;
    b.gravityScale = GetParam().gravityScale;
    // Fifty steps of 0.02 s make one second. Velocity grows before the position moves, so the drop
    // is 9.81 x 0.0004 x (1 + 2 + ... + 50) = 9.81 x 0.0004 x 1275, about 5.003. The exact formula
    // for a smooth fall would give 4.905.
    step(50);
    // Gravity is 9.81 canvas units per s^2; the step integrates velocity first.
    EXPECT_NEAR(400 - o.position().y, GetParam().wantDrop, 0.05f);
    EXPECT_NEAR(o.position().x, 300, 1e-3f);
    EXPECT_NEAR(b.velocity.y, -9.81f * GetParam().gravityScale, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Falling,
                         ::testing::Values(FallCase{"Light", 1, 1, 5.003f}, FallCase{"Heavy", 8, 1, 5.003f},
                                           FallCase{"Double", 1, 2, 10.006f}, FallCase{"Weightless", 3, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineTest, ChangingTheGravityScaleTakesEffect) {
    Object& o = make("Stone", {300, 400, 0});
    o.size = {20, 20};
    o.addCollider().trigger = false;
    o.addBody().gravityScale = 0;
    step(10);
    // Compared exactly: with no gravity and no push, ten steps must not move the body at all.
    EXPECT_EQ(o.position().y, 400);
    o.body()->setGravityScale(1);
    step(10);
    EXPECT_LT(o.position().y, 400);
}

TEST_F(EngineTest, AForceActsForOneStep) {
    Object& o = make("Puck", {300, 300, 0});
    o.size = {20, 20};
    o.addCollider().trigger = false;
    Body& b = o.addBody();
    b.mass = 2;
    b.gravityScale = 0;
    step();
    b.addForce({100, 0, 0});
    step();
    // A force of 100 on a mass of 2 for 0.02 s gives a speed of 100 x 0.02 / 2 = 1 unit a second.
    EXPECT_NEAR(b.velocity.x, 100 * kStep / 2, 1e-4f);
    step(5);
    EXPECT_NEAR(b.velocity.x, 1.0f, 1e-4f) << "no further push";
    // The step that took the force already moved the body, so six steps count: 6 x 0.02 x 1 = 0.12
    // units.
    EXPECT_NEAR(o.position().x, 300 + 6 * kStep * 1.0f, 1e-3f);
}

// A mirrored picture (turned 180 degrees about y) stays mirrored, and upright,
// while the simulation moves its body.
TEST_F(EngineTest, AMirroredBodyKeepsItsOrientation) {
    Object& o = make("Fish", {300, 300, 0});
    o.size = {40, 20};
    o.setLocalEuler({0, 180, 0});
    o.addCollider().trigger = false;
    o.addBody().gravityScale = 1;
    step(20);
    EXPECT_LT(o.position().y, 300);
    // The simulation knows only turns in the plane of the canvas. The half turn about y has to be
    // kept outside it, which shows in the picture's right pointing left while its up still points
    // up.
    Vec3 right = o.rotation().rotate({1, 0, 0});
    Vec3 up = o.rotation().rotate({0, 1, 0});
    expectNear(right, {-1, 0, 0});
    expectNear(up, {0, 1, 0});
}

TEST_F(EngineTest, CodeMovingABodyMakesItJump) {
    Object& o = make("Puck", {300, 300, 0});
    o.size = {20, 20};
    o.addCollider().trigger = false;
    o.addBody().gravityScale = 0;
    step();
    // Set between two steps. The next step must start from the new place and not write the
    // simulated one back over it.
    o.setPosition({100, 50, 0});
    step();
    expectNear(o.position(), {100, 50, 0});
}

struct MoveCase {
    const char* name;
    bool wall;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovePosition : public EngineTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovePosition, ReachesTheTargetAtTheNextStepUnlessAWallIsInTheWay) {
    Object& o = make("Puck", {100, 300, 0});
    o.size = {20, 20};
    o.addCollider().trigger = false;
    o.addBody().gravityScale = 0;
    if (GetParam().wall) {
        Object& wall = make("Wall", {200, 300, 0});
        wall.size = {20, 200};
        wall.addCollider().trigger = false;
    }
    step();
    // The target lies 150 units away and the wall between them. Reaching it in one step takes a
    // speed of 7500 units a second, at which a body could skip a wall 20 units thick if only the
    // end point were tested.
    o.body()->movePosition({250, 300, 0});
    step();
    if (GetParam().wall) {
        // The wall's near face is at 190 and the puck reaches 10 to each side, so it should stop
        // near 180. The lower bound makes sure that it did set out.
        EXPECT_LT(o.position().x, 185);
        EXPECT_GT(o.position().x, 150);
    } else {
        EXPECT_NEAR(o.position().x, 250, 0.5f);
    }
    float x = o.position().x;
    // The speed needed for the jump must be gone afterwards; carried over, it would move the puck
    // by another 150 units in each step.
    step(5);
    EXPECT_NEAR(o.position().x, x, 0.5f) << "it does not keep flying";
}

INSTANTIATE_TEST_SUITE_P(Physics, MovePosition, ::testing::Values(MoveCase{"Free", false}, MoveCase{"Blocked", true}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- time ----------------------------------------------------------------------

TEST_F(EngineTest, FrameTimeIsClampedAndScaled) {
    Life& life = make("Clock").addComponent<Life>();
    struct Case {
        float real, scale, want;
    };
    // The real time is first limited to the range 0 to 0.1 s and only then scaled. That is why 0.3
    // s at double speed gives 0.2 and not 0.6, and a negative time gives 0.
    const Case cases[] = {{kFrame, 1, kFrame}, {0.5f, 1, 0.1f}, {-1, 1, 0}, {0.05f, 0.5f, 0.025f}, {0.3f, 2, 0.2f}};
    for (const Case& c : cases) {
        e.time().timeScale = c.scale;
        frames(1, c.real);
        EXPECT_NEAR(life.deltas.back(), c.want, 1e-6f) << c.real << " x " << c.scale;
        // The unscaled time gets the same limits but no scale, so it can be used by whatever must
        // run on while the game is paused.
        EXPECT_NEAR(e.time().unscaledDeltaTime, std::min(std::max(c.real, 0.0f), 0.1f), 1e-6f);
    }
}

TEST_F(EngineTest, AtTimeScaleZeroStepsRunWithZeroTimeAndPhysicsStandsStill) {
    Life& life = make("Clock").addComponent<Life>();
    Object& stone = make("Stone", {300, 400, 0});
    stone.size = {20, 20};
    stone.addCollider().trigger = false;
    stone.addBody().gravityScale = 5;
    Object& a = trigger("A", {100, 100, 0});
    a.addComponent<Contact>();
    trigger("B", {500, 100, 0});
    step();
    float y = stone.position().y;

    e.time().timeScale = 0;
    double before = e.time().time;
    // Puts A right on top of B while the clock stands still. The meeting must stay unreported
    // until the first step after the pause.
    a.setPosition({500, 100, 0});
    frames(30);
    // One step before the pause and thirty during it.
    EXPECT_EQ(life.deltas.size(), 31u) << "per-frame steps still run";
    EXPECT_EQ(life.deltas.back(), 0.0f);
    EXPECT_EQ(stone.position().y, y);
    EXPECT_EQ(e.time().time, before);
    EXPECT_TRUE(entries("begin").empty()) << "no step, no contact";

    e.time().timeScale = 1;
    step();
    EXPECT_LT(stone.position().y, y);
    EXPECT_EQ(joined(entries("begin")), "A:begin B");
}

// ---- copies of templates and live objects -----------------------------------------

const char* kCrate = R"({"format": 1, "root": {
    "name": "Crate", "position": [10, 20],
    "children": [
      {"name": "Lid", "position": [0, 30], "size": [40, 10], "image": {}, "button": true},
      {"name": "Secret", "shown": false, "components": [{"class": "Life", "label": "secret"}]},
      {"name": "Handle", "position": [5, 0],
       "components": [{"class": "Linker", "target": "Lid", "button": "Lid", "self": "Crate",
                       "items": ["Lid", "Handle", "Secret"], "amount": 3},
                      {"class": "Life"}]}
    ]}})";

TEST_F(EngineTest, InstantiateCopiesTheTreeWithReferencesToTheCopies) {
    TemplateDef def = parse(kCrate);
    Object& holder = make("Holder", {100, 100, 0});
    // The place and turn given are those in the world, so the holder at (100,100) adds nothing.
    // Turned by 90 degrees, the lid's offset (0,30) becomes (-30,0), which puts it at (370,300).
    Object* one = e.instantiate(def, &holder, {400, 300, 0}, {0, 0, 90});
    Object* two = e.instantiate(def, &holder, {600, 300, 0}, {});
    ASSERT_TRUE(one && two);
    EXPECT_EQ(holder.childCount(), 2);
    expectNear(one->position(), {400, 300, 0});
    expectNear(one->findChild("Lid")->position(), {370, 300, 0});
    expectNear(two->findChild("Lid")->position(), {600, 330, 0});

    for (Object* root : {one, two}) {
        Linker* l = root->findChild("Handle")->getComponent<Linker>();
        ASSERT_NE(l, nullptr);
        // Names in the template have become references into this copy. With two copies alive, a
        // reference that was shared or looked up by name in the scene would point into the wrong
        // one.
        EXPECT_EQ(l->target.object(), root->findChild("Lid"));
        EXPECT_EQ(l->button.get(), root->findChild("Lid")->button());
        EXPECT_EQ(l->self.object(), root);
        ASSERT_EQ(l->items.size(), 3u);
        EXPECT_EQ(l->items[1].object(), root->findChild("Handle"));
        EXPECT_EQ(l->items[2].object(), root->findChild("Secret"));
        EXPECT_EQ(l->amount, 3);
        EXPECT_FALSE(root->findChild("Secret")->activeSelf());
    }
    // Creation hooks ran once the whole copy was wired; the hidden node waits.
    EXPECT_EQ(joined(gJournal), "Handle:create Handle:create");
}

TEST_F(EngineTest, InstantiateWithoutAPlaceKeepsTheTemplatesLocalTransform) {
    TemplateDef def = parse(kCrate);
    Object& holder = make("Holder", {100, 100, 0});
    Object* root = e.instantiate(def, &holder);
    ASSERT_NE(root, nullptr);
    // Here the template's own position (10,20) counts from the holder, which gives (110,120) in
    // the world.
    expectNear(root->localPosition(), {10, 20, 0});
    expectNear(root->position(), {110, 120, 0});
}

TEST_F(EngineTest, ACopyOfALiveObjectPointsInsideItselfAndKeepsOutsideReferences) {
    TemplateDef def = parse(kCrate);
    Object& elsewhere = make("Elsewhere");
    Object* original = e.instantiate(def, nullptr, {200, 200, 0}, {});
    ASSERT_NE(original, nullptr);
    Linker* ol = original->findChild("Handle")->getComponent<Linker>();
    // Set on the live object, since a template can name only nodes of its own tree. The copy must
    // leave this reference as it is and turn the inner ones round to itself.
    ol->outside = Ref<Object>(&elsewhere);
    ol->amount = 7;  // changed since it was built
    original->findChild("Handle")->getComponent<Life>()->setEnabled(false);
    original->findChild("Lid")->image()->color = {1, 2, 3, 4};
    frames();
    gJournal.clear();

    Object& target = make("Target", {50, 0, 0});
    // The place is again one in the world, so the target's offset of 50 is not added. The half
    // turn sends the lid from 30 above to 30 below, to y = 70.
    Object* copy = e.copyObject(*original, &target, {500, 100, 0}, {0, 0, 180});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->parent(), &target);
    expectNear(copy->position(), {500, 100, 0});
    expectNear(copy->findChild("Lid")->position(), {500, 70, 0});
    EXPECT_EQ(copy->findChild("Lid")->image()->color.g, 2);
    ASSERT_NE(copy->findChild("Lid")->button(), nullptr);

    Linker* cl = copy->findChild("Handle")->getComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl, ol);
    EXPECT_EQ(cl->target.object(), copy->findChild("Lid"));
    EXPECT_EQ(cl->button.get(), copy->findChild("Lid")->button());
    EXPECT_EQ(cl->self.object(), copy);
    ASSERT_EQ(cl->items.size(), 3u);
    EXPECT_EQ(cl->items[0].object(), copy->findChild("Lid"));
    EXPECT_EQ(cl->outside.object(), &elsewhere) << "outside the copied tree: kept";
    EXPECT_EQ(cl->amount, 7);
    EXPECT_FALSE(copy->findChild("Handle")->getComponent<Life>()->enabled());
    EXPECT_FALSE(copy->findChild("Secret")->activeSelf());
    // The original is untouched.
    EXPECT_EQ(ol->target.object(), original->findChild("Lid"));
    // The copied Life is disabled but still gets its creation hook, while the one under the hidden
    // node waits. Nothing is entered for the original.
    EXPECT_EQ(joined(gJournal), "Handle:create");
}

TEST_F(EngineTest, AnObjectCanBeCopiedUnderItself) {
    Object& tree = make("Tree");
    make("Branch", {}, &tree);
    // The copy becomes a child of the very tree being copied. It must hold only the branch that
    // was there before, and not a copy of itself.
    Object* copy = e.copyObject(tree, &tree, {10, 0, 0}, {});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(tree.childCount(), 2);
    EXPECT_EQ(copy->childCount(), 1);
}

// ---- widgets and drawing -------------------------------------------------------

class RecordingGraphics : public Graphics {
public:
    // A drawing call of any kind fits in here: arg holds the picture's path or the text, and stays
    // empty for a plain fill.
    struct Call {
        std::string what, arg;
        DrawQuad q;
        Color color;
        Vec2 uv;
    };
    std::vector<Call> calls;
    // Clears the list at the start of a frame, so it holds the calls of the last frame drawn. When
    // nothing is drawn the old calls stay.
    void beginFrame(Color) override { calls.clear(); }
    void endFrame() override {}
    // Answers true for every path, so no picture files are needed for these tests.
    bool drawPicture(const std::string& path, const DrawQuad& q, Color tint, Vec2 uvOffset, Vec2) override {
        calls.push_back({"picture", path, q, tint, uvOffset});
        return true;
    }
    void fillQuad(const DrawQuad& q, Color c) override { calls.push_back({"fill", "", q, c, {}}); }
    void drawText(const std::string& utf8, const DrawQuad& q, const TextStyle& s) override {
        calls.push_back({"text", utf8, q, s.color, {}});
    }
    // A made-up width of half the text size for each byte, which gives the same result on every
    // machine.
    int measureText(const std::string& s, int size) override { return static_cast<int>(s.size()) * size / 2; }
    bool savePng(const std::string&) override { return false; }
    // Shows the drawing order at a glance: pictures and texts appear by their path or content,
    // plain fills as "fill".
    std::string order() const {
        std::string s;
        for (auto& c : calls) s += (s.empty() ? "" : " ") + (c.what == "fill" ? "fill" : c.arg);
        return s;
    }
};

TEST_F(EngineTest, WidgetsCarryTheirTemplateData) {
    TemplateDef def = parse(R"({"format": 1, "root": {"name": "Root", "children": [
        {"name": "Pic", "size": [10, 10],
         "image": {"picture": "art/ui/coin", "color": "#10203040", "drawn": false, "presses": false,
                   "uvOffset": [0.25, 0.5]}},
        {"name": "Words", "size": [200, 40],
         "text": {"text": "第一行\r\n第二行", "size": 30, "color": "#ff0000", "align": "left", "wrap": false}}
    ]}})");
    Object* root = e.instantiate(def, nullptr);
    ASSERT_NE(root, nullptr);
    Image* im = root->findChild("Pic")->image();
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->picture.path, "art/ui/coin");
    // The colour's pairs are read as red, green, blue and opacity, so #10203040 has a red of 0x10
    // and an opacity of 0x40.
    EXPECT_EQ(im->color.r, 0x10);
    EXPECT_EQ(im->color.a, 0x40);
    EXPECT_FALSE(im->drawn);
    EXPECT_FALSE(im->takesPresses);
    EXPECT_EQ(im->uvOffset.x, 0.25f);
    EXPECT_EQ(im->uvOffset.y, 0.5f);
    Text* t = root->findChild("Words")->text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "第一行\r\n第二行") << "kept as written; drawing turns CRLF into LF";
    EXPECT_EQ(t->style.size, 30);
    EXPECT_EQ(t->style.color.r, 255);
    EXPECT_EQ(t->style.align, Align::Left);
    EXPECT_FALSE(t->style.wrap);
}

class DrawTest : public EngineTest {
protected:
    // Only borrowed: the engine in `drawn` owns the graphics, so the pointer is good as long as
    // that engine lives. The tests below must work on `drawn`, since the fixture's `e` was built
    // without these graphics.
    RecordingGraphics* g = nullptr;
    std::unique_ptr<Engine> drawn;
    void SetUp() override {
        EngineTest::SetUp();
        EngineDrivers d = testDrivers();
        auto rg = std::make_unique<RecordingGraphics>();
        g = rg.get();
        d.graphics = std::move(rg);
        drawn = std::make_unique<Engine>(std::move(d), table());
    }
    Object& pic(const std::string& name, Vec3 pos, Object* parent = nullptr) {
        Object& o = drawn->scene().createObject(name, parent);
        o.setLocalPosition(pos);
        o.size = {20, 10};
        // The picture's path is the object's name, which lets a test find the object again in the
        // recorded calls.
        o.addImage().picture.path = name;
        return o;
    }
};

TEST_F(DrawTest, ChildrenOverParentsLaterSiblingsOverEarlierOnesOverlayLast) {
    Object& back = pic("Back", {100, 40, 0});
    pic("BackKid", {0, 0, 0}, &back);
    pic("Front", {300, 40, 0});
    // The last root at this moment is Front, so the hidden child goes under it and must not be
    // drawn.
    pic("FrontKid", {0, 0, 0}, drawn->scene().roots().back()).setActive(false);
    Object& plain = drawn->scene().createObject("Plain");
    plain.size = {5, 5};
    // No picture is set, so the image is drawn as a plain fill in its colour.
    plain.addImage().color = {9, 9, 9, 255};
    Object& words = drawn->scene().createObject("Words");
    words.size = {100, 30};
    words.addText().text = "a\r\nb";
    Object& ghost = pic("Ghost", {0, 0, 0});
    ghost.image()->drawn = false;
    // Nothing of the ghost or of this empty picture may show up in the order below: one is
    // switched off, the other has no size.
    pic("Empty", {0, 0, 0}).size = {0, 0};

    drawn->draw();
    EXPECT_EQ(g->order(), "Back BackKid Front fill a\nb");
    ASSERT_FALSE(g->calls.empty());
    EXPECT_EQ(g->calls[0].q.cx, 100);
    EXPECT_EQ(g->calls[0].q.cy, Graphics::kCanvasH - 40) << "the canvas is drawn y down";
    EXPECT_EQ(g->calls[3].color.r, 9);

    // Makes Back the overlay: it moves with its child from the first place to the last, over
    // everything else.
    drawn->scene().setOverlay(&back);
    drawn->draw();
    EXPECT_EQ(g->order(), "Front fill a\nb Back BackKid");
}

// Whatever changes what the screen shows draws the frame again; nothing
// else does.
TEST_F(DrawTest, OnlyAChangeOnTheScreenDrawsAgain) {
    Object& a = pic("A", {100, 40, 0});
    Object& hidden = pic("Hidden", {300, 40, 0});
    hidden.setActive(false);
    Object& words = drawn->scene().createObject("Words", &a);
    words.size = {100, 30};
    words.addText().text = "3";
    EXPECT_TRUE(drawn->drawIfChanged()) << "the first frame";
    EXPECT_FALSE(drawn->drawIfChanged());
    hidden.setLocalPosition(hidden.localPosition() + Vec3{50, 0, 0});
    EXPECT_FALSE(drawn->drawIfChanged()) << "a hidden object moved";
    // The changes are kept and build on one another, so the order of the list matters: the hidden
    // object, for one, counts only from "shown" onwards.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved", [&] { a.setLocalPosition(a.localPosition() + Vec3{1, 0, 0}); }},
        {"turned", [&] { a.setLocalEuler({a.localEuler().x, a.localEuler().y, 10}); }},
        {"scaled", [&] { a.setLocalScale({a.localScale().x, 2, a.localScale().z}); }},
        {"tinted", [&] { a.image()->color.a = 128; }},
        {"another picture", [&] { a.image()->picture.path = "B"; }},
        {"strip offset", [&] { a.image()->uvOffset.x = 0.5f; }},
        {"pressed", [&] { a.addButton().pressed = true; }},
        {"text", [&] { words.text()->text = "2"; }},
        {"text colour", [&] { words.text()->style.color.r = 1; }},
        {"shown", [&] { hidden.setActive(true); }},
        {"presented", [&] { a.presentation.alpha = 0.5f; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // Emptied by hand, because the recorder clears itself only when a frame is begun. Calls
        // found afterwards prove that the frame was really drawn again.
        g->calls.clear();
        EXPECT_TRUE(drawn->drawIfChanged());
        EXPECT_FALSE(g->calls.empty());
        EXPECT_FALSE(drawn->drawIfChanged());
    }
}

TEST_F(DrawTest, QuadsFollowRotationScaleAndStripOffsets) {
    Object& o = pic("Strip", {200, 100, 0});
    o.setLocalEuler({0, 0, 30});
    o.setLocalScale({2, 3, 1});
    o.image()->uvOffset = {0.5f, 0};
    Object& btn = pic("Btn", {400, 100, 0});
    btn.addButton().pressed = true;
    btn.image()->color = {200, 200, 200, 255};
    drawn->draw();
    ASSERT_EQ(g->calls.size(), 2u);
    // The size of 20 by 10 is stretched by 2 and 3 to 40 by 30. The turn goes to the quad's angle
    // and does not enlarge its sides.
    EXPECT_NEAR(g->calls[0].q.w, 40, 1e-3f);
    EXPECT_NEAR(g->calls[0].q.h, 30, 1e-3f);
    EXPECT_NEAR(g->calls[0].q.angle, -30, 1e-3f) << "clockwise on a y-down screen";
    EXPECT_EQ(g->calls[0].uv.x, 0.5f);
    EXPECT_LT(g->calls[1].color.r, 200) << "a held button is drawn darker";
}

// ---- presentation motion ---------------------------------------------------------

class MotionTest : public DrawTest {
protected:
    // A dialog as the game builds one: a full-canvas blocker and a card.
    Object& dialog(Entrance how) {
        Object& d = drawn->scene().createObject("Dialog");
        d.setLocalPosition({480, 270, 0});
        // Built hidden, so that showing it later is what starts the entrance.
        d.setActive(false);
        Object& blocker = pic("Blocker", {0, 0, 0}, &d);
        blocker.size = {960, 540};
        pic("Card", {0, 0, 0}, &d).size = {200, 100};
        d.entrance = how;
        return d;
    }
    void run(float seconds) {
        // The number of frames is rounded, since 0.5 s divided by the float 1/60 may come out a
        // little under 30 and would lose a frame if cut off.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) drawn->runFrame(kFrame);
    }
    const RecordingGraphics::Call* drawnCall(const std::string& path) {
        // Draws a new frame each time, which empties the recorder. A pointer returned earlier is
        // dead after the next call, so finish with one result before asking for another.
        drawn->draw();
        for (auto& c : g->calls)
            if (c.arg == path) return &c;
        return nullptr;
    }
};

// The beat and the pop run on the unscaled clock: a paused game still
// animates its dialogs, and the dialog works from the frame it is shown.
TEST_F(MotionTest, AResultDialogIsUndrawnDuringItsBeatThenPopsInAndRestsFullyDrawn) {
    Object& d = dialog(Entrance::pop(0.6f));
    drawn->time().timeScale = 0;
    d.setActive(true);
    EXPECT_TRUE(d.activeInHierarchy());
    drawn->runFrame(kFrame);
    EXPECT_EQ(drawnCall("Card"), nullptr) << "the beat: the level's payoff stays in view";
    EXPECT_EQ(drawnCall("Blocker"), nullptr);
    // One frame and then 30 more make about 0.52 s, still short of the 0.6 s beat.
    run(0.5f);
    EXPECT_EQ(drawnCall("Card"), nullptr) << "still in the beat at 0.5 s";
    run(0.2f);  // 0.1 s into the pop
    const auto* card = drawnCall("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_GT(card->color.a, 0);
    EXPECT_LT(card->color.a, 255) << "fading in";
    EXPECT_NE(card->q.w, 200.0f) << "scaling in";
    const auto* blocker = drawnCall("Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->q.w, 960.0f) << "the blocker keeps covering the canvas";
    EXPECT_LT(blocker->color.a, 255);
    // The pop had already begun, so one more full length is sure to bring it to its end.
    run(Motion::kPopSeconds);
    card = drawnCall("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->color.a, 255);
    EXPECT_EQ(card->q.w, 200.0f);
    EXPECT_TRUE(d.presentation.identity());
    // Drawing through drawnCall does not count as showing the frame, so the first question still
    // answers yes. Only then can a still screen answer no.
    EXPECT_TRUE(drawn->drawIfChanged());
    drawn->runFrame(kFrame);
    EXPECT_FALSE(drawn->drawIfChanged()) << "at rest a still screen draws nothing";
    EXPECT_FALSE(drawn->motion().moving());
}

// Without a beat the pop starts at once; a fade only changes opacity.
TEST_F(MotionTest, APopWithoutBeatAndAFadeLastTheirOwnTimes) {
    const struct {
        const char* what;
        Entrance how;
        float seconds;
        bool scales;
    } cases[] = {
        {"pop", Entrance::pop(), Motion::kPopSeconds, true},
        {"fade", Entrance::fade(), Motion::kFadeSeconds, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& d = dialog(c.how);
        d.setActive(true);
        // Halfway through, both kinds must be partly see-through, but only the pop may differ from
        // its resting width.
        run(c.seconds / 2);
        const auto* card = drawnCall("Card");
        ASSERT_NE(card, nullptr);
        EXPECT_GT(card->color.a, 0);
        EXPECT_LT(card->color.a, 255);
        EXPECT_EQ(card->q.w != 200.0f, c.scales);
        // One frame more than the second half, so that rounding cannot stop the run just before
        // the end.
        run(c.seconds / 2 + kFrame);
        card = drawnCall("Card");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->color.a, 255);
        EXPECT_EQ(card->q.w, 200.0f);
        drawn->scene().destroy(&d);
        drawn->runFrame(kFrame);
    }
}

// A held button shrinks and darkens and stays so; released, it springs
// back. What a finger hits never moves: the click still lands.
TEST_F(MotionTest, AHeldButtonIsDrawnSmallerUntilItsReleaseSpringsItBack) {
    Object& btn = pic("Btn", {400, 100, 0});
    btn.size = {100, 50};
    int clicks = 0;
    btn.addButton().addListener([&] { ++clicks; });
    drawn->input().pointer({PointerInput::Kind::Down, 0, {400, 100}});
    // Long enough for the shrinking to settle, after which the picture must rest at the pressed
    // size.
    run(0.3f);
    const auto* held = drawnCall("Btn");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(btn.button()->pressed);
    EXPECT_NEAR(held->q.w, 100 * Motion::kPressedScale, 1e-3f);
    EXPECT_LT(held->color.r, 255) << "darker while held";
    EXPECT_TRUE(drawn->drawIfChanged());
    drawn->runFrame(kFrame);
    EXPECT_FALSE(drawn->drawIfChanged()) << "held still, nothing to draw again";
    // The release falls at x = 449, one unit inside the full-size button, which ends at 450.
    // Clicks are tested against that size and not against the smaller picture.
    drawn->input().pointer({PointerInput::Kind::Up, 0, {400 + 100 * 0.49f, 100}});
    drawn->runFrame(kFrame);
    EXPECT_EQ(clicks, 1) << "the edge of the full-size button is still the button";
    EXPECT_FALSE(btn.button()->pressed);
    const auto* springing = drawnCall("Btn");
    ASSERT_NE(springing, nullptr);
    // One frame after the release the width is still on its way back, while the colour is already
    // back to full.
    EXPECT_LT(springing->q.w, 100.0f);
    EXPECT_EQ(springing->color.r, 255);
    run(Motion::kReleaseSeconds);
    const auto* rest = drawnCall("Btn");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->q.w, 100.0f);
    EXPECT_TRUE(btn.presentation.identity());
}

// A shake and a slide move only the picture, and end where they began.
TEST_F(MotionTest, AShakeAndASlideMoveOnlyThePicture) {
    Object& strip = pic("Strip", {300, 200, 0});
    Object& kid = pic("Kid", {10, 0, 0}, &strip);
    // Begins 750 units to the left of the resting place. After one frame the child, at rest at
    // 310, is still drawn more than 600 units to the left, though its position in the scene has
    // not changed.
    drawn->motion().slide(strip, {-750, 0});
    drawn->runFrame(kFrame);
    const auto* k = drawnCall("Kid");
    ASSERT_NE(k, nullptr);
    EXPECT_LT(k->q.cx, 310.0f - 600) << "children are drawn where the slide puts their parent";
    expectNear(kid.position(), {310, 200, 0});
    run(Motion::kSlideSeconds);
    // Compared exactly, since the offset must be gone at the end and not merely small.
    EXPECT_EQ(drawnCall("Kid")->q.cx, 310.0f);
    drawn->motion().shake(kid);
    // A quarter of the way in, the picture has to be off its place; the full length that follows
    // then carries the shake past its end.
    run(Motion::kShakeSeconds / 4);
    EXPECT_NE(drawnCall("Kid")->q.cx, 310.0f);
    run(Motion::kShakeSeconds);
    EXPECT_EQ(drawnCall("Kid")->q.cx, 310.0f);
    EXPECT_FALSE(drawn->motion().moving());
}

TEST_F(MotionTest, ATouchShowsARingThatFadesInAQuarterSecondUnlessSwitchedOff) {
    drawn->input().pointer({PointerInput::Kind::Down, 0, {200, 100}});
    drawn->runFrame(kFrame);
    const auto* ring = drawnCall("art/ui/touch_ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->q.cx, 200.0f);
    // The finger's y counts upwards and the quad's downwards, so the ring's centre is taken from
    // the canvas height.
    EXPECT_EQ(ring->q.cy, Graphics::kCanvasH - 100.0f);
    // Copied out at once, because the next drawnCall empties the list that the pointer leads into.
    const uint8_t first = ring->color.a;
    run(Motion::kRingSeconds / 2);
    ASSERT_NE(drawnCall("art/ui/touch_ring"), nullptr);
    EXPECT_LT(drawnCall("art/ui/touch_ring")->color.a, first);
    run(Motion::kRingSeconds / 2);
    EXPECT_EQ(drawnCall("art/ui/touch_ring"), nullptr);
    drawn->motion().setTouchRings(false);
    // The finger is still down from before. It has to be lifted first, so that the press after it
    // is a new touch.
    drawn->input().pointer({PointerInput::Kind::Up, 0, {200, 100}});
    drawn->input().pointer({PointerInput::Kind::Down, 0, {200, 100}});
    drawn->runFrame(kFrame);
    EXPECT_EQ(drawnCall("art/ui/touch_ring"), nullptr);
}

// ---- animator ------------------------------------------------------------------

TEST_F(EngineTest, ABooleanParameterPicksTheKeyframedClipWhichRestarts) {
    Object& o = make("Door", {0, 0, 0});
    o.size = {10, 10};
    o.addImage().picture.path = "closed";
    Animator& an = o.addAnimator();
    AnimClip idle;
    // Has no parameter name, so it is the clip that plays while no other one is asked for.
    idle.duration = 1;
    idle.keys.resize(1);
    idle.keys[0].hasPosition = true;
    idle.keys[0].position = {0, 0, 0};
    AnimClip open;
    open.param = "open";
    open.duration = 1;
    open.keys.resize(2);
    open.keys[0].hasPosition = true;
    open.keys[0].hasPicture = true;
    open.keys[0].picture = "opening";
    // Copying the first key brings over the flags that say which values it sets; only time, place
    // and picture are then changed.
    open.keys[1] = open.keys[0];
    open.keys[1].t = 1;
    open.keys[1].position = {100, 40, 0};
    open.keys[1].picture = "open";
    an.clips = {idle, open};

    frames(1, 0.1f);
    EXPECT_EQ(an.currentClip(), 0);
    an.setBool("open", true);
    frames(1, 0.1f);  // switches: the clip starts at its beginning
    EXPECT_EQ(an.currentClip(), 1);
    expectNear(o.localPosition(), {0, 0, 0});
    frames(5, 0.1f);
    // The frame that switched left the clip at 0, so five more reach 0.5 s and the position is
    // halfway, at (50,20). The picture is not mixed: the first key's stays until the next key's
    // time has come.
    expectNear(o.localPosition(), {50, 20, 0}, 1e-2f);
    EXPECT_EQ(o.image()->picture.path, "opening");
    frames(6, 0.1f);
    expectNear(o.localPosition(), {100, 40, 0}, 1e-2f);
    EXPECT_EQ(o.image()->picture.path, "open");
    frames(3, 0.1f);
    expectNear(o.localPosition(), {100, 40, 0}, 1e-2f);  // a clip that does not loop holds its end

    an.setBool("open", false);
    frames(1, 0.1f);
    EXPECT_EQ(an.currentClip(), 0);
    expectNear(o.localPosition(), {0, 0, 0});
    an.setBool("open", true);
    // The first of these frames starts the clip at 0 and the other two add 0.2 s, which gives 20
    // and 8. A clip that went on from where it had stopped would stand at its end.
    frames(3, 0.1f);
    expectNear(o.localPosition(), {20, 8, 0}, 1e-2f);  // restarted from its beginning

    // A hidden object's animator stands still.
    o.setActive(false);
    frames(3, 0.1f);
    expectNear(o.localPosition(), {20, 8, 0}, 1e-2f);
}

TEST_F(EngineTest, ALoopingClipWrapsAround) {
    Object& o = make("Spinner");
    Animator& an = o.addAnimator();
    AnimClip spin;
    spin.duration = 1;
    spin.loop = true;
    spin.keys.resize(2);
    spin.keys[0].hasRotation = true;
    spin.keys[1] = spin.keys[0];
    spin.keys[1].t = 1;
    // Angles are mixed as plain numbers, so a turn from 0 to 360 is a full circle. Taken as
    // rotations, the two keys would be equal and nothing would turn.
    spin.keys[1].rotation = {0, 0, 360};
    an.clips = {spin};
    frames(1, 0.1f);
    frames(13, 0.1f);  // 1.3 s into the clip
    // The first frame starts the clip at 0 and thirteen more make 1.3 s. One full second is taken
    // off, and 0.3 x 360 = 108.
    EXPECT_NEAR(o.localEuler().z, 108, 0.1f);
}

// ---- the video service --------------------------------------------------------------

class AdvertTest : public EngineTest {
protected:
    std::vector<std::string> rewards;
    int beneathClicks = 0;
    void SetUp() override {
        EngineTest::SetUp();
        // Stores the placement each time a reward is handed out, so the tests can check which
        // rewards came and when.
        e.adverts().setRewardCallback([this](const std::string& p, const std::string&) { rewards.push_back(p); });
        Object& btn = graphic("Beneath", {480, 270, 0}, {200, 100});
        btn.addButton().addListener([this] { ++beneathClicks; });
    }
    Object* screen() { return scene().overlay(); }
    // A missing button yields a point off the canvas, where a click does nothing, and the check
    // that the video has closed then fails.
    Vec3 closeButton() {
        Object* c = screen() ? screen()->findDescendant("VideoClose") : nullptr;
        return c ? c->position() : Vec3{-1000, -1000, 0};
    }
    std::string countdown() {
        Object* l = screen() ? screen()->findDescendant("VideoCountdown") : nullptr;
        return l && l->text() ? l->text()->text : "";
    }
};

TEST_F(AdvertTest, TheVideoScreenCoversEverythingAndCountsDown) {
    ASSERT_TRUE(e.adverts().isReady());
    e.adverts().show("coins");
    EXPECT_TRUE(e.adverts().showing());
    EXPECT_FALSE(e.adverts().isReady()) << "not while a video is showing";
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->activeInHierarchy());
    EXPECT_EQ(e.adverts().placement(), "coins");

    click(480, 270);
    click(100, 100);
    EXPECT_EQ(beneathClicks, 0) << "the video screen takes every press";

    // The countdown runs on real time: the game stops its own clock for dialogs.
    e.time().timeScale = 0;
    std::string first = countdown();
    // The game clock is stopped, so a countdown that ran on scaled time would show no change over
    // these 60 frames.
    frames(60);
    EXPECT_NEAR(e.adverts().remaining(), Adverts::kVideoSeconds - 1, 0.05f);
    EXPECT_NE(countdown(), first);
    EXPECT_FALSE(first.empty());

    e.adverts().finish(false);
    EXPECT_FALSE(e.adverts().showing());
    EXPECT_FALSE(screen()->activeInHierarchy());
    // Rewards arrive a frame late, so looking right after finish would prove nothing; two frames
    // give a wrong one time to show up.
    frames(2);
    EXPECT_TRUE(rewards.empty()) << "closed early: no reward";
    click(480, 270);
    EXPECT_EQ(beneathClicks, 1) << "gone: presses reach the game again";
}

TEST_F(AdvertTest, AFinishedVideoRewardsOnTheNextFrameOnly) {
    e.adverts().show("hint");
    frames();
    e.adverts().finish(true);
    EXPECT_TRUE(rewards.empty()) << "never inside finish";
    frames();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0], "hint");
    frames(3);
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdvertTest, TheCloseButtonRewardsOnlyAWatchedVideo) {
    e.adverts().show("early");
    frames();
    Vec3 p = closeButton();
    click(p.x, p.y);
    EXPECT_FALSE(e.adverts().showing());
    frames(2);
    EXPECT_TRUE(rewards.empty());

    e.adverts().show("watched");
    // The length in seconds times 60 frames, and two more against rounding. Reaching the end must
    // not close the video by itself.
    frames(static_cast<int>(Adverts::kVideoSeconds * 60) + 2);
    EXPECT_TRUE(e.adverts().showing()) << "it waits for the close button";
    down(p.x, p.y);
    up(p.x, p.y);
    frames();
    EXPECT_TRUE(rewards.empty()) << "granted inside a click: delivered next frame";
    frames();
    EXPECT_EQ(rewards, std::vector<std::string>{"watched"});
}

TEST_F(AdvertTest, AnUnreadyServiceSaysSo) {
    e.adverts().setReady(false);
    EXPECT_FALSE(e.adverts().isReady());
    e.adverts().setReady(true);
    EXPECT_TRUE(e.adverts().isReady());
}

// ---- statistics and device requests -----------------------------------------------

TEST(Stats, StartCountsLaunchesOnTheDevice) {
    LogCapture log;
    tk::testing::TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    std::string store = dir.path() + "/store.json";
    for (int launch = 1; launch <= 3; ++launch) {
        Engine e(testDrivers(store), table());
        EXPECT_FALSE(e.stats().started());
        e.stats().start();
        // The second call must leave the count alone, or the third launch would read 6 and not 3.
        e.stats().start();  // once per run
        EXPECT_TRUE(e.stats().started());
        EXPECT_EQ(e.stats().launchCount(), launch);
    }
    // A temporary engine opens the same file after the three launches and asks the game's own
    // store for the key.
    EXPECT_FALSE(Engine(testDrivers(store), table()).store().has("launches")) << "kept apart from the game's settings";
}

class FakeDevice : public Device {
public:
    std::vector<std::string> urls;
    int quits = 0;
    std::vector<bool> awake;
    void openUrl(const std::string& u) override { urls.push_back(u); }
    void quit() override { ++quits; }
    void keepAwake(bool on) override { awake.push_back(on); }
};

TEST(Device, RequestsReachTheDeviceAndAreRecorded) {
    FakeDevice dev;
    EngineDrivers d = testDrivers();
    // The engine does not own the device. dev comes first in this function, so it outlives the
    // engine that uses it.
    d.device = &dev;
    Engine e(std::move(d), table());
    EXPECT_FALSE(e.quitRequested());
    e.openUrl("market://details?id=a");
    e.openUrl("market://details?id=b");
    e.keepAwake(true);
    e.quit();
    EXPECT_EQ(dev.urls, (std::vector<std::string>{"market://details?id=a", "market://details?id=b"}));
    EXPECT_EQ(e.openedUrls(), dev.urls);
    EXPECT_EQ(dev.quits, 1);
    EXPECT_TRUE(e.quitRequested());
    EXPECT_EQ(dev.awake, std::vector<bool>{true});
    EXPECT_TRUE(e.keptAwake());

    // Without a device the requests are still recorded.
    Engine bare(testDrivers(), table());
    bare.openUrl("x");
    bare.keepAwake(true);
    bare.quit();
    EXPECT_EQ(bare.openedUrls().size(), 1u);
    EXPECT_TRUE(bare.keptAwake());
    EXPECT_TRUE(bare.quitRequested());
}

// A click sound a press, for hours: the game itself keeps no record of
// them, and scripted play keeps only what it has not checked, within a bound.
TEST(SoundRecord, TheGameKeepsNoneAndAScriptOnlyWhatItHasNotChecked) {
    Engine game(testDrivers(), table());
    Object& button = game.scene().createObject("Button");
    Sound& click = button.addSound();
    for (int i = 0; i < 1000; ++i) click.play();
    EXPECT_TRUE(game.soundsStarted().items().empty());

    EngineDrivers d = testDrivers();
    // Has to be set before the drivers are moved into the engine. The engine above, built without
    // it, keeps no record of its thousand sounds.
    d.keepSoundRecord = true;
    Engine scripted(std::move(d), table());
    Object& other = scripted.scene().createObject("Other");
    Sound& beep = other.addSound();
    Sound& ring = scripted.scene().createObject("Ring").addSound();
    beep.play();
    ring.play();
    beep.play();
    Unchecked<ObjectHandle>& record = scripted.soundsStarted();
    ASSERT_EQ(record.items().size(), 3u);
    // Removes the entries up to and including index 1, the first beep and the ring, and leaves the
    // second beep.
    record.checkedThrough(1);  // a check found the ring
    ASSERT_EQ(record.items().size(), 1u);
    EXPECT_EQ(record.items()[0].get(), &other);

    for (size_t i = 0; i < Unchecked<ObjectHandle>::kKeep + 10; ++i) beep.play();
    EXPECT_EQ(record.items().size(), Unchecked<ObjectHandle>::kKeep);
    // The one beep left over and kKeep + 10 new ones go 11 beyond the bound. What the check
    // removed does not count as dropped.
    EXPECT_EQ(record.dropped(), 11u);
}

}  // namespace
}  // namespace tk

// A window reports many moves a frame; the game sees where each finger
// ended up, with downs and ups kept in their order.
TEST(InputQueue, AMoveRightAfterAMoveOfTheSameFingerTakesItsPlace) {
    using K = tk::PointerInput::Kind;
    tk::Input in;
    in.pointer({K::Down, 0, {1, 1}});
    // The next move of finger 0 follows directly and takes this one's place, so x = 2 never
    // reaches the game.
    in.pointerMoved({K::Move, 0, {2, 2}});
    in.pointerMoved({K::Move, 0, {3, 3}});
    in.pointerMoved({K::Move, 1, {4, 4}});  // another finger: kept
    in.pointerMoved({K::Move, 1, {5, 5}});
    in.pointerMoved({K::Move, 0, {6, 6}});  // not right after its own last move: kept
    in.pointer({K::Up, 0, {7, 7}});
    in.pointerMoved({K::Move, 1, {8, 8}});  // after an up: kept
    const std::vector<tk::PointerInput> got = in.beginFrame();
    // Only kind and x are compared; every event has its own x, which shows which of them survived.
    // The moves to 2 and 4 are the two that were replaced.
    const std::vector<std::pair<K, float>> want = {{K::Down, 1}, {K::Move, 3}, {K::Move, 5}, {K::Move, 6},
                                                   {K::Up, 7},   {K::Move, 8}};
    // Stops the test when the lengths differ, since the loop below reads both lists by the same
    // index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].first) << i;
        EXPECT_EQ(got[i].pos.x, want[i].second) << i;
    }
    // The last event before was a move of the same finger, but beginFrame has handed that queue
    // out. The new move has nothing to replace and stands alone.
    in.pointerMoved({K::Move, 1, {9, 9}});  // a new frame starts a new queue
    EXPECT_EQ(in.beginFrame().size(), 1u);
}
