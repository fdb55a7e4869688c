/*
 * Turns the command line into either a headless run or a windowed one. One Args value collects the
 * settings: its defaults first, then the log variable, then the arguments from left to right, so a
 * later setting replaces an earlier one. runApp copies the fields into the chosen driver's options
 * and hands over a callback that builds the engine from the drivers it is given. The callbacks
 * hold references to the Args on runApp's stack, so they must not be called after runApp returns.
 */
#include "app/app.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/component_table.h"
#include "platform/engine.h"
#include "platform/headless/headless_driver.h"
#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"

#ifndef TRICKS_CONTENT_DIR
#define TRICKS_CONTENT_DIR "content"
#endif

namespace tk {

namespace {

constexpr const char* kLogVariable = "TRICKS_LOG";

struct Args {
    bool headless = false;
    std::string script, store, content = TRICKS_CONTENT_DIR, font, scene = "main";
    int fps = 60, width = 960, frames = 0;
    bool adsReady = true;
    bool debugLog = false;
    bool monkey = false;
    unsigned long long seed = 0;
    long events = 0;
};

void usage() {
    std::fprintf(stderr,
                 "usage: tricks [--content DIR] [--font FILE] [--scene PATH] [--no-ads] [--log debug|warning]\n"
                 "       tricks --headless [--store FILE] [--fps N] [--width W] [--frames N] [--log debug|warning] --script FILE\n"
                 "       tricks --headless [--store FILE] [--width W] [--log debug|warning] --monkey SEED --events N\n"
                 "The game's debug lines reach the terminal with --log debug or %s=debug.\n",
                 kLogVariable);
}

// Trailing characters fail the parse: with the range 1 to 1000, "60" gives 60 but "60x" stops at
// the x and is refused. out is written only on success.
bool parseInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// strtoull would wrap "-1" round to the largest value, so a leading minus is refused first. errno
// is cleared beforehand because strtoull sets it on overflow but never resets it; when hi is the
// type's maximum, only errno can reveal an overflow.
bool parseCount(const char* s, unsigned long long hi, unsigned long long& out) {
    if (!s || !*s || *s == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (errno != 0 || !end || *end || v > hi) return false;
    out = v;
    return true;
}

// The variable sets the level first, so that an argument overrides it.
void readLogVariable(Args& a) {
    const char* v = std::getenv(kLogVariable);
    if (v && *v && !parseLogLevel(v, a.debugLog))
        logLine(std::string(kLogVariable) + "='" + v + "' is not a log level (debug or warning); showing warnings only");
}

bool parseArgs(int argc, char** argv, Args& a) {
    readLogVariable(a);
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Steps i on to the option's value. For an option that comes last it gives null, which
        // makes that branch's condition false, so the chain falls through to the final return
        // false.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (k == "--headless") a.headless = true;
        else if (k == "--no-ads") a.adsReady = false;
        else if (k == "--script" && (v = next())) a.script = v;
        else if (k == "--store" && (v = next())) a.store = v;
        else if (k == "--content" && (v = next())) a.content = v;
        else if (k == "--font" && (v = next())) a.font = v;
        else if (k == "--scene" && (v = next())) a.scene = v;
        else if (k == "--log" && (v = next())) { if (!parseLogLevel(v, a.debugLog)) return false; }
        else if (k == "--fps" && (v = next())) { if (!parseInt(v, 1, 1000, a.fps)) return false; }
        else if (k == "--width" && (v = next())) { if (!parseInt(v, 100, 10000, a.width)) return false; }
        else if (k == "--frames" && (v = next())) { if (!parseInt(v, 0, 10000000, a.frames)) return false; }
        else if (k == "--monkey" && (v = next())) { a.monkey = true; if (!parseCount(v, ~0ULL, a.seed)) return false; }
        else if (k == "--events" && (v = next())) {
            unsigned long long n = 0;
            if (!parseCount(v, 1000000000ULL, n)) return false;
            // The limit of 1000000000 above keeps this cast in range even where long has 32 bits.
            a.events = static_cast<long>(n);
        }
        else return false;
    }
    return true;
}

std::unique_ptr<Engine> makeGame(EngineDrivers d, const Args& a) {
    auto e = std::make_unique<Engine>(std::move(d), gameComponents());
    e->adverts().setReady(a.adsReady);
    // A scene that fails to load is only logged; the engine is still returned and the run goes on
    // without it.
    if (!e->loadScene(a.scene)) logLine("the scene '" + a.scene + "' could not be loaded");
    return e;
}

}  // namespace

int runApp(int argc, char** argv) {
    Args a;
    // A monkey run needs --headless and excludes --script; other combinations end with the usage
    // text and status 2.
    if (!parseArgs(argc, argv, a) || (a.monkey && (!a.headless || !a.script.empty()))) {
        usage();
        return 2;
    }
    showDebugLog(a.debugLog);
    if (a.headless) {
        headless::Options o;
        o.script = a.script;
        o.storeFile = a.store;
        o.contentDir = a.content;
        o.fps = a.fps;
        o.width = a.width;
        o.frames = a.frames;
        o.monkey = a.monkey;
        o.monkeySeed = a.seed;
        o.monkeyEvents = a.events;
        o.reader = sdl::makeReader();
        o.makeGraphics = [&a](std::shared_ptr<FileReader> reader) {
            return sdl::makeOffscreenGraphics(std::move(reader), a.content, a.font);
        };
        return headless::run(o, [&](EngineDrivers d) { return makeGame(std::move(d), a); });
    }
    sdl::WindowOptions w;
    w.contentDir = a.content;
    w.fontPath = a.font;
    w.storeFile = a.store;
#ifdef __ANDROID__
    w.android = true;
#endif
    // The written return type converts the Engine pointer to the EngineLoop pointer this callback
    // returns.
    return sdl::runWindow(w, [&](EngineDrivers d) -> std::unique_ptr<EngineLoop> { return makeGame(std::move(d), a); });
}

}  // namespace tk
