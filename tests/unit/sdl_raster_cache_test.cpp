// The disk cache of rasters: what it gives back is what it was given, and
// every fault of the disk or of an entry ends in a miss, never in wrong
// pixels, an exception or a crash.
#include "platform/sdl/sdl_raster_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tk::sdl::RasterCache;

// Gives each test a temporary folder of its own and the helpers to make, compare and find rasters.
// The cache works in a folder beneath the root, so a test can put other things beside it, and all
// of it goes at the end.
class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tricks_rasters_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // Only the name is made here. The folder does not exist yet, so the first store into it
        // also shows that the cache creates it.
        folder_ = root_ + "/rasters";
    }
    void TearDown() override {
        std::error_code ec;
        // The read-only test takes the write permission away, and without it a user other than
        // root could not delete the entries. The error code covers tests in which the folder was
        // never made.
        fs::permissions(folder_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    // A 37x21 raster of distinct pixels, as the SVG loader gives them.
    static SDL_Surface* raster(Uint32 seed = 1) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            // The sums differ for every x below 37 and y below 21, and multiplying by an odd
            // number modulo 2^32 keeps them apart, as does the xor. So no two pixels are equal,
            // and another seed changes every one of them: pixel (0, 0) is the seed itself.
            for (int x = 0; x < s->w; ++x) row[x] = (static_cast<Uint32>(x * 7919 + y * 104729) * 2654435761u) ^ seed;
        }
        // The caller owns the surface and frees it.
        return s;
    }
    // Size and format are compared first, because the row loop uses a's width and height to read b
    // as well. Rows are stepped by each surface's own pitch and compared over w * 4 bytes, so
    // padding at a row's end does not count.
    static bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
        if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                            static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
                return false;
        return true;
    }
    // Lists the cache's folder in no particular order. With the error code a folder that does not
    // exist gives an empty list instead of an exception.
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_, ec)) out.push_back(e.path());
        return out;
    }

    std::string root_, folder_;
};

TEST_F(RasterCacheTest, GivesBackWhatItKeptAndNothingForAnotherSizeOrFile) {
    RasterCache cache(folder_);
    SDL_Surface* s = raster();
    ASSERT_TRUE(cache.store(42, s));
    // The loaded surface is a second one beside s, and both are freed at the end.
    SDL_Surface* back = cache.load(42, 37, 21);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(s, back));
    EXPECT_EQ(cache.load(42, 38, 21), nullptr);
    EXPECT_EQ(cache.load(43, 37, 21), nullptr);
    EXPECT_TRUE(cache.has(42, 37, 21));
    EXPECT_FALSE(cache.has(42, 38, 21));
    EXPECT_FALSE(cache.has(43, 37, 21));
    // The misses above, for another width and another key, are ordinary answers and must not be
    // reported as faults.
    EXPECT_TRUE(cache.takeFaults().empty());
    EXPECT_EQ(files().size(), 1u) << "no temporary file left behind";
    SDL_FreeSurface(back);
    SDL_FreeSurface(s);
}

TEST_F(RasterCacheTest, ADamagedOrHalfWrittenEntryIsAMissAndGoes) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing. Each
        // changes the entry's bytes in place.
        void (*damage)(std::string& bytes);
    };
    const Case cases[] = {
        {"a pixel changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"only the header", [](std::string& b) { b.resize(40); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"another file's magic", [](std::string& b) { b[0] = 'X'; }},
        {"a header naming another size", [](std::string& b) { b[16] = 99; }},
        {"a byte too many", [](std::string& b) { b.push_back('\0'); }},
    };
    SDL_Surface* s = raster();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache object for each case, so that faults noted in one case cannot be counted in the
        // next.
        RasterCache cache(folder_);
        ASSERT_TRUE(cache.store(7, s));
        ASSERT_EQ(files().size(), 1u);
        // The entry's path is taken from the folder, so the test does not depend on how the cache
        // names its files.
        const fs::path entry = files()[0];
        std::string bytes;
        {
            std::ifstream in(entry, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.damage(bytes);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load reads it.
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(cache.load(7, 37, 21), nullptr);
        EXPECT_FALSE(fs::exists(entry)) << "a damaged entry is removed";
        // One load of one bad entry gives one message. The successful store before it adds none.
        const auto faults = cache.takeFaults();
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find("damaged"), std::string::npos) << faults[0];
        // Kept again, it serves again.
        ASSERT_TRUE(cache.store(7, s));
        SDL_Surface* back = cache.load(7, 37, 21);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(samePixels(s, back));
        SDL_FreeSurface(back);
        // Takes away the entry just kept, so the next case starts without it.
        fs::remove(entry);
    }
    SDL_FreeSurface(s);
}

// A cache that cannot be written keeps nothing, leaves nothing half
// written, and says so once a run.
TEST_F(RasterCacheTest, ACacheThatCannotBeWrittenKeepsNothingAndSaysSoOnce) {
    struct Case {
        const char* name;
        std::string folder;
        RasterCache::Write write;
    };
    // A regular file where a folder is wanted: no folder can be made in its place or beneath it,
    // not even by root, so these cases also hold where permissions do not bind.
    const std::string file = root_ + "/a_file";
    std::ofstream(file) << "not a folder";
    // The disk fills up a few hundred bytes into the entry.
    size_t room = 0;
    // Stands in for fwrite on a disk with `room` bytes left. With 300 left, a write of 200 goes
    // through and leaves 100; the next write of 200 puts down 100 and returns 100, the short count
    // a full disk would give. The copies of this function in the cases all refer to the same
    // `room`.
    RasterCache::Write full = [&room](const void* data, size_t size, std::FILE* f) {
        const size_t n = std::min(size, room);
        room -= n;
        return std::fwrite(data, 1, n, f);
    };
    const Case cases[] = {
        {"a full disk", folder_, full},
        {"a folder that is a file", file, {}},
        {"a folder beneath a file", file + "/rasters", {}},
    };
    SDL_Surface* s = raster();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled before each store, so that the second one also fails partway and not at its
        // first byte. The raster has 37 * 21 * 4 = 3108 bytes of pixels, all different, far more
        // than fits.
        room = 300;
        RasterCache cache(c.folder, RasterCache::kDefaultMaxBytes, c.write);
        EXPECT_FALSE(cache.store(1, s));
        room = 300;
        EXPECT_FALSE(cache.store(2, s));
        EXPECT_EQ(cache.load(1, 37, 21), nullptr);
        // Two failed stores and a miss make one message between them.
        EXPECT_EQ(cache.takeFaults().size(), 1u);
        EXPECT_TRUE(files().empty()) << "nothing half written is left";
    }
    SDL_FreeSurface(s);
}

// Permissions bind only a user other than root (CI runs as root).
TEST_F(RasterCacheTest, AReadOnlyFolderKeepsNothingAndServesWhatItHas) {
    {
        // This cache object is gone before the folder is locked, so the load below can be served
        // only from the disk.
        RasterCache cache(folder_);
        SDL_Surface* s = raster();
        ASSERT_TRUE(cache.store(5, s));
        SDL_FreeSurface(s);
    }
    // Replaces the permissions altogether. Reading and searching stay, so entries can be found and
    // opened, but no file can be created, renamed or removed in the folder.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    RasterCache cache(folder_);
    SDL_Surface* back = cache.load(5, 37, 21);
    EXPECT_NE(back, nullptr);
    SDL_FreeSurface(back);
    SDL_Surface* s = raster(2);
    // The result is kept in a variable so that the surface is freed before the skip below, which
    // returns from the test.
    const bool kept = cache.store(6, s);
    SDL_FreeSurface(s);
    // Placed after the load was checked, so that part is tested for root too.
    if (geteuid() == 0) GTEST_SKIP() << "root writes a read-only folder";
    EXPECT_FALSE(kept);
    EXPECT_EQ(cache.takeFaults().size(), 1u);
}

TEST_F(RasterCacheTest, StaysWithinItsBoundLettingTheLeastRecentlyUsedGo) {
    SDL_Surface* s = raster();
    uint64_t entry = 0;
    {
        // Measures one entry in a folder of its own, leaving the tested folder empty. The same
        // raster is stored under each key, so one size serves to set the bound.
        RasterCache sizer(root_ + "/sizer");
        ASSERT_TRUE(sizer.store(1, s));
        entry = fs::file_size(fs::directory_iterator(root_ + "/sizer")->path());
    }
    // Room for exactly four entries: keys 1 to 4 fit, and the fifth goes over.
    RasterCache cache(folder_, entry * 4);
    // Entries of a clock that goes on: the first one is used again later.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Gives entry k the time start + k minutes, so the order of use does not hang on how finely
    // the disk keeps time. The keys have one digit, so looking for "2-37x21" finds the second
    // entry alone.
    for (uint64_t k = 1; k <= 4; ++k) {
        ASSERT_TRUE(cache.store(k, s));
        for (const auto& f : files())
            if (f.filename().string().find(std::to_string(k) + "-37x21") != std::string::npos)
                fs::last_write_time(f, start + std::chrono::minutes(k));
    }
    // The load has to renew the entry's time. The order from oldest to newest becomes 2, 3, 4, 1,
    // which makes 2 the first to go.
    SDL_Surface* used = cache.load(1, 37, 21);  // now the most recent
    ASSERT_NE(used, nullptr);
    SDL_FreeSurface(used);
    std::ofstream(folder_ + "/0000000000000009-37x21.raster.tmp99.0") << "left by a run that stopped";
    fs::last_write_time(folder_ + "/0000000000000009-37x21.raster.tmp99.0", start);
    // Its time is left as it is, just now, so its age cannot be the reason it goes.
    std::ofstream(folder_ + "/0000000000000001-37x21.raster") << "an entry of the older format, its pixels as they are";
    ASSERT_TRUE(cache.store(5, s));  // over the bound
    uint64_t total = 0;
    // Adds up whatever is in the folder, so stray files count against the bound as well. Entries 3
    // and 4 are not looked for below, as the bound alone does not settle how many entries go.
    for (const auto& f : files()) total += fs::file_size(f);
    EXPECT_LE(total, entry * 4);
    EXPECT_NE(cache.load(1, 37, 21), nullptr) << "the one used last stays";
    EXPECT_NE(cache.load(5, 37, 21), nullptr) << "the newest stays";
    EXPECT_EQ(cache.load(2, 37, 21), nullptr) << "the least recently used goes";
    EXPECT_FALSE(fs::exists(folder_ + "/0000000000000009-37x21.raster.tmp99.0"));
    EXPECT_FALSE(fs::exists(folder_ + "/0000000000000001-37x21.raster")) << "the older format goes";
    SDL_FreeSurface(s);
}

// Pictures of flat colours, of stripes, of pixels all different: each comes
// back as it was, through runs, literals and both in one row.
TEST(RunLengthCode, GivesBackEveryKindOfRow) {
    struct Case {
        const char* name;
        Uint32 (*pixel)(int x, int y);
    };
    // In the stripes the odd width leaves one single pixel at the end, of the colour the next row
    // starts with. "Runs and noise" has 20 equal pixels and then 17 differing ones; the last case
    // ends each row with a run of three, x from 34 to 36.
    const Case cases[] = {
        {"one colour", [](int, int) -> Uint32 { return 0xff336699u; }},
        {"clear", [](int, int) -> Uint32 { return 0; }},
        {"stripes of two", [](int x, int) -> Uint32 { return (x / 2) % 2 ? 0xffffffffu : 0xff000000u; }},
        {"runs and noise",
         [](int x, int y) -> Uint32 { return x < 20 ? 0x80ff0000u : (x * 31u + y * 17u) * 2654435761u; }},
        {"all different", [](int x, int y) -> Uint32 { return (x * 7919u + y * 104729u) * 2654435761u; }},
        {"a run cut by the row's end", [](int x, int y) -> Uint32 { return x > 33 ? 0xff00ff00u : y * 5u + x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = c.pixel(x, y);
        const std::vector<uint32_t> code = tk::sdl::runLengthCode(s);
        // The code holds no size of its own that the caller could ask for, so the target is made
        // with the source's width and height.
        SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_TRUE(tk::sdl::runLengthDecode(code.data(), code.size(), back));
        for (int y = 0; y < s->h; ++y)
            EXPECT_EQ(std::memcmp(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                                  static_cast<Uint8*>(back->pixels) + y * back->pitch, 37 * 4),
                      0)
                << "row " << y;
        // Three samples tell the flat pictures from the rest: the middle one rules out the
        // stripes, whose corners are equal, and the far corner rules out "runs and noise". A flat
        // row is one token and one pixel, so 21 rows take 42 words.
        if (c.pixel(0, 0) == c.pixel(36, 20) && c.pixel(0, 0) == c.pixel(18, 10)) {
            EXPECT_EQ(code.size(), 21u * 2) << "a flat picture is a run a row";
        }
        SDL_FreeSurface(back);
        SDL_FreeSurface(s);
    }
}

// A code that does not make up the rows exactly is refused, never read or
// written past its ends: the checksum guards against a damaged disk, this
// against everything else.
TEST(RunLengthCode, RefusesACodeThatDoesNotFitItsRows) {
    // The top bit of a token marks a run: the other bits give its length and one pixel follows.
    // Without the bit the token is a literal's length, followed by that many pixels.
    constexpr uint32_t kRun = 0x80000000u;
    // Each code is meant for the surface of 4 by 2 made below. "A literal cut short" promises four
    // pixels and has two; "words left over" fills both rows and then has a 9 to spare.
    const struct {
        const char* name;
        std::vector<uint32_t> code;
    } cases[] = {
        {"nothing", {}},
        {"a run past the row", {kRun | 5, 1, kRun | 4, 2}},
        {"a literal past the row", {5, 1, 2, 3, 4, 5, kRun | 4, 2}},
        {"a literal cut short", {kRun | 4, 1, 4, 1, 2}},
        {"a run without its pixel", {kRun | 4, 1, kRun | 4}},
        {"a row missing", {kRun | 4, 1}},
        {"words left over", {kRun | 4, 1, kRun | 4, 2, 9}},
        {"a token of nothing", {0, kRun | 4, 1, kRun | 4, 2}},
    };
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    // The first row is a run of four pixels of 1. The second is a literal of two, 7 and 8, and
    // then a run of two pixels of 3, so both rows come to exactly four.
    const uint32_t fits[] = {kRun | 4, 1, 2, 7, 8, kRun | 2, 3};
    EXPECT_TRUE(tk::sdl::runLengthDecode(fits, std::size(fits), s)) << "the fixture itself";
    for (const auto& c : cases) EXPECT_FALSE(tk::sdl::runLengthDecode(c.code.data(), c.code.size(), s)) << c.name;
    SDL_FreeSurface(s);
}

}  // namespace
