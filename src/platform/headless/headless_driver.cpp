#include "platform/headless/headless_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace tk::headless {

namespace {

// SDL must find no display and no sound card here, whatever the machine
// has; a caller that chose otherwise keeps its choice.
void preferDummyDrivers() {
#ifdef _WIN32
    if (!std::getenv("SDL_VIDEODRIVER")) _putenv_s("SDL_VIDEODRIVER", "dummy");
    if (!std::getenv("SDL_AUDIODRIVER")) _putenv_s("SDL_AUDIODRIVER", "dummy");
#else
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
}

int playScript(const Options& opts, Engine& engine, Unchecked<std::string>* lines) {
    if (!opts.playScript) {
        logLine("no player for play scripts was handed in: " + opts.script + " cannot run");
        return 1;
    }
    return opts.playScript(engine, opts.script, lines, opts.fps > 0 ? opts.fps : 60);
}

}  // namespace

int run(const Options& opts, const MakeEngine& make) {
    preferDummyDrivers();
    if (opts.takeOver) return opts.takeOver(opts, make);

    // Every diagnostic line stays for `expect log`; the terminal shows
    // what the log's level lets through.
    auto lines = std::make_shared<Unchecked<std::string>>();
    setLogSink([lines](const std::string& line) { lines->push(line); });
    setLogTerminal([](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    });

    EngineDrivers drivers;
    drivers.reader = opts.reader ? opts.reader : std::make_shared<StdFileReader>();
    drivers.contentDir = opts.contentDir;
    if (opts.makeGraphics) drivers.graphics = opts.makeGraphics(drivers.reader);
    drivers.audio = nullptr;   // silent
    drivers.device = nullptr;  // no device: the engine keeps its own record of what was asked
    drivers.storeFile = opts.storeFile;
    drivers.screenWidth = opts.width;
    drivers.keepSoundRecord = true;

    int status = 0;
    std::unique_ptr<Engine> engine = make(std::move(drivers));
    if (!engine) {
        logLine("the game did not start");
        status = 1;
    } else if (opts.script.empty()) {
        // A fixed frame time: the same run gives the same frames every time.
        const float dt = 1.0f / static_cast<float>(opts.fps > 0 ? opts.fps : 60);
        for (int i = 0; i < opts.frames && !engine->quitRequested(); ++i) engine->runFrame(dt);
    } else {
        // `expect quit` checks that the game asked to quit; this checks it did not.
        Engine* e = engine.get();
        engine->setProbe("quitRequested", [e] { return Value::boolean(e->quitRequested()); });
        status = playScript(opts, *engine, lines.get());
    }
    if (engine) engine->enterBackground();  // the end of a run is like leaving the app
    engine.reset();
    setLogSink(nullptr);
    setLogTerminal(nullptr);
    return status;
}

}  // namespace tk::headless
