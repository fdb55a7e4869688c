// Our own rewarded-video service: a full-screen "video" with a countdown
// and a close button, over everything. Rewards wait in a queue that the
// engine empties between frames, never inside a handler.
#include "platform/adverts.h"

#include <cmath>

#include "platform/log.h"
#include "platform/scene/scene.h"

namespace tk {

namespace {
Object& label(Scene& s, Object* parent, const std::string& name, Vec3 pos, Vec2 size, int fontSize, Color c) {
    Object& o = s.createObject(name, parent);
    o.setLocalPosition(pos);
    o.size = size;
    Text& t = o.addText();
    t.style.size = fontSize;
    t.style.color = c;
    return o;
}

// Rounds up, so 4.2 seconds left reads as 5 and the last fraction as 1; at zero update shows the
// reward text instead.
std::string countdownText(float remaining) {
    int s = static_cast<int>(std::ceil(remaining));
    return "视频播放中，还剩 " + std::to_string(s) + " 秒";
}
}  // namespace

void Adverts::buildScreen() {
    Scene& s = scene_;
    Object& root = s.createObject("VideoScreen");
    root.setLocalPosition({480, 270, 0});
    root.size = {960, 540};
    Image& bg = root.addImage();
    bg.picture.path = "art/ui/video_bg";  // also blocks every press beneath it

    Object& bar = s.createObject("VideoBar", &root);
    // Places are relative to the centre of the 960 by 540 root: 236 plus half the bar's height,
    // 34, gives the top edge at 270.
    bar.setLocalPosition({0, 236, 0});
    bar.size = {960, 68};
    bar.addImage().color = {40, 30, 24, 200};
    bar.image()->takesPresses = false;
    label(s, &bar, "VideoCountdown", {-120, 0, 0}, {640, 60}, 26, {255, 244, 220, 255});

    Object& close = s.createObject("VideoClose", &root);
    close.setLocalPosition({400, 236, 0});
    close.size = {140, 52};
    close.addImage().picture.path = "art/ui/btn_small";
    // watched_ is read at the press, not when the button is built, so closing before the countdown
    // ends gives no reward.
    close.addButton().addListener([this] { finish(watched_); });
    label(s, &close, "VideoCloseLabel", {0, 0, 0}, {140, 52}, 24, {255, 255, 255, 255}).text()->text = "关闭";

    screen_ = root.handle();
    s.setOverlay(&root);
}

void Adverts::show(const std::string& placement) {
    if (showing_) return;
    placement_ = placement;
    showing_ = true;
    watched_ = false;
    remaining_ = kVideoSeconds;
    // The screen is built for the first video and used again as long as its handle still finds it.
    if (!screen_.get()) buildScreen();
    Object* root = screen_.get();
    root->setActive(true);
    scene_.setOverlay(root);
    // Writes the full count at once; otherwise a reused label would keep the last video's text
    // until the next update.
    update(0);
    logLine("video shown for placement " + placement);
}

void Adverts::update(float unscaledDt) {
    if (!showing_) return;
    remaining_ = std::max(0.0f, remaining_ - unscaledDt);
    if (remaining_ <= 0) watched_ = true;
    Object* root = screen_.get();
    if (!root) return;
    if (Object* l = root->findDescendant("VideoCountdown"))
        l->text()->text = watched_ ? "奖励已到手，点“关闭”返回游戏" : countdownText(remaining_);
}

void Adverts::finish(bool rewarded) {
    if (!showing_) return;
    showing_ = false;
    if (Object* root = screen_.get()) root->setActive(false);
    if (rewarded) granted_.push_back(placement_);
}

void Adverts::deliverRewards() {
    while (!granted_.empty()) {
        // Copied before pop_front, which ends the life of the front element. A callback that leads
        // to another queued reward has it delivered in this same loop.
        std::string p = granted_.front();
        granted_.pop_front();
        if (reward_) reward_(p, "rewarded");
    }
}

}  // namespace tk
