#include "app/page_probes.h"

#include <string>

#include "platform/engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tk {

namespace {
Engine* offered = nullptr;
}

void offerProbesToPage(Engine* engine) { offered = engine; }

#ifdef __EMSCRIPTEN__
// The probe's value in a script's text form; "" for a probe that is not there.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tricks_probe(const char* name) {
    static std::string text;
    text.clear();
    if (!offered || !name) return text.c_str();
    // As a script's dump has them: the frames run, and 0 while paused.
    const std::string n = name;
    if (n == "frame" || n == "timeScale") {
        const double v = n == "frame" ? static_cast<double>(offered->time().frameCount) : offered->time().timeScale;
        text = Value::number(v).toText();
        return text.c_str();
    }
    const auto& probes = offered->probes();
    if (auto it = probes.find(name); it != probes.end()) text = it->second().toText();
    return text.c_str();
}
#endif

}  // namespace tk
