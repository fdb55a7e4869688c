/*
 * Carries out clicks, sound playback and keyframe animation for an object's parts. Sounds reach
 * the audio device through the owner's scene host, and the handle kept from one play lets a later
 * play or stop end it. An animator picks one clip per update, then blends the keys around its time
 * into the target.
 */
#include "platform/scene/widgets.h"

#include "platform/audio.h"
#include "platform/scene/object.h"
#include "platform/scene/scene.h"

namespace tk {

void Button::click() {
    auto copy = listeners_;
    for (auto& fn : copy) fn();
}

void Sound::play() {
    if (!owner_) return;
    SceneHost& e = owner_->scene().host();
    if (handle_ >= 0) e.audio().stop(handle_);
    // With no clip the handle is -1, yet the start is still counted and reported to the host.
    handle_ = clip.empty() ? -1 : e.audio().play(clip, loop, volume, music ? SoundGroup::music : SoundGroup::effects);
    playing_ = true;
    ++starts_;
    e.noteSoundStarted(*owner_);
}

void Sound::stop() {
    if (owner_ && handle_ >= 0) owner_->scene().host().audio().stop(handle_);
    handle_ = -1;
    playing_ = false;
}

namespace {
const AnimKey* keyAtOrBefore(const AnimClip& c, float t, const AnimKey** next) {
    const AnimKey* prev = nullptr;
    *next = nullptr;
    // Keys must be in ascending time, since the scan ends at the first later one.
    for (auto& k : c.keys) {
        if (k.t <= t) prev = &k;
        else {
            *next = &k;
            break;
        }
    }
    return prev;
}
}  // namespace

void Animator::update(Object& self, float dt) {
    int chosen = -1, idle = -1;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].param.empty()) {
            if (idle < 0) idle = static_cast<int>(i);
        } else if (getBool(clips[i].param)) chosen = static_cast<int>(i);
    }
    if (chosen < 0) chosen = idle;
    if (chosen != current_) {
        current_ = chosen;
        time_ = 0;
    } else time_ += dt;
    if (current_ < 0) return;

    const AnimClip& clip = clips[static_cast<size_t>(current_)];
    float t = time_;
    // At time 5, a looping clip of length 2 is at 1; a non-looping one holds at 2.
    if (clip.loop && clip.duration > 0) t = std::fmod(t, clip.duration);
    else if (t > clip.duration) t = clip.duration;

    Object* target = clip.target.empty() ? &self : self.findDescendant(clip.target);
    if (!target || clip.keys.empty()) return;
    const AnimKey* next = nullptr;
    const AnimKey* prev = keyAtOrBefore(clip, t, &next);
    // Before the first key or after the last, both ends become the same key, so f is 0 and its
    // pose holds.
    if (!prev) prev = next;
    if (!next) next = prev;
    float f = (next->t > prev->t) ? (t - prev->t) / (next->t - prev->t) : 0.0f;
    if (prev->hasPosition && next->hasPosition) target->setLocalPosition(Vec3::lerp(prev->position, next->position, f));
    if (prev->hasRotation && next->hasRotation) target->setLocalEuler(Vec3::lerp(prev->rotation, next->rotation, f));
    if (prev->hasScale && next->hasScale) target->setLocalScale(Vec3::lerp(prev->scale, next->scale, f));
    if (prev->hasPicture && target->image()) target->image()->picture.path = prev->picture;
}

}  // namespace tk
