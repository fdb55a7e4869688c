// The engine tests' shared part: a journal of what the test components
// saw, the components themselves and the fixture that builds a bare engine
// around them. Each engine_*_test.cpp covers one area of the engine.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/log_capture.h"

#ifndef TRICKS_CONTENT_DIR
// Used when the build does not define the folder. Being relative, it depends on the directory the
// tests are started from.
#define TRICKS_CONTENT_DIR "content"
#endif

namespace tk::enginetest {

inline constexpr float kFrame = 1.0f / 60.0f;
// Taken from the physics world, so that step() stays at one physics step a frame if the step
// length changes.
inline constexpr float kStep = PhysicsWorld::kStep;

// What the test components saw, in order: "Name:event".
inline std::vector<std::string> gJournal;
// The filters below split an entry at its first colon, so a name or label must not contain one.
inline void note(const std::string& who, const std::string& what) { gJournal.push_back(who + ":" + what); }

// Puts one space between entries and gives an empty string for an empty list, so a whole journal
// can be compared with one literal.
inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Entries of the journal whose event starts with `what` ("up" is not "update").
inline std::vector<std::string> entries(const std::string& what) {
    std::vector<std::string> out;
    for (auto& e : gJournal)
        if (e.compare(e.find(':') + 1, what.size(), what) == 0) out.push_back(e);
    return out;
}

// Entries of one object (or component label).
inline std::vector<std::string> of(const std::string& who) {
    std::vector<std::string> out;
    // Compares everything before the colon, so "Late" does not pick up the entries of "Later".
    for (auto& e : gJournal)
        if (e.compare(0, e.find(':'), who) == 0) out.push_back(e);
    return out;
}

inline int countOf(const std::string& entry) {
    int n = 0;
    // Adds the comparison itself, 1 for an entry equal as a whole and 0 otherwise.
    for (auto& e : gJournal) n += e == entry;
    return n;
}

// ---- test components -------------------------------------------------------

// Lifecycle: creation, start, per-frame steps (with an optional action).
class Life : public Component {
public:
    // The name a template gives as "class" to ask for this component.
    static constexpr const char* kName = "Life";
    // Only the fields listed here are known to the engine by name; deltas and each stay plain test
    // data.
    static void describe(Fields<Life>& f) { f.pub("count", &Life::count).pub("label", &Life::label); }
    int count = 0;
    std::string label;
    std::vector<float> deltas;
    // Runs at the end of every update, after the entry is noted, so what it creates or destroys
    // comes later in the journal.
    std::function<void(Life&)> each;
    // Shared by all Life components and kept across tests, which is why SetUp sets it back to
    // zero.
    static inline int destroyed = 0;
    ~Life() override { ++destroyed; }
    // A label replaces the object's name, which tells apart two components on one object.
    std::string who() const { return label.empty() ? object().name : label; }
    void onCreate() override { note(who(), "create"); }
    void onStart() override { note(who(), "start"); }
    void onUpdate() override {
        note(who(), "update");
        deltas.push_back(engine().time().deltaTime);
        if (each) each(*this);
    }
};

// Every pointer hook.
class Touch : public Component {
public:
    static constexpr const char* kName = "Touch";
    static void describe(Fields<Touch>&) {}
    std::function<void()> onDown;
    void onPointerDown(const PointerEvent& e) override {
        // Noted before the action runs, so the press precedes anything the action adds. The finger
        // number is part of the event, as in "down0".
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
    // Its entries carry no finger number, unlike those of Touch.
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
    void onContactBegin(Object& other) override {
        note(who(), "begin " + other.name);
        // Runs after the entry is noted, so a handler that changes the scene cannot alter the name
        // written down.
        if (onBegin) onBegin(*this, other);
    }
    void onContactEnd(Object& other) override { note(who(), "end " + other.name); }
};

// The game's drag: a press picks it up, it follows the primary pointer, a
// release puts it back where it started.
class Drag : public Component {
public:
    static constexpr const char* kName = "Drag";
    static void describe(Fields<Drag>& f) { f.priv("startPos", &Drag::startPos).priv("held", &Drag::held); }
    Vec3 startPos;
    bool held = false;
    // Kept as a world position, to match the setPosition calls below. It is taken once, so moving
    // the object later does not change where a release puts it.
    void onCreate() override { startPos = object().position(); }
    void onUpdate() override {
        // The object moves in its update and not in the press handler, so it follows the pointer
        // only while updates run.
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
    struct Sample {
        bool down, held, up;
        Vec3 pos;
    };
    std::vector<Sample> samples;
    void onUpdate() override {
        const Input& in = engine().input();
        // Reads the four values in one update, so each sample is a consistent picture of one
        // frame.
        samples.push_back({in.primaryWentDown(), in.primaryHeld(), in.primaryWentUp(), in.primaryPosition()});
    }
};

// References inside and outside a tree, for copies.
class Linker : public Component {
public:
    static constexpr const char* kName = "Linker";
    // Each reference is listed, because a copy can redirect only the fields it is told about. The
    // set covers an object, a part, the owner itself, a list and something outside the tree.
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
    void onCreate() override {
        // An empty reference is passed over. Hiding happens inside the creation hook, so a target
        // whose own components are not created yet keeps them waiting until it is shown.
        if (Object* o = target.object()) o->setActive(false);
    }
};

inline const ComponentTable& table() {
    // Built on first use and shared by the engines of all tests. A new test component has to be
    // added here before a template can name it.
    static const ComponentTable t = [] {
        ComponentTable c;
        c.add<Life>().add<Touch>().add<Hover>().add<Contact>().add<Drag>().add<Poll>().add<Linker>().add<Hider>();
        return c;
    }();
    return t;
}

// ---- fixtures ---------------------------------------------------------------

inline EngineDrivers testDrivers(const std::string& storeFile = "") {
    // Leaves the graphics driver unset, so a test that looks at drawing puts in its own before
    // building the engine.
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = TRICKS_CONTENT_DIR;
    d.storeFile = storeFile;
    return d;
}

inline void expectNear(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angles equal modulo 360.
inline float angleGap(float a, float b) {
    // 359 and 1 differ by 358, which the second line turns into 2. Whole turns drop out first, so
    // 725 and 5 give 0.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

class EngineTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is built first and destroyed last and is there for the
    // engine's whole life.
    LogCapture log;
    Engine e{testDrivers(), table()};

    void SetUp() override {
        // The journal is global and outlives a test, so entries of the one before would otherwise
        // show up in this one.
        gJournal.clear();
        Life::destroyed = 0;
    }

    Scene& scene() { return e.scene(); }
    void frames(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }
    // One frame that holds exactly one physics step.
    void step(int n = 1) { frames(n, kStep); }

    Object& make(const std::string& name, Vec3 pos = {}, Object* parent = nullptr) {
        // Without a parent the object becomes a root, and pos is then its world position too.
        Object& o = scene().createObject(name, parent);
        o.setLocalPosition(pos);
        return o;
    }
    // A graphic that takes presses.
    Object& graphic(const std::string& name, Vec3 pos, Vec2 size, Object* parent = nullptr) {
        Object& o = make(name, pos, parent);
        o.size = size;
        // The image is what makes the object something a pointer can hit; it is given no picture.
        o.addImage();
        return o;
    }
    // A trigger area moved by code.
    Object& trigger(const std::string& name, Vec3 pos, Vec2 size = {40, 40}) {
        Object& o = make(name, pos);
        o.size = size;
        // A trigger reports contacts without pushing anything, so the test alone decides where it
        // is.
        o.addCollider().trigger = true;
        return o;
    }

    // Only hands the event to the input; the hooks run in the next frame. A test can therefore
    // clear the journal between a press and its effects.
    void pointer(PointerInput::Kind k, int finger, float x, float y) { e.input().pointer({k, finger, {x, y}}); }
    void down(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Down, finger, x, y); }
    void move(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Move, finger, x, y); }
    void up(float x, float y, int finger = 0) { pointer(PointerInput::Kind::Up, finger, x, y); }
    // Press and release arrive in the same frame, and that frame is run here, so the click has
    // taken effect on return.
    void click(float x, float y) {
        down(x, y);
        up(x, y);
        frames();
    }

    TemplateDef parse(const std::string& json) {
        std::string error;
        auto def = parseTemplate(json, "test.json", error);
        // A non-fatal check, since gtest's fatal ones cannot be used in a function that returns a
        // value. A failed parse marks the test as failed and hands back an empty template.
        EXPECT_TRUE(def) << error;
        return def ? *def : TemplateDef{};
    }
};

}  // namespace tk::enginetest
