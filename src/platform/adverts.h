// Our own rewarded-video service, with its own full-screen video screen
// over the scene.
#pragma once
#include <deque>
#include <functional>
#include <string>

#include "platform/scene/object.h"

namespace tk {

class Scene;

class Adverts {
public:
    using RewardFn = std::function<void(const std::string& placement, const std::string& msg)>;
    explicit Adverts(Scene& scene) : scene_(scene) {}
    void setup(int arg, const std::string& appId) {
        setupArg_ = arg;
        appId_ = appId;
    }
    void setRewardCallback(RewardFn fn) { reward_ = std::move(fn); }
    bool isReady() const { return ready_ && !showing_; }
    void setReady(bool r) { ready_ = r; }
    bool readySetting() const { return ready_; }
    // Opens the video screen for a placement.
    void show(const std::string& placement);
    bool showing() const { return showing_; }
    const std::string& placement() const { return placement_; }
    // Ends the video: with the reward (queued for the next frame) or without.
    void finish(bool rewarded);
    // The back key closes the video screen, as on a phone.
    void closeByBackKey() { finish(watched_); }
    void update(float unscaledDt);  // countdown
    void deliverRewards();          // between frames
    float remaining() const { return remaining_; }
    static constexpr float kVideoSeconds = 5.0f;

private:
    void buildScreen();
    Scene& scene_;
    RewardFn reward_;
    int setupArg_ = 0;
    std::string appId_;
    bool ready_ = true, showing_ = false, watched_ = false;
    std::string placement_;
    float remaining_ = 0;
    std::deque<std::string> granted_;
    ObjectHandle screen_;
};

}  // namespace tk
