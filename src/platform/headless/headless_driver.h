// The headless driver: no display, no audio device, a fixed frame time,
// input from a play script, screenshots by whatever offscreen drawing the
// app hands in (it knows the platform's drivers; this does not).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine_drivers.h"
#include "platform/unchecked.h"

namespace tk {
class Engine;
}

namespace tk::headless {

struct Options;
using MakeEngine = std::function<std::unique_ptr<Engine>(EngineDrivers)>;

// What plays the game (src/platform/autoplay/): the app hands it in; the
// driver only sets the stage. The player runs the script FILE against the
// started engine with the diagnostic lines not checked yet, and returns
// the driver's exit status.
using PlayScript = std::function<int(Engine&, const std::string& file, Unchecked<std::string>* log, int fps)>;
// Drives the game by itself in place of the driver's one start (the
// monkey starts it again and again); returns the exit status.
using TakeOver = std::function<int(const Options&, const MakeEngine&)>;

struct Options {
    std::string script;     // play script; empty: run `frames` frames and stop
    std::string storeFile;  // empty: an empty store kept in memory
    std::string contentDir;
    int fps = 60;
    int width = 960;  // the platform's screen width, for layout arithmetic
    int frames = 0;
    PlayScript playScript;               // needed when `script` is set
    TakeOver takeOver;                   // set: runs in place of the script or the frames
    std::shared_ptr<FileReader> reader;  // null: plain files
    // Offscreen drawing, made once the driver has chosen no display; null:
    // no screenshots.
    std::function<std::unique_ptr<Graphics>(std::shared_ptr<FileReader>)> makeGraphics;
};

// Runs the script; returns the exit status (0 ok, 1 a failed check or a bad line).
int run(const Options& opts, const MakeEngine& make);

}  // namespace tk::headless
