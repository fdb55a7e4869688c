#include "platform/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"

namespace tk {

namespace {
class NullDevice : public Device {
public:
    void openUrl(const std::string&) override {}
    void quit() override {}
    void keepAwake(bool) override {}
};
NullDevice gNullDevice;
}  // namespace

Engine::Engine(EngineDrivers drivers, const ComponentTable& table)
    : drivers_(std::move(drivers)),
      table_(table),
      scene_(std::make_unique<Scene>(*this, *this)),
      physics_(std::make_unique<PhysicsWorld>()),
      adverts_(*scene_),
      stats_(drivers_.storeFile),
      pointers_(*scene_, input_, motion_),
      physicsSync_(*scene_, *physics_) {
    store_ = std::make_unique<SettingsStore>(drivers_.storeFile, [](const std::string& l) { logLine(l); });
    if (!drivers_.reader) drivers_.reader = std::make_shared<StdFileReader>();
    resources_ = std::make_unique<Resources>(drivers_.reader, drivers_.contentDir);
    builder_ = std::make_unique<TemplateBuilder>(*scene_, table_, *resources_);
    audio_ = drivers_.audio ? std::move(drivers_.audio) : std::make_unique<SilentAudio>();
    graphics_ = std::move(drivers_.graphics);
    device_ = drivers_.device ? drivers_.device : &gNullDevice;
    screenWidth_ = drivers_.screenWidth;
}

// scene_ is declared before both, so the default reverse order would destroy it after them; the
// reset puts it first.
Engine::~Engine() {
    // Objects go before the physics world and the audio they use.
    scene_.reset();
}

// ---- templates ----

const TemplateDef* Engine::loadTemplate(const std::string& resourcePath) { return builder_->load(resourcePath); }

Object* Engine::instantiate(const TemplateDef& def, Object* parent) {
    // The nulls stand for no world position or rotation given.
    return builder_->build(def, parent, nullptr, nullptr);
}

Object* Engine::instantiate(const TemplateDef& def, Object* parent, Vec3 worldPos, Vec3 worldEuler) {
    return builder_->build(def, parent, &worldPos, &worldEuler);
}

Object* Engine::copyObject(Object& source, Object* parent, Vec3 worldPos, Vec3 worldEuler) {
    return builder_->copy(source, parent, worldPos, worldEuler);
}

bool Engine::loadScene(const std::string& resourcePath) {
    const TemplateDef* def = builder_->load(resourcePath);
    return def && builder_->build(*def, nullptr, nullptr, nullptr) != nullptr;
}

// ---- device ----

void Engine::openUrl(const std::string& url) {
    opened_.push_back(url);
    device_->openUrl(url);
}

void Engine::quit() {
    quit_ = true;
    device_->quit();
}

void Engine::keepAwake(bool on) {
    keepAwake_ = on;
    device_->keepAwake(on);
}

// ---- language ----

void Engine::setLanguage(const std::string& code) {
    texts_.load(*resources_, code, textGroups_);
    // Every text changes at once: nothing of the last frame can stay.
    if (graphics_) graphics_->repaintAll();
    if (!drivers_.title.empty()) device_->setTitle(texts_.shown(drivers_.title));
    device_->setLanguage(code);
}

void Engine::noteSoundStarted(Object& o) {
    if (drivers_.keepSoundRecord) soundsStarted_.push(o.handle());
}

void Engine::enterBackground() {
    // Every store write is already on disk; only the sound needs stopping.
    audio_->pauseAll(true);
}

void Engine::enterForeground() { audio_->pauseAll(false); }

// ---- the frame ----

void Engine::runFrame(float realDeltaSeconds) {
    inFrame_ = true;
    float real = std::min(std::max(realDeltaSeconds, 0.0f), 0.1f);
    time_.unscaledDeltaTime = real;
    time_.deltaTime = real * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    adverts_.deliverRewards();
    pointers_.dispatch();
    // While the video screen is up it is the only thing the player sees,
    // so the back key is its own and no panel beneath answers it.
    if (adverts_.showing() && input_.backPressed()) {
        adverts_.closeByBackKey();
        input_.consumeBack();
    }
    physicsSync_.advance(time_.deltaTime);
    scene_->updateComponents();
    scene_->forEachObject([&](Object& o) {
        if (o.animator() && o.activeInHierarchy()) o.animator()->update(o, time_.deltaTime);
    });
    adverts_.update(real);
    audio_->update(real);
    motion_.update(real);
    scene_->flushDestroyed();
    scene_->joinNewComponents();
    inFrame_ = false;
}

void Engine::draw() {
    if (graphics_) drawScene(*scene_, *graphics_, &motion_, &texts_);
}

void Engine::foreseeCopies(const std::vector<const TemplateDef*>& defs, const Object* parent) {
    if (graphics_) graphics_->forgetForeseen();
    foresightSettled_ = false;
    foreseenCopies_ = defs;
    foreseenScale_ = parent ? parent->lossyScale() : Vec3{1, 1, 1};
}

// A frame with nothing to draw hands on the pictures that may come next, to
// be rasterised ahead into the disk cache (without threads, one a frame),
// so that the frame that shows them reads them back rather than
// rasterising them. Once a frame finds nothing left to hand on, the frames
// after it rest until the scene changes.
void Engine::foresee() {
    graphics_->beginForesight();
    bool worked = foreseeHidden(*scene_, *graphics_, &texts_);
    for (const TemplateDef* def : foreseenCopies_)
        if (!worked) worked = foreseeTemplate(*def, foreseenScale_, *graphics_, &texts_);
    foresightSettled_ = !worked && !graphics_->foreseeing();
}

bool Engine::drawIfChanged() {
    if (!graphics_) return false;
    const uint64_t signature = sceneSignature(*scene_, &motion_, &texts_);
    if (drawnIfChanged_ && signature == lastDrawnSignature_) {
        if (!foresightSettled_) foresee();
        return false;
    }
    foresightSettled_ = false;
    drawnIfChanged_ = true;
    lastDrawnSignature_ = signature;
    draw();
    return true;
}

}  // namespace tk
