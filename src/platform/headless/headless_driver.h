// The headless driver: no display, no audio device, a fixed frame time,
// input from a play script, screenshots by whatever offscreen drawing the
// app hands in (it knows the platform's drivers; this does not).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "platform/engine_drivers.h"

namespace tk {
class Engine;
}

namespace tk::headless {

struct Options {
    std::string script;       // play script; empty: run `frames` frames and stop
    std::string storeFile;    // empty: an empty store kept in memory
    std::string contentDir;
    int fps = 60;
    int width = 960;          // the platform's screen width, for layout arithmetic
    int frames = 0;
    // Seeded random input instead of a script (see monkey.h).
    bool monkey = false;
    unsigned long long monkeySeed = 0;
    long monkeyEvents = 0;
    std::shared_ptr<FileReader> reader;  // null: plain files
    // Offscreen drawing, made once the driver has chosen no display; null:
    // no screenshots.
    std::function<std::unique_ptr<Graphics>(std::shared_ptr<FileReader>)> makeGraphics;
};

using MakeEngine = std::function<std::unique_ptr<Engine>(EngineDrivers)>;

// Runs the script; returns the exit status (0 ok, 1 a failed check or a bad line).
int run(const Options& opts, const MakeEngine& make);

}  // namespace tk::headless
