// Engine contracts: pointer input, hits, buttons and fingers.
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

// ---- pointer input -------------------------------------------------------------

class PointerTest : public EngineTest {
protected:
    // Two pads side by side, each handling every pointer hook.
    Object* a = nullptr;
    Object* b = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        // A covers x 50 to 150 and B covers x 250 to 350, both at y 50 to 150. A point such as
        // (200, 100) lies in the gap and hits neither.
        a = &graphic("A", {100, 100, 0}, {100, 100});
        a->addComponent<Touch>();
        b = &graphic("B", {300, 100, 0}, {100, 100});
        b->addComponent<Touch>();
    }
};

struct PointerStep {
    char kind;  // 'd'own, 'm'ove, 'u'p
    float x, y;
    // An empty string means that the frame must report nothing at all. The digit after an event is
    // the finger's id.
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
        // Cleared before every step so that the comparison covers this frame alone, including the
        // order of its events.
        gJournal.clear();
        auto kind = s.kind == 'd'   ? PointerInput::Kind::Down
                    : s.kind == 'm' ? PointerInput::Kind::Move
                                    : PointerInput::Kind::Up;
        pointer(kind, 0, s.x, s.y);
        frames();
        EXPECT_EQ(joined(gJournal), s.want) << s.kind << " at " << s.x << "," << s.y;
    }
}

// Enter comes before down, and up before exit; when the finger crosses from one pad to the other,
// the old pad's exit comes before the new one's enter. The up belongs to the pad that took the
// down, wherever the finger is by then, so in ReleaseGoesToThePressedObject A hears the up while B
// hears only the exit. A finger that went down on nothing still causes enter and exit, but no up.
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
    std::function<void(Object& top)> change;  // done to the upper pad
    const char* want;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class TopmostWins : public EngineTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TopmostWins, ThePressGoesToTheTopmostGraphicThatTakesPresses) {
    // Under covers x 150 to 250 and Over x 160 to 260, so the press at (200, 200) is inside both.
    // Over was created later and lies on top until the case changes it.
    Object& under = graphic("Under", {200, 200, 0}, {100, 100});
    under.addComponent<Touch>();
    Object& over = graphic("Over", {210, 200, 0}, {100, 100});
    over.addComponent<Touch>();
    // The change is made before the first frame with input, so hit testing has to see the new
    // state straight away.
    GetParam().change(over);
    down(200, 200);
    up(200, 200);
    frames();
    // Only the downs are compared; enter, up and exit are left to other tests.
    EXPECT_EQ(joined(entries("down")), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, TopmostWins,
    ::testing::Values(HitCase{"LaterSibling", [](Object&) {}, "Over:down0"},
                      HitCase{"NoPresses", [](Object& o) { o.image()->takesPresses = false; }, "Under:down0"},
                      HitCase{"NotDrawn", [](Object& o) { o.image()->drawn = false; }, "Under:down0"},
                      HitCase{"Hidden", [](Object& o) { o.setActive(false); }, "Under:down0"},
                      HitCase{"TextOnly",
                              [](Object& o) {
                                  // With the image's presses switched off only the text is left
                                  // over the point, and text does not catch a press.
                                  o.addText().text = "label";
                                  o.image()->takesPresses = false;
                              },
                              "Under:down0"},
                      HitCase{"MovedAway",
                              [](Object& o) {
                                  // Over now covers 350 to 450 both ways, far from the press at
                                  // (200, 200).
                                  o.setLocalPosition({400, 400, 0});
                              },
                              "Under:down0"},
                      HitCase{"Rotated45StillCoversTheCentre",
                              [](Object& o) {
                                  // The press is 10 units from Over's centre. Turning the square
                                  // leaves that point well inside it, since its edges are 50 from
                                  // the centre.
                                  o.setLocalEuler({0, 0, 45});
                              },
                              "Over:down0"},
                      HitCase{"ScaledDownMissesThePoint",
                              [](Object& o) {
                                  // The width shrinks from 100 to 10, so Over covers only x 205 to
                                  // 215 and the press at 200 just misses it.
                                  o.setLocalScale({0.1f, 0.1f, 1});
                              },
                              "Under:down0"},
                      HitCase{"ChildOfTheUnderOneIsDrawnAboveIt",
                              [](Object& o) {
                                  // As Under's child it is drawn, and hit, above Under.
                                  o.setParent(o.scene().roots().front());
                                  // Positions are now relative to Under at (200, 200), so this
                                  // puts Over back at (210, 200), still over the press.
                                  o.setLocalPosition({10, 0, 0});
                              },
                              "Over:down0"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineTest, TheEventGoesToTheNearestObjectUpwardsThatHandlesIt) {
    Object& outer = graphic("Outer", {480, 270, 0}, {400, 400});
    outer.addComponent<Touch>();
    // Inner, Middle and Outer share the centre (480, 270), so one press lies inside all three and
    // Inner, the deepest child, is hit first.
    Object& middle = graphic("Middle", {0, 0, 0}, {200, 200}, &outer);
    middle.addComponent<Hover>();  // enter and exit, but no press
    Object& inner = graphic("Inner", {0, 0, 0}, {100, 100}, &middle);
    inner.addComponent<Life>();  // no pointer hooks at all

    down(480, 270);
    frames();
    // Inner handles no pointer events and Middle no press, so the down climbs two levels and stops
    // at Outer.
    EXPECT_EQ(joined(entries("down")), "Outer:down0");
    // Enter reaches every object under the pointer that handles it, outer first.
    EXPECT_EQ(joined(entries("enter")), "Outer:enter0 Middle:enter");
    gJournal.clear();
    up(480, 270);
    frames();
    EXPECT_EQ(joined(entries("up0")), "Outer:up0");
    // Exit runs the other way round from enter: the innermost handler leaves first.
    EXPECT_EQ(joined(entries("exit")), "Middle:exit Outer:exit0");
}

TEST_F(EngineTest, DisabledComponentsGetNoPointerEventsAndPassThemUp) {
    Object& parent = graphic("Parent", {200, 200, 0}, {300, 300});
    parent.addComponent<Touch>();
    Object& pad = graphic("Pad", {0, 0, 0}, {100, 100}, &parent);
    Touch& t = pad.addComponent<Touch>();
    // Pad stays visible and still covers the press. Only its component is off, so the search for a
    // handler has to go on to Parent.
    t.setEnabled(false);
    down(200, 200);
    up(200, 200);
    frames();
    EXPECT_EQ(joined(of("Pad")), "");
    EXPECT_EQ(joined(of("Parent")), "Parent:enter0 Parent:down0 Parent:up0 Parent:exit0");
}

// The blocker has no handler of its own and Btn is not among its ancestors. The press therefore
// climbs from Blocker to Dialog and ends there, instead of falling through to what is drawn below.
TEST_F(EngineTest, AFullCanvasBlockerStopsEverythingBeneath) {
    Object& btn = graphic("Btn", {300, 200, 0}, {120, 60});
    btn.addComponent<Touch>();
    int clicks = 0;
    btn.addButton().addListener([&] { ++clicks; });
    Object& dialog = make("Dialog", {480, 270, 0});
    // Centred on (480, 270), a size of 960 by 540 reaches from (0, 0) to (960, 540) and so covers
    // Btn at (300, 200).
    Object& blocker = graphic("Blocker", {0, 0, 0}, {960, 540}, &dialog);
    blocker.image()->color = {0, 0, 0, 128};

    click(300, 200);
    EXPECT_EQ(clicks, 0);
    // Not even an enter may reach Btn, so the whole journal has to be empty and not only the click
    // count.
    EXPECT_TRUE(gJournal.empty()) << joined(gJournal);
    EXPECT_FALSE(btn.button()->pressed);

    // With the dialog hidden the same click counts, which shows that the blocker was what stopped
    // the first one.
    dialog.setActive(false);
    click(300, 200);
    EXPECT_EQ(clicks, 1);
}

struct ClickCase {
    const char* name;
    std::vector<std::pair<char, Vec2>> moves;  // d/m/u, each in its own frame
    int wantClicks;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ButtonClick : public EngineTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClick, IsAPressAndAReleaseOnTheSameButton) {
    int clicks = 0, otherClicks = 0;
    // Btn covers x 150 to 250 and y 170 to 230. Of the points used by the cases, (200, 200) and
    // (210, 205) are on it, while (400, 400) and (500, 200) are not.
    Object& btn = graphic("Btn", {200, 200, 0}, {100, 60});
    btn.addButton().addListener([&] { ++clicks; });
    Sound& clickSound = btn.addSound();
    clickSound.clip = "sounds/click";
    clickSound.playOnClick = true;
    Object& label = make("Label", {}, &btn);  // a label child does not take presses
    label.size = {100, 60};
    label.addText().text = "按我";
    Object& other = graphic("Other", {500, 200, 0}, {100, 60});
    other.addButton().addListener([&] { ++otherClicks; });
    for (auto& [k, p] : GetParam().moves) {
        pointer(k == 'd'   ? PointerInput::Kind::Down
                : k == 'm' ? PointerInput::Kind::Move
                           : PointerInput::Kind::Up,
                0, p.x, p.y);
        frames();
        if (k == 'd') {
            // Among the cases only a press on Btn has x 200, so the comparison tells whether this
            // down should show Btn as pressed.
            EXPECT_EQ(btn.button()->pressed, p.x == 200) << "held down while pressed";
        }
    }
    EXPECT_FALSE(btn.button()->pressed);
    EXPECT_EQ(clicks, GetParam().wantClicks);
    EXPECT_EQ(clickSound.startCount(), GetParam().wantClicks) << "its own click sound, once a click";
    // No case both presses and releases on Other. PressedOnAnother goes down there but comes up on
    // Btn, so neither button may count a click.
    EXPECT_EQ(otherClicks, 0);
}

// What matters is where the finger goes down and where it comes up, not the path between.
// SlidOffAndBack therefore still clicks, while PressedElsewhere does not, although its release is
// on the button.
INSTANTIATE_TEST_SUITE_P(
    Pointer, ButtonClick,
    ::testing::Values(
        ClickCase{"PressAndRelease", {{'d', {200, 200}}, {'u', {200, 200}}}, 1},
        ClickCase{"ReleasedOffIt", {{'d', {200, 200}}, {'m', {400, 400}}, {'u', {400, 400}}}, 0},
        ClickCase{"SlidOffAndBack", {{'d', {200, 200}}, {'m', {400, 400}}, {'m', {210, 205}}, {'u', {210, 205}}}, 1},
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
    // The copy is made before the listener is added below, so that listener hides only the
    // original Loud. The copy sits 170 units away in y, and the rows do not overlap.
    Object* copy = e.copyObject(*row, nullptr, {480, 100, 0}, {});
    Object* loud = row->findChild("Loud");
    loud->button()->addListener([&] { loud->setActive(false); });

    // The row is centred at x 480 and the buttons are 100 to either side, so the clicks land on
    // Loud at 380 and Quiet at 580, first in the original and then in the copy.
    click(380, 270);
    click(580, 270);
    click(380, 100);
    click(580, 100);
    // Loud was hidden by its own listener during the click, yet its sound must have been started.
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
        // Removes the listener that is running and the one still waiting. The running click must
        // not depend on the live list, or "second" would be lost and "added" might run too early.
        b.removeAllListeners();
        b.addListener([&] { ran.push_back("added"); });
    });
    b.addListener([&] { ran.push_back("second"); });
    click(200, 200);
    EXPECT_EQ(joined(ran), "first second") << "the click runs the listeners it started with";
    // What the listener did to the list holds from now on: both old listeners are gone and only
    // "added" is left for the next click.
    ASSERT_EQ(b.listenerCount(), 1u);
    click(200, 200);
    EXPECT_EQ(joined(ran), "first second added");
    b.removeAllListeners();
    click(200, 200);
    // With no listeners left the third click adds nothing, so the three earlier entries remain.
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(PointerTest, EachFingerIsItsOwnPointerAndTheFirstIsPrimary) {
    // The poller records what polling shows in each frame, which follows the primary finger only.
    // The pads' journal shows the events of both fingers.
    Poll& poll = make("Poller").addComponent<Poll>();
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

    // Finger 9 comes and goes while 7 is held. Each up goes to the pad its own finger pressed, so
    // the two sequences do not mix.
    EXPECT_EQ(joined(gJournal), "A:enter7 A:down7 B:enter9 B:down9 B:up9 B:exit9 A:up7 A:exit7");
    ASSERT_EQ(poll.samples.size(), 7u);
    struct Want {
        bool down, held, up;
        float x;
    };
    // Frame 0 is the press of finger 7 and frame 5 its release; it is held in frames 0 to 4.
    // Finger 9 goes down at x 300 in frame 1 and up in frame 3, and neither shows here. The last
    // position, 110, stays readable after the release.
    const Want want[] = {{true, true, false, 100},  {false, true, false, 100}, {false, true, false, 110},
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
    EXPECT_TRUE(poll.samples[0].up);
    // Held gives the state at the end of the frame, and by then the finger is up. Code that polled
    // only this would miss the tap; down and up both report it.
    EXPECT_FALSE(poll.samples[0].held);
}

TEST_F(PointerTest, AnObjectHiddenWhilePressedGetsNoRelease) {
    down(100, 100);
    frames();
    a->setActive(false);
    // Cleared after hiding, so the check covers just the release frame: neither up nor exit may
    // reach the hidden pad.
    gJournal.clear();
    up(100, 100);
    frames();
    EXPECT_EQ(joined(gJournal), "");
}

TEST_F(PointerTest, APressedObjectDestroyedBeforeTheReleaseIsSafe) {
    down(100, 100);
    frames();
    scene().destroy(a);
    // This frame completes the destruction, so the release below comes when the pressed object no
    // longer exists.
    frames();
    gJournal.clear();
    up(100, 100);
    // The finger is already up when this move is handled, so B must not report an enter.
    move(300, 100);
    frames();
    EXPECT_EQ(joined(gJournal), "");
}

}  // namespace
}  // namespace tk

// A window reports many moves a frame; the game sees where each finger
// ended up, with downs and ups kept in their order.
TEST(InputQueue, AMoveRightAfterAMoveOfTheSameFingerTakesItsPlace) {
    using K = tk::PointerInput::Kind;
    // Each event carries a different number as its position, so the result shows exactly which
    // events were kept and in what order.
    tk::Input in;
    in.pointer({K::Down, 0, {1, 1}});
    in.pointerMoved({K::Move, 0, {2, 2}});
    in.pointerMoved({K::Move, 0, {3, 3}});
    in.pointerMoved({K::Move, 1, {4, 4}});  // another finger: kept
    in.pointerMoved({K::Move, 1, {5, 5}});
    in.pointerMoved({K::Move, 0, {6, 6}});  // not right after its own last move: kept
    in.pointer({K::Up, 0, {7, 7}});
    in.pointerMoved({K::Move, 1, {8, 8}});  // after an up: kept
    // Eight events go in and six come out: the moves to 2 and 4 were each replaced by the next
    // move of the same finger.
    const std::vector<tk::PointerInput> got = in.beginFrame();
    const std::vector<std::pair<K, float>> want = {{K::Down, 1}, {K::Move, 3}, {K::Move, 5},
                                                   {K::Move, 6}, {K::Up, 7},   {K::Move, 8}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].first) << i;
        EXPECT_EQ(got[i].pos.x, want[i].second) << i;
    }
    // This follows the move to 8 by the same finger, but that one has already been handed out. It
    // must stand as a new entry and not be merged into the earlier frame.
    in.pointerMoved({K::Move, 1, {9, 9}});  // a new frame starts a new queue
    EXPECT_EQ(in.beginFrame().size(), 1u);
}
