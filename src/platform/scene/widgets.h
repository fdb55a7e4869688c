// The parts an object may carry besides components: image, text label,
// button, sound source, animator, collider and physics body.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/body_settings.h"
#include "platform/graphics.h"
#include "platform/math.h"

namespace tk {

class Object;

// A picture by resource path; empty means "no picture" (a plain colour).
struct Picture {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const Picture& o) const { return path == o.path; }
};

class Image {
public:
    Picture picture;
    Color color{255, 255, 255, 255};
    bool drawn = true;         // whether it is drawn (and so hit)
    bool takesPresses = true;  // whether it receives pointer presses
    Vec2 uvOffset{0, 0};       // texture offset, for strip animations
    Vec2 uvScale{1, 1};
};

class Text {
public:
    std::string text;
    TextStyle style;
    bool takesPresses = false;
};

class Button {
public:
    using Listener = std::function<void()>;
    void addListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Runs the listeners as a click does (on a copy: a listener may remove all).
    void click();
    bool pressed = false;  // held down right now (drawn darker)

private:
    std::vector<Listener> listeners_;
};

// A sound source's settings, as the template gives them.
struct SoundSettings {
    std::string clip;  // resource path of the sound
    bool loop = false;
    float volume = 1.0f;
    bool music = false;        // follows the music switch, not the effects one
    bool playOnClick = false;  // started by a click on its object's button
};

class Sound : public SoundSettings {
public:
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    int startCount() const { return starts_; }  // how many times it started

private:
    friend class Object;
    Object* owner_ = nullptr;
    int handle_ = -1;
    bool playing_ = false;
    int starts_ = 0;
};

// Boolean parameters driving keyframed clips. The clip shown is the last
// one whose parameter is true; a clip with no parameter plays when no other
// does. A clip restarts when it becomes the one shown.
struct AnimKey {
    float t = 0;
    bool hasPosition = false, hasRotation = false, hasScale = false, hasPicture = false;
    Vec3 position, rotation, scale{1, 1, 1};
    std::string picture;
};

struct AnimClip {
    std::string param;   // empty: the idle clip
    std::string target;  // child name; empty: the animator's own object
    float duration = 1;
    bool loop = false;
    std::vector<AnimKey> keys;
};

class Animator {
public:
    std::vector<AnimClip> clips;
    void setBool(const std::string& name, bool v) { params_[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = params_.find(name);
        return it != params_.end() && it->second;
    }
    const std::map<std::string, bool>& params() const { return params_; }
    int currentClip() const { return current_; }
    float clipTime() const { return time_; }
    void update(Object& self, float dt);

private:
    std::map<std::string, bool> params_;
    int current_ = -1;
    float time_ = 0;
};

// A collider's settings, as the template gives them.
struct ColliderSettings {
    enum class Shape { Box, Circle } shape = Shape::Box;
    Vec2 size{0, 0};  // zero: the object's own size
    bool trigger = true;
};

class Collider : public ColliderSettings {
public:
    int bodyId = -1;  // engine-owned
    bool bodyEnabled = false;
    Vec3 lastSynced;  // engine-owned: where physics last put it
    float lastSyncedAngle = 0;
};

class Body : public BodySettings {
public:
    // Requests served by the next physics step.
    void addForce(Vec3 f) {
        force += f;
        hasForce = true;
    }
    void movePosition(Vec3 p) {
        target = p;
        hasTarget = true;
    }
    Vec3 velocity;  // read back after each step; written: set
    bool setVelocityRequested = false;
    void setVelocity(Vec3 v) {
        velocity = v;
        setVelocityRequested = true;
    }
    Vec3 force;
    bool hasForce = false;
    Vec3 target;
    bool hasTarget = false;
    bool gravityScaleDirty = false;
    void setGravityScale(float s) {
        gravityScale = s;
        gravityScaleDirty = true;
    }
    bool massDirty = false;
    void setMass(float m) {
        mass = m;
        massDirty = true;
    }
};

}  // namespace tk
