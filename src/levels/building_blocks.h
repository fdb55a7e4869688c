// What most levels are built from: the standard drag component, and small
// helpers for target triggers and pointer flags.
//
// A drop works by contact END: a release clears the shared catch flag and
// puts the object back at its start in the same step; the next physics step
// ends its contact with the target it was over, and a target that ignores
// contacts while something is held reacts exactly then.
#pragma once
#include <vector>

#include "core/gameController.h"
#include "platform/game_services.h"
#include "platform/scene/scene.h"

namespace tk {

namespace tags {
inline const char* const Tri = "Tri";
inline const char* const NoTri = "NoTri";
inline const char* const Player = "Player";
}  // namespace tags

// The standard drag component: a press picks the object up, it follows the
// primary pointer while the controller's isCatch and its own isMoved are
// set, and a release puts it back where it started. Frame time plays no part.
class DragComponent : public Component {
public:
    Vec3 startPos;
    bool isMoved = false;

    void onCreate() override;
    void onUpdate() override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

    // The drag's fields for a class T built on it: the members live in this
    // base, and a field needs a member pointer of T itself.
    template <class T> static void describeDrag(Fields<T>& f) {
        f.priv("startPos", static_cast<Vec3 T::*>(&T::startPos)).priv("isMoved", static_cast<bool T::*>(&T::isMoved));
    }
};

// The controller, or null when the level runs without one (engine tests).
inline gameController* controller() { return gameController::instance; }
inline bool isCatching() { return controller() && controller()->isCatch; }
inline void raiseWin() {
    if (controller()) controller()->isWin = true;
}
inline void raiseFail() {
    if (controller()) controller()->isFail = true;
}
// The result of this play is in (the common guard of per-frame steps).
inline bool resultRaised() { return controller() && (controller()->isWin || controller()->isFail); }

// The levels that walk, fly or drift things were tuned in pixels per frame
// at 60 frames a second. A step of that size scaled by the frame time keeps
// the pace at 60 frames a second, keeps it at any other rate, and is nothing
// while a dialog has stopped time, so a paused level can be neither won nor
// lost.
constexpr float kTunedFrameRate = 60;
// (A frame time of exactly 1/60 s, as headless play has, scales by exactly 1.)
inline float tunedFrames(GameServices& e) { return e.time().deltaTime * kTunedFrameRate; }
inline float tunedStep(GameServices& e, float perTunedFrame) { return perTunedFrame * tunedFrames(e); }
inline Vec3 tunedStep(GameServices& e, Vec3 perTunedFrame) { return perTunedFrame * tunedFrames(e); }

// Writes a number to the debug log as a stream prints a float (six
// significant digits), without building a stream every frame.
void logNumber(float v);

// Shows or hides the object a reference points to, if it still exists.
template <class T> void show(const Ref<T>& r, bool on = true) {
    if (Object* o = r.object()) o->setActive(on);
}
template <class T> void hide(const Ref<T>& r) { show(r, false); }
// Entry i of a list of references, or an empty one when the list is short.
template <class T> Ref<T> entry(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : Ref<T>();
}
template <class T> bool shown(const Ref<T>& r) {
    Object* o = r.object();
    return o && o->activeSelf();
}

}  // namespace tk
