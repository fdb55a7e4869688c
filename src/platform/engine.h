// The engine: owns the scene and every subsystem, and runs the frame.
//
// The frame, in order:
//   1. rewards granted by the video service since the last frame
//   2. input events: pointer events on objects, back key, polled pointer
//   3. physics steps at a fixed 50 Hz on scaled time, each followed by its
//      contact reports
//   4. per-frame steps of the components, in creation order, then animators
//   5. presentation motion, on the unscaled frame time
//   6. deferred destroys
//   (drawing is separate: draw())
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/adverts.h"
#include "platform/audio.h"
#include "platform/engine_drivers.h"
#include "platform/game_services.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/physics_sync.h"
#include "platform/pointer_dispatch.h"
#include "platform/resources.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/scene.h"
#include "platform/services.h"
#include "platform/stats.h"
#include "platform/store.h"
#include "platform/template_build.h"
#include "platform/template_def.h"
#include "platform/texts.h"
#include "platform/unchecked.h"

namespace tk {

class Engine : public EngineLoop, public SceneHost, public GameServices {
public:
    Engine(EngineDrivers drivers, const ComponentTable& table);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- subsystems ----
    Scene& scene() override { return *scene_; }
    Input& input() override { return input_; }
    Time& time() override { return time_; }
    PhysicsWorld& physics() { return *physics_; }
    SettingsStore& store() override { return *store_; }
    Resources& resources() override { return *resources_; }
    Audio& audio() override { return *audio_; }
    Graphics* graphics() { return graphics_.get(); }
    Adverts& adverts() override { return adverts_; }
    Stats& stats() override { return stats_; }
    Motion& motion() override { return motion_; }
    const ComponentTable& table() const { return table_; }
    int screenWidth() const override { return screenWidth_; }
    void setScreenWidth(int w) { screenWidth_ = w; }

    // ---- language ----
    const TextTable& texts() const { return texts_; }
    const std::string& language() const override { return texts_.language(); }
    void setLanguage(const std::string& code) override;
    // The table files of a language: content/lang/<code>/<group>.json.
    void setTextGroups(std::vector<std::string> groups) { textGroups_ = std::move(groups); }
    // What the driver knows of the system's preferred language.
    const std::string& systemLanguage() const { return drivers_.systemLanguage; }

    // ---- device ----
    void openUrl(const std::string& url) override;
    void quit() override;
    void keepAwake(bool on) override;
    bool keptAwake() const { return keepAwake_; }
    bool hasBackKey() const override { return device_->hasBackKey(); }
    const std::vector<std::string>& openedUrls() const { return opened_; }

    // ---- templates ----
    // The parsed template at a resource path (cached); null when it is
    // missing or malformed (logged once).
    const TemplateDef* loadTemplate(const std::string& resourcePath) override;
    // A copy of a template under parent (world position and rotation);
    // null, logged, when it cannot be built.
    Object* instantiate(const TemplateDef& def, Object* parent) override;
    void foreseeCopies(const std::vector<const TemplateDef*>& defs, const Object* parent) override;
    Object* instantiate(const TemplateDef& def, Object* parent, Vec3 worldPos, Vec3 worldEuler) override;
    // A copy of a live object's whole tree.
    Object* copyObject(Object& source, Object* parent, Vec3 worldPos, Vec3 worldEuler) override;
    // Loads the main scene: its root objects join the scene.
    bool loadScene(const std::string& resourcePath);

    // ---- the frame ----
    void runFrame(float realDeltaSeconds) override;
    void draw() override;
    bool drawIfChanged() override;
    bool quitRequested() const override { return quit_; }
    void enterBackground() override;
    void enterForeground() override;

    // Physics steps run since the engine began.
    uint64_t physicsSteps() const { return physicsSync_.steps(); }

    // Sound sources started, kept for checks only when the driver asks
    // for them (scripted play): the game itself keeps none.
    void noteSoundStarted(Object& o) override;
    void objectEntering(Object& o) override { motion_.enter(o); }
    Unchecked<ObjectHandle>& soundsStarted() { return soundsStarted_; }

    // Named values the game offers to scripted play and dumps ("mode").
    void setProbe(const std::string& name, std::function<Value()> fn) override { probes_[name] = std::move(fn); }
    const std::map<std::string, std::function<Value()>>& probes() const { return probes_; }

    // ---- for the scene ----
    bool inFrame() const override { return inFrame_; }
    bool building() const override { return builder_ && builder_->building(); }
    // Its body leaves the physics world: on the destroy request (and, for
    // what joined a dying tree later, at the destroy itself).
    void objectLeavingPhysics(Object& o) override { physicsSync_.objectLeaving(o); }

private:
    void foresee();
    std::vector<const TemplateDef*> foreseenCopies_;  // and the scale of their parent
    Vec3 foreseenScale_{1, 1, 1};

    EngineDrivers drivers_;
    const ComponentTable& table_;
    std::unique_ptr<Scene> scene_;
    Input input_;
    Time time_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Graphics> graphics_;
    Device* device_ = nullptr;  // a do-nothing device when the driver gives none
    Adverts adverts_;
    Stats stats_;
    Motion motion_;
    TextTable texts_;
    std::vector<std::string> textGroups_;
    int screenWidth_ = 960;
    bool quit_ = false, keepAwake_ = false;
    std::vector<std::string> opened_;
    Unchecked<ObjectHandle> soundsStarted_;
    bool inFrame_ = false;
    bool drawnIfChanged_ = false;
    bool foresightSettled_ = false;  // nothing left to hand on until the scene changes
    uint64_t lastDrawnSignature_ = 0;
    std::map<std::string, std::function<Value()>> probes_;
    std::unique_ptr<TemplateBuilder> builder_;
    PointerDispatch pointers_;
    PhysicsSync physicsSync_;
};

}  // namespace tk
