// The walk that stands between picture files and the image decoders.
#include "platform/picture_check.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// PNG stores its integers most significant byte first, so the shifts emit the high byte first and
// each cast keeps the low eight bits: 100000 is 0x000186A0 and becomes 00 01 86 A0. The braces
// build a string of exactly four bytes, zero bytes included.
std::string bigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Frames data as a PNG chunk: length, type, data, CRC. That adds 12 bytes, so an empty chunk is 12
// long and the three-byte tEXt of goodPng is 15; the offsets used to damage pictures below rely on
// this.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    // The CRC covers the type and the data but not the length, which is why body joins just those
    // two.
    const auto crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return bigEndian(static_cast<uint32_t>(data.size())) + body + bigEndian(crc);
}

// The IHDR data is 13 bytes: two sizes of four, depth, colour type, and three zeros for
// compression, filter and interlace. The defaults mean 8-bit RGB, which is what pixels() writes; a
// test that passes another depth or colour type changes the header alone.
std::string header(uint32_t w, uint32_t h, char depth = 8, char colourType = 2) {
    return chunk("IHDR", bigEndian(w) + bigEndian(h) + depth + colourType + std::string(3, '\0'));
}

// Each row is a filter byte of 0 (no filter) and three bytes per pixel, so 4 x 3 gives 3 rows of
// 13 bytes, 39 before compression.
std::string pixels(uint32_t w, uint32_t h) {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) raw += '\0' + std::string(w * 3, '\x7f');
    // compressBound gives the worst-case size, so the buffer has room for whatever zlib writes.
    // compress then sets n to the length really used, and the resize drops the unused tail, which
    // would otherwise be counted as IDAT data.
    std::string out(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf n = out.size();
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    out.resize(n);
    return chunk("IDAT", out);
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kEnd = chunk("IEND", "");

// The tEXt sits between header and data so that the tests have an ancillary chunk to damage. Its
// length is passed explicitly because the text holds a NUL, at which a plain literal would end.
std::string goodPng() {
    return kSignature + header(4, 3) + chunk("tEXt", std::string("k\0v", 3)) + pixels(4, 3) + kEnd;
}

TEST(PictureCheck, AWellFormedPngPasses) {
    EXPECT_EQ(tk::pngFault(goodPng()), "");
    // Data split over several IDATs is still one run.
    const std::string data = pixels(4, 3);
    // The second IDAT is empty but directly follows the first, so the run is unbroken. Compare the
    // refused case below, where a tEXt stands between two IDATs.
    EXPECT_EQ(tk::pngFault(kSignature + header(4, 3) + data + chunk("IDAT", "") + kEnd), "");
}

TEST(PictureCheck, DamagedPngsAreRefusedWithAReason) {
    const std::string good = goodPng();
    std::string badCrc = good;
    // kEnd is the last chunk, so the byte just before it closes the IDAT.
    badCrc[good.size() - kEnd.size() - 1] ^= 1;  // the last byte of the IDAT's CRC
    std::string badAncillaryCrc = good;
    // 8 bytes of signature, 25 of IHDR chunk, then 8 of length and type lead to index 41, the
    // first data byte of the tEXt. Its stored CRC no longer matches.
    badAncillaryCrc[8 + 25 + 8] ^= 1;  // a byte inside the tEXt
    // Each reason is a fragment of the expected message. In the last case the chunk starts at 33
    // and claims 0xFFFFFFF0 bytes: with its 12 bytes of framing, a 32-bit sum would wrap to 29,
    // inside the 49-byte file, so the length must be compared without wrapping.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "no PNG signature"},
        {"an SVG", "<svg/>", "no PNG signature"},
        {"signature only", kSignature, "no chunks"},
        {"cut inside the data", good.substr(0, good.size() - kEnd.size() - 5), "longer than the file"},
        {"cut before IEND", good.substr(0, good.size() - kEnd.size()), "cut short"},
        {"cut inside IEND", good.substr(0, good.size() - 3), "cut short"},
        {"bad CRC in the data", badCrc, "bad CRC in chunk IDAT"},
        {"bad CRC in an ancillary chunk", badAncillaryCrc, "bad CRC in chunk tEXt"},
        {"bytes after IEND", good + "x", "after IEND"},
        {"no header", kSignature + pixels(4, 3) + kEnd, "IHDR is not the first"},
        {"two headers", kSignature + header(4, 3) + header(4, 3) + pixels(4, 3) + kEnd, "second IHDR"},
        {"no data", kSignature + header(4, 3) + kEnd, "no IDAT"},
        {"data not in one run", kSignature + header(4, 3) + pixels(4, 3) + chunk("tEXt", "a") + pixels(4, 3) + kEnd,
         "one run"},
        {"zero wide", kSignature + header(0, 3) + pixels(4, 3) + kEnd, "size 0 x 3"},
        {"too tall", kSignature + header(4, 100000) + pixels(4, 3) + kEnd, "size 4 x 100000"},
        {"no such depth", kSignature + header(4, 3, 3) + pixels(4, 3) + kEnd, "pixel format"},
        {"palette without PLTE", kSignature + header(4, 3, 8, 3) + pixels(4, 3) + kEnd, "without PLTE"},
        {"unknown critical chunk", kSignature + header(4, 3) + chunk("QQQQ", "") + pixels(4, 3) + kEnd, "critical"},
        {"length past 2^31", kSignature + header(4, 3) + bigEndian(0xFFFFFFF0u) + "IDAT" + std::string(8, '\0'),
         "longer than the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = tk::pngFault(c.bytes);
        // An accepted picture fails here too: its fault is empty, and no reason can be found in an
        // empty string.
        EXPECT_NE(fault.find(c.reason), std::string::npos) << fault;
    }
}

TEST(PictureCheck, DamagedSvgsAreRefusedWithAReason) {
    std::string nested = "<svg width='9' height='9'>";
    // All 100 groups are closed again, so depth is the only thing wrong with this picture.
    for (int i = 0; i < 100; ++i) nested += "<g>";
    for (int i = 0; i < 100; ++i) nested += "</g>";
    nested += "</svg>";
    // The NUL case needs its length of 33: 26 bytes of opening tag, the NUL and 6 of closing tag.
    // Without it the string would end at the NUL and be refused as unclosed instead.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "no root element"},
        {"not XML", "this is not a picture", "no root element"},
        {"another root", "<html width='9' height='9'/>", "not <svg>"},
        {"unclosed", "<svg width='9' height='9'><g>", "never closed"},
        {"crossed tags", "<svg width='9' height='9'><g></svg></g>", "closes <g>"},
        {"unquoted attribute", "<svg width=9 height='9'/>", "not quoted"},
        {"a NUL byte", std::string("<svg width='9' height='9'>\0</svg>", 33), "NUL"},
        {"entities declared", "<!DOCTYPE svg [<!ENTITY a 'b'>]><svg width='9' height='9'/>", "declarations"},
        {"nested too deep", nested, "nested deeper"},
        {"text after the root", "<svg width='9' height='9'/>junk", "after the root"},
        {"no size", "<svg/>", "no width and height"},
        {"huge", "<svg width='100000' height='9'/>", "width is not"},
        {"not finite", "<svg viewBox='0 0 1e999 9'/>", "viewBox is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = tk::svgFault(c.bytes);
        EXPECT_NE(fault.find(c.reason), std::string::npos) << fault;
    }
}

// Refusing one of our own pictures would be a missing picture in the game.
TEST(PictureCheck, EveryShippedPicturePasses) {
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TRICKS_CONTENT_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".svg" && ext != ".png") continue;
        // Binary mode keeps line-end translation from altering PNG bytes. A file that cannot be
        // read gives an empty string, which both walks refuse, so it shows up as a failure.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string fault = ext == ".svg" ? tk::svgFault(bytes.str()) : tk::pngFault(bytes.str());
        EXPECT_EQ(fault, "") << entry.path();
        ++seen;
    }
    // Without this, a content directory holding no pictures would pass with nothing checked.
    EXPECT_GT(seen, 0);
}

// The game rasterises an SVG once, at the size it is drawn, trusting the
// size the walk finds: that must be the size the rasteriser gives it, in
// every unit, and it is never asked to find out (at a size of its choosing).
TEST(PictureCheck, AnSvgsSizeIsTheSizeItRasterisesTo) {
    // Smaller than the sizes the cases ask for, so a size measured from the shape would not match.
    const std::string shape = "<rect width='5' height='5'/>";
    std::vector<std::string> cases = {
        "<svg width='150' height='240'>" + shape + "</svg>",
        "<svg width='48px' height='48px'>" + shape + "</svg>",
        "<svg width='9.5' height='9'>" + shape + "</svg>",
        "<svg width='10mm' height='1cm' viewBox='0 0 9 9'>" + shape + "</svg>",
        "<svg width='30pt' height='2pc'>" + shape + "</svg>",
        "<svg width='0.5in' height='7.3'>" + shape + "</svg>",
        "<svg viewBox='0 0 20 10'>" + shape + "</svg>",
        "<svg width='50%' height='100%' viewBox='-5 -5 33 44'>" + shape + "</svg>",
        "<svg width='12' viewBox='0 0 20 10'>" + shape + "</svg>",
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TRICKS_CONTENT_DIR)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        cases.push_back(bytes.str());
    }
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.substr(0, 120));
        int w = 0, h = 0;
        // Fatal, because without an accepted size there is nothing to compare; it also keeps empty
        // data from reaching SDL.
        ASSERT_EQ(tk::svgFault(data, w, h), "");
        // SDL reads straight from data without copying it, so the string must outlive the stream.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        SDL_Surface* s = IMG_LoadSVG_RW(rw);
        // The loader leaves the stream open for its caller. Closing it before the assertion means
        // a failed load does not leak it.
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        SDL_FreeSurface(s);
    }
}

// A picture the rasteriser would take minutes or gigabytes over is refused
// before it sees it: a size in points far past the largest side beside a
// small viewBox (2.8 GB once), more shapes or path numbers than any of
// ours comes near (100,000 large shapes took minutes), a size it would
// take from the shapes themselves.
TEST(PictureCheck, PicturesTooCostlyToRasteriseAreRefused) {
    auto times = [](const std::string& s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string big = "<rect width='960' height='540' fill='#123456'/>";
    // Counts run over the whole picture: each polygon has 1000 points, 2000 numbers, and only
    // eleven together, at 22,000, pass the limit. The path holds 2 + 25,000 x 4 = 100,002 numbers
    // in a single shape. Sizes are judged in pixels, so 200cm is about 7559 at 96 per inch.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"20000pt beside a viewBox", "<svg width='20000pt' height='20000pt' viewBox='0 0 10 10'/>",
         "width is not above 0"},
        {"a height of 2 m", "<svg width='10' height='200cm'/>", "height is not above 0"},
        {"an em size", "<svg width='900em' height='9' viewBox='0 0 9 9'/>", "not a length in px"},
        {"a size from the shapes", "<svg width='10'><rect width='99999' height='99999'/></svg>", "no width and height"},
        {"100,000 large shapes", "<svg viewBox='0 0 960 540'>" + times(big, 100000) + "</svg>",
         "more than 1000 shapes"},
        {"one shape too many", "<svg viewBox='0 0 960 540'>" + times(big, tk::kMaxPictureShapes + 1) + "</svg>",
         "more than 1000 shapes"},
        {"a path of 100,000 numbers",
         "<svg viewBox='0 0 960 540'><path d='M0 0" + times(" L960 540 L0 540", 25000) + "'/></svg>",
         "more than 20000 numbers"},
        {"polygons of too many points",
         "<svg viewBox='0 0 960 540'>" + times("<polygon points='" + times("1,2 ", 1000) + "'/>", 11) + "</svg>",
         "more than 20000 numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = tk::svgFault(c.bytes);
        EXPECT_NE(fault.find(c.reason), std::string::npos) << fault;
    }
    // At the bounds a picture passes.
    EXPECT_EQ(tk::svgFault("<svg viewBox='0 0 960 540'>" + times(big, tk::kMaxPictureShapes) + "</svg>"), "");
    // 3072pt is 3072 x 96 / 72 = 4096 px, so both sides sit exactly on the limit, one of them only
    // after conversion.
    EXPECT_EQ(tk::svgFault("<svg width='3072pt' height='4096px'/>"), "");
}

}  // namespace
