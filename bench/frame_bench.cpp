// How long one headless frame of the demonstration scene takes, and how
// long its template takes to load (parse) and to build (copy); a frame of
// level 11 while its bird is being tapped fast; the settings store's save
// and the scripted dump of it, by the number of keys; and a frame of many
// small pictures turning.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/component_table.h"
#include "levels/level11.h"
#include "platform/autoplay/script.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/store.h"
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
    auto data = r.readFile(std::string(TRICKS_CONTENT_DIR) + "/demo/demo.json", ContentKind::templateFile);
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

// A scratch folder for one benchmark, removed at its end.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tk_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void fill(SettingsStore& store, int64_t keys) {
    SettingsStore::Batch oneSave(store);
    for (int64_t i = 0; i < keys; ++i) store.setInt("k" + std::to_string(i), 1);
}

// One save (written, synced, renamed) of a store of state.range(0) keys;
// the largest is about what fits in the biggest file the store reads.
void BM_StoreSave(benchmark::State& state) {
    Scratch dir;
    SettingsStore store(dir.path + "/store.json");
    fill(store, state.range(0));
    int coin = 0;
    for (auto _ : state) store.setInt("coin", ++coin);
}
BENCHMARK(BM_StoreSave)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

// The scripted dump with a store of state.range(0) keys (held in memory).
void BM_StoreDump(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    Scratch dir;
    const std::string play = dir.path + "/dump.play";
    std::ofstream(play) << "dump\n";
    auto e = makeEngine();
    fill(e->store(), state.range(0));
    for (auto _ : state) {
        std::ostringstream out;
        script::RunContext ctx;
        ctx.out = &out;
        script::runScript(*e, play, ctx);
        benchmark::DoNotOptimize(out.str().size());
    }
    setLogSink(nullptr);
}
BENCHMARK(BM_StoreDump)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// state.range(0) pictures 16 pixels wide, each turned a little further
// every frame, drawn whole by the offscreen software renderer: the cost of
// a scene that is all movement.
void BM_TurningPictures(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto reader = sdl::makeReader();
    auto g = sdl::makeOffscreenGraphics(reader, TRICKS_CONTENT_DIR, "");
    const int n = static_cast<int>(state.range(0));
    float turn = 0;
    for (auto _ : state) {
        g->repaintAll();
        g->beginFrame(Color{250, 245, 230, 255});
        for (int i = 0; i < n; ++i) {
            DrawQuad q;
            q.cx = 8.f + static_cast<float>((i * 17) % 944);
            q.cy = 8.f + static_cast<float>((i * 29) % 524);
            q.w = q.h = 16;
            q.angle = turn + static_cast<float>(i);
            g->drawPicture("art/level1/gong", q, Color{255, 255, 255, 255}, Vec2{0, 0}, Vec2{1, 1});
        }
        g->endFrame();
        turn += 3.7f;
    }
    setLogSink(nullptr);
}
BENCHMARK(BM_TurningPictures)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
