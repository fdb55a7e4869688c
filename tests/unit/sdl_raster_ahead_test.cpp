// Pictures prepared ahead into the disk cache: what is kept is the whole
// raster, once; what the frame took over, what was cleared away, what was
// kept already and what is no picture are not kept; and leaving while the
// worker rasterises leaves only whole entries behind.
#include "platform/sdl/sdl_raster_ahead.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_raster_cache.h"

namespace {

namespace fs = std::filesystem;
using tk::sdl::RasterAhead;
using tk::sdl::RasterCache;

// The bytes are read in binary so that the hash is taken over exactly what the file holds. A path
// that can't be opened gives an empty string, not a failure here.
std::string readContent(const std::string& path) {
    std::ifstream in(std::string(TRICKS_CONTENT_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Picture {
    std::string svg;
    uint64_t hash;
    int w, h;
};

Picture picture(const char* path, int w, int h) {
    std::string svg = readContent(path);
    // The hash must be taken before svg is moved into the result, since the move may leave the
    // string empty.
    const uint64_t hash = tk::sdl::contentHash(svg.data(), svg.size());
    return {std::move(svg), hash, w, h};
}

// Rasterises the picture afresh in one go and compares it with the kept surface. A null on either
// side counts as different, so callers may pass the result of a load unchecked. The kept surface
// stays the caller's to free.
bool sameAsTheWholeRaster(SDL_Surface* kept, const Picture& p) {
    SDL_RWops* rw = SDL_RWFromConstMem(p.svg.data(), static_cast<int>(p.svg.size()));
    SDL_Surface* whole = IMG_LoadSizedSVG_RW(rw, p.w, p.h);
    SDL_RWclose(rw);
    bool same = kept && whole && kept->w == whole->w && kept->h == whole->h;
    // Rows are compared one at a time because the two pitches may differ and the padding after a
    // row means nothing. At 4 bytes a pixel, a 960 wide picture compares 3840 bytes a row.
    for (int y = 0; same && y < kept->h; ++y)
        same = std::memcmp(static_cast<const Uint8*>(kept->pixels) + y * kept->pitch,
                           static_cast<const Uint8*>(whole->pixels) + y * whole->pitch,
                           static_cast<size_t>(kept->w) * 4) == 0;
    SDL_FreeSurface(whole);
    return same;
}

class RasterAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array. Each
        // test gets its own folder and starts with an empty cache.
        char tmpl[] = "/tmp/tricks_ahead_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        cache_ = std::make_shared<RasterCache>(root_ + "/rasters");
    }
    void TearDown() override {
        // With an error code, a failed removal doesn't throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void add(RasterAhead& ahead, const Picture& p) { ahead.add(p.hash, p.svg, p.w, p.h); }
    bool kept(const Picture& p) const { return cache_->has(p.hash, p.w, p.h); }
    // Does the work on the test's own thread, for a RasterAhead made with false, until a step
    // reports nothing left.
    static void stepThrough(RasterAhead& ahead) {
        while (ahead.step()) {
        }
    }

    std::string root_;
    std::shared_ptr<RasterCache> cache_;
    const Picture background_ = picture("art/level8/bg.svg", 960, 540);
    const Picture dialog_ = picture("art/ui/dialog.svg", 560, 340);
};

TEST_F(RasterAheadTest, APictureHandedInTwiceIsKeptOnceAsItsWholeRaster) {
    RasterAhead ahead(cache_, false);
    // The tally is static and runs on across tests, so only the difference is checked.
    const unsigned keptBefore = RasterCache::runTally().kept;
    add(ahead, background_);
    add(ahead, background_);
    EXPECT_FALSE(ahead.idle());
    stepThrough(ahead);
    // By now the picture is in the cache, so this hand-in must not raise the tally a second time.
    add(ahead, background_);
    stepThrough(ahead);
    EXPECT_TRUE(ahead.idle());
    EXPECT_EQ(RasterCache::runTally().kept - keptBefore, 1u);
    SDL_Surface* s = cache_->load(background_.hash, background_.w, background_.h);
    EXPECT_TRUE(sameAsTheWholeRaster(s, background_));
    SDL_FreeSurface(s);
}

struct NotKeptCase {
    const char* name;
    // After the background's first step (its parse and first band), with
    // the dialog waiting.
    std::function<void(RasterAhead&, const Picture& background, const Picture& dialog)> meanwhile;
    bool backgroundKept, dialogKept;
    bool backgroundKeptWhenHandedInAgain;  // a picture the frame took over stays the frame's
};

// GoogleTest finds this by its name and prints the case's name in failure messages.
void PrintTo(const NotKeptCase& c, std::ostream* os) { *os << c.name; }

class WhatIsNotKept : public RasterAheadTest, public ::testing::WithParamInterface<NotKeptCase> {};

TEST_P(WhatIsNotKept, IsLeftToTheFrame) {
    const NotKeptCase& c = GetParam();
    RasterAhead ahead(cache_, false);
    add(ahead, background_);
    add(ahead, dialog_);
    // One step leaves the background begun and the dialog untouched, the state each case starts
    // from.
    ASSERT_TRUE(ahead.step());
    c.meanwhile(ahead, background_, dialog_);
    stepThrough(ahead);
    EXPECT_TRUE(ahead.idle());
    EXPECT_EQ(kept(background_), c.backgroundKept);
    EXPECT_EQ(kept(dialog_), c.dialogKept);
    // Handing the background in again tells a drop from a clear: after a drop it is still refused,
    // after a clear it is taken and kept.
    add(ahead, background_);
    stepThrough(ahead);
    EXPECT_EQ(kept(background_), c.backgroundKeptWhenHandedInAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatIsNotKept,
    ::testing::Values(
        NotKeptCase{"TheFrameTookOverThePictureUnderWay",
                    [](RasterAhead& a, const Picture& bg, const Picture&) { a.drop(bg.hash, bg.w, bg.h); }, false, true,
                    false},
        NotKeptCase{"TheFrameTookOverAPictureWaiting",
                    [](RasterAhead& a, const Picture&, const Picture& d) { a.drop(d.hash, d.w, d.h); }, true, false,
                    true},
        NotKeptCase{"TheFrameTookOverAfterTheLastBand",
                    [](RasterAhead& a, const Picture& bg, const Picture&) {
                        // The test has already stepped once, so counting starts at one band. Were
                        // a band 100 rows, done would run 100 to 500, and five more steps would
                        // cover all 540 rows.
                        const int rows = RasterAhead::bandRows(bg.w);
                        for (int done = rows; done < bg.h; done += rows) a.step();  // every band, not yet kept
                        a.drop(bg.hash, bg.w, bg.h);
                    },
                    false, true, false},
        NotKeptCase{"AnotherDrawingScale", [](RasterAhead& a, const Picture&, const Picture&) { a.clear(); }, false,
                    false, true}),
    [](const ::testing::TestParamInfo<NotKeptCase>& p) { return std::string(p.param.name); });

TEST_F(RasterAheadTest, APictureKeptAlreadyOrNoPictureAtAllIsNotRasterised) {
    // A plain fill stands in for the dialog's raster. Rasterising the dialog again would replace
    // it, and the first pixel would show that. The size must match the dialog's, as store is given
    // no other.
    SDL_Surface* marker = SDL_CreateRGBSurfaceWithFormat(0, dialog_.w, dialog_.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(marker, nullptr, 0x11223344);
    ASSERT_TRUE(cache_->store(dialog_.hash, marker));
    RasterAhead ahead(cache_, false);
    add(ahead, dialog_);
    // The hash is made up. Text that can't be parsed must still leave the queue, or idle would
    // stay false.
    ahead.add(42, "<html>not a picture</html>", 100, 100);
    stepThrough(ahead);
    EXPECT_TRUE(ahead.idle());
    SDL_Surface* s = cache_->load(dialog_.hash, dialog_.w, dialog_.h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<const Uint32*>(s->pixels)[0], static_cast<const Uint32*>(marker->pixels)[0]);
    EXPECT_FALSE(cache_->has(42, 100, 100));
    SDL_FreeSurface(s);
    SDL_FreeSurface(marker);
}

// The worker gets through what it is handed; one left while it rasterises
// stops after its band, and the folder holds only whole entries.
TEST_F(RasterAheadTest, TheWorkerKeepsWholeRastersAndLeavesCleanlyMidPicture) {
    {
        RasterAhead ahead(cache_, true);
        add(ahead, dialog_);
        // Waits about 30 seconds at the least (3000 times 10 ms) before giving up, so a stuck
        // worker fails the check below and doesn't hang here.
        for (int i = 0; i < 3000 && !ahead.idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ahead.idle());
    }
    SDL_Surface* s = cache_->load(dialog_.hash, dialog_.w, dialog_.h);
    EXPECT_TRUE(sameAsTheWholeRaster(s, dialog_));
    SDL_FreeSurface(s);

    const std::vector<Picture> large{picture("art/ui/bg_start.svg", 1920, 1080),
                                     picture("art/ui/bg_menu.svg", 1920, 1080),
                                     picture("art/level12/bg.svg", 1920, 1080)};
    // The waits let the worker be left at different points. The cache carries over, so a later
    // round may find pictures kept in an earlier one; how many are kept depends on speed and isn't
    // checked.
    for (int wait : {0, 5, 30}) {
        {
            // The inner scope destroys this before the folder is looked at, so the worker must
            // have ended by then for the counts to hold still.
            RasterAhead ahead(cache_, true);
            for (const Picture& p : large) add(ahead, p);
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        size_t entries = 1;  // the dialog's
        for (const Picture& p : large)
            if (SDL_Surface* k = cache_->load(p.hash, p.w, p.h)) {
                EXPECT_TRUE(sameAsTheWholeRaster(k, p));
                SDL_FreeSurface(k);
                ++entries;
            }
        size_t files = 0;
        // Every file must belong to an entry that loads. With the dialog and two large pictures
        // kept, entries is 3, and a fourth file would be a leftover.
        for (const auto& e : fs::directory_iterator(root_ + "/rasters")) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, entries) << "after " << wait << " ms: a file that is no whole entry";
    }
}

}  // namespace
