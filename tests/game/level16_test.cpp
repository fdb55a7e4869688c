// Level 16 on the real template: the musician's note and the horn, the
// length of the hold that wins, and the clock's windows.
#include "levels/level16.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "core_fixture.h"
#include "platform/synth.h"

using namespace tk;
using namespace tk::testing;

namespace {

struct Level16Game {
    Game g;
    level16* lv = nullptr;
    LogCapture log;

    Level16Game() { lv = g.playRealLevel<level16>(15); }
    void frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) g.e().runFrame(dt);
    }
    void runUntil(float clock) {
        for (int i = 0; i < 1000 && lv->timer < clock; ++i) frames(1);
    }
    void finger(PointerInput::Kind k) { g.e().input().pointer({k, 0, {480, 300}}); }
    // Held from the frame of the press up to the frame before the release.
    void hold(int heldFrames, float dt) {
        finger(PointerInput::Kind::Down);
        frames(heldFrames, dt);
        finger(PointerInput::Kind::Up);
        frames(1, dt);
    }
    int countLog(const std::string& line) const {
        int n = 0;
        for (auto& l : log.lines) n += l == line;
        return n;
    }
};

PcmSound rendered(const Ref<Sound>& s) {
    PcmSound pcm;
    std::ifstream in(kContent + "/" + s->clip + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(synthesise(text.str(), pcm, error)) << s->clip << ": " << error;
    return pcm;
}

// Upward zero crossings per second in the steady middle of a sound.
double pitchOf(const PcmSound& s) {
    const size_t from = s.samples.size() / 4, to = s.samples.size() * 3 / 4;
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += s.samples[i - 1] < 0 && s.samples[i] >= 0;
    return n * double(s.sampleRate) / double(to - from);
}

TEST(Level16, TheNoteIsHighAndAsLongAsAWinningHoldTheHornIsLow) {
    Level16Game t;
    ASSERT_NE(t.lv, nullptr);
    const PcmSound high = rendered(t.lv->audHH), low = rendered(t.lv->audLW);
    const double seconds = double(high.samples.size()) / high.sampleRate;
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 1.3);
    EXPECT_GT(pitchOf(high), 800);
    EXPECT_LT(pitchOf(low), 250);
    // The horn sounds for as long as any hold that could still win.
    EXPECT_GE(double(low.samples.size()) / low.sampleRate, 1.3);
}

TEST(Level16, OnlyAHoldLongerThanOneAndShorterThanOnePointThreeSecondsWins) {
    struct Case {
        const char* what;
        float dt;
        int frames;
        bool win;
    };
    const Case cases[] = {
        {"a tap", 1 / 60.f, 1, false},   {"exactly 1.0 s", 1 / 64.f, 64, false}, {"1.016 s", 1 / 64.f, 65, true},
        {"1.1 s", 1 / 60.f, 66, true},   {"1.297 s", 1 / 64.f, 83, true},        {"1.3 s", 0.1f, 13, false},
        {"1.31 s", 1 / 64.f, 84, false}, {"2 s", 1 / 60.f, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level16Game t;
        ASSERT_NE(t.lv, nullptr);
        t.runUntil(1.5f);
        t.hold(c.frames, c.dt);
        t.frames(1);
        EXPECT_EQ(Game::shown(t.g.gm().winObj), c.win) << "held " << t.lv->audT;
        EXPECT_EQ(Game::shown(t.g.gm().failObj), !c.win);
    }
}

TEST(Level16, APressBeforeTheClockPassesOnePointOneIsNotHeard) {
    Level16Game t;
    ASSERT_NE(t.lv, nullptr);
    t.runUntil(0.5f);
    t.finger(PointerInput::Kind::Down);
    t.frames(1);
    t.runUntil(1.6f);  // a hold of about 1.1 s in all
    EXPECT_FALSE(Game::shown(t.lv->imgLW));
    t.finger(PointerInput::Kind::Up);
    t.frames(2);
    EXPECT_EQ(t.lv->audT, 0.0f);
    EXPECT_TRUE(Game::shown(t.g.gm().failObj));
}

TEST(Level16, TheNoteAndItsPicturesComeAndGoOnTheClock) {
    Level16Game t;
    ASSERT_NE(t.lv, nullptr);
    t.runUntil(0.99f);  // the last frame before 1.0
    EXPECT_FALSE(Game::shown(t.lv->imgHH));
    EXPECT_FALSE(Game::shown(t.lv->imgOther));
    EXPECT_EQ(t.lv->audHH->startCount(), 0);
    t.runUntil(1.1001f);
    EXPECT_TRUE(Game::shown(t.lv->imgHH));
    EXPECT_TRUE(Game::shown(t.lv->imgOther));
    // Started afresh in each frame of the window, which the clock crosses at
    // double speed, with the number logged each time.
    const int starts = t.lv->audHH->startCount();
    EXPECT_GE(starts, 2);
    EXPECT_LE(starts, 4);
    EXPECT_EQ(t.countLog("124"), starts);
    t.runUntil(2.31f);
    EXPECT_FALSE(Game::shown(t.lv->imgHH));
    EXPECT_TRUE(Game::shown(t.lv->imgOther));
    t.runUntil(2.91f);
    EXPECT_FALSE(Game::shown(t.lv->imgOther));
    EXPECT_EQ(t.lv->audHH->startCount(), starts);
    EXPECT_EQ(t.countLog("124"), starts);

    // The horn and its notes last as long as the finger stays down.
    EXPECT_FALSE(Game::shown(t.lv->imgLW));
    t.finger(PointerInput::Kind::Down);
    t.frames(10);
    EXPECT_TRUE(Game::shown(t.lv->imgLW));
    EXPECT_TRUE(t.lv->audLW->isPlaying());
    t.finger(PointerInput::Kind::Up);
    t.frames(1);
    EXPECT_FALSE(Game::shown(t.lv->imgLW));
    EXPECT_FALSE(t.lv->audLW->isPlaying());
}

}  // namespace
