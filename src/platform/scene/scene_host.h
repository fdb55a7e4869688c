// What the scene and its objects need from whoever runs the frame: where
// the frame stands, the physics world's notice that a body leaves, and
// the sound device. The lower rooms see only this, not the engine.
#pragma once

namespace tk {

class Audio;
class Object;

class SceneHost {
public:
    // Between the start and the end of a frame's logic.
    virtual bool inFrame() const = 0;
    // While a template or a copy is being built: creation hooks wait.
    virtual bool building() const = 0;
    virtual void objectLeavingPhysics(Object& o) = 0;
    virtual Audio& audio() = 0;
    virtual void noteSoundStarted(Object& o) = 0;
    // Shown, with an entrance of its own to play.
    virtual void objectEntering(Object& o) = 0;

protected:
    ~SceneHost() = default;
};

}  // namespace tk
