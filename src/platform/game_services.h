// What a component reaches of the running game: input, time, the scene,
// the store, sound, the video and statistics services, presentation
// motion, templates and copies, and the device. The engine implements it; components, the
// objects and the scene see only this (the log is platform/log.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/adverts.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/motion.h"
#include "platform/stats.h"
#include "platform/store.h"
#include "platform/value.h"

namespace tk {

class Object;
class Resources;
class Scene;
struct TemplateDef;

struct Time {
    float deltaTime = 0;  // scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;  // scaled seconds since start
    uint64_t frameCount = 0;
};

class GameServices {
public:
    virtual Input& input() = 0;
    virtual Time& time() = 0;
    virtual Scene& scene() = 0;
    virtual SettingsStore& store() = 0;
    virtual Audio& audio() = 0;
    virtual Adverts& adverts() = 0;
    virtual Stats& stats() = 0;
    // Presentation motion: how dialogs, buttons and pages move on screen.
    virtual Motion& motion() = 0;
    virtual Resources& resources() = 0;

    // The parsed template at a resource path (cached); null when it is
    // missing or malformed (logged once).
    virtual const TemplateDef* loadTemplate(const std::string& resourcePath) = 0;
    // A copy of a template under parent (at a world position and rotation
    // when given); null, logged, when it cannot be built.
    virtual Object* instantiate(const TemplateDef& def, Object* parent) = 0;
    // A copy of one of the templates may be built under parent soon: their
    // pictures may be prepared ahead, on frames with nothing else to do,
    // the first template's first (the last list asked for is the one).
    virtual void foreseeCopies(const std::vector<const TemplateDef*>& defs, const Object* parent) {
        (void)defs;
        (void)parent;
    }
    virtual Object* instantiate(const TemplateDef& def, Object* parent, Vec3 worldPos, Vec3 worldEuler) = 0;
    // A copy of a live object's whole tree.
    virtual Object* copyObject(Object& source, Object* parent, Vec3 worldPos, Vec3 worldEuler) = 0;

    virtual int screenWidth() const = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual void keepAwake(bool on) = 0;
    virtual bool hasBackKey() const = 0;

    // The language the player reads ("zh" or "en"). A switch shows every
    // text, and the window's title, in the new one from the next frame.
    virtual const std::string& language() const = 0;
    virtual void setLanguage(const std::string& code) = 0;

    // Named values the game offers to scripted play and dumps ("mode").
    virtual void setProbe(const std::string& name, std::function<Value()> fn) = 0;

protected:
    ~GameServices() = default;
};

}  // namespace tk
