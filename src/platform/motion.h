// Presentation motion: how objects are drawn on top of where they are.
// A pop, a fade, a press, a shake or a slide changes only the picture on
// the screen, never positions, hit tests or state, so the game's rules run
// exactly as without it. It runs on the unscaled frame time: a paused game
// (time scale 0) still animates its pause dialog. An object at rest has the
// identity presentation, so a still screen draws the same picture as before
// and costs nothing.
#pragma once
#include <vector>

#include "platform/scene/object.h"

namespace tk {

class Object;

// A ring where a finger went down, in canvas pixels (y up).
struct TouchRing {
    Vec2 at;
    float age = 0;
};

class Motion {
public:
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kPopFromScale = 0.85f;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kPressSeconds = 0.08f;
    static constexpr float kPressedScale = 0.93f;
    static constexpr float kReleaseSeconds = 0.2f;
    static constexpr float kShakeSeconds = 0.35f;
    static constexpr float kShakePixels = 10;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kRingSeconds = 0.25f;

    // Plays the object's own entrance from its start.
    void enter(Object& o);
    void fadeIn(Object& o);
    // Held: shrinks a little and stays so; released: springs back.
    void press(Object& o);
    void release(Object& o);
    void shake(Object& o);
    // Drawn `from` away from where it is (canvas pixels, y up), gliding home.
    void slide(Object& o, Vec2 from);

    void touch(Vec2 at);
    void setTouchRings(bool on);
    bool touchRings() const { return ringsOn_; }
    const std::vector<TouchRing>& rings() const { return rings_; }

    // Advances every motion by the unscaled frame time; a finished one
    // leaves its object at rest.
    void update(float realSeconds);
    bool moving() const { return !tweens_.empty() || !rings_.empty(); }

private:
    enum class Kind { pop, fade, press, release, shake, slide };
    struct Tween {
        ObjectHandle obj;
        Kind kind;
        float t = 0, delay = 0, duration = 0;
        float fromScale = 1;
        Vec2 fromOffset{0, 0};
    };
    void start(Object& o, Tween tw);
    static bool apply(Object& o, const Tween& tw);  // false once it has ended

    std::vector<Tween> tweens_;
    std::vector<TouchRing> rings_;
    bool ringsOn_ = true;
};

}  // namespace tk
