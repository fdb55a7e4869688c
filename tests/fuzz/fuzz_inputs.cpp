#include "fuzz_inputs.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/component_table.h"
#include "platform/autoplay/script.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_raster_cache.h"
#include "platform/store.h"
#include "platform/template_def.h"

#ifndef TRICKS_CONTENT_DIR
#define TRICKS_CONTENT_DIR "content"
#endif

namespace tk::fuzz {

namespace {

// The length is passed on, since the bytes have no terminator and may hold zeros in the middle.
std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Millions of inputs, each with its log lines: they would drown the
// fuzzer's own report.
void quietLog() {
    // A static initialiser runs once, so later inputs skip the sink set-up.
    static const bool once = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

// In memory where the system has it: every save syncs to the disk, and a
// real disk would make that most of the fuzzer's time. A folder of this
// process's own, emptied before each input (the damaged copies one input
// sets aside must not pile up for the next) and removed at exit.
std::string& scratchFolder() {
    static std::string dir;
    return dir;
}

void removeScratchFolder() {
    std::error_code ec;
    if (!scratchFolder().empty()) std::filesystem::remove_all(scratchFolder(), ec);
}

const std::string& emptyScratchFolder() {
    std::string& dir = scratchFolder();
    if (dir.empty()) {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/tricks_fuzz_store_XXXXXX";
        if (::mkdtemp(pattern.data())) {
            dir = pattern;
            std::atexit(removeScratchFolder);
        }
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return dir;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary: it closes at the end of the statement, before a store opens the
    // file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

void templateInput(const uint8_t* data, size_t size) {
    quietLog();
    std::string error;
    const auto def = parseTemplate(text(data, size), "fuzz.json", error);
    if (!def) return;
    EngineDrivers drivers;
    drivers.contentDir = TRICKS_CONTENT_DIR;
    Engine engine(std::move(drivers), gameComponents());
    engine.instantiate(*def, nullptr);
    engine.runFrame(1.0f / 60);
}

void storeInput(const uint8_t* data, size_t size) {
    quietLog();
    const std::string path = emptyScratchFolder() + "/store.json", backup = path + ".bak";
    if (size > 0 && data[0] % 2 == 1) {
        writeFile(path, "{");  // damaged, so the backup is read
        writeFile(backup, text(data + 1, size - 1));
    } else {
        writeFile(path, text(data, size));
    }
    {
        SettingsStore store(path);
        for (const auto& entry : store.entries()) {
            (void)store.getInt(entry.first);
            (void)store.getString(entry.first);
        }
        // A purse read at the top of the range stays there, as the game keeps it.
        const int coin = store.getInt("coin");
        store.setInt("coin", coin == INT_MAX ? coin : coin + 1);
    }
    SettingsStore again(path);
    (void)again.entries();
}

void scriptInput(const uint8_t* data, size_t size) {
    std::istringstream in(text(data, size));
    std::string raw;
    while (std::getline(in, raw)) {
        script::Line line;
        std::string err;
        // A line that cannot be split is skipped, and the ones after it are still read.
        if (!script::splitLine(raw, line, err)) continue;
        const auto& w = line.words;
        for (size_t at = 0; at < w.size(); ++at) {
            double number = 0;
            (void)script::parseNumber(w[at], number);
            std::string quoted;
            (void)script::parseQuoted(w[at], quoted, err);
            Value literal;
            (void)script::parseLiteral(w[at], literal, err);
            script::Selector selector;
            (void)script::parseSelector(w[at], selector, err);
            // The parsers below may move i past the words they use, so it is set back to the same
            // word before each.
            size_t i = at;
            script::Target target;
            (void)script::parseTarget(w, i, target, err);
            i = at;
            script::ValueRef value;
            (void)script::parseValue(w, i, value, err);
            i = at;
            script::Operand operand;
            (void)script::parseOperand(w, i, operand, err);
        }
    }
}

void rasterInput(const uint8_t* data, size_t size) {
    quietLog();
    if (size < 2) return;
    const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return;
    // The rest as a code: refused, or rows that code back to themselves.
    std::vector<uint32_t> code((size - 2) / 4);
    if (!code.empty()) std::memcpy(code.data(), data + 2, code.size() * 4);
    if (sdl::runLengthDecode(code.data(), code.size(), s)) {
        const std::vector<uint32_t> again = sdl::runLengthCode(s);
        SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!back || !sdl::runLengthDecode(again.data(), again.size(), back) ||
            std::memcmp(s->pixels, back->pixels, static_cast<size_t>(s->pitch) * h) != 0)
            std::abort();
        SDL_FreeSurface(back);
    }
    // The whole input as the entry kept for a picture of that size.
    sdl::RasterCache cache(emptyScratchFolder() + "/rasters");
    if (cache.store(1, s)) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(emptyScratchFolder() + "/rasters", ec))
            writeFile(entry.path().string(), text(data, size));
        if (SDL_Surface* read = cache.load(1, w, h)) SDL_FreeSurface(read);
    }
    SDL_FreeSurface(s);
}

}  // namespace tk::fuzz
