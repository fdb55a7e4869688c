// The SDL drawer, checked through its own screenshots: draw, save a PNG,
// load it back and look at pixels.
#include "platform/sdl/sdl_graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/sdl/sdl_pixel_rows.h"
#include "platform/sdl/sdl_soft_copies.h"

namespace {

const tk::Color kWhite{255, 255, 255, 255};
const tk::Color kBlack{0, 0, 0, 255};
const tk::Vec2 kNoOffset{0, 0};
const tk::Vec2 kWhole{1, 1};

struct Rgb {
    int r, g, b;
};

bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

class Shot {
public:
    explicit Shot(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (raw) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() { SDL_FreeSurface(s_); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch;
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // Bounds of the pixels in [x0,x1) x [y0,y1) that differ from the
    // background; all -1 when none do.
    struct Box {
        int left = -1, top = -1, right = -1, bottom = -1, count = 0;
    };
    Box inkIn(int x0, int y0, int x1, int y1, Rgb background) const {
        Box b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (near(at(x, y), background, 40)) continue;
                if (b.count++ == 0) b.left = b.right = x, b.top = b.bottom = y;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        return b;
    }

private:
    SDL_Surface* s_ = nullptr;
};

class SdlGraphicsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        char tmpl[] = "/tmp/tricks_gfx_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(system(("mkdir -p " + dir_ + "/pics").c_str()), 0);
        // The shipped font, where the game looks for it by default.
        ASSERT_EQ(
            system(("mkdir -p " + dir_ + "/fonts && cp " TRICKS_CONTENT_DIR "/fonts/tricks.ttf " + dir_ + "/fonts/")
                       .c_str()),
            0);
        write("pics/square.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
              "<rect width='100' height='100' fill='#00c000'/></svg>");
        write("pics/white.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
              "<rect width='10' height='10' fill='#ffffff'/></svg>");
        // Small on purpose: drawn large, it must be rasterised at that size,
        // not stretched.
        write("pics/strip.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
              "<rect width='10' height='10' fill='#ff0000'/>"
              "<rect x='10' width='10' height='10' fill='#0000ff'/></svg>");
        writeStripPng(dir_ + "/pics/strippng.png");
        write("pics/broken.svg", "this is not a picture");
        write("pics/broken2.png", "\x89PNG\r\n\x1a\n garbage");
        cutPng(dir_ + "/pics/strippng.png", dir_ + "/pics/cut.png");
        tk::setLogSink([this](const std::string& l) { log_.push_back(l); });
        gfx_ = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), dir_, "");
        ASSERT_NE(gfx_, nullptr);
    }

    void TearDown() override {
        gfx_.reset();
        tk::setLogSink(nullptr);
        (void)system(("rm -rf " + dir_).c_str());
    }

    void write(const std::string& rel, const std::string& data) {
        std::ofstream(dir_ + "/" + rel, std::ios::binary) << data;
    }

    static void writeStripPng(const std::string& path) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
        SDL_FillRect(s, &left, SDL_MapRGB(s->format, 255, 0, 0));
        SDL_FillRect(s, &right, SDL_MapRGB(s->format, 0, 0, 255));
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
    }

    // A real PNG missing its last third, as a broken download leaves it.
    static void cutPng(const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    }

    std::string shotPath(const char* name) const { return dir_ + "/" + name + ".png"; }

    std::string dir_;
    std::vector<std::string> log_;
    std::unique_ptr<tk::Graphics> gfx_;
};

TEST_F(SdlGraphicsTest, DrawsPicturesQuadsAndChineseText) {
    tk::TextStyle style;
    style.size = 40;
    style.color = kBlack;
    gfx_->beginFrame(kWhite);
    EXPECT_TRUE(gfx_->drawPicture("pics/square", {150, 150, 100, 100, 0}, kWhite, kNoOffset, kWhole));
    gfx_->fillQuad({400, 150, 80, 60, 0}, {200, 30, 30, 255});
    gfx_->fillQuad({600, 150, 100, 100, 45}, {30, 30, 200, 255});
    gfx_->fillQuad({800, 150, 100, 100, 0}, {0, 0, 255, 128});
    gfx_->drawText("关卡1，你好！", {480, 400, 400, 80, 0}, style);
    gfx_->endFrame();
    const std::string path = shotPath("main");
    ASSERT_TRUE(gfx_->savePng(path));

    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.w(), 960);
    EXPECT_EQ(shot.h(), 540);
    EXPECT_TRUE(near(shot.at(150, 150), {0, 192, 0})) << shot.at(150, 150);
    EXPECT_TRUE(near(shot.at(150, 210), {255, 255, 255})) << "picture bigger than its quad";
    EXPECT_TRUE(near(shot.at(400, 150), {200, 30, 30})) << shot.at(400, 150);
    EXPECT_TRUE(near(shot.at(400, 185), {255, 255, 255})) << "quad taller than asked";
    // The 45-degree square reaches 70 px up from its centre, an upright one 50.
    EXPECT_TRUE(near(shot.at(600, 85), {30, 30, 200})) << shot.at(600, 85);
    EXPECT_TRUE(near(shot.at(555, 105), {255, 255, 255})) << "corner not turned away";
    EXPECT_TRUE(near(shot.at(800, 150), {127, 127, 255})) << "alpha not blended: " << shot.at(800, 150);

    // Seven glyphs at 40 px on one line, centred in the box.
    const auto ink = shot.inkIn(0, 300, 960, 540, {255, 255, 255});
    ASSERT_GT(ink.count, 500);
    EXPECT_GT(ink.left, 280);
    EXPECT_LT(ink.right, 680);
    EXPECT_GT(ink.right - ink.left, 220);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 480, 12);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 400, 12);
    EXPECT_LT(ink.bottom - ink.top, 60) << "wrapped although it fits";
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SdlGraphicsTest, AlignsAndWrapsTextInsideItsBox) {
    tk::TextStyle style;
    style.size = 30;
    style.color = kBlack;
    gfx_->beginFrame(kWhite);
    style.align = tk::Align::Left;
    gfx_->drawText("你好", {300, 60, 400, 60, 0}, style);
    style.align = tk::Align::Right;
    gfx_->drawText("你好", {300, 160, 400, 60, 0}, style);
    style.align = tk::Align::Center;
    gfx_->drawText("一二三四五六", {300, 350, 100, 200, 0}, style);  // three a line
    style.wrap = false;
    gfx_->drawText("一二三四五六", {750, 350, 100, 200, 0}, style);
    gfx_->endFrame();
    const std::string path = shotPath("align");
    ASSERT_TRUE(gfx_->savePng(path));
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    const Rgb bg{255, 255, 255};

    const auto left = shot.inkIn(0, 30, 960, 90, bg);
    EXPECT_NEAR(left.left, 100, 6);
    const auto right = shot.inkIn(0, 130, 960, 190, bg);
    EXPECT_NEAR(right.right, 500, 6);

    const auto wrapped = shot.inkIn(0, 240, 600, 460, bg);
    EXPECT_GT(wrapped.bottom - wrapped.top, 50) << "expected two lines";
    EXPECT_LT(wrapped.bottom - wrapped.top, 90);
    EXPECT_GT(wrapped.left, 245);
    EXPECT_LT(wrapped.right, 355);
    EXPECT_NEAR((wrapped.top + wrapped.bottom) / 2.0, 350, 10);

    const auto single = shot.inkIn(600, 240, 960, 460, bg);
    EXPECT_LT(single.bottom - single.top, 40) << "wrapped with wrapping off";
    EXPECT_GT(single.right - single.left, 160);
}

TEST_F(SdlGraphicsTest, UvWindowFlipAndRotationPickTheRightPart) {
    struct Case {
        const char* name;
        tk::DrawQuad q;
        tk::Vec2 offset, scale;
        Rgb leftOrTop, rightOrBottom;
        bool vertical;
    };
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const Case cases[] = {
        {"whole", {480, 270, 200, 100, 0}, {0, 0}, {1, 1}, red, blue, false},
        {"second slice", {480, 270, 200, 100, 0}, {0.5f, 0}, {0.5f, 1}, blue, blue, false},
        {"first slice", {480, 270, 200, 100, 0}, {0, 0}, {0.5f, 1}, red, red, false},
        {"wraps round the edge", {480, 270, 200, 100, 0}, {0.75f, 0}, {0.5f, 1}, blue, red, false},
        {"offset beyond one", {480, 270, 200, 100, 0}, {2.5f, 0}, {0.5f, 1}, blue, blue, false},
        {"negative width flips", {480, 270, -200, 100, 0}, {0, 0}, {1, 1}, blue, red, false},
        {"flipped and wrapped", {480, 270, -200, 100, 0}, {0.75f, 0}, {0.5f, 1}, red, blue, false},
        {"clockwise quarter turn", {480, 270, 200, 100, 90}, {0, 0}, {1, 1}, red, blue, true},
    };
    for (const char* pic : {"pics/strip", "pics/strippng"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pic) + ": " + c.name);
            gfx_->beginFrame(kWhite);
            EXPECT_TRUE(gfx_->drawPicture(pic, c.q, kWhite, c.offset, c.scale));
            gfx_->endFrame();
            const std::string path = shotPath("uv");
            ASSERT_TRUE(gfx_->savePng(path));
            Shot shot(path);
            ASSERT_TRUE(shot.ok());
            const Rgb a = c.vertical ? shot.at(480, 220) : shot.at(430, 270);
            const Rgb b = c.vertical ? shot.at(480, 320) : shot.at(530, 270);
            EXPECT_TRUE(near(a, c.leftOrTop)) << a;
            EXPECT_TRUE(near(b, c.rightOrBottom)) << b;
        }
    }
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SdlGraphicsTest, SvgIsRasterisedAtTheDrawnSizeAndTinted) {
    gfx_->beginFrame(kWhite);
    // A 20x10 SVG drawn 400x200: 4 px from the colour edge must still be
    // pure, which a stretched 20 px texture cannot give.
    gfx_->drawPicture("pics/strip", {300, 270, 400, 200, 0}, kWhite, kNoOffset, kWhole);
    gfx_->drawPicture("pics/white", {750, 270, 100, 100, 0}, {0, 0, 255, 128}, kNoOffset, kWhole);
    gfx_->endFrame();
    const std::string path = shotPath("crisp");
    ASSERT_TRUE(gfx_->savePng(path));
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(near(shot.at(296, 270), {255, 0, 0}, 8)) << shot.at(296, 270);
    EXPECT_TRUE(near(shot.at(304, 270), {0, 0, 255}, 8)) << shot.at(304, 270);
    EXPECT_TRUE(near(shot.at(750, 270), {127, 127, 255})) << shot.at(750, 270);
}

// Counts the reads of each file.
struct CountingReader : tk::FileReader {
    std::shared_ptr<tk::FileReader> files = tk::sdl::makeReader();
    std::map<std::string, int> reads;
    tk::ContentFile readFile(const std::string& path, tk::ContentKind kind) override {
        ++reads[path];
        return files->readFile(path, kind);
    }
};

// A picture's file is let go once it is rasterised and read again only to
// be rasterised again: at a size its texture does not serve, or when
// pictures drawn since have pushed its texture out.
TEST_F(SdlGraphicsTest, APictureIsReadAgainOnlyToBeRasterisedAgain) {
    auto reader = std::make_shared<CountingReader>();
    auto gfx = tk::sdl::makeOffscreenGraphics(reader, dir_, "");
    const std::string square =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
        "<rect width='100' height='100' fill='#00c000'/></svg>";
    for (int i = 0; i < 5; ++i) write("pics/big" + std::to_string(i) + ".svg", square);
    const std::string big0 = dir_ + "/pics/big0.svg";
    auto draw = [&](const std::string& pic, float w) {
        gfx->beginFrame(kWhite);
        EXPECT_TRUE(gfx->drawPicture(pic, {480, 270, w, w * 0.5625f, 0}, kWhite, kNoOffset, kWhole)) << pic;
        gfx->endFrame();
    };
    draw("pics/big0", 960);
    draw("pics/big0", 960);
    EXPECT_EQ(reader->reads[big0], 1);
    draw("pics/big0", 100);
    EXPECT_EQ(reader->reads[big0], 2);
    for (int i = 1; i < 5; ++i) draw("pics/big" + std::to_string(i), 960);  // 5 MB each
    draw("pics/big0", 960);
    EXPECT_EQ(reader->reads[big0], 3);
    const std::string path = shotPath("again");
    ASSERT_TRUE(gfx->savePng(path));
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(near(shot.at(480, 270), {0, 192, 0})) << shot.at(480, 270);
}

// Pictures read back from the disk cache are the pixels rasterised; a
// damaged entry or a cache that cannot be written costs a rasterisation
// and a log line, never a picture.
TEST_F(SdlGraphicsTest, TheDiskCacheChangesNoPixelAndItsFaultsOnlyCostARasterisation) {
    namespace fs = std::filesystem;
    auto frame = [&](const std::string& cacheFolder) {
        auto gfx = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), dir_, "", cacheFolder);
        gfx->beginFrame(kWhite);
        EXPECT_TRUE(gfx->drawPicture("pics/square", {300, 270, 300, 300, 15}, kWhite, kNoOffset, kWhole));
        EXPECT_TRUE(gfx->drawPicture("pics/strip", {650, 270, 400, 200, 0}, {255, 255, 255, 200}, kNoOffset, kWhole));
        gfx->endFrame();
        const std::string path = shotPath("cached");
        EXPECT_TRUE(gfx->savePng(path));
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto entries = [](const std::string& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
        return out;
    };
    const std::string uncached = frame("");
    ASSERT_FALSE(uncached.empty());
    const std::string folder = dir_ + "/rasters";

    EXPECT_EQ(frame(folder), uncached) << "rasterised and kept";
    ASSERT_EQ(entries(folder).size(), 2u);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& e : entries(folder)) fs::last_write_time(e, old);
    EXPECT_EQ(frame(folder), uncached) << "read back";
    for (const auto& e : entries(folder)) EXPECT_GT(fs::last_write_time(e), old) << "not read from the cache: " << e;
    EXPECT_TRUE(log_.empty()) << log_.front();

    for (const auto& e : entries(folder)) {
        std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('\x5a');
    }
    EXPECT_EQ(frame(folder), uncached) << "damaged entries";
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[0].find("damaged"), std::string::npos) << log_[0];
    log_.clear();

    write("not_a_folder", "a file");
    EXPECT_EQ(frame(dir_ + "/not_a_folder/rasters"), uncached) << "a cache that cannot be written";
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("picture cache unavailable"), std::string::npos) << log_[0];
}

TEST_F(SdlGraphicsTest, BadPicturesFailAndAreLoggedOncePerPath) {
    for (const char* pic : {"pics/nothing_here", "pics/broken", "pics/broken2", "pics/cut"}) {
        SCOPED_TRACE(pic);
        log_.clear();
        gfx_->beginFrame(kWhite);
        EXPECT_FALSE(gfx_->drawPicture(pic, {100, 100, 50, 50, 0}, kWhite, kNoOffset, kWhole));
        EXPECT_FALSE(gfx_->drawPicture(pic, {300, 100, 80, 80, 0}, kWhite, kNoOffset, kWhole));
        gfx_->endFrame();
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find(pic), std::string::npos) << log_[0];
    }
}

// Damaged files never reach the decoder: they are refused on sight, as are
// pictures it would take minutes or gigabytes over and files that are no
// files (each once hung, aborted or flooded the game).
TEST_F(SdlGraphicsTest, DamagedPicturesAreRefusedBeforeDecoding) {
    write("pics/points.svg",
          "<svg width='20000pt' height='20000pt' viewBox='0 0 10 10'><rect width='5' height='5'/></svg>");
    std::string crowd = "<svg viewBox='0 0 960 540'>";
    for (int i = 0; i < 100000; ++i) crowd += "<rect width='960' height='540' fill='#123456'/>";
    write("pics/crowd.svg", crowd + "</svg>");
    ASSERT_EQ(system(("mkdir " + dir_ + "/pics/folder.svg && mkfifo " + dir_ + "/pics/fifo.svg && ln -s /dev/zero " +
                      dir_ + "/pics/zero.png")
                         .c_str()),
              0);
    for (const char* pic : {"pics/broken", "pics/broken2", "pics/cut", "pics/points", "pics/crowd", "pics/folder",
                            "pics/fifo", "pics/zero"}) {
        SCOPED_TRACE(pic);
        log_.clear();
        EXPECT_FALSE(gfx_->drawPicture(pic, {100, 100, 50, 50, 0}, kWhite, kNoOffset, kWhole));
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find("picture refused"), std::string::npos) << log_[0];
    }
}

// Without a font the game has no text at all: whatever is wrong with the
// chosen one (given with --font or shipped), the system font draws, and
// one line names the file and says why.
TEST_F(SdlGraphicsTest, AFontThatWillNotDoGivesWayToTheSystemFontWithOneLine) {
    const std::string shipped = dir_ + "/fonts/tricks.ttf";
    std::ifstream in(shipped, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 1000u);
    const struct {
        const char* name;
        std::string fontOption;                         // empty: the shipped font
        std::function<void(const std::string&)> spoil;  // of the shipped font's file
        const char* says;
    } cases[] = {
        {"--font missing", dir_ + "/no_such_font.ttc", nullptr, "font missing: "},
        {"--font a folder", dir_ + "/pics", nullptr, "a folder, not a file"},
        {"--font the endless /dev/zero", "/dev/zero", nullptr, "a device, not a file"},
        {"shipped font missing", "", [](const std::string& f) { std::remove(f.c_str()); }, "font missing: "},
        {"shipped font cut in half", "",
         [&](const std::string& f) { std::ofstream(f, std::ios::binary) << font.substr(0, font.size() / 2); },
         "font damaged: "},
        {"shipped font of garbage", "",
         [&](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(font.size(), '\x5a'); },
         "font damaged: "},
        {"shipped font empty", "", [](const std::string& f) { std::ofstream(f, std::ios::binary | std::ios::trunc); },
         "font damaged: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("fonts/tricks.ttf", font);
        if (c.spoil) c.spoil(shipped);
        auto gfx = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), dir_, c.fontOption);
        ASSERT_NE(gfx, nullptr);
        log_.clear();
        tk::TextStyle style;
        style.color = kBlack;
        gfx->beginFrame(kWhite);
        gfx->drawText("关卡1，你好！", {480, 270, 400, 100, 0}, style);
        gfx->drawText("还是这个字体", {480, 400, 400, 100, 0}, style);
        gfx->endFrame();
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find(c.says), std::string::npos) << log_[0];
        EXPECT_NE(log_[0].find(c.fontOption.empty() ? std::string("fonts/tricks.ttf") : c.fontOption),
                  std::string::npos)
            << log_[0];
        EXPECT_NE(log_[0].find("; using " + tk::sdl::defaultFontPath()), std::string::npos) << log_[0];
        const std::string path = shotPath("fallbackfont");
        ASSERT_TRUE(gfx->savePng(path));
        Shot shot(path);
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.inkIn(0, 0, 960, 540, {255, 255, 255}).count, 500);
    }
}

// The window path: the renderer scales the canvas into a bigger window with
// bars; a screenshot is still the 960x540 canvas.
TEST_F(SdlGraphicsTest, WindowShotIsTheCanvasWithoutBars) {
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 1920, 1200, 0);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(r, 960, 540);
    {
        auto gfx = tk::sdl::makeWindowGraphics(win, tk::sdl::makeReader(), dir_, "");
        gfx->attach(r);
        const std::string path = shotPath("window");
        gfx->beginFrame({10, 200, 10, 255});
        gfx->fillQuad({20, 20, 40, 40, 0}, {200, 0, 0, 255});
        EXPECT_TRUE(gfx->drawPicture("pics/square", {900, 500, 100, 60, 0}, kWhite, kNoOffset, kWhole));
        ASSERT_TRUE(gfx->savePng(path));  // mid-frame: taken at the end of it
        gfx->endFrame();
        Shot shot(path);
        ASSERT_TRUE(shot.ok());
        EXPECT_EQ(shot.w(), 960);
        EXPECT_EQ(shot.h(), 540);
        EXPECT_TRUE(near(shot.at(5, 5), {200, 0, 0})) << shot.at(5, 5);
        EXPECT_TRUE(near(shot.at(60, 5), {10, 200, 10})) << shot.at(60, 5);
        EXPECT_TRUE(near(shot.at(955, 535), {0, 192, 0})) << shot.at(955, 535);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
}

}  // namespace

// A window's drawer is made before its renderer: the frame drawn then shows
// nothing but sets its pictures rasterising, a missing or damaged picture
// is told of then, once, and the first frame after attach() draws what a
// drawer with a renderer from the start draws.
TEST_F(SdlGraphicsTest, WindowFrameBeforeTheRendererReadiesTheFirstFrame) {
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 960, 540, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer* r = nullptr;
    {
        auto gfx = tk::sdl::makeWindowGraphics(win, tk::sdl::makeReader(), dir_, "");
        auto frame = [&] {
            gfx->beginFrame(kWhite);
            const bool strip = gfx->drawPicture("pics/strip", {480, 270, 400, 200, 0}, kWhite, kNoOffset, kWhole);
            const bool missing = gfx->drawPicture("pics/none", {100, 100, 50, 50, 0}, kWhite, kNoOffset, kWhole);
            const bool broken = gfx->drawPicture("pics/broken", {100, 100, 50, 50, 0}, kWhite, kNoOffset, kWhole);
            gfx->endFrame();
            return std::vector<bool>{strip, missing, broken};
        };
        EXPECT_EQ(frame(), (std::vector<bool>{true, false, false}));
        ASSERT_EQ(log_.size(), 2u);
        EXPECT_NE(log_[0].find("pics/none"), std::string::npos) << log_[0];
        EXPECT_NE(log_[1].find("pics/broken"), std::string::npos) << log_[1];

        r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_RenderSetLogicalSize(r, 960, 540);
        gfx->attach(r);
        const std::string path = shotPath("window_ahead");
        ASSERT_TRUE(gfx->savePng(path));  // taken at the end of the next frame
        EXPECT_EQ(frame(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(log_.size(), 2u);
        Shot shot(path);
        ASSERT_TRUE(shot.ok());
        // Rasterised at the drawn size: sharp halves, not a stretched 20x10.
        EXPECT_TRUE(near(shot.at(290, 270), {255, 0, 0})) << shot.at(290, 270);
        EXPECT_TRUE(near(shot.at(670, 270), {0, 0, 255})) << shot.at(670, 270);
        EXPECT_TRUE(near(shot.at(477, 270), {255, 0, 0}, 30)) << shot.at(477, 270);
        EXPECT_TRUE(near(shot.at(483, 270), {0, 0, 255}, 30)) << shot.at(483, 270);
        EXPECT_TRUE(near(shot.at(50, 50), {255, 255, 255})) << shot.at(50, 50);
    }
    if (r) SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
}

// A frame drawn only where it differs from the one before must be, to the
// bit, the frame drawn in full. Both drawers get the same random walk of
// frames over the game's own pictures (opaque, see-through, stretched and
// turned), plain quads, text and a strip window; one draws every frame in
// full.
namespace {

struct Sprite {
    int kind = 0;  // 0 picture, 1 quad, 2 text, 3 strip window
    std::string path;
    tk::DrawQuad q;
    tk::Color color{255, 255, 255, 255};
    tk::Vec2 uvOffset{0, 0}, uvScale{1, 1};
    std::string text;
    bool shown = true;
    bool fixed = false;  // never changed: only cut by the changes of others
};

void drawSprites(tk::Graphics& g, const std::vector<Sprite>& sprites, tk::Color clear) {
    g.beginFrame(clear);
    for (const Sprite& s : sprites) {
        if (!s.shown) continue;
        tk::TextStyle style;
        style.size = 26;
        style.color = s.color;
        switch (s.kind) {
            case 0:
            case 3:
                g.drawPicture(s.path, s.q, s.color, s.uvOffset, s.uvScale);
                break;
            case 1:
                g.fillQuad(s.q, s.color);
                break;
            case 2:
                g.drawText(s.text, s.q, style);
                break;
        }
    }
    g.endFrame();
}

// One change of the kind a playing level makes: a move by whole or part
// pixels, a turn, a new size, a fade, a scroll, hiding or showing, a new
// text, two swapped in drawing order, or nothing.
void change(std::vector<Sprite>& sprites, std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto real = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    Sprite& s = sprites[1 + pick(static_cast<int>(sprites.size()) - 1)];  // the background stays
    if (s.fixed) return;
    switch (pick(9)) {
        case 0:
            s.q.cx += static_cast<float>(pick(81) - 40), s.q.cy += static_cast<float>(pick(41) - 20);
            break;
        case 1:
            s.q.cx += real(-6, 6), s.q.cy += real(-6, 6);
            break;
        case 2:
            s.q.angle = pick(3) == 0 ? 0.f : real(-180, 180);
            break;
        case 3:
            s.q.w *= real(0.7f, 1.4f), s.q.h *= real(0.7f, 1.4f);
            break;
        case 4:
            s.color.a = static_cast<uint8_t>(pick(3) == 0 ? 255 : pick(256));
            break;
        case 5:
            s.uvOffset.x += real(0, 0.3f);
            break;
        case 6:
            s.shown = !s.shown;
            break;
        case 7:
            s.text = pick(2) ? "娃他爹回来了" : "今天\n天气好";
            break;
        case 8: {
            Sprite& other = sprites[1 + pick(static_cast<int>(sprites.size()) - 1)];
            if (!other.fixed) std::swap(s, other);
            break;
        }
    }
}

std::vector<uint32_t> pixelsOf(const std::string& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    std::vector<uint32_t> px;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return px;
}

}  // namespace

TEST_F(SdlGraphicsTest, AFrameDrawnWhereItChangedIsTheFrameDrawnInFull) {
    auto inPart = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), TRICKS_CONTENT_DIR, "");
    auto inFull = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), TRICKS_CONTENT_DIR, "");
    ASSERT_TRUE(inPart && inFull);
    auto picture = [](const char* path, float cx, float cy, float w, float h) {
        Sprite s;
        s.path = path;
        s.q = {cx, cy, w, h, 0};
        return s;
    };
    std::vector<Sprite> sprites = {
        picture("art/level1/bg", 480, 270, 960, 540), picture("art/level1/gong", 560, 430, 110, 110),
        picture("art/level1/father", 380, 400, 150, 260), picture("art/level1/bubble", 490, 200, 260, 90),
        picture("art/level1/gong_stand", 560, 430, 140, 150)};
    Sprite quad;
    quad.kind = 1;
    quad.q = {200, 300, 120, 60, 0};
    quad.color = {40, 90, 200, 160};
    sprites.push_back(quad);
    Sprite band = quad;  // on whole pixels, where the others pass over it
    band.q = {480, 330, 420, 80, 0};
    band.color = {255, 255, 255, 110};
    band.fixed = true;
    sprites.insert(sprites.begin() + 2, band);
    Sprite text;
    text.kind = 2;
    text.q = {480, 90, 500, 60, 0};
    text.color = {60, 40, 30, 255};
    text.text = "娃这么小，得找个大夫瞧瞧";
    sprites.push_back(text);
    Sprite strip = picture("art/level1/bubble", 760, 120, 200, 80);
    strip.kind = 3;
    strip.uvScale = {2, 1};
    sprites.push_back(strip);

    std::mt19937 rng(28);
    tk::Color clear{250, 240, 220, 255};
    for (int frame = 0; frame < 60; ++frame) {
        if (frame > 0) {
            for (int k = frame % 3; k >= 0; --k) change(sprites, rng);
            if (frame % 5 == 0) continue;  // a frame like the one before
        }
        if (frame == 41) {  // the clear colour shows round an opaque picture, and changes
            sprites[0].q = {400, 260, 480, 270, 0};
            clear = {30, 30, 60, 255};
        }
        drawSprites(*inPart, sprites, clear);
        inFull->repaintAll();
        drawSprites(*inFull, sprites, clear);
        ASSERT_TRUE(inPart->savePng(shotPath("part")) && inFull->savePng(shotPath("full")));
        const std::vector<uint32_t> part = pixelsOf(shotPath("part")), full = pixelsOf(shotPath("full"));
        ASSERT_EQ(part.size(), 960u * 540u);
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < part.size(); ++i)
            if (part[i] != full[i] && wrong++ == 0) first = i;
        ASSERT_EQ(wrong, 0u) << "frame " << frame << ": " << wrong << " pixels differ, the first at (" << first % 960
                             << ", " << first / 960 << ")";
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The drawer blends rows itself only where that gives SDL's own pixels; on
// this kind of machine it does, so frames take the quick path.
TEST_F(SdlGraphicsTest, RowsAreBlendedAsSdlBlendsThem) { EXPECT_TRUE(tk::sdl::blendRowMatchesSdl()); }
TEST_F(SdlGraphicsTest, RowsAreFadedAsSdlFadesThem) { EXPECT_TRUE(tk::sdl::fadeRowsMatchSdl()); }
#endif

// A picture drawn faded at its own size (every picture of a screen fading
// in) is blended by the drawer itself: the canvas must come out as SDL's
// own draw leaves it, to the bit, at every kind of strength (half strength
// SDL blends another way on RGB888), opaque or see-through, over the
// window's canvas and the offscreen one, cut by the canvas's edge or by a
// clip.
TEST_F(SdlGraphicsTest, APictureFadedLandsOnSdlsOwnPixels) {
    constexpr int kW = 48, kH = 40, kPw = 23, kPh = 17;
    std::mt19937 random(11);
    const std::pair<Uint32, Uint32> formats[] = {{SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888},
                                                 {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
                                                 {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}};
    for (const auto& pair : formats) {
        const Uint32 format = pair.first, canvasFormat = pair.second;
        auto surface = [&](int w, int h, Uint32 in) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, in);
            auto* px = static_cast<Uint32*>(s->pixels);
            for (int i = 0; i < w * h; ++i) px[i] = i % 4 == 0 ? random() | 0xff000000u : random();
            return s;
        };
        SDL_Surface* picture = surface(kPw, kPh, format);
        struct Case {
            Uint8 alpha;
            SDL_FRect dst;
            bool clipped;
        };
        const Case cases[] = {
            {1, {10, 8, kPw, kPh}, false},        {21, {10, 8, kPw, kPh}, false},   {127, {3, 5, kPw, kPh}, false},
            {128, {10, 8, kPw, kPh}, false},      {129, {-7, -4, kPw, kPh}, false}, {254, {36, 30, kPw, kPh}, false},
            {200, {10.6f, 8.3f, kPw, kPh}, true},
        };
        for (const Case& c : cases) {
            SDL_Surface* theirs = surface(kW, kH, canvasFormat);
            SDL_Surface* ours = SDL_ConvertSurface(theirs, theirs->format, 0);
            const SDL_Rect clip{16, 14, 13, 9};
            auto draw = [&](SDL_Surface* target, bool ourWay) {
                SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
                SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, kPw, kPh);
                SDL_UpdateTexture(t, nullptr, picture->pixels, picture->pitch);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(t, c.alpha);
                if (c.clipped) SDL_RenderSetClipRect(r, &clip);
                const SDL_Rect src{0, 0, kPw, kPh};
                bool drawn = false;
                {
                    tk::sdl::SoftwareCopies copies(r, target, nullptr);
                    copies.beginFrame(1);
                    if (ourWay) drawn = copies.copy(t, src, c.dst, 0, SDL_FPoint{0, 0}, SDL_FLIP_NONE, false);
                    if (!drawn) SDL_RenderCopyF(r, t, &src, &c.dst);
                    SDL_RenderFlush(r);
                }
                SDL_DestroyTexture(t);
                SDL_DestroyRenderer(r);
                return drawn;
            };
            draw(theirs, false);
            EXPECT_TRUE(draw(ours, true)) << SDL_GetPixelFormatName(format) << " onto "
                                          << SDL_GetPixelFormatName(canvasFormat) << " alpha " << int{c.alpha};
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                wrong += std::memcmp(static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch,
                                     static_cast<Uint8*>(ours->pixels) + y * ours->pitch, kW * 4) != 0;
            EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format) << " onto " << SDL_GetPixelFormatName(canvasFormat)
                                << " alpha " << int{c.alpha} << " at " << c.dst.x << ", " << c.dst.y;
            SDL_FreeSurface(theirs);
            SDL_FreeSurface(ours);
        }
        SDL_FreeSurface(picture);
    }
}

// A picture turned to a new angle every frame is turned and blended by the
// drawer itself, row by row: the canvas must come out as SDL's own turned
// draw leaves it, to the bit, stretched or not, cut by the canvas's edge or
// by a clip, at angles of every kind (quarter turns go to SDL).
TEST_F(SdlGraphicsTest, APictureTurnedEveryFrameLandsOnSdlsOwnPixels) {
    constexpr int kW = 48, kH = 40;
    auto canvas = [&] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < kW * kH; ++i) px[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
        return s;
    };
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 19, 18, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 random(7);
    auto* pp = static_cast<Uint32*>(picture->pixels);
    for (int i = 0; i < 19 * 18; ++i) {
        const Uint32 alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : random() & 0xff;
        pp[i] = alpha << 24 | (random() & 0xffffff);
    }
    struct Case {
        SDL_FRect dst;
        double angle;
        SDL_FPoint centre;
        bool clipped;
    };
    const Case cases[] = {
        {{10, 8, 16, 16}, 3.7, {8, 8}, false},          // stretched
        {{10.6f, 8.3f, 19, 18}, 45, {9.5f, 9}, false},  // its own size, off whole pixels
        {{-6, -5, 16, 16}, 200.25, {8, 8}, false},      // over the top left edge
        {{38, 30, 16, 16}, -33, {8, 8}, false},         // over the bottom right edge
        {{12, 10, 24, 20}, 721.5, {2, 3}, false},       // grown, turned about a corner
        {{14, 12, 16, 16}, 100, {8, 8}, true},          // cut by a clip
        {{14, 12, 16, 16}, 90, {8, 8}, false},          // a quarter turn
    };
    for (const Case& c : cases) {
        SDL_Surface* theirs = canvas();
        SDL_Surface* ours = canvas();
        const SDL_Rect clip{16, 14, 13, 9};
        auto draw = [&](SDL_Surface* target, bool ourWay) {
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
            SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 19, 18);
            SDL_UpdateTexture(t, nullptr, picture->pixels, picture->pitch);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            if (c.clipped) SDL_RenderSetClipRect(r, &clip);
            const SDL_Rect src{0, 0, 19, 18};
            bool drawn = false;
            {
                tk::sdl::SoftwareCopies copies(r, target, nullptr);
                copies.beginFrame(1);
                if (ourWay) drawn = copies.copy(t, src, c.dst, c.angle, c.centre, SDL_FLIP_NONE, false);
                if (!drawn) SDL_RenderCopyExF(r, t, &src, &c.dst, c.angle, &c.centre, SDL_FLIP_NONE);
                SDL_RenderFlush(r);
            }
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
            return drawn;
        };
        draw(theirs, false);
        const bool drawnByUs = draw(ours, true);
        EXPECT_EQ(drawnByUs, c.angle != 90) << "angle " << c.angle;
        int wrong = 0;
        for (int i = 0; i < kW * kH; ++i)
            wrong += static_cast<Uint32*>(theirs->pixels)[i] != static_cast<Uint32*>(ours->pixels)[i];
        EXPECT_EQ(wrong, 0) << "angle " << c.angle << " at " << c.dst.x << ", " << c.dst.y;
        SDL_FreeSurface(theirs);
        SDL_FreeSurface(ours);
    }
    SDL_FreeSurface(picture);
}

// The clear is spared under an opaque picture only over the pixels its
// rectangle really lands on: a change ending one pixel past the picture's
// edge, where a see-through quad lies over the clear colour, must clear.
TEST_F(SdlGraphicsTest, AnOpaquePictureSparesTheClearOnlyOverThePixelsItCovers) {
    auto inPart = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), TRICKS_CONTENT_DIR, "");
    auto inFull = tk::sdl::makeOffscreenGraphics(tk::sdl::makeReader(), TRICKS_CONTENT_DIR, "");
    ASSERT_TRUE(inPart && inFull);
    Sprite bg;  // opaque, on whole pixels 160..640 x 125..395
    bg.path = "art/level1/bg";
    bg.q = {400, 260, 480, 270, 0};
    Sprite over;  // across the picture's right edge
    over.kind = 1;
    over.q = {645, 260, 30, 200, 0};
    over.color = {200, 30, 30, 120};
    Sprite mover;  // inside the picture, its bounds ending at 641
    mover.kind = 1;
    mover.q = {630.5f, 200, 16, 16, 0};
    mover.color = {20, 20, 200, 255};
    std::vector<Sprite> sprites = {bg, over, mover};
    const tk::Color clear{30, 30, 60, 255};
    for (int frame = 0; frame < 3; ++frame) {
        sprites[2].q.cy = 200.f + 20.f * static_cast<float>(frame);
        drawSprites(*inPart, sprites, clear);
        inFull->repaintAll();
        drawSprites(*inFull, sprites, clear);
        ASSERT_TRUE(inPart->savePng(shotPath("part")) && inFull->savePng(shotPath("full")));
        EXPECT_EQ(pixelsOf(shotPath("part")), pixelsOf(shotPath("full"))) << "frame " << frame;
    }
}
