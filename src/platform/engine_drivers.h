// What a driver hands the engine when it starts it.
#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/services.h"

namespace tk {

struct EngineDrivers {
    std::shared_ptr<FileReader> reader;    // all content reads
    std::string contentDir;                // root of resource paths
    std::unique_ptr<Graphics> graphics;    // may be null (no drawing)
    std::unique_ptr<Audio> audio;          // may be null (silent)
    Device* device = nullptr;              // may be null (no-op)
    std::string storeFile;                 // empty: in memory only
    int screenWidth = Graphics::kCanvasW;  // the platform's screen width
    bool keepSoundRecord = false;          // scripted play checks the sounds started
    std::string title;                     // the window's title in Chinese; empty: no window
    std::string systemLanguage;            // "zh", "en", or "" where the system does not say
};

// The part of the engine a driver loop uses.
class EngineLoop {
public:
    virtual ~EngineLoop() = default;
    virtual class Input& input() = 0;
    // One frame without drawing: input, physics, per-frame steps, destroys.
    virtual void runFrame(float realDeltaSeconds) = 0;
    virtual void draw() = 0;
    // Draws only when the screen would look different from the last frame
    // drawn this way; true when it drew.
    virtual bool drawIfChanged() = 0;
    virtual bool quitRequested() const = 0;
    // The app goes to the background (Android) or the window closes.
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
};

}  // namespace tk
