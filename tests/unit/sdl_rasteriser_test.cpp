// A large picture is rasterised in bands of rows on threads side by side:
// the bands put together must be SDL_image's whole raster to the byte, with
// no seam where two bands meet, whatever the picture's shapes (long slanted
// edges, curves, strokes, gradients, clear corners) and however the rows
// divide among the bands, and whether they are rasterised at once or one
// after the other.
#include "platform/sdl/sdl_rasteriser.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

std::string readContent(const std::string& path) {
    std::ifstream in(std::string(TRICKS_CONTENT_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SDL_Surface* wholeRaster(const std::string& data, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// The first row that differs, or -1 when every byte is the same.
int firstDifferentRow(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        if (SDL_memcmp(ra, rb, static_cast<size_t>(a->w) * 4) != 0) return y;
    }
    return -1;
}

struct BandCase {
    const char* name;
    const char* picture;
    int w, h, bands;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BandedRaster : public testing::TestWithParam<BandCase> {};

TEST_P(BandedRaster, IsTheWholeRasterToTheByte) {
    const BandCase& c = GetParam();
    const std::string data = readContent(c.picture);
    ASSERT_FALSE(data.empty()) << c.picture;
    SDL_Surface* whole = wholeRaster(data, c.w, c.h);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    const tk::sdl::Raster banded = tk::sdl::rasteriseInBands(data, c.w, c.h, c.bands);
    ASSERT_NE(banded.surface, nullptr) << banded.error;
    EXPECT_EQ(banded.surface->format->format, whole->format->format);
    ASSERT_EQ(banded.surface->w, whole->w);
    ASSERT_EQ(banded.surface->h, whole->h);
    EXPECT_EQ(firstDifferentRow(banded.surface, whole), -1);
    SDL_FreeSurface(banded.surface);
    SDL_FreeSurface(whole);
}

// A band at a time, as idle frames prepare a picture ahead: each band as
// many rows as the table's bands would have, the last one shorter.
TEST_P(BandedRaster, RasterisedABandAtATimeIsTheWholeRasterToo) {
    const BandCase& c = GetParam();
    const std::string data = readContent(c.picture);
    SDL_Surface* whole = wholeRaster(data, c.w, c.h);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    tk::sdl::StepwiseRaster stepwise(data, c.w, c.h);
    ASSERT_FALSE(stepwise.failed());
    const int rows = (c.h + c.bands - 1) / c.bands;
    while (!stepwise.done()) ASSERT_TRUE(stepwise.rasteriseRows(rows));
    SDL_Surface* stepped = stepwise.take();
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(stepped->format->format, whole->format->format);
    ASSERT_EQ(stepped->w, whole->w);
    ASSERT_EQ(stepped->h, whole->h);
    EXPECT_EQ(firstDifferentRow(stepped, whole), -1);
    SDL_FreeSurface(stepped);
    SDL_FreeSurface(whole);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BandedRaster,
    testing::Values(BandCase{"LevelBackgroundAtTheCanvasSize", "art/level8/bg.svg", 960, 540, 6},
                    BandCase{"SlantedEdgesAcrossEveryBand", "art/level12/bg.svg", 960, 540, 6},
                    BandCase{"GradientsAndStrokesAtAWindowsSize", "art/ui/bg_menu.svg", 1142, 643, 6},
                    BandCase{"StartScreenAtTwiceTheCanvas", "art/ui/bg_start.svg", 1920, 1080, 6},
                    BandCase{"ClearCornersRowsNotDividingEvenly", "art/ui/dialog.svg", 560, 340, 7},
                    BandCase{"MoreBandsThanRows", "art/ui/coin.svg", 48, 48, 64},
                    BandCase{"OneBand", "art/level6/bg.svg", 960, 540, 1}),
    [](const testing::TestParamInfo<BandCase>& p) { return std::string(p.param.name); });

// A band leaves out the shapes that cannot reach its rows: a stroke's
// outline reaching past its path's bounds (a long miter, a square cap, the
// joins inside a tight curve) must still be drawn in the bands it reaches.
struct StrokeCase {
    const char* name;
    const char* shape;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

class StrokeReach : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeReach, IsDrawnInTheBandsPastThePathsBounds) {
    const std::string data =
        std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>") + GetParam().shape + "</svg>";
    SDL_Surface* whole = wholeRaster(data, 300, 300);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    const tk::sdl::Raster banded = tk::sdl::rasteriseInBands(data, 300, 300, 60);
    ASSERT_NE(banded.surface, nullptr) << banded.error;
    EXPECT_EQ(firstDifferentRow(banded.surface, whole), -1);
    SDL_FreeSurface(banded.surface);
    SDL_FreeSurface(whole);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, StrokeReach,
    testing::Values(
        StrokeCase{"LongMiterBelowASharpCorner",
                   "<polyline points='45,10 50,50 55,10' fill='none' stroke='#204080' stroke-width='6' "
                   "stroke-miterlimit='12'/>"},
        StrokeCase{
            "SquareCapsAboveAndBelow",
            "<line x1='50' y1='30' x2='50' y2='60' stroke='#802040' stroke-width='12' stroke-linecap='square'/>"},
        StrokeCase{"JoinsInsideATightCurve",
                   "<path d='M20,60 C90,10 10,10 80,60' fill='#40a040' stroke='#000' stroke-width='9'/>"},
        StrokeCase{"RoundCapsOfADashedLine",
                   "<path d='M10,50 L90,52' stroke='#000' stroke-width='14' stroke-dasharray='9,7' "
                   "stroke-linecap='round'/>"}),
    [](const testing::TestParamInfo<StrokeCase>& p) { return std::string(p.param.name); });

TEST(BandedRasterFaults, TextThatIsNoSvgGivesSdlImagesErrorAndNoSurface) {
    const tk::sdl::Raster r = tk::sdl::rasteriseInBands("<html>not a picture</html>", 960, 540, 6);
    EXPECT_EQ(r.surface, nullptr);
    EXPECT_FALSE(r.error.empty());
}

TEST(BandedRasterFaults, TextThatIsNoSvgCannotBeRasterisedABandAtATime) {
    tk::sdl::StepwiseRaster r("<html>not a picture</html>", 960, 540);
    EXPECT_TRUE(r.failed());
    EXPECT_FALSE(r.rasteriseRows(90));
    EXPECT_EQ(r.take(), nullptr);
}

TEST(BandedRasterFaults, TheUsualEntryBandsALargePictureToTheSamePixels) {
    const std::string data = readContent("art/level1/bg.svg");
    SDL_Surface* whole = wholeRaster(data, 960, 540);
    ASSERT_NE(whole, nullptr);
    const tk::sdl::Raster r = tk::sdl::rasterise(data, true, 960, 540);
    ASSERT_NE(r.surface, nullptr) << r.error;
    EXPECT_EQ(firstDifferentRow(r.surface, whole), -1);
    SDL_FreeSurface(r.surface);
    SDL_FreeSurface(whole);
}

}  // namespace
