// The real game, headless, drawn by the offscreen software renderer as a
// screenshot is: the start to the first drawn frame, one drawn frame of
// each screen and of every level that exists, one simulated (undrawn) frame
// of every level, and a level's load from its button to its first frame,
// with and without the disk cache of rasters, and after a look at level
// selection.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/component_table.h"
#include "core/levelCatalogue.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"
#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"
#include "ui/menuPanels.h"

using namespace tk;

namespace {

const std::string kContent = TRICKS_CONTENT_DIR;

// Where the cached rows keep their rasters: this run's own, gone at its end.
std::string& cacheFolder() {
    static std::string folder = "/tmp/tricks_bench_rasters_" + std::to_string(::getpid());
    return folder;
}

// The rows of a first visit's own: emptied before each.
const std::string& firstVisitCacheFolder() {
    static const std::string folder = cacheFolder() + "_first";
    return folder;
}

std::unique_ptr<Engine> startGame(bool drawn, bool cached = false, const std::string& language = kChinese,
                                  const std::string& folder = cacheFolder()) {
    EngineDrivers d;
    d.reader = sdl::makeReader();
    d.contentDir = kContent;
    if (drawn) d.graphics = sdl::makeOffscreenGraphics(d.reader, d.contentDir, "", cached ? folder : "");
    auto e = std::make_unique<Engine>(std::move(d), gameComponents());
    e->adverts().setReady(true);
    e->loadScene("main");
    if (language != kChinese) {
        std::vector<std::string> groups{"game"};
        for (int n = 1; n <= 28; ++n) groups.push_back("level" + std::to_string(n));
        e->setTextGroups(groups);
        e->setLanguage(language);
    }
    return e;
}

// A drawn frame is drawn whole, as when all of the screen changes: the
// software renderer would otherwise draw only what moved, and a still
// screen not at all.
void frame(Engine& e, bool drawn) {
    e.runFrame(1.0f / 60.0f);
    if (!drawn) return;
    e.graphics()->repaintAll();
    e.draw();
}

bool shown(const Ref<Object>& r) { return r.object() && r.object()->activeInHierarchy(); }

// Past the start splash, into the main menu.
void toMenu(Engine& e, bool drawn) {
    for (int i = 0; i < 600 && !shown(UIController::instance->menuPanel); ++i) frame(e, drawn);
}

menuPanel& menu(Engine& e) { return *static_cast<menuPanel*>(e.scene().firstComponent(menuPanel::kName)); }

void toSelection(Engine& e, bool drawn) {
    toMenu(e, drawn);
    menu(e).btnPlay->click();
    frame(e, drawn);
}

// Level index i unlocked and chosen from level selection.
void openLevel(Engine& e, int i, bool drawn) {
    e.store().setInt("level" + std::to_string(i), 1);
    closeLevelPanel& sel = *UIController::instance->choselevel.get();
    sel.btnLevel[static_cast<size_t>(i)]->click();
    frame(e, drawn);
}

// The player looks at level selection, on the page of level index i (open
// before it was shown), once it has settled there, for 300 ms of frames at 60 a second, drawn only
// where they change, as a window's are: the frames with nothing to draw
// prepare what may come next. Returns the longest of those frames, in ms.
double lookAtLevel(Engine& e, int i) {
    using Clock = std::chrono::steady_clock;
    UIController::instance->choselevel.get()->index = i / closeLevelPanel::kPerPage;
    for (int k = 0; k < 600; ++k) {
        e.runFrame(1.0f / 60.0f);
        if (!e.drawIfChanged()) break;
    }
    double longest = 0;
    const Clock::time_point start = Clock::now();
    for (Clock::time_point next = start; next - start < std::chrono::milliseconds(300);) {
        const Clock::time_point began = Clock::now();
        e.runFrame(1.0f / 60.0f);
        e.drawIfChanged();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return longest;
}

// The 0-based indices of the levels built so far.
std::vector<int> builtLevels() {
    std::vector<int> out;
    std::string error;
    auto text = StdFileReader().readFile(kContent + "/levels.json", ContentKind::catalogue);
    auto cat = LevelCatalogue::parse(text.bytes.value_or(""), "levels.json", error);
    if (!cat) return out;
    for (int i = 0; i < cat->count(); ++i)
        if (!cat->row(i)->templatePath.empty()) out.push_back(i);
    return out;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto e = startGame(true);
        frame(*e, true);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}

enum class Screen { Start, Menu, MenuInEnglish, Selection, Producer, MoreGames };

void BM_ScreenFrame(benchmark::State& state, Screen screen) {
    setLogSink([](const std::string&) {});  // the texts not translated yet
    auto e = startGame(true, false, screen == Screen::MenuInEnglish ? kEnglish : kChinese);
    frame(*e, true);
    if (screen != Screen::Start) toMenu(*e, true);
    if (screen == Screen::Selection) menu(*e).btnPlay->click();
    if (screen == Screen::Producer) menu(*e).btnProducer->click();
    if (screen == Screen::MoreGames) menu(*e).btnMoreGame->click();
    for (int i = 0; i < 60; ++i) frame(*e, true);  // settled, pictures rasterised
    setLogSink(nullptr);
    for (auto _ : state) frame(*e, true);
}

// state.range(0): 1 also draws each frame.
void BM_LevelFrame(benchmark::State& state, int level) {
    const bool drawn = state.range(0) != 0;
    auto e = startGame(drawn);
    toSelection(*e, drawn);
    openLevel(*e, level, drawn);
    for (int i = 0; i < 30; ++i) frame(*e, drawn);
    for (auto _ : state) frame(*e, drawn);
}

// From the level's button to its first drawn frame, in a game that has not
// shown the level before. cached: with the disk cache of rasters that an
// earlier run of the game filled (every start but a machine's first).
void BM_LevelLoad(benchmark::State& state, int level, bool cached) {
    if (cached) {  // the earlier run
        auto e = startGame(true, true);
        toSelection(*e, true);
        openLevel(*e, level, true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto e = startGame(true, cached);
        toSelection(*e, true);
        state.ResumeTiming();
        openLevel(*e, level, true);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}

// A player's first visit: no disk cache from an earlier run, level
// selection looked at before the click, which is timed to the level's
// first drawn frame. look_frame: the longest frame of the look, in ms.
void BM_LevelLoadAfterLook(benchmark::State& state, int level) {
    double longestLookFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(firstVisitCacheFolder(), ec);
        auto e = startGame(true, true, kChinese, firstVisitCacheFolder());
        e->store().setInt("level" + std::to_string(level), 1);
        toSelection(*e, true);
        longestLookFrame = std::max(longestLookFrame, lookAtLevel(*e, level));
        state.ResumeTiming();
        openLevel(*e, level, true);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["look_frame"] = longestLookFrame;
}

void registerAll() {
    benchmark::RegisterBenchmark("BM_StartToFirstFrame", BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);
    const std::pair<const char*, Screen> screens[] = {
        {"start", Screen::Start},         {"menu", Screen::Menu},         {"menuInEnglish", Screen::MenuInEnglish},
        {"selection", Screen::Selection}, {"producer", Screen::Producer}, {"moreGames", Screen::MoreGames}};
    for (auto& [name, s] : screens)
        benchmark::RegisterBenchmark((std::string("BM_ScreenFrame/") + name).c_str(), BM_ScreenFrame, s)
            ->Unit(benchmark::kMillisecond);
    for (int i : builtLevels()) {
        const std::string n = std::to_string(i + 1);
        benchmark::RegisterBenchmark(("BM_LevelFrame/" + n).c_str(), BM_LevelFrame, i)
            ->ArgName("drawn")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + n).c_str(), BM_LevelLoad, i, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("BM_LevelLoadCached/" + n).c_str(), BM_LevelLoad, i, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("BM_LevelLoadAfterLook/" + n).c_str(), BM_LevelLoadAfterLook, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setLogSink([](const std::string&) {});
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(cacheFolder(), ec);
    std::filesystem::remove_all(firstVisitCacheFolder(), ec);
    setLogSink(nullptr);
    return 0;
}
