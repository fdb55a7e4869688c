// Engine contracts: the video service, statistics and device requests.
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

// ---- the video service --------------------------------------------------------------

class AdvertTest : public EngineTest {
protected:
    // Placements handed to the reward callback, in the order they were delivered; the callback's
    // second string is ignored.
    std::vector<std::string> rewards;
    int beneathClicks = 0;
    void SetUp() override {
        EngineTest::SetUp();
        e.adverts().setRewardCallback([this](const std::string& p, const std::string&) { rewards.push_back(p); });
        Object& btn = graphic("Beneath", {480, 270, 0}, {200, 100});
        btn.addButton().addListener([this] { ++beneathClicks; });
    }
    Object* screen() { return scene().overlay(); }
    // Falls back to a point far outside the canvas, so that a click there hits nothing when the
    // overlay or its button is missing.
    Vec3 closeButton() {
        Object* c = screen() ? screen()->findDescendant("VideoClose") : nullptr;
        return c ? c->position() : Vec3{-1000, -1000, 0};
    }
    // Gives an empty string when the overlay, the label or its text is missing. The test checks
    // that the first reading is not empty, since otherwise a label that appeared late would pass
    // for a countdown that moved.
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
    // Sixty frames of 1/60 s make one second. The two clicks above ran a frame each, so about 1.03
    // s of the video has gone, and the tolerance of 0.05 leaves room for that.
    frames(60);
    EXPECT_NEAR(e.adverts().remaining(), Adverts::kVideoSeconds - 1, 0.05f);
    EXPECT_NE(countdown(), first);
    EXPECT_FALSE(first.empty());

    e.adverts().finish(false);
    EXPECT_FALSE(e.adverts().showing());
    EXPECT_FALSE(screen()->activeInHierarchy());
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
    // The place is read while the first video is up, and used again for the second one below, so
    // both must put the button in the same spot.
    Vec3 p = closeButton();
    click(p.x, p.y);
    EXPECT_FALSE(e.adverts().showing());
    frames(2);
    EXPECT_TRUE(rewards.empty());

    e.adverts().show("watched");
    // Two frames beyond the full length, so that rounding in the sum of many 1/60 s steps cannot
    // leave the video just short of watched.
    frames(static_cast<int>(Adverts::kVideoSeconds * 60) + 2);
    EXPECT_TRUE(e.adverts().showing()) << "it waits for the close button";
    down(p.x, p.y);
    up(p.x, p.y);
    // Both queued events are handled in this frame, and the click ends the video. The reward it
    // earns waits for the following frame, so the list must still be empty here.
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
        // A new engine on the same file stands for a new launch. The one before was destroyed at
        // the end of its pass, so a count of 2 or 3 can only come from what was stored on disk.
        Engine e(testDrivers(store), table());
        EXPECT_FALSE(e.stats().started());
        e.stats().start();
        e.stats().start();  // once per run
        EXPECT_TRUE(e.stats().started());
        EXPECT_EQ(e.stats().launchCount(), launch);
    }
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
    // The driver set holds a plain pointer to the device. dev is declared before the engine, so it
    // is destroyed after it.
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
    // The record holds other, ring, other at indexes 0 to 2. Checking through index 1 removes the
    // first two and leaves the last beep.
    record.checkedThrough(1);  // a check found the ring
    ASSERT_EQ(record.items().size(), 1u);
    EXPECT_EQ(record.items()[0].get(), &other);

    // One unchecked entry is left, and kKeep + 10 more are added, which makes kKeep + 11. The
    // bound keeps kKeep of them, so 11 are dropped; the two entries removed by the check are not
    // counted as dropped.
    for (size_t i = 0; i < Unchecked<ObjectHandle>::kKeep + 10; ++i) beep.play();
    EXPECT_EQ(record.items().size(), Unchecked<ObjectHandle>::kKeep);
    EXPECT_EQ(record.dropped(), 11u);
}

}  // namespace
}  // namespace tk
