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

std::string bigEndian(uint32_t v) {
    // Each cast keeps only the low byte of its shift, so 13 becomes 0, 0, 0, 13. The braces build
    // the string from a list of chars, so zero bytes are kept rather than ending it.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length field counts the data alone, while the CRC covers type and data. A chunk is therefore
// 12 bytes plus its data, and the type must be exactly four characters for that to hold.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return bigEndian(static_cast<uint32_t>(data.size())) + body + bigEndian(crc);
}

// The data is 4 + 4 + 1 + 1 + 3 = 13 bytes, so the whole chunk takes 25. The sum runs left to
// right from a string, so depth and colour type are appended as single raw bytes, not added as
// numbers. The default colour type, 2, is RGB and matches the three bytes per pixel that pixels()
// writes.
std::string header(uint32_t w, uint32_t h, char depth = 8, char colourType = 2) {
    return chunk("IHDR", bigEndian(w) + bigEndian(h) + depth + colourType + std::string(3, '\0'));
}

std::string pixels(uint32_t w, uint32_t h) {
    std::string raw;
    // Every PNG row starts with a filter byte, here 0 for no filtering. A 4 x 3 picture gives 3
    // rows of 1 + 12 bytes, 39 in all.
    for (uint32_t y = 0; y < h; ++y) raw += '\0' + std::string(w * 3, '\x7f');
    std::string out(compressBound(static_cast<uLong>(raw.size())), '\0');
    // Goes in as the room available and comes back as the bytes written; the resize then drops the
    // unused tail, which would otherwise end up inside the IDAT.
    uLongf n = out.size();
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    out.resize(n);
    return chunk("IDAT", out);
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kEnd = chunk("IEND", "");

// The tests below damage this picture by byte offset, so the order of its chunks matters: tEXt
// directly after the header, and the IDAT directly before IEND. The explicit length 3 keeps the
// NUL between keyword and text.
std::string goodPng() { return kSignature + header(4, 3) + chunk("tEXt", std::string("k\0v", 3)) + pixels(4, 3) + kEnd; }

TEST(PictureCheck, AWellFormedPngPasses) {
    EXPECT_EQ(tk::pngFault(goodPng()), "");
    // Data split over several IDATs is still one run.
    const std::string data = pixels(4, 3);
    EXPECT_EQ(tk::pngFault(kSignature + header(4, 3) + data + chunk("IDAT", "") + kEnd), "");
}

TEST(PictureCheck, DamagedPngsAreRefusedWithAReason) {
    const std::string good = goodPng();
    std::string badCrc = good;
    badCrc[good.size() - kEnd.size() - 1] ^= 1;  // the last byte of the IDAT's CRC
    std::string badAncillaryCrc = good;
    // 8 signature bytes, 25 of IHDR, then 8 for the tEXt's own length and type: offset 41 is its
    // first data byte, the 'k'. The length field stays intact, so only the checksum is wrong.
    badAncillaryCrc[8 + 25 + 8] ^= 1;  // a byte inside the tEXt
    const struct {
        const char* name;
        std::string bytes;
        // A fragment to be found in the fault, not the whole message.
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
    // Every <g> is closed again, so the depth is the only thing wrong with this document.
    for (int i = 0; i < 100; ++i) nested += "<g>";
    for (int i = 0; i < 100; ++i) nested += "</g>";
    nested += "</svg>";
    const struct {
        const char* name;
        // A std::string so that the NUL case can carry its zero byte: 26 characters of opening
        // tag, the NUL and 6 of closing tag make the 33 given there.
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
        // Binary mode matters where text mode translates line endings: the PNG signature itself
        // contains them.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string fault = ext == ".svg" ? tk::svgFault(bytes.str()) : tk::pngFault(bytes.str());
        EXPECT_EQ(fault, "") << entry.path();
        ++seen;
    }
    // Without this, a content directory holding no pictures would pass.
    EXPECT_GT(seen, 0);
}

// The game rasterises an SVG once, at the size it is drawn, trusting the
// size its header states: that must be the size the rasteriser would give.
TEST(PictureCheck, AnSvgsStatedSizeIsTheSizeItRasterisesTo) {
    const struct {
        const char* bytes;
        // 0 x 0 stands for an SVG that is accepted but states no size to rely on.
        int w, h;
    } cases[] = {
        {"<svg width='150' height='240'/>", 150, 240},
        {"<svg width='48px' height='48px'/>", 48, 48},
        {"<svg width='9.5' height='9'/>", 0, 0},            // a fraction: the rasteriser rounds
        {"<svg width='10mm' height='10mm' viewBox='0 0 9 9'/>", 0, 0},  // a unit: the rasteriser converts
        {"<svg viewBox='0 0 20 10'/>", 0, 0},               // no width and height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Starting at -1 shows that svgFault itself writes the zeros.
        int w = -1, h = -1;
        EXPECT_EQ(tk::svgFault(c.bytes, w, h), "");
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    int stated = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TRICKS_CONTENT_DIR)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        int w = 0, h = 0;
        tk::svgFault(data, w, h);
        // No stated size, so there is nothing to compare with the rasteriser.
        if (w == 0) continue;
        ++stated;
        // SDL reads straight from this memory without copying it, so data has to outlive rw.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        SDL_Surface* s = IMG_LoadSVG_RW(rw);
        // IMG_LoadSVG_RW leaves its source open. Closing it before the assertion also covers a
        // failed load, where the test returns early.
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << entry.path();
        EXPECT_EQ(s->w, w) << entry.path();
        EXPECT_EQ(s->h, h) << entry.path();
        SDL_FreeSurface(s);
    }
    EXPECT_GT(stated, 0);
}

}  // namespace
