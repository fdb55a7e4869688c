#include "platform/sdl/sdl_web.h"

#include <cmath>
#include <cstdio>

#include "platform/sdl/sdl_raster_cache.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
// EM_ASM without arguments is Emscripten's own documented form.
#pragma clang diagnostic ignored "-Wgnu-zero-variadic-macro-arguments"
// And its JavaScript names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace tk::sdl::web {

#ifdef __EMSCRIPTEN__

namespace {

int historyBacks = 0;
bool hasMotion = false;
float lastMotion[3] = {0, 0, 0};

// Debian's Emscripten (3.1.6) never fills in supportedFields: a reading
// the browser lacks comes as NaN (or null, 0, in some browsers).
EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY,
                 z = e->accelerationIncludingGravityZ;
    if (std::isnan(x) || std::isnan(y) || std::isnan(z) || (x == 0 && y == 0 && z == 0)) return EM_FALSE;
    lastMotion[0] = static_cast<float>(x);
    lastMotion[1] = static_cast<float>(y);
    lastMotion[2] = static_cast<float>(z);
    hasMotion = true;
    return EM_FALSE;
}

bool listening() {
    static const bool done = [] {
        emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);
        return true;
    }();
    return done;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tricks_history_back() { ++historyBacks; }

// For the page's tests: what the raster cache did this run, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tricks_raster_cache() {
    static char text[128];
    const RasterCache::Tally t = RasterCache::runTally();
    std::snprintf(text, sizeof text, R"({"read":%u,"missing":%u,"kept":%u,"refused":%u})", t.read, t.missing, t.kept,
                  t.refused);
    return text;
}

Orientation orientation(Orientation) {
    // screen.orientation.angle: 90 with the phone's right edge up, 270
    // (or -90 in older browsers' window.orientation) with its left edge up.
    const int turn = EM_ASM_INT({
        var a = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
        a = ((a % 360) + 360) % 360;
        if (innerHeight > innerWidth) return a == 180 ? 3 : 0;
        return a == 270 ? 2 : 1;
    });
    switch (turn) {
        case 0:
            return Orientation::Portrait;
        case 2:
            return Orientation::LandscapeRight;
        case 3:
            return Orientation::PortraitUpsideDown;
        default:
            return Orientation::LandscapeLeft;
    }
}

bool motion(float v[3]) {
    if (!listening() || !hasMotion) return false;
    // The browser reads along the device's own axes, of a device whose
    // natural way up may be landscape (a tablet): turned by the screen's
    // angle, they are the screen's.
    const double a =
        EM_ASM_DOUBLE({ return (screen.orientation && screen.orientation.angle) || window.orientation || 0; });
    const double r = a * 3.14159265358979 / 180.0, c = std::cos(r), s = std::sin(r);
    v[0] = static_cast<float>(lastMotion[0] * c - lastMotion[1] * s);
    v[1] = static_cast<float>(lastMotion[0] * s + lastMotion[1] * c);
    v[2] = lastMotion[2];
    return true;
}

int takeHistoryBacks() {
    const int n = historyBacks;
    historyBacks = 0;
    return n;
}

void rearmHistory() {
    EM_ASM({
        if (Module.tricksRearmHistory) Module.tricksRearmHistory();
    });
}

bool playerHasTouched() {
    return EM_ASM_INT({ return Module.tricksTouched ? 1 : 0; }) != 0;
}

void firstFrameShown() {
    EM_ASM({
        if (Module.tricksFirstFrame) Module.tricksFirstFrame();
    });
}

void frameTook(double ms) {
    EM_ASM(
        {
            if (Module.tricksFrameTimes) Module.tricksFrameTimes.push([ performance.now() - $0, $0 ]);
        },
        ms);
}

void gameEnded() {
    EM_ASM({
        if (Module.tricksEnded) Module.tricksEnded();
    });
}

void pageLanguage(const std::string& code) {
    EM_ASM(
        {
            if (Module.tricksPageLanguage) Module.tricksPageLanguage(UTF8ToString($0));
        },
        code.c_str());
}

#else

Orientation orientation(Orientation fallback) { return fallback; }
bool motion(float[3]) { return false; }
int takeHistoryBacks() { return 0; }
void rearmHistory() {}
bool playerHasTouched() { return true; }
void firstFrameShown() {}
void frameTook(double) {}
void pageLanguage(const std::string&) {}
void gameEnded() {}

#endif

}  // namespace tk::sdl::web
