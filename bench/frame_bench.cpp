// How long one headless frame of the demonstration scene takes, and how
// long its template takes to load (parse) and to build (copy); and a frame
// of level 11 while its bird is being tapped fast.
#include <benchmark/benchmark.h>

#include "app/component_table.h"
#include "levels/level11.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/template_def.h"

using namespace tk;

namespace {

std::unique_ptr<Engine> makeEngine(bool drawn = false) {
    EngineDrivers d;
    d.reader = drawn ? sdl::makeReader() : std::make_shared<StdFileReader>();
    d.contentDir = TRICKS_CONTENT_DIR;
    if (drawn) d.graphics = sdl::makeOffscreenGraphics(d.reader, d.contentDir, "");
    return std::make_unique<Engine>(std::move(d), gameComponents());
}

// state.range(0): 1 also draws the frame with the offscreen software renderer.
void BM_DemoFrame(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    bool drawn = state.range(0) != 0;
    if (drawn) setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto e = makeEngine(drawn);
    e->loadScene("demo/demo");
    Vec2 from{220, 250}, to{700, 250};
    int i = 0;
    for (auto _ : state) {
        // Keep something moving: a drag across the mat and back.
        float t = static_cast<float>(i % 120) / 120.0f;
        if (i % 120 == 0) e->input().pointer({PointerInput::Kind::Down, 0, from});
        else if (i % 120 == 119) e->input().pointer({PointerInput::Kind::Up, 0, to});
        else e->input().pointer({PointerInput::Kind::Move, 0, {from.x + (to.x - from.x) * t, from.y}});
        e->runFrame(1.0f / 60.0f);
        if (drawn) e->draw();
        ++i;
    }
    setLogSink(nullptr);
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(1);

void BM_DemoTemplateParse(benchmark::State& state) {
    StdFileReader r;
    auto data = r.readFile(std::string(TRICKS_CONTENT_DIR) + "/demo/demo.json");
    for (auto _ : state) {
        std::string err;
        auto def = parseTemplate(*data, "demo.json", err);
        benchmark::DoNotOptimize(def);
    }
}
BENCHMARK(BM_DemoTemplateParse);

void BM_DemoTemplateBuild(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    auto e = makeEngine();
    const TemplateDef* def = e->loadTemplate("demo/demo");
    for (auto _ : state) {
        Object* root = e->instantiate(*def, nullptr);
        e->scene().destroy(root);
        e->scene().flushDestroyed();
    }
    setLogSink(nullptr);
}
BENCHMARK(BM_DemoTemplateBuild);

// state.range(0): taps on the bird per second of game time; each makes a
// dropping that falls for a second and a half or so before it goes.
void BM_Level11TappedBirdFrame(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    auto e = makeEngine();
    const TemplateDef* def = e->loadTemplate("Level/Level11");
    e->instantiate(*def, nullptr);
    e->runFrame(1.0f / 60.0f);
    auto* level = static_cast<level11*>(e->scene().firstComponent(level11::kName));
    const float tapsPerFrame = static_cast<float>(state.range(0)) / 60.0f;
    float owed = 0;
    for (auto _ : state) {
        for (owed += tapsPerFrame; owed >= 1; owed -= 1) level->btnBrid->click();
        e->runFrame(1.0f / 60.0f);
    }
    setLogSink(nullptr);
}
BENCHMARK(BM_Level11TappedBirdFrame)->Arg(0)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
