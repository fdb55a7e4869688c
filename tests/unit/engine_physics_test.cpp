// Engine contracts: contacts, physics bodies and time.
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

// ---- contacts ------------------------------------------------------------------

class ContactTest : public EngineTest {
protected:
    // These point straight at the objects. A test that destroys one takes a Ref beforehand and
    // asks the Ref afterwards, because the bare pointer does not turn null.
    Object* mover = nullptr;
    Object* zone = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        mover = &trigger("Mover", {100, 300, 0});
        // Zone spans x 350 to 450 and y 250 to 350. Mover starts far to the left, so tests make
        // the two meet by bringing Mover to about (400, 300).
        zone = &trigger("Zone", {400, 300, 0}, {100, 100});
        // Two components on each, one of them disabled: all hear contacts.
        mover->addComponent<Contact>().label = "M1";
        mover->addComponent<Contact>().label = "M2";
        mover->components().back()->setEnabled(false);
        zone->addComponent<Contact>().label = "Z1";
        zone->addComponent<Contact>().label = "Z2";
        zone->components().back()->setEnabled(false);
        // The two triggers go through physics while still apart, so every test starts without a
        // contact. A begin in the journal then comes from the test's own move.
        step(2);
    }
    // Which side of a pair Box2D names first is its own business: sort.
    static std::string sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return joined(v);
    }
    // Begins stand left of the bar and ends right of it, so an empty journal gives just " | ".
    // Comparing whole lists also catches a doubled report or one from the wrong component.
    std::string contacts() { return sorted(entries("begin")) + " | " + sorted(entries("end")); }
};

TEST_F(ContactTest, TeleportedTriggersBeginAndEndOnceForEveryComponent) {
    EXPECT_EQ(contacts(), " | ");
    mover->setPosition({410, 310, 0});
    step();
    // One overlap makes four reports: two objects with two components each, M2 and Z2 among them
    // although they are disabled. Each report names the other object, not its own.
    EXPECT_EQ(contacts(), "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover | ");
    step(3);
    EXPECT_EQ(entries("begin").size(), 4u) << "once";
    mover->setPosition({100, 300, 0});
    step();
    EXPECT_EQ(contacts(),
              "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover | "
              "M1:end Zone M2:end Zone Z1:end Mover Z2:end Mover");
    step(3);
    EXPECT_EQ(entries("end").size(), 4u);
}

// A physics step takes 0.02 s and a default frame about 0.0167 s. One frame falls short of a step;
// two add up to about 0.033 s, enough for one step but not for two.
TEST_F(ContactTest, ReportsArriveAfterTheStepAndBeforeThePerFrameSteps) {
    make("Stepper").addComponent<Life>();
    mover->setPosition({400, 300, 0});
    gJournal.clear();
    frames();  // 1/60 s: not yet a physics step
    EXPECT_EQ(joined(gJournal), "Stepper:start Stepper:update");
    gJournal.clear();
    frames();  // the step falls in this frame
    // Four begins and one update. The update must come last, which shows that the contacts were
    // delivered before the per-frame steps. It is then taken off so that the four begins can be
    // sorted, as their order is not fixed.
    ASSERT_EQ(gJournal.size(), 5u) << joined(gJournal);
    EXPECT_EQ(gJournal.back(), "Stepper:update");
    gJournal.pop_back();
    EXPECT_EQ(sorted(gJournal), "M1:begin Zone M2:begin Zone Z1:begin Mover Z2:begin Mover");
}

TEST_F(ContactTest, HandlersMayHideAndDestroyInsideAReport) {
    // As targets do: hide the other object, destroy their own.
    Ref<Object> zoneRef(zone);
    // Only the first component, Z1, gets this handler. Z2 sits on the same object, so its entry
    // shows that delivery goes on after Z1 has asked for their shared object to be destroyed.
    zone->getComponent<Contact>()->onBegin = [this](Contact& self, Object& other) {
        other.setActive(false);
        scene().destroy(&self.object());
    };
    mover->setPosition({400, 300, 0});
    step();
    EXPECT_FALSE(mover->activeSelf());
    step(3);
    // The Ref reads null once the destruction has gone through, so the test learns the zone's fate
    // without following its old pointer.
    EXPECT_EQ(zoneRef.object(), nullptr);
    EXPECT_EQ(countOf("Z2:begin Mover"), 1) << "the rest of the report still arrives";
    EXPECT_EQ(entries("end").size(), 0u) << "the hidden and the destroyed report nothing more";
}

// The first side's handler destroys its object, which takes it out of the
// physics at once; the other side must still be read safely.
TEST_F(ContactTest, BothSidesDestroyingThemselvesInOneReportIsSafe) {
    Ref<Object> moverRef(mover), zoneRef(zone);
    for (Object* o : {mover, zone})
        o->getComponent<Contact>()->onBegin = [this](Contact& self, Object&) { scene().destroy(&self.object()); };
    mover->setPosition({400, 300, 0});
    step(2);
    // Each operand is true when its object is gone, so "not equal" means exactly one of the two is
    // gone. The test cannot say which, since the order within the pair belongs to Box2D.
    EXPECT_NE(moverRef.object() == nullptr, zoneRef.object() == nullptr)
        << "the first side goes; the other hears nothing";
    EXPECT_EQ(entries("begin").size(), 2u) << "the first side's two components";
}

TEST_F(ContactTest, TheDropEndsTheContactAtTheNextStepExactlyOnce) {
    // The image gives Mover something the pointer can hit; without it the press at (100, 300)
    // would not start the drag.
    mover->addImage();
    Drag& drag = mover->addComponent<Drag>();
    down(100, 300);
    frames();
    // Six moves, from x 150 to x 400, each in a frame of its own. Mover enters Zone on the way and
    // stops at its centre, still held.
    for (float x = 150; x <= 400; x += 50) {
        move(x, 300);
        frames();
    }
    step(2);
    EXPECT_EQ(countOf("Z1:begin Mover"), 1);
    EXPECT_EQ(countOf("Z2:begin Mover"), 1);
    EXPECT_TRUE(drag.held);

    up(400, 300);
    frames(1, 0);  // input only: no physics step in this frame
    // Letting go puts Mover back at its start at once, yet no end is reported. Contacts change
    // only when physics steps, and the frame above passed zero time.
    expectNear(mover->position(), {100, 300, 0});
    EXPECT_EQ(entries("end").size(), 0u);
    step();
    EXPECT_EQ(countOf("Z1:end Mover"), 1);
    EXPECT_EQ(countOf("Z2:end Mover"), 1);
    EXPECT_EQ(countOf("M1:end Zone"), 1);
    step(5);
    frames(10);
    // Two components on each of two objects give four ends and four begins for the whole drag.
    // More steps and frames must not raise either count.
    EXPECT_EQ(entries("end").size(), 4u) << contacts();
    EXPECT_EQ(entries("begin").size(), 4u) << contacts();
}

struct HideCase {
    const char* name;
    // When true, the test hides the parent, so Mover goes inactive through its ancestor and not by
    // its own flag.
    bool hideParent;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class ContactsOnHide : public ContactTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(ContactsOnHide, EndWhenTheObjectIsHiddenAndBeginAgainWhenShown) {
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
    // Both ends come from Zone's components, Z1 and Z2. Mover's side stays silent, unlike a merely
    // disabled component, which still hears contacts.
    EXPECT_EQ(entries("end").size(), 2u);

    hidden.setActive(true);
    step();
    // The journal is not cleared in this test, so the counts add up: one begin before hiding and
    // one after showing make 2.
    EXPECT_EQ(countOf("Z1:begin Mover"), 2);
    EXPECT_EQ(countOf("M1:begin Zone"), 2);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactsOnHide, ::testing::Values(HideCase{"Self", false}, HideCase{"Parent", true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ContactTest, ADestroyedPartnersReportsNeverReachTheObjectInItsSlot) {
    mover->setPosition({400, 300, 0});
    step();
    scene().destroy(mover);
    // A frame of zero time completes the destruction but runs no physics step. The broken contact
    // has therefore not been through a step when Heir is created on the same spot.
    frames(1, 0);
    // The new object takes the slot and sits where the old one was.
    Object& heir = trigger("Heir", {400, 300, 0});
    heir.addComponent<Contact>();
    gJournal.clear();
    step(3);
    // Comparing the whole journal rules out a late end about Mover, and one passed off as Heir's.
    // Three entries are right: Heir has one component and Zone has two.
    EXPECT_EQ(sorted(gJournal), "Heir:begin Zone Z1:begin Heir Z2:begin Heir");
}

// A restart destroys the old level and builds the new one in the same
// frame: the new level's trigger must not meet the old level's objects,
// which still sit where the new ones appear until the end of the frame.
struct DyingCase {
    const char* name;
    // When true, the test destroys OldRoot, and Mover has to count as dying because its ancestor
    // is.
    bool destroyParent;
};
void PrintTo(const DyingCase& c, std::ostream* os) { *os << c.name; }

class ContactsWhileDying : public ContactTest, public ::testing::WithParamInterface<DyingCase> {};

TEST_P(ContactsWhileDying, ATriggerCreatedAsItsPartnerIsDestroyedSeesNothing) {
    Object& oldRoot = make("OldRoot");
    mover->setParent(&oldRoot);
    mover->setPosition({400, 300, 0});
    step();
    ASSERT_EQ(countOf("Z1:begin Mover"), 1);
    gJournal.clear();

    // No frame may run between this call and the creation of Fresh. The case needs Mover to be
    // still in place at (400, 300) when Fresh appears there.
    scene().destroy(GetParam().destroyParent ? &oldRoot : mover);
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
    // The first flag makes the moving collider an area rather than a solid; the second lets the
    // simulation move it instead of the test.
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
    if (GetParam().body) other.addBody().gravityScale = 0;
    step();
    if (GetParam().body) other.body()->setVelocity({500, 0, 0});
    // Both kinds cover 10 units a step: code adds 10, and a velocity of 500 over 0.02 s is 10 as
    // well. From 250 it takes about 15 steps to reach the area's centre at 400, so the limit of 30
    // only stops a run that gets stuck. Ending at the centre keeps the two overlapping.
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
    // Velocity is updated before position, so after n steps the drop is g * dt * dt * n * (n + 1)
    // / 2. For 50 steps of 0.02 s that is 9.81 * 0.0004 * 1275 = 5.003, a little more than the
    // 4.905 of continuous motion. A gravity scale of 2 doubles it to 10.006.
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
    // Exact equality works here because without gravity nothing is ever added to the height.
    EXPECT_EQ(o.position().y, 400);
    // The field was set directly before the first step. On a body that is already being simulated
    // the change goes through this setter.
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
    // The speed gained is force * time / mass: 100 * 0.02 / 2 = 1 unit per second.
    EXPECT_NEAR(b.velocity.x, 100 * kStep / 2, 1e-4f);
    step(5);
    EXPECT_NEAR(b.velocity.x, 1.0f, 1e-4f) << "no further push";
    // The step that applies the force already moves the puck, and five more follow. Six steps of
    // 0.02 s at speed 1 make 0.12 units.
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
    // A 2D simulation turns bodies only about z, so the half turn about y has to survive each time
    // the result is written back. Right must still point to the left, and up must stay up.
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
    // Set after the body has been through a step. The next step must start from the new place and
    // not bring back the simulated one.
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
    // The move asks for 150 units in one step, far more than the wall's thickness of 20. A jump
    // would pass over the wall; a swept move is stopped by it.
    o.body()->movePosition({250, 300, 0});
    step();
    if (GetParam().wall) {
        // The wall's near face is at x 190 and the puck is 10 from centre to edge, so they touch
        // with the puck at about 180. The lower bound shows that it did travel there.
        EXPECT_LT(o.position().x, 185);
        EXPECT_GT(o.position().x, 150);
    } else {
        EXPECT_NEAR(o.position().x, 250, 0.5f);
    }
    // The speed that carried the puck must not outlive the step. Otherwise it would drift on from
    // here, in the free case far past the target.
    float x = o.position().x;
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
    // Real time is first limited to 0 to 0.1 s and then scaled. So 0.3 s at scale 2 gives 0.1 * 2
    // = 0.2, not 0.6, and a negative time gives 0.
    const Case cases[] = {{kFrame, 1, kFrame}, {0.5f, 1, 0.1f}, {-1, 1, 0}, {0.05f, 0.5f, 0.025f}, {0.3f, 2, 0.2f}};
    for (const Case& c : cases) {
        e.time().timeScale = c.scale;
        frames(1, c.real);
        EXPECT_NEAR(life.deltas.back(), c.want, 1e-6f) << c.real << " x " << c.scale;
        // The unscaled time goes through the same limits but ignores the time scale.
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
    // B has no contact component, so the meeting leaves one entry, from A.
    trigger("B", {500, 100, 0});
    step();
    float y = stone.position().y;

    e.time().timeScale = 0;
    double before = e.time().time;
    a.setPosition({500, 100, 0});
    frames(30);
    // One delta from the step above and 30 from these frames make 31, so no frame was skipped
    // while time stood still.
    EXPECT_EQ(life.deltas.size(), 31u) << "per-frame steps still run";
    EXPECT_EQ(life.deltas.back(), 0.0f);
    EXPECT_EQ(stone.position().y, y);
    EXPECT_EQ(e.time().time, before);
    EXPECT_TRUE(entries("begin").empty()) << "no step, no contact";

    // A has been lying on B since the time scale was zero. The first step after time resumes
    // reports the overlap.
    e.time().timeScale = 1;
    step();
    EXPECT_LT(stone.position().y, y);
    EXPECT_EQ(joined(entries("begin")), "A:begin B");
}

}  // namespace
}  // namespace tk
