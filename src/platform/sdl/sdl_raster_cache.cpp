/*
 * Turns surfaces into checked, run-length coded files and back. A store goes through keep(), which
 * has writeEntry() fill a temporary file, renames it to the entry's name and then lets
 * keepWithinBounds() prune the folder. A load goes through readEntry(), which tests the header,
 * then the checksum, and only then decodes into a new surface. Entry files are read and written
 * with no lock held, so readers rely on the rename and those checks; one mutex guards the size
 * bookkeeping and another the fault lines.
 */
#include "platform/sdl/sdl_raster_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace tk::sdl {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'T', 'K', 'R', 'A', 'S', 'T', '2', '\n'};
constexpr const char* kSuffix = ".rle";
// Entries of the first format, their pixels as they are: an older run's,
// let go when the folder is next looked through.
constexpr const char* kOldSuffix = ".raster";
// A temporary file this old is what a run that stopped mid-write left.
constexpr auto kStaleTemp = std::chrono::minutes(2);

// Written and read as raw memory, so the fields must add up to 40 with no padding: 8 + 8 + 4 * 4 +
// 8. Integers lie in the machine's own byte order. A change to the layout or to the code's meaning
// needs another kMagic, or older entries would be misread.
struct Header {
    char magic[8];
    uint64_t content;
    uint32_t w, h, format;
    uint32_t words;     // of the run-length code that follows
    uint64_t checksum;  // of the code's bytes
};
static_assert(sizeof(Header) == 40, "the header is written as it lies in memory");

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

// The multiplication carries low bits upwards only; the shift brings high ones back down, so that
// later steps spread them too.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v;
    h *= kMul;
    return h ^ (h >> 29);
}

// Four lanes, so that a 2 MB raster is checked in a fraction of a
// millisecond.
uint64_t hashBytes(const unsigned char* p, size_t n, uint64_t seed) {
    // Each lane starts from its own seed, so equal words in different lanes still leave different
    // states.
    uint64_t a = seed, b = seed ^ 1, c = seed ^ 2, d = seed ^ 3;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        a = mix(a, w[0]);
        b = mix(b, w[1]);
        c = mix(c, w[2]);
        d = mix(d, w[3]);
    }
    // The length goes in first, then the lanes in a fixed order. What is left after the 32-byte
    // blocks, at most 31 bytes, is mixed byte by byte: 70 bytes make two blocks and 6 single
    // steps.
    uint64_t h = mix(mix(mix(mix(n, a), b), c), d);
    for (; i < n; ++i) h = mix(h, p[i]);
    return h;
}

std::string errnoText() { return std::strerror(errno); }

bool endsWith(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Marks a run token. Counts use the other 31 bits, which hold any positive int width.
constexpr uint32_t kRun = 0x80000000u;
// A run shorter than this costs more as a token of its own than inside a
// literal.
constexpr int kShortestRun = 3;

// Steps by pitch rather than width, since SDL may pad the rows.
uint32_t* rowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(s->pixels) +
                                       static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
}

// Short runs are left to gather in the pending literal, which is written when a long run or the
// row's end comes. The seven pixels A A A A B C C become kRun|4, A, 3, B, C, C: the run of two C
// is under kShortestRun and stays in the literal.
void codeRow(const uint32_t* row, int w, std::vector<uint32_t>& out) {
    int literalFrom = 0;
    auto flushLiteral = [&](int end) {
        // Nothing is pending when a row starts with a long run or two of them meet. A token of
        // zero must not be written, as runLengthDecode() refuses it.
        if (end <= literalFrom) return;
        out.push_back(static_cast<uint32_t>(end - literalFrom));
        out.insert(out.end(), row + literalFrom, row + end);
    };
    for (int x = 0; x < w;) {
        int run = 1;
        while (x + run < w && row[x + run] == row[x]) ++run;
        if (run >= kShortestRun) {
            flushLiteral(x);
            out.push_back(kRun | static_cast<uint32_t>(run));
            out.push_back(row[x]);
            literalFrom = x + run;
        }
        x += run;
    }
    flushLiteral(w);
}

}  // namespace

std::vector<uint32_t> runLengthCode(const SDL_Surface* raster) {
    std::vector<uint32_t> out;
    if (!raster || raster->format->BytesPerPixel != 4) return out;
    // Only a first guess, a quarter of the pixels; a raster that codes worse makes the vector
    // grow.
    out.reserve(static_cast<size_t>(raster->w) * static_cast<size_t>(raster->h) / 4 + 16);
    for (int y = 0; y < raster->h; ++y) codeRow(rowOf(raster, y), raster->w, out);
    return out;
}

bool runLengthDecode(const uint32_t* code, size_t words, SDL_Surface* into) {
    if (!into || into->format->BytesPerPixel != 4) return false;
    const uint32_t* end = code + words;
    for (int y = 0; y < into->h; ++y) {
        uint32_t* row = rowOf(into, y);
        size_t left = static_cast<size_t>(into->w);
        while (left > 0) {
            if (code == end) return false;
            const uint32_t token = *code++;
            const size_t n = token & ~kRun;
            // Checked before any pixel is written: a count beyond what is left of the row would
            // run over into the next row or past the surface.
            if (n == 0 || n > left) return false;
            if (token & kRun) {
                if (code == end) return false;
                std::fill_n(row, n, *code++);
            } else {
                // Compares with the words remaining instead of advancing the pointer first, so a
                // bad count never forms a pointer beyond the code.
                if (static_cast<size_t>(end - code) < n) return false;
                std::memcpy(row, code, n * 4);
                code += n;
            }
            row += n;
            left -= n;
        }
    }
    // Words left over after the last row mean the code was made for another size.
    return code == end;
}

// The result becomes part of the entry's file name, so another seed or hash would leave the
// entries already on disk unfound.
uint64_t contentHash(const void* data, size_t size) {
    return hashBytes(static_cast<const unsigned char*>(data), size, 0x74726963u);
}

RasterCache::RasterCache(std::string folder, uint64_t maxBytes, Write write)
    : folder_(std::move(folder)), maxBytes_(maxBytes), write_(std::move(write)) {
    // An item size of 1 makes fwrite return bytes, which is what writeEntry() compares against; a
    // replacement must count the same way.
    if (!write_) write_ = [](const void* data, size_t size, std::FILE* f) { return std::fwrite(data, 1, size, f); };
}

std::string RasterCache::entryPath(uint64_t content, int w, int h) const {
    char name[64];
    // The hash takes 16 digits and each int at most 11 characters, so the longest name is 40
    // characters and fits.
    std::snprintf(name, sizeof name, "%016llx-%dx%d", static_cast<unsigned long long>(content), w, h);
    return folder_ + "/" + name + kSuffix;
}

namespace {
// Shared by every cache in the process, and atomic because load() and store() may run on several
// threads.
std::atomic<unsigned> readBack{0}, missing{0}, kept{0}, refused{0};
}  // namespace

RasterCache::Tally RasterCache::runTally() { return {readBack, missing, kept, refused}; }

SDL_Surface* RasterCache::load(uint64_t content, int w, int h) {
    if (!enabled() || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = readEntry(content, w, h);
    // An entry found damaged counts as missing too, since readEntry() returns null for both.
    ++(s ? readBack : missing);
    return s;
}

SDL_Surface* RasterCache::readEntry(uint64_t content, int w, int h) {
    const std::string path = entryPath(content, w, h);
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return nullptr;  // none kept yet
    Header head{};
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The order matters: the size is compared before head.words sizes the vector, so a damaged
    // count cannot ask for more memory than the file has bytes. 100 words need a file of exactly
    // 40 + 400 = 440 bytes; the 64-bit product keeps a large count from wrapping.
    const bool headerFits = !ec && size >= sizeof head && std::fread(&head, sizeof head, 1, f.get()) == 1 &&
                            std::memcmp(head.magic, kMagic, sizeof kMagic) == 0 && head.content == content &&
                            head.w == static_cast<uint32_t>(w) && head.h == static_cast<uint32_t>(h) &&
                            size == sizeof head + uint64_t{head.words} * 4 && SDL_BITSPERPIXEL(head.format) == 32 &&
                            SDL_BYTESPERPIXEL(head.format) == 4;
    std::vector<uint32_t> code(headerFits ? head.words : 0);
    bool whole =
        headerFits && std::fread(code.data(), 4, code.size(), f.get()) == code.size() &&
        hashBytes(reinterpret_cast<const unsigned char*>(code.data()), code.size() * 4, content) == head.checksum;
    f.reset();
    SDL_Surface* s = whole ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, head.format) : nullptr;
    if (!s || !runLengthDecode(code.data(), code.size(), s)) {
        if (s) SDL_FreeSurface(s);
        fs::remove(path, ec);
        report("picture cache: entry damaged, rasterised again: " + path);
        return nullptr;
    }
    // The file's modification time is the only record of use, and keepWithinBounds() sorts by it.
    // Should setting it fail, the entry merely looks older than it is.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // recently used: kept longest
    return s;
}

// Tells only that the file exists: load() may still find it damaged and return null.
bool RasterCache::has(uint64_t content, int w, int h) const {
    if (!enabled() || w <= 0 || h <= 0) return false;
    std::error_code ec;
    return fs::exists(entryPath(content, w, h), ec);
}

bool RasterCache::store(uint64_t content, const SDL_Surface* raster) {
    // Arguments turned away here are not counted as refused; only failures in keep() are.
    if (!enabled() || !raster || raster->format->BytesPerPixel != 4 || raster->w <= 0 || raster->h <= 0) return false;
    const bool done = keep(content, raster);
    ++(done ? kept : refused);
    return done;
}

bool RasterCache::keep(uint64_t content, const SDL_Surface* raster) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        reportWriteFault("picture cache unavailable (" + folder_ + ": " + ec.message() +
                         "); pictures are rasterised every run");
        return false;
    }
    const std::string path = entryPath(content, raster->w, raster->h);
    // The process id keeps two processes apart and the counter this cache's threads. The ".tmp" in
    // the name is what keepWithinBounds() recognises, and without the .rle ending the file is
    // never taken for an entry.
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(tempCounter_++);
    if (!writeEntry(temp, content, raster)) {
        fs::remove(temp, ec);
        return false;
    }
    // Within one folder the rename replaces an older entry in one step, so a reader opens either
    // the old file or the complete new one.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        reportWriteFault("picture cache unavailable (" + path + ": " + ec.message() +
                         "); pictures are rasterised every run");
        return false;
    }
    const uint64_t size = fs::file_size(path, ec);
    // Replacing an entry adds its size again without taking off the old one. The running total can
    // thus be too high, which only brings the next scan sooner, and that scan counts afresh.
    keepWithinBounds(ec ? 0 : size);
    return true;
}

bool RasterCache::writeEntry(const std::string& path, uint64_t content, const SDL_Surface* raster) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        reportWriteFault("picture cache unavailable (" + path + ": " + errnoText() +
                         "); pictures are rasterised every run");
        return false;
    }
    const std::vector<uint32_t> code = runLengthCode(raster);
    const size_t bytes = code.size() * 4;
    Header head{};
    std::memcpy(head.magic, kMagic, sizeof kMagic);
    head.content = content;
    head.w = static_cast<uint32_t>(raster->w);
    head.h = static_cast<uint32_t>(raster->h);
    head.format = raster->format->format;
    head.words = static_cast<uint32_t>(code.size());
    head.checksum = hashBytes(reinterpret_cast<const unsigned char*>(code.data()), bytes, content);
    bool ok = write_(&head, sizeof head, f.get()) == sizeof head && write_(code.data(), bytes, f.get()) == bytes;
    // The flush stands before && so that it runs even after a failed write; buffered data may meet
    // a full disk only here.
    ok = std::fflush(f.get()) == 0 && ok;
    // Copied before fclose, which may change errno.
    const std::string why = errnoText();
    // release() hands the file over, so that FileCloser does not close it a second time.
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok)
        reportWriteFault("picture cache unavailable (" + path + ": " + why + "); pictures are rasterised every run");
    return ok;
}

// Past the bound, the entries least recently used go until a quarter of
// it is free; temporary files that a stopped run left go too.
void RasterCache::keepWithinBounds(uint64_t added) {
    std::lock_guard<std::mutex> lock(boundsMutex_);
    knownBytes_ += added;
    // The first call always scans, because entries from earlier runs are not in knownBytes_ yet.
    // Later calls scan only when the running total passes the bound.
    if (sized_ && knownBytes_ <= maxBytes_) return;
    struct Entry {
        fs::file_time_type used;
        uint64_t size;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    uint64_t total = 0;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        std::error_code one;
        const std::string name = e.path().filename().string();
        const auto used = e.last_write_time(one);
        const uint64_t size = e.is_regular_file(one) ? e.file_size(one) : 0;
        if (one) continue;
        if (name.find(".tmp") != std::string::npos) {
            // A younger one may still be being written by another thread or process.
            if (now - used > kStaleTemp) fs::remove(e.path(), one);
            continue;
        }
        if (endsWith(name, kOldSuffix)) {
            fs::remove(e.path(), one);
            continue;
        }
        if (!endsWith(name, kSuffix)) continue;
        entries.push_back({used, size, e.path()});
        total += size;
    }
    sized_ = true;
    // The count just made replaces the running total, along with any drift in it.
    knownBytes_ = total;
    if (total <= maxBytes_) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& e : entries) {
        // With the default 64 MiB, removal starts above 64 and stops at 48 or less. The gap spares
        // the next stores a scan each.
        if (knownBytes_ <= maxBytes_ / 4 * 3) break;
        std::error_code one;
        // Only a file really removed is taken off the total; one that cannot be deleted still
        // counts, and the loop goes on to the next.
        if (fs::remove(e.path, one)) knownBytes_ -= e.size;
    }
}

void RasterCache::report(const std::string& line) {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    faults_.push_back(line);
}

void RasterCache::reportWriteFault(const std::string& line) {
    // The exchange lets exactly one thread see false, so simultaneous failures give one line.
    // Nothing sets the flag back, and later write faults of this cache stay silent.
    if (!writeFaultReported_.exchange(true)) report(line);
}

std::vector<std::string> RasterCache::takeFaults() {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    // Takes the lines and leaves an empty list under one lock, so a line added meanwhile is
    // neither lost nor told twice.
    return std::exchange(faults_, {});
}

}  // namespace tk::sdl
