// Engine contracts: widgets, drawing, presentation motion and the animator.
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

// ---- widgets and drawing -------------------------------------------------------

class RecordingGraphics : public Graphics {
public:
    // One recorded driver call. A fill leaves arg empty, and fills and texts leave uv at zero, so
    // what tells which fields mean something.
    struct Call {
        std::string what, arg;
        DrawQuad q;
        Color color;
        Vec2 uv;
    };
    // Holds the calls of the latest frame only, since beginFrame empties it. A pointer into it
    // dies with the next draw.
    std::vector<Call> calls;
    void beginFrame(Color) override { calls.clear(); }
    void endFrame() override {}
    // The unnamed last parameter is not recorded. Returning true tells the engine that the picture
    // was drawn.
    bool drawPicture(const std::string& path, const DrawQuad& q, Color tint, Vec2 uvOffset, Vec2) override {
        calls.push_back({"picture", path, q, tint, uvOffset});
        return true;
    }
    void fillQuad(const DrawQuad& q, Color c) override { calls.push_back({"fill", "", q, c, {}}); }
    void drawText(const std::string& utf8, const DrawQuad& q, const TextStyle& s) override {
        calls.push_back({"text", utf8, q, s.color, {}});
    }
    // Made-up metrics that need no font: half the size for each byte, so "abc" at size 30 measures
    // 45. A character of several UTF-8 bytes counts once for each byte.
    int measureText(const std::string& s, int size) override { return static_cast<int>(s.size()) * size / 2; }
    bool savePng(const std::string&) override { return false; }
    // The request is recorded before the answer is given, so the picture that takes work is in the
    // list too.
    bool foresee(const std::string& path, const DrawQuad& q, Vec2) override {
        foreseen.push_back({"foresee", path, q, {}, {}});
        return path == busyWith;
    }
    // beginFrame does not empty this list. A test that makes several passes has to clear it
    // between them.
    std::vector<Call> foreseen;
    std::string busyWith;  // the picture whose preparing takes work
    // Sums up the frame as one string, with fills as "fill" and the rest by path or text. One
    // comparison then checks order, number and absence of calls together.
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
    // Stops the test here on failure, because the lines below go through the pointer.
    ASSERT_NE(root, nullptr);
    Image* im = root->findChild("Pic")->image();
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->picture.path, "art/ui/coin");
    // The digit pairs of "#10203040" are red, green, blue and alpha in that order. Checking the
    // first and the last pair shows that alpha is read from the end.
    EXPECT_EQ(im->color.r, 0x10);
    EXPECT_EQ(im->color.a, 0x40);
    EXPECT_FALSE(im->drawn);
    EXPECT_FALSE(im->takesPresses);
    // Both offsets are exact in binary floating point, so plain equality holds.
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
    // Not owned: the engine holds the recorder, and this pointer is good as long as drawn lives.
    RecordingGraphics* g = nullptr;
    // A second engine beside the fixture's e. Helpers such as make() and frames() act on e, so
    // drawing tests have to go through drawn.
    std::unique_ptr<Engine> drawn;
    void SetUp() override {
        EngineTest::SetUp();
        EngineDrivers d = testDrivers();
        auto rg = std::make_unique<RecordingGraphics>();
        // Taken before the move, which leaves rg empty.
        g = rg.get();
        d.graphics = std::move(rg);
        drawn = std::make_unique<Engine>(std::move(d), table());
    }
    // The picture path is the object's name, so a recorded call names the object it came from. The
    // size of 20 by 10 is what the expected quads are worked out from.
    Object& pic(const std::string& name, Vec3 pos, Object* parent = nullptr) {
        Object& o = drawn->scene().createObject(name, parent);
        o.setLocalPosition(pos);
        o.size = {20, 10};
        o.addImage().picture.path = name;
        return o;
    }
};

TEST_F(DrawTest, ChildrenOverParentsLaterSiblingsOverEarlierOnesOverlayLast) {
    Object& back = pic("Back", {100, 40, 0});
    pic("BackKid", {0, 0, 0}, &back);
    pic("Front", {300, 40, 0});
    // Only the child is hidden, so Front must still appear in the order, without FrontKid.
    pic("FrontKid", {0, 0, 0}, drawn->scene().roots().back()).setActive(false);
    Object& plain = drawn->scene().createObject("Plain");
    plain.size = {5, 5};
    // An image with a colour but no picture path comes out as a fill.
    plain.addImage().color = {9, 9, 9, 255};
    Object& words = drawn->scene().createObject("Words");
    words.size = {100, 30};
    words.addText().text = "a\r\nb";
    Object& ghost = pic("Ghost", {0, 0, 0});
    // Ghost and Empty are both active but must leave no call: one has drawing switched off, the
    // other has no area.
    ghost.image()->drawn = false;
    pic("Empty", {0, 0, 0}).size = {0, 0};

    drawn->draw();
    // The carriage return in the text of Words is gone by the time the driver gets it.
    EXPECT_EQ(g->order(), "Back BackKid Front fill a\nb");
    ASSERT_FALSE(g->calls.empty());
    // Calls follow the order string: index 0 is Back and index 3 is the fill of Plain.
    EXPECT_EQ(g->calls[0].q.cx, 100);
    EXPECT_EQ(g->calls[0].q.cy, Graphics::kCanvasH - 40) << "the canvas is drawn y down";
    EXPECT_EQ(g->calls[3].color.r, 9);

    // The overlay takes its whole subtree along, so BackKid moves to the end with Back and still
    // lies over it.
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
    // Nothing has been drawn yet, so this call must draw. It also sets the state that later calls
    // are compared with.
    EXPECT_TRUE(drawn->drawIfChanged()) << "the first frame";
    EXPECT_FALSE(drawn->drawIfChanged());
    hidden.setLocalPosition(hidden.localPosition() + Vec3{50, 0, 0});
    EXPECT_FALSE(drawn->drawIfChanged()) << "a hidden object moved";
    // Each entry changes one thing the frame depends on. They run in order on the same objects and
    // are not undone, so a new entry must differ from the state the earlier ones leave.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved",
         [&] {
             a.setLocalPosition(a.localPosition() + Vec3{1, 0, 0});
         }},
        {"turned",
         [&] {
             // Only z is changed; the other two angles are read back so that they stay as they
             // were.
             a.setLocalEuler({a.localEuler().x, a.localEuler().y, 10});
         }},
        {"scaled",
         [&] {
             a.setLocalScale({a.localScale().x, 2, a.localScale().z});
         }},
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
        // Emptied by hand, because a call that draws nothing would leave the previous frame's
        // record in place and the check below would pass on old data.
        g->calls.clear();
        EXPECT_TRUE(drawn->drawIfChanged());
        EXPECT_FALSE(g->calls.empty());
        // The second call finds the change already on the screen, so one change costs one frame
        // and not a redraw every time.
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
    // The size of 20 by 10 under the scale of 2 and 3 gives 40 by 30. The quad keeps its unrotated
    // size and carries the turn in angle.
    EXPECT_NEAR(g->calls[0].q.w, 40, 1e-3f);
    EXPECT_NEAR(g->calls[0].q.h, 30, 1e-3f);
    EXPECT_NEAR(g->calls[0].q.angle, -30, 1e-3f) << "clockwise on a y-down screen";
    EXPECT_EQ(g->calls[0].uv.x, 0.5f);
    // Index 1 is the button. Its own tint is 200, so anything below that comes from the pressed
    // state.
    EXPECT_LT(g->calls[1].color.r, 200) << "a held button is drawn darker";
}

// What is hidden (and drawn when shown) is handed on to be prepared, at the
// size it would be drawn, until the driver says one took work; so is what
// a template not built yet would draw, at its nodes' scales.
TEST_F(DrawTest, HiddenPicturesAndThoseOfATemplateAreForeseenUntilOneTakesWork) {
    // Visible already, so it must not turn up among the pictures to prepare.
    pic("Shown", {100, 40, 0});
    Object& panel = pic("Panel", {300, 40, 0});
    panel.setActive(false);
    panel.setLocalScale({2, 3, 1});
    // Keeps its own scale of 1, so its expected 40 by 30 comes from the panel's scale alone.
    pic("PanelKid", {0, 0, 0}, &panel);
    pic("Ghost", {0, 0, 0}, &panel).image()->drawn = false;
    pic("Empty", {0, 0, 0}, &panel).size = {0, 0};

    // No picture reports work here, so the walk runs to its end and returns false.
    EXPECT_FALSE(foreseeHidden(drawn->scene(), *g));
    std::string names;
    for (const auto& c : g->foreseen) names += c.arg + " ";
    EXPECT_EQ(names, "Panel PanelKid ");
    ASSERT_EQ(g->foreseen.size(), 2u);
    EXPECT_NEAR(g->foreseen[1].q.w, 40, 1e-3f);
    EXPECT_NEAR(g->foreseen[1].q.h, 30, 1e-3f);

    g->foreseen.clear();
    g->busyWith = "Panel";
    EXPECT_TRUE(foreseeHidden(drawn->scene(), *g));
    // Panel comes first and takes work, so the walk stops before PanelKid is handed on.
    EXPECT_EQ(g->foreseen.size(), 1u) << "one step a call";

    TemplateDef def;
    def.root.scale = {2, 2, 1};
    def.root.size = {10, 5};
    // The braces set only the first member of ImageDef, the picture, and leave the rest at their
    // defaults.
    def.root.image = ImageDef{"Root"};
    NodeDef kid;
    kid.scale = {0.5f, 3, 1};
    kid.size = {4, 4};
    kid.image = ImageDef{"Kid"};
    def.root.children.push_back(kid);
    g->foreseen.clear();
    // The second argument is the scale of the place the template would be built in; it multiplies
    // the scales of all nodes below.
    EXPECT_FALSE(foreseeTemplate(def, {3, 1, 1}, *g));
    ASSERT_EQ(g->foreseen.size(), 2u);
    // Root width is 10 * 2 * 3 = 60 and its height 5 * 2 * 1 = 10.
    EXPECT_NEAR(g->foreseen[0].q.w, 60, 1e-3f);
    EXPECT_NEAR(g->foreseen[0].q.h, 10, 1e-3f);
    // The kid multiplies through its parent: width 4 * 0.5 * 2 * 3 = 12, height 4 * 3 * 2 * 1 =
    // 24.
    EXPECT_NEAR(g->foreseen[1].q.w, 12, 1e-3f);
    EXPECT_NEAR(g->foreseen[1].q.h, 24, 1e-3f);
}

// ---- presentation motion ---------------------------------------------------------

class MotionTest : public DrawTest {
protected:
    // A dialog as the game builds one: a full-canvas blocker and a card.
    Object& dialog(Entrance how) {
        Object& d = drawn->scene().createObject("Dialog");
        // The centre of a 960 by 540 area, so the blocker at offset zero covers it edge to edge.
        d.setLocalPosition({480, 270, 0});
        // Built hidden, so that the test's own setActive(true) is the showing that starts the
        // entrance, which is set by then.
        d.setActive(false);
        Object& blocker = pic("Blocker", {0, 0, 0}, &d);
        blocker.size = {960, 540};
        pic("Card", {0, 0, 0}, &d).size = {200, 100};
        d.entrance = how;
        return d;
    }
    void run(float seconds) {
        // Rounds to whole frames, so 0.5 s is 30 frames. Plain truncation could lose one when the
        // division lands just under a whole number.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) drawn->runFrame(kFrame);
    }
    // Draws afresh and returns the first call with this path, or null if it was not drawn. The
    // next drawnCall refills the list, so a result must be used up before asking for another.
    const RecordingGraphics::Call* drawnCall(const std::string& path) {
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
    // Anything run by the scaled clock would stand still from here on.
    drawn->time().timeScale = 0;
    d.setActive(true);
    // Active from the start, although nothing of it is drawn until the beat is over.
    EXPECT_TRUE(d.activeInHierarchy());
    drawn->runFrame(kFrame);
    EXPECT_EQ(drawnCall("Card"), nullptr) << "the beat: the level's payoff stays in view";
    EXPECT_EQ(drawnCall("Blocker"), nullptr);
    // With the frame before it this makes 31 frames, about 0.52 s, still short of the beat's 0.6
    // s.
    run(0.5f);
    EXPECT_EQ(drawnCall("Card"), nullptr) << "still in the beat at 0.5 s";
    run(0.2f);  // 0.1 s into the pop
    const auto* card = drawnCall("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_GT(card->color.a, 0);
    EXPECT_LT(card->color.a, 255) << "fading in";
    EXPECT_NE(card->q.w, 200.0f) << "scaling in";
    // All checks on card come before this line, because this call invalidates it.
    const auto* blocker = drawnCall("Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->q.w, 960.0f) << "the blocker keeps covering the canvas";
    EXPECT_LT(blocker->color.a, 255);
    // The pop is already under way, so one more full length is sure to pass its end.
    run(Motion::kPopSeconds);
    card = drawnCall("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->color.a, 255);
    EXPECT_EQ(card->q.w, 200.0f);
    EXPECT_TRUE(d.presentation.identity());
    // The first drawIfChanged of this test, so it draws and sets the state the next one is
    // compared with.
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
        // Stops half way, where the opacity must lie strictly between its two ends.
        run(c.seconds / 2);
        const auto* card = drawnCall("Card");
        ASSERT_NE(card, nullptr);
        EXPECT_GT(card->color.a, 0);
        EXPECT_LT(card->color.a, 255);
        // One check for both cases: the pop must differ from the full width here, the fade must
        // not.
        EXPECT_EQ(card->q.w != 200.0f, c.scales);
        // The extra frame covers rounding in the two halves.
        run(c.seconds / 2 + kFrame);
        card = drawnCall("Card");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->color.a, 255);
        EXPECT_EQ(card->q.w, 200.0f);
        // Destroying waits for the end of a frame, hence the runFrame after it. Otherwise the next
        // case could find this dialog's Card.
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
    // Only queued here; the first frame of run() delivers it.
    drawn->input().pointer({PointerInput::Kind::Down, 0, {400, 100}});
    run(0.3f);
    const auto* held = drawnCall("Btn");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(btn.button()->pressed);
    // The width of 100 makes the expected value the pressed scale in percent.
    EXPECT_NEAR(held->q.w, 100 * Motion::kPressedScale, 1e-3f);
    EXPECT_LT(held->color.r, 255) << "darker while held";
    EXPECT_TRUE(drawn->drawIfChanged());
    drawn->runFrame(kFrame);
    EXPECT_FALSE(drawn->drawIfChanged()) << "held still, nothing to draw again";
    // At x = 449 the release lies inside the full half width of 50, but beyond the edge of a
    // picture drawn at less than 98 percent.
    drawn->input().pointer({PointerInput::Kind::Up, 0, {400 + 100 * 0.49f, 100}});
    drawn->runFrame(kFrame);
    EXPECT_EQ(clicks, 1) << "the edge of the full-size button is still the button";
    EXPECT_FALSE(btn.button()->pressed);
    const auto* springing = drawnCall("Btn");
    ASSERT_NE(springing, nullptr);
    // One frame after the release the size is still on its way back, while the colour is already
    // the full one.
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
    // The vector is where the picture starts from, relative to its resting place; the slide brings
    // that offset to zero.
    drawn->motion().slide(strip, {-750, 0});
    drawn->runFrame(kFrame);
    const auto* k = drawnCall("Kid");
    ASSERT_NE(k, nullptr);
    // Kid rests at 300 + 10 = 310 and starts at 310 - 750 = -440. The bound of -290 leaves 150
    // units for what the first frame may already have covered.
    EXPECT_LT(k->q.cx, 310.0f - 600) << "children are drawn where the slide puts their parent";
    // The object's own position leaves the slide out, so hits and game code see it at rest.
    expectNear(kid.position(), {310, 200, 0});
    run(Motion::kSlideSeconds);
    EXPECT_EQ(drawnCall("Kid")->q.cx, 310.0f);
    drawn->motion().shake(kid);
    // A quarter of the way in, the offset is expected to be visibly off zero.
    run(Motion::kShakeSeconds / 4);
    EXPECT_NE(drawnCall("Kid")->q.cx, 310.0f);
    run(Motion::kShakeSeconds);
    EXPECT_EQ(drawnCall("Kid")->q.cx, 310.0f);
    EXPECT_FALSE(drawn->motion().moving());
}

TEST_F(MotionTest, ATouchShowsARingThatFadesInAQuarterSecondUnlessSwitchedOff) {
    // The scene is empty, so the ring cannot depend on hitting an object.
    drawn->input().pointer({PointerInput::Kind::Down, 0, {200, 100}});
    drawn->runFrame(kFrame);
    const auto* ring = drawnCall("art/ui/touch_ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->q.cx, 200.0f);
    EXPECT_EQ(ring->q.cy, Graphics::kCanvasH - 100.0f);
    // Copied out, because ring points into a list that the next drawnCall refills.
    const uint8_t first = ring->color.a;
    run(Motion::kRingSeconds / 2);
    ASSERT_NE(drawnCall("art/ui/touch_ring"), nullptr);
    EXPECT_LT(drawnCall("art/ui/touch_ring")->color.a, first);
    // Together with the first frame, the two halves reach past the ring's full time.
    run(Motion::kRingSeconds / 2);
    EXPECT_EQ(drawnCall("art/ui/touch_ring"), nullptr);
    drawn->motion().setTouchRings(false);
    // The finger is lifted first so that the Down after it is a new press. With rings still on, it
    // would show one.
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
    // Has no parameter, so it is the clip that plays while "open" is false.
    AnimClip idle;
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
    // Copied after the flags are set, so the second key drives position and picture too; only the
    // values that differ are written over.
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
    // Five steps of 0.1 s reach t = 0.5, half way to (100, 40).
    expectNear(o.localPosition(), {50, 20, 0}, 1e-2f);
    // Pictures do not blend: the first key's picture stays until the second key's time is reached.
    EXPECT_EQ(o.image()->picture.path, "opening");
    // Brings the clip to 1.1 s, past its duration of 1.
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
    frames(3, 0.1f);
    // The first of the three frames only switches, so t is 0.2 and the position (20, 8). A clip
    // resumed from where it stopped would sit at (100, 40).
    expectNear(o.localPosition(), {20, 8, 0}, 1e-2f);  // restarted from its beginning

    // A hidden object's animator stands still.
    o.setActive(false);
    // If it kept playing, these frames would bring t to 0.5 and the position to (50, 20).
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
    // A full turn and not 0, since equal end values would leave nothing to interpolate.
    spin.keys[1].rotation = {0, 0, 360};
    an.clips = {spin};
    frames(1, 0.1f);
    frames(13, 0.1f);  // 1.3 s into the clip
    // 1.3 s wraps to 0.3 s, and 0.3 * 360 = 108. The tolerance takes up the error of adding 0.1
    // many times.
    EXPECT_NEAR(o.localEuler().z, 108, 0.1f);
}

}  // namespace
}  // namespace tk
