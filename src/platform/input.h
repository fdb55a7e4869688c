// Input as the game sees it: a touch screen. Drivers feed events in canvas
// pixels with the origin at the bottom left, y up (the world frame); the
// engine turns them into pointer events on objects at the start of a frame.
#pragma once
#include <vector>

#include "platform/math.h"

namespace tk {

enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown };

struct PointerInput {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    int finger = 0;
    Vec2 pos;
};

class Input {
public:
    // ---- driver side ----
    void pointer(PointerInput ev) { queued_.push_back(ev); }
    // A mouse or a touch screen reports moves far more often than frames
    // come: a move right after a move of the same finger, with the frame
    // not yet begun, takes its place. Only where the finger ended up
    // reaches the game, as it would at one report a frame.
    void pointerMoved(PointerInput ev) {
        if (!queued_.empty() && queued_.back().kind == PointerInput::Kind::Move && queued_.back().finger == ev.finger)
            queued_.back() = ev;
        else queued_.push_back(ev);
    }
    void setAccelerometer(Vec3 g) { accel_ = g; }
    void pressBack() { backQueued_ = true; }
    void setOrientation(Orientation o) { orientation_ = o; }

    // ---- game side (valid during a frame) ----
    bool primaryWentDown() const { return primaryDown_; }
    bool primaryHeld() const { return primaryHeld_; }
    bool primaryWentUp() const { return primaryUp_; }
    // World position of the primary pointer (z is 0); the last known one
    // when no finger is down.
    Vec3 primaryPosition() const { return {primaryPos_.x, primaryPos_.y, 0}; }
    Vec3 accelerometer() const { return accel_; }  // units of gravity
    bool backPressed() const { return backThisFrame_; }
    void consumeBack() { backThisFrame_ = false; }  // an overlay answered it
    Orientation orientation() const { return orientation_; }
    bool isPortrait() const {
        return orientation_ == Orientation::Portrait || orientation_ == Orientation::PortraitUpsideDown;
    }

    // ---- engine side ----
    std::vector<PointerInput> beginFrame();  // takes the queued events
    void notePrimary(const PointerInput& ev);

private:
    std::vector<PointerInput> queued_;
    Vec3 accel_{0, 0, -1};
    bool backQueued_ = false, backThisFrame_ = false;
    Orientation orientation_ = Orientation::LandscapeLeft;
    bool primaryDown_ = false, primaryHeld_ = false, primaryUp_ = false;
    int primaryFinger_ = -1;
    Vec2 primaryPos_;
};

}  // namespace tk
