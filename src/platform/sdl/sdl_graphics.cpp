// The one drawer of the game, over SDL_Renderer. The window and offscreen
// screenshots share it so that what a script captures is what a player sees.
#include "platform/sdl/sdl_graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/damage.h"
#include "platform/log.h"
#include "platform/picture_check.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/sdl/sdl_raster_cache.h"
#include "platform/sdl/sdl_soft_copies.h"
#include "platform/tasks.h"
#include "platform/text_layout.h"

#ifndef TRICKS_FONT
#define TRICKS_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace tk::sdl {

// The game ships a subset of the system font with exactly the characters it
// shows (tools/font_subset.py); the whole system font is the fallback.
std::string defaultFontPath() { return TRICKS_FONT; }
const char* const kShippedFont = "fonts/tricks.ttf";

namespace {

// Texture memory kept for pictures, in canvases' worth of pixels at the
// drawing scale: about the screen shown, so that a level's pictures go
// soon after the player leaves it. Past it the least recently drawn go, to
// be rasterised again (or read back from the disk cache) should they be
// shown again.
constexpr float kPictureBudgetCanvases = 2;
// Rendered text lines kept, and the most memory they may hold (a screen's
// worth of lines is far less).
constexpr size_t kMaxTextLines = 384;
constexpr size_t kMaxTextBytes = size_t{2} << 20;
// Cached line layouts.
constexpr size_t kMaxLayouts = 512;
// A picture larger than this in either direction is rasterised smaller and
// stretched; GPUs refuse bigger textures.
constexpr int kMaxTextureSide = 4096;
// Nor is a picture rasterised at more pixels than this many screens: one
// drawn far larger than the screen is seen only in part, and its raster
// would cost memory and time for nothing.
constexpr float kMaxRasterCanvases = 4;
constexpr float kPi = 3.14159265f;

float positiveFraction(float v) { return v - std::floor(v); }

// Rasters let go are handed back to the system at once: glibc would keep
// the freed pages in the heap for reuse, and the process would stay as
// large as it ever was.
void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

class SdlGraphics : public WindowGraphics {
public:
    // A window's drawer has its window and, until attach(), no renderer;
    // an offscreen one has its renderer and the surface it draws into.
    SdlGraphics(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* ownedSurface,
                std::shared_ptr<FileReader> reader, std::string contentDir, std::string fontPath,
                const std::string& cacheFolder)
        : window_(window),
          surface_(ownedSurface),
          reader_(std::move(reader)),
          contentDir_(std::move(contentDir)),
          fontPath_(fontPath.empty() ? inContent(kShippedFont) : std::move(fontPath)),
          fallbackFontPath_(fontPath_ == defaultFontPath() ? std::string() : defaultFontPath()),
          cache_(std::make_shared<RasterCache>(cacheFolder)) {
        ttfReady_ = TTF_Init() == 0;
        if (!ttfReady_) logLine("text cannot be drawn: " + std::string(TTF_GetError()));
        // The PNG loader initialises its library on first use, in shared
        // state: done here, on this thread, before any picture rasterises
        // on a thread of its own.
        IMG_Init(IMG_INIT_PNG);
        if (renderer) attach(renderer);
    }

    ~SdlGraphics() override {
        dropPendingRasters();
        copies_.reset();  // its textures belong to the renderer
        for (auto& [path, pic] : pictures_)
            for (auto& t : pic.textures) SDL_DestroyTexture(t.tex);
        for (auto& l : lines_) SDL_DestroyTexture(l.tex);
        for (auto& [px, f] : fonts_) TTF_CloseFont(f);
        if (ttfReady_) TTF_Quit();
        if (surface_) {  // offscreen: the renderer and its surface are ours
            SDL_DestroyRenderer(renderer_);
            SDL_FreeSurface(surface_);
        }
    }

    SdlGraphics(const SdlGraphics&) = delete;
    SdlGraphics& operator=(const SdlGraphics&) = delete;

    void attach(SDL_Renderer* renderer) override {
        renderer_ = renderer;
        copies_ = std::make_unique<SoftwareCopies>(renderer_, surface_, window_);
        repaintAll_ = true;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }

    void beginFrame(Color clear) override {
        ++frame_;
        inFrame_ = true;
        updateScale();
        if (!renderer_) return;
        copies_->beginFrame(frame_);
        clear_ = clear;
        callCount_ = 0;
    }

    // The frame's draws are known only now: what differs from the frame
    // before is drawn again, the rest is left as it is on the target.
    void endFrame() override {
        inFrame_ = false;
        if (!renderer_) return;
        // What the frame before attach() foresaw and this one did not draw.
        resolvePendingDraws();
        dropPendingRasters();
        for (const std::string& line : cache_->takeFaults()) logLine(line);
        paintFrame();
        SDL_RenderFlush(renderer_);
        if (!pendingShot_.empty()) {
            const std::string path = std::move(pendingShot_);
            pendingShot_.clear();
            if (!writePng(path)) logLine("screenshot failed: " + path + " (" + SDL_GetError() + ")");
        }
        trimPictures();
        copies_->endFrame();
    }

    void repaintAll() override { repaintAll_ = true; }

    // After a frame drawn in part by the software renderer, only what was
    // drawn goes to the display (endFrame has run the renderer's queue).
    void present() override {
        if (!renderer_) return;
        if (presentRects_.empty()) {
            SDL_RenderPresent(renderer_);
            return;
        }
        SDL_UpdateWindowSurfaceRects(window_, presentRects_.data(), static_cast<int>(presentRects_.size()));
    }

    bool drawPicture(const std::string& resourcePath, const DrawQuad& q, Color tint, Vec2 uvOffset,
                     Vec2 uvScale) override {
        Picture* pic = picture(resourcePath);
        if (!pic) return false;
        const Stretch st = stretchOf(q, uvScale);
        if (st.w <= 0 || st.h <= 0 || tint.a == 0) return true;
        // The whole texture spans (w / su) x (h / sv) canvas pixels on screen.
        if (!renderer_) {
            startRaster(resourcePath, *pic, st.w / st.su * scale_, st.h / st.sv * scale_);
            return true;
        }
        // A picture not rasterised at this size yet starts on a thread of
        // its own, beside the frame's others, and is taken at the frame's end.
        const TextureRef* t = readyTexture(*pic, st.w / st.su * scale_, st.h / st.sv * scale_);
        if (!t) startRaster(resourcePath, *pic, st.w / st.su * scale_, st.h / st.sv * scale_);
        DrawCall& c = nextCall(DrawCall::Kind::Picture, q, tint);
        c.str.assign(resourcePath);
        c.uvOffset = uvOffset;
        c.uvScale = uvScale;
        c.texture = t ? t->id : 0;
        c.bounds = quadBounds(q);
        return true;
    }

    // A picture that may be drawn soon is rasterised into the disk cache
    // at the size it would be drawn, so that the frame that shows it only
    // reads it back. One step a call: reading the picture's file, or
    // rasterising it.
    bool foresee(const std::string& resourcePath, const DrawQuad& q, Vec2 uvScale) override {
        if (!renderer_ || !cache_->enabled()) return false;
        const bool known = pictures_.count(resourcePath) > 0;
        Picture* pic = picture(resourcePath);
        if (!known) return pic != nullptr;
        if (!pic || !pic->svg || pic->data.empty()) return false;
        const Stretch st = stretchOf(q, uvScale);
        if (st.w <= 0 || st.h <= 0) return false;
        const TextureSize size = sizeFor(*pic, st.w / st.su * scale_, st.h / st.sv * scale_);
        if (!foreseen_.insert(resourcePath + '@' + std::to_string(size.w) + 'x' + std::to_string(size.h)).second)
            return false;  // seen to already
        if (cache_->has(pic->hash, size.w, size.h)) return false;
        const Raster r = rasterise(pic->data, true, size.w, size.h);
        if (r.surface) {
            cache_->store(pic->hash, r.surface);
            SDL_FreeSurface(r.surface);
        }
        return true;
    }

    void fillQuad(const DrawQuad& q, Color color) override {
        if (color.a == 0 || !renderer_) return;
        nextCall(DrawCall::Kind::Fill, q, color).bounds = quadBounds(q);
    }

    void drawText(const std::string& utf8, const DrawQuad& box, const TextStyle& style) override {
        if (utf8.empty() || style.color.a == 0) return;
        TTF_Font* f = font(pixelSize(style.size));
        if (!f) return;
        if (!renderer_) {  // the layout is what can be done ahead
            layout(utf8, style.size, static_cast<int>(std::floor(std::fabs(box.w))), style.wrap);
            return;
        }
        DrawCall& c = nextCall(DrawCall::Kind::Text, box, style.color);
        c.str.assign(utf8);
        c.style = style;
        // The same text in the same place as last frame covers the same
        // pixels: its lines need not be laid out and looked up again.
        const size_t at = callCount_ - 1;
        if (!repaintAll_ && at < lastCallCount_ && c.sameAs(lastCalls_[at])) {
            c.bounds = lastCalls_[at].bounds;
            return;
        }
        PixelRect lines;
        forEachLine(c, [&](const LineTexture&, const SDL_FRect& dst, const SDL_FPoint&) {
            lines = lines.joined(pixelBounds(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, 0));
        });
        c.bounds = lines.empty() ? lines : turnedBounds(lines, box);
    }

    int measureText(const std::string& utf8, int size) override {
        if (utf8.empty()) return 0;
        const int px = pixelSize(size);
        TTF_Font* f = font(px);
        int w = 0, hgt = 0;
        if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &hgt) != 0) return roughWidth(utf8, size);
        return static_cast<int>(std::ceil(w / scale_));
    }

    bool savePng(const std::string& filePath) override {
        // A window's back buffer is gone once presented, and a frame being
        // drawn is not finished: both wait for the end of a frame.
        if (inFrame_ || !surface_) {
            pendingShot_ = filePath;
            return true;
        }
        return writePng(filePath);
    }

private:
    // ---------- pictures ----------

    struct TextureRef {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        float scale = 1;  // of the natural picture size (SVG)
        uint64_t lastUsed = 0;
        uint64_t id = 0;      // never reused within a run, unlike a pointer
        bool opaque = false;  // every pixel fully covers what is below
        size_t bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
    };

    struct Picture {
        bool svg = false;
        std::string data;   // file bytes, until a texture is made of them
        uint64_t hash = 0;  // of the file's bytes: the disk cache's key
        int naturalW = 0, naturalH = 0;
        std::vector<TextureRef> textures;
    };

    Picture* picture(const std::string& path) {
        if (auto it = pictures_.find(path); it != pictures_.end()) return &it->second;
        if (failedPictures_.count(path)) return nullptr;

        const std::string base = inContent(path);
        Picture pic;
        ContentFile file = reader_->readFile(base + ".svg", ContentKind::picture);
        pic.svg = file || !file.refusal.empty();
        if (!pic.svg) file = reader_->readFile(base + ".png", ContentKind::picture);
        if (!file) {
            failPicture(path, !file.refusal.empty() ? file.refusal : "picture missing: " + path);
            return nullptr;
        }
        pic.data = std::move(*file);
        pic.hash = contentHash(pic.data.data(), pic.data.size());
        int headerW = 0, headerH = 0;
        const std::string fault = pic.svg ? svgFault(pic.data, headerW, headerH) : pngFault(pic.data);
        if (!fault.empty()) {
            failPicture(path, "picture refused: " + path + (pic.svg ? ".svg" : ".png") + " (" + fault + ")");
            return nullptr;
        }
        // An SVG is rasterised once, at the size it is drawn: the walk has
        // told its size. A PNG is decoded now: a damaged file is reported at
        // once rather than at some later size.
        if (headerW > 0 && headerH > 0) {
            pic.naturalW = headerW;
            pic.naturalH = headerH;
            return &pictures_.emplace(path, std::move(pic)).first->second;
        }
        const Raster r = rasterise(pic.data, pic.svg, 0, 0);
        if (!r.surface || r.surface->w <= 0 || r.surface->h <= 0) {
            if (r.surface) SDL_FreeSurface(r.surface);
            failPicture(path, "picture damaged: " + path + " (" + r.error + ")");
            return nullptr;
        }
        pic.naturalW = r.surface->w;
        pic.naturalH = r.surface->h;
        SDL_FreeSurface(r.surface);
        return &pictures_.emplace(path, std::move(pic)).first->second;
    }

    void failPicture(const std::string& path, const std::string& line) {
        failedPictures_.insert(path);
        logLine(line);
    }

    // A surface, or why there is none (SDL's error is the calling thread's).
    struct Raster {
        SDL_Surface* surface = nullptr;
        std::string error;
        bool uncached = false;  // only the cache was asked, and had none
    };

    // An SVG at a size is read from the disk cache when kept there, and
    // kept there once rasterised. Without the file's bytes, only the cache
    // is asked. Safe on any thread, as the cache is.
    static Raster rasteriseVia(const std::shared_ptr<RasterCache>& cache, const std::string& data, uint64_t hash,
                               bool svg, int w, int h) {
        const bool cached = svg && w > 0 && h > 0 && cache->enabled();
        if (cached)
            if (SDL_Surface* s = cache->load(hash, w, h)) return Raster{s, {}, false};
        if (data.empty()) return Raster{nullptr, {}, true};
        Raster r = rasterise(data, svg, w, h);
        if (cached && r.surface) cache->store(hash, r.surface);
        return r;
    }

    // Touches nothing but its arguments, so that it can run on any thread.
    static Raster rasterise(const std::string& data, bool svg, int w, int h) {
        Raster r;
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        if (rw && !svg) {
            r.surface = IMG_LoadTyped_RW(rw, 1, "PNG");
        } else if (rw) {  // the SVG loaders leave the stream open
            r.surface = w > 0 && h > 0 ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
            SDL_RWclose(rw);
        }
        if (!r.surface) r.error = IMG_GetError();
        return r;
    }

    // The texture size for drawing the whole picture at about wantW x wantH
    // output pixels: SVGs by size bucket (steps of 2^(1/4)), within
    // kMaxRasterCanvases of the screen's pixels, any other picture at its
    // own size.
    struct TextureSize {
        float needed = 1, bucket = 1;
        int w = 0, h = 0;
    };

    TextureSize sizeFor(const Picture& pic, float wantW, float wantH) const {
        TextureSize s;
        s.w = pic.naturalW;
        s.h = pic.naturalH;
        if (!pic.svg) return s;
        const int side = std::max(pic.naturalW, pic.naturalH);
        const float screenPixels = kCanvasW * scale_ * kCanvasH * scale_;
        const float naturalPixels = static_cast<float>(pic.naturalW) * static_cast<float>(pic.naturalH);
        const float maxScale = std::min(static_cast<float>(kMaxTextureSide) / side,
                                        std::sqrt(kMaxRasterCanvases * screenPixels / naturalPixels));
        s.needed = std::clamp(std::max(wantW / pic.naturalW, wantH / pic.naturalH), 1.f / side, maxScale);
        s.bucket = std::min(std::pow(2.f, std::ceil(std::log2(s.needed) * 4 - 1e-3f) / 4), maxScale);
        s.w = std::max(1, static_cast<int>(std::ceil(pic.naturalW * s.bucket)));
        s.h = std::max(1, static_cast<int>(std::ceil(pic.naturalH * s.bucket)));
        return s;
    }

    // A texture of the picture already made, fit for drawing the whole of
    // it at about wantW x wantH output pixels: any up to twice too large.
    TextureRef* readyTexture(Picture& pic, float wantW, float wantH) {
        const TextureSize size = sizeFor(pic, wantW, wantH);
        TextureRef* best = nullptr;
        for (auto& t : pic.textures) {
            if (pic.svg && (t.scale < size.needed * 0.999f || t.scale > size.needed * 2)) continue;
            if (!best || t.scale < best->scale) best = &t;
        }
        if (best) best->lastUsed = frame_;
        return best;
    }

    // A texture of the picture fit for drawing the whole of it at about
    // wantW x wantH output pixels: one made already, or the raster started
    // for it, or one read from the disk cache or rasterised now.
    const TextureRef* pictureTexture(const std::string& path, Picture& pic, float wantW, float wantH) {
        if (TextureRef* t = readyTexture(pic, wantW, wantH)) return t;
        const TextureSize size = sizeFor(pic, wantW, wantH);
        std::optional<Raster> ready = takeRaster(path, size.w, size.h);
        if (ready && ready->uncached) ready.reset();
        if (!ready && pic.data.empty()) {  // read again for another size
            ContentFile bytes = reader_->readFile(inContent(path) + (pic.svg ? ".svg" : ".png"), ContentKind::picture);
            if (!bytes) {
                logFailureOnce(path, !bytes.refusal.empty() ? bytes.refusal : "picture missing: " + path);
                return nullptr;
            }
            // The file may have changed since it was walked.
            if (const std::string fault = pic.svg ? svgFault(*bytes) : pngFault(*bytes); !fault.empty()) {
                logFailureOnce(path, "picture refused: " + path + (pic.svg ? ".svg" : ".png") + " (" + fault + ")");
                return nullptr;
            }
            pic.data = std::move(*bytes);
            pic.hash = contentHash(pic.data.data(), pic.data.size());
        }
        const Raster r = ready ? std::move(*ready) : rasteriseVia(cache_, pic.data, pic.hash, pic.svg, size.w, size.h);
        if (!r.surface) {
            // Not tried again at every frame: the picture is given up for the run.
            const std::string line = "picture damaged: " + path + " (" + r.error + ")";
            if (pic.textures.empty()) {
                pictures_.erase(path);
                failPicture(path, line);
            } else {
                logFailureOnce(path, line);
            }
            return nullptr;
        }
        SDL_Surface* s = r.surface;
        const bool opaque = everyPixelOpaque(s);
        if (copies_->software()) s = inFormat(s, opaque ? copies_->targetFormat() : Uint32{SDL_PIXELFORMAT_ARGB8888});
        SDL_Texture* tex = copies_->readableTexture(s);
        if (!tex) tex = SDL_CreateTextureFromSurface(renderer_, s);
        const int tw = s->w, th = s->h;
        SDL_FreeSurface(s);
        if (!tex) {
            logFailureOnce(path, "picture too large to draw: " + path + " (" + SDL_GetError() + ")");
            return nullptr;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        std::string().swap(pic.data);
        pic.textures.push_back({tex, tw, th, size.bucket, frame_, ++lastTextureId_, opaque});
        pictureBytes_ += pic.textures.back().bytes();
        // A picture needs few sizes at once; the oldest extra ones go.
        if (pic.textures.size() > 3) {
            auto oldest =
                std::min_element(pic.textures.begin(), pic.textures.end() - 1,
                                 [](const TextureRef& a, const TextureRef& b) { return a.lastUsed < b.lastUsed; });
            dropTexture(pic.textures, oldest);
        }
        return &pic.textures.back();
    }

    // A picture's texture goes, with the copies made of it and its share
    // of the budget.
    void dropTexture(std::vector<TextureRef>& textures, std::vector<TextureRef>::iterator it) {
        pictureBytes_ -= it->bytes();
        copies_->forget(it->tex);
        SDL_DestroyTexture(it->tex);
        textures.erase(it);
    }

    // The picture starts rasterising on a thread of its own at the size
    // the frame wants it (before attach(), the size the window will want).
    void startRaster(const std::string& path, const Picture& pic, float wantW, float wantH) {
        // A picture whose bytes were let go is read again on this thread
        // when the cache does not have it.
        if (pic.data.empty() && !(pic.svg && cache_->enabled())) return;
        const TextureSize size = sizeFor(pic, wantW, wantH);
        for (const PendingRaster& p : pending_)
            if (p.path == path && p.w == size.w && p.h == size.h) return;
        auto raster = startTask(rasteriseVia, cache_, pic.data, pic.hash, pic.svg, size.w, size.h);
        pending_.push_back({path, size.w, size.h, std::move(raster)});
    }

    // The raster started for this size, once it is done; none if none was.
    std::optional<Raster> takeRaster(const std::string& path, int w, int h) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->path != path || it->w != w || it->h != h) continue;
            Raster r = it->raster.get();
            pending_.erase(it);
            return r;
        }
        return std::nullopt;
    }

    // The frame's pictures that were not ready when drawn get their
    // textures, from the rasters started for them.
    void resolvePendingDraws() {
        for (size_t i = 0; i < callCount_; ++i) {
            DrawCall& c = calls_[i];
            if (c.kind != DrawCall::Kind::Picture || c.texture != 0) continue;
            Picture* pic = picture(c.str);
            const Stretch st = stretchOf(c.q, c.uvScale);
            const TextureRef* t =
                pic ? pictureTexture(c.str, *pic, st.w / st.su * scale_, st.h / st.sv * scale_) : nullptr;
            if (t) c.texture = t->id;
        }
    }

    void dropPendingRasters() {
        for (PendingRaster& p : pending_)
            if (SDL_Surface* s = p.raster.get().surface) SDL_FreeSurface(s);
        pending_.clear();
    }

    // The software renderer copies an opaque picture (blending off) in
    // one memcpy a row when it is in the target's own format (the window's
    // has no alpha), and pixel by pixel otherwise; it blends a picture with
    // the red and blue of the target where they are (rasterised SVGs have
    // them the other way round) without swapping them pixel by pixel.
    static SDL_Surface* inFormat(SDL_Surface* s, Uint32 format) {
        if (format == SDL_PIXELFORMAT_UNKNOWN || s->format->format == format) return s;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, format, 0);
        if (!converted) return s;
        SDL_FreeSurface(s);
        return converted;
    }

    static bool everyPixelOpaque(SDL_Surface* s) {
        if (!s->format->Amask) return true;
        if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
        const Uint32 amask = s->format->Amask;
        bool opaque = true;
        for (int y = 0; y < s->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & amask) != amask) {
                    opaque = false;
                    break;
                }
        }
        SDL_UnlockSurface(s);
        return opaque;
    }

    void logFailureOnce(const std::string& path, const std::string& line) {
        if (reportedDrawFailures_.insert(path).second) logLine(line);
    }

    size_t pictureBudget() const {
        const float canvas = kCanvasW * scale_ * kCanvasH * scale_ * 4;
        return static_cast<size_t>(kPictureBudgetCanvases * canvas);
    }

    // Textures not drawn in this frame go, oldest first, while over budget.
    void trimPictures() {
        const size_t budget = pictureBudget();
        if (pictureBytes_ <= budget) return;
        struct Entry {
            uint64_t lastUsed;
            Picture* pic;
            SDL_Texture* tex;
        };
        std::vector<Entry> all;
        for (auto& [path, pic] : pictures_)
            for (auto& t : pic.textures)
                if (t.lastUsed != frame_) all.push_back({t.lastUsed, &pic, t.tex});
        std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        const size_t before = pictureBytes_;
        for (const Entry& e : all) {
            if (pictureBytes_ <= budget * 3 / 4) break;
            auto& v = e.pic->textures;
            auto it = std::find_if(v.begin(), v.end(), [&](const TextureRef& t) { return t.tex == e.tex; });
            dropTexture(v, it);
        }
        if (before - pictureBytes_ >= kCanvasW * kCanvasH * 4) giveBackFreedMemory();
    }

    // One stretch of the visible texture window inside a single repeat of
    // the texture: tex0..tex1 in texture units (0..1), dst0..dst1 as
    // fractions of the quad.
    struct Piece {
        float tex0, tex1, dst0, dst1;
    };

    static void mirror(float& lo, float& hi) {
        const float oldLo = lo;
        lo = -hi;
        hi = -oldLo;
    }

    // Into out, whose room is kept from frame to frame.
    static void wrapPieces(float offset, float scale, std::vector<Piece>& out) {
        out.clear();
        const float end = offset + scale;
        float a = offset;
        while (a < end - 1e-6f) {
            const float tile = std::floor(a + 1e-6f);
            const float b = std::min(end, tile + 1);
            out.push_back({a - tile, b - tile, (a - offset) / scale, (b - offset) / scale});
            a = b;
        }
    }

    // ---------- text ----------

    struct LineTexture {
        std::string key;
        SDL_Texture* tex;
        int w, h;
        uint64_t lastUsed;
        size_t bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
    };

    int pixelSize(int size) const {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale_)));
    }

    std::string inContent(const std::string& path) const {
        return contentDir_.empty() ? path : contentDir_ + "/" + path;
    }

    TTF_Font* font(int px) {
        if (fontFailed_ || !ttfReady_) return nullptr;
        if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
        if (fontData_.empty() && !loadFont()) {
            fontFailed_ = true;
            return nullptr;
        }
        TTF_Font* f = openFont(fontData_, px);
        if (!f) {
            fontFailed_ = true;
            logLine("font damaged: " + fontPath_ + " (" + TTF_GetError() + ")");
            return nullptr;
        }
        if (fonts_.size() >= 12) {  // window resizes leave sizes behind
            for (auto& [p, old] : fonts_) TTF_CloseFont(old);
            fonts_.clear();
        }
        fonts_.emplace(px, f);
        return f;
    }

    // The font reads from the buffer for as long as it is open.
    static TTF_Font* openFont(const std::string& data, int px) {
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        return rw ? TTF_OpenFontIndexRW(rw, 1, px, 0) : nullptr;
    }

    // The chosen font, or the system one when the chosen one is missing,
    // refused or damaged: a game without text cannot be played.
    bool loadFont() {
        std::string fault = readFont(fontPath_);
        if (!fault.empty() && !fallbackFontPath_.empty()) {
            logLine(fault + "; using " + fallbackFontPath_);
            fontPath_ = fallbackFontPath_;
            fallbackFontPath_.clear();
            fault = readFont(fontPath_);
        }
        if (!fault.empty()) logLine(fault);
        return fault.empty();
    }

    // Keeps the file's bytes when they open as a font; otherwise why not.
    std::string readFont(const std::string& path) {
        ContentFile file = reader_->readFile(path, ContentKind::font);
        if (!file) return !file.refusal.empty() ? file.refusal : "font missing: " + path;
        if (file->empty()) return "font damaged: " + path + " (an empty file)";
        TTF_Font* f = openFont(*file, 16);
        if (!f) return "font damaged: " + path + " (" + TTF_GetError() + ")";
        TTF_CloseFont(f);
        fontData_ = std::move(*file);
        return "";
    }

    static int roughWidth(const std::string& utf8, int size) {
        int w = 0;
        for (unsigned char c : utf8) {
            if ((c & 0xC0) == 0x80) continue;
            w += c < 0x80 ? size / 2 : size;
        }
        return w;
    }

    const std::vector<std::string>& layout(const std::string& text, int size, int width, bool wrap) {
        // The key is built in a kept string: a drawn frame allocates nothing.
        std::string& key = layoutKey_;
        key.clear();
        key.append(std::to_string(size)).append(1, ':').append(std::to_string(width));
        key.append(1, wrap ? 'w' : 'n').append(1, ':').append(text);
        if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;
        if (layouts_.size() >= kMaxLayouts) layouts_.clear();
        auto lines = layoutLines(text, width, wrap, [&](const std::string& s) { return measureText(s, size); });
        return layouts_.emplace(key, std::move(lines)).first->second;
    }

    // A line is rendered once in its own colour, at full strength, so that
    // it is drawn like any see-through picture: with SDL's software
    // renderer, blended 1:1 by our rows rather than tinted a pixel at a
    // time. Only a fading text keeps a per-draw alpha. Least recently drawn
    // lines go first.
    const LineTexture* lineTexture(const std::string& line, int px, TTF_Font* f, Color color) {
        std::string& key = lineKey_;
        key.clear();
        key.append(std::to_string(px)).append(1, ':');
        key.append(std::to_string(color.r << 16 | color.g << 8 | color.b)).append(1, ':').append(line);
        if (auto it = lineIndex_.find(key); it != lineIndex_.end()) {
            lines_.splice(lines_.begin(), lines_, it->second);
            it->second->lastUsed = frame_;
            return &*it->second;
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{color.r, color.g, color.b, 255});
        if (!s) return nullptr;
        if (copies_->software()) s = inFormat(s, SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* tex = copies_->readableTexture(s);
        if (!tex) tex = SDL_CreateTextureFromSurface(renderer_, s);
        const int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        if (!tex) return nullptr;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        lines_.push_front({key, tex, w, h, frame_});
        lineIndex_.emplace(key, lines_.begin());
        lineBytes_ += lines_.front().bytes();
        // Lines of this frame stay, however many: the frame draws them.
        while (lines_.back().lastUsed != frame_ && (lines_.size() > kMaxTextLines || lineBytes_ > kMaxTextBytes)) {
            lineBytes_ -= lines_.back().bytes();
            copies_->forget(lines_.back().tex);
            SDL_DestroyTexture(lines_.back().tex);
            lineIndex_.erase(lines_.back().key);
            lines_.pop_back();
        }
        return &lines_.front();
    }

    // ---------- the frame's draws ----------

    // One draw of a frame, kept until the next frame's draws are known.
    struct DrawCall {
        enum class Kind : uint8_t { Picture, Fill, Text };
        Kind kind = Kind::Fill;
        std::string str;  // the picture's path or the text
        DrawQuad q;
        Color color;  // tint, fill or text colour
        Vec2 uvOffset, uvScale;
        TextStyle style;
        uint64_t texture = 0;  // which raster of the picture
        PixelRect bounds;      // every pixel the draw can touch

        bool sameAs(const DrawCall& o) const {
            if (kind != o.kind || !sameQuad(q, o.q) || !sameColor(color, o.color) || str != o.str) return false;
            switch (kind) {
                case Kind::Picture:
                    return texture == o.texture && uvOffset.x == o.uvOffset.x && uvOffset.y == o.uvOffset.y &&
                           uvScale.x == o.uvScale.x && uvScale.y == o.uvScale.y;
                case Kind::Text:
                    return sameStyle(style, o.style);
                case Kind::Fill:
                    return true;
            }
            return false;
        }
        // Drawn at the same size and angle, wherever it is: a stretched or
        // turned copy made for the one serves the other.
        bool settledAs(const DrawCall& o) const {
            if (kind != o.kind || q.w != o.q.w || q.h != o.q.h || q.angle != o.q.angle || str != o.str) return false;
            switch (kind) {
                case Kind::Picture:
                    return texture == o.texture && uvOffset.x == o.uvOffset.x && uvOffset.y == o.uvOffset.y &&
                           uvScale.x == o.uvScale.x && uvScale.y == o.uvScale.y;
                case Kind::Text:
                    return sameColor(color, o.color) && sameStyle(style, o.style);
                case Kind::Fill:
                    return true;
            }
            return false;
        }
        static bool sameStyle(const TextStyle& a, const TextStyle& b) {
            return a.size == b.size && a.align == b.align && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing;
        }
        static bool sameQuad(const DrawQuad& a, const DrawQuad& b) {
            return a.cx == b.cx && a.cy == b.cy && a.w == b.w && a.h == b.h && a.angle == b.angle;
        }
        static bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    };

    // The frame's list keeps its room (and its strings theirs) from frame
    // to frame: recording a frame allocates nothing.
    DrawCall& nextCall(DrawCall::Kind kind, const DrawQuad& q, Color color) {
        if (callCount_ == calls_.size()) calls_.emplace_back();
        DrawCall& c = calls_[callCount_++];
        c.kind = kind;
        c.q = q;
        c.color = color;
        c.str.clear();
        return c;
    }

    static PixelRect quadBounds(const DrawQuad& q) {
        const float rad = q.angle * kPi / 180.f;
        const float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
        const float hw = std::fabs(q.w) / 2, hh = std::fabs(q.h) / 2;
        const float ex = c * hw + s * hh, ey = s * hw + c * hh;
        return pixelBounds(q.cx - ex, q.cy - ey, q.cx + ex, q.cy + ey);
    }

    // Text lines turn with their box, about its centre.
    static PixelRect turnedBounds(const PixelRect& r, const DrawQuad& box) {
        if (box.angle == 0) return pixelBounds(r.x0, r.y0, r.x1, r.y1);
        DrawQuad q;
        q.w = static_cast<float>(r.x1 - r.x0);
        q.h = static_cast<float>(r.y1 - r.y0);
        q.angle = box.angle;
        // The rectangle's centre turned about the box's.
        const float rad = box.angle * kPi / 180.f, c = std::cos(rad), s = std::sin(rad);
        const float dx = (r.x0 + r.x1) / 2.f - box.cx, dy = (r.y0 + r.y1) / 2.f - box.cy;
        q.cx = box.cx + dx * c - dy * s;
        q.cy = box.cy + dx * s + dy * c;
        return quadBounds(q);
    }

    // Draws again what differs from the frame before, when the target
    // still holds that frame and drawing a part gives the very pixels that
    // drawing it all would; otherwise draws everything.
    void paintFrame() {
        const bool partial = !repaintAll_ && copies_->exact() && clear_.r == lastClear_.r && clear_.g == lastClear_.g &&
                             clear_.b == lastClear_.b && clear_.a == lastClear_.a;
        repaintAll_ = false;
        presentRects_.clear();
        if (partial) paintChanges();
        else paintWhole();
        std::swap(calls_, lastCalls_);
        std::swap(callCount_, lastCallCount_);
        lastClear_ = clear_;
    }

    void paintWhole() {
        // Letterbox bars stay black; the canvas gets the clear colour. The
        // fill replaces what is there: blending it would cost a read of every
        // pixel for nothing. Offscreen, the canvas is the whole target.
        if (!surface_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        if (surface_) {
            SDL_RenderClear(renderer_);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            const SDL_Rect canvas{0, 0, kCanvasW, kCanvasH};
            SDL_RenderFillRect(renderer_, &canvas);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        for (size_t i = 0; i < callCount_; ++i) paintCall(calls_[i], settled(i));
    }

    bool settled(size_t i) const { return i < lastCallCount_ && calls_[i].settledAs(lastCalls_[i]); }

    // A draw that differs from the one at its place in the list before
    // damages where it is and where that one was. Each damaged rectangle
    // is cleared and gets, clipped to it, every draw that reaches into it,
    // in order. A changed draw lies wholly inside its rectangle; one that
    // is only cut by it is the same as before, so its copy (already
    // stretched or turned, blended 1:1) can be made at once.
    void paintChanges() {
        damage_.clear();
        same_.assign(callCount_, 0);
        for (size_t i = 0; i < std::max(callCount_, lastCallCount_); ++i) {
            const bool now = i < callCount_, before = i < lastCallCount_;
            if (now && before && calls_[i].sameAs(lastCalls_[i])) {
                same_[i] = 1;
                continue;
            }
            if (now) damage_.add(calls_[i].bounds);
            if (before) damage_.add(lastCalls_[i].bounds);
        }
        for (const PixelRect& r : damage_.rects()) {
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            if (window_) presentRects_.push_back(clip);
            SDL_RenderSetClipRect(renderer_, &clip);
            bool first = true;
            for (size_t i = 0; i < callCount_; ++i) {
                if (!calls_[i].bounds.overlaps(r)) continue;
                // Under an opaque picture the clear colour would not show.
                if (first && !coversOpaquely(calls_[i], r)) {
                    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(renderer_, &clip);
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                }
                first = false;
                paintCall(calls_[i], same_[i] != 0 || settled(i));
            }
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    // Whether the draw replaces every pixel of r: an opaque picture, whole
    // and upright, at full strength, over the very pixels SDL's rounding
    // gives its rectangle (the start and the size cut to whole pixels).
    bool coversOpaquely(const DrawCall& c, const PixelRect& r) {
        if (c.kind != DrawCall::Kind::Picture || c.color.a != 255 || c.q.angle != 0) return false;
        if (c.uvOffset.x != 0 || c.uvOffset.y != 0 || std::fabs(c.uvScale.x) != 1 || std::fabs(c.uvScale.y) != 1)
            return false;
        const TextureRef* t = textureById(c.str, c.texture);
        if (!t || !t->opaque) return false;
        const float w = std::fabs(c.q.w), h = std::fabs(c.q.h);
        const int x0 = static_cast<int>(c.q.cx - w / 2), y0 = static_cast<int>(c.q.cy - h / 2);
        const int x1 = x0 + static_cast<int>(w), y1 = y0 + static_cast<int>(h);
        return x0 <= r.x0 && y0 <= r.y0 && x1 >= r.x1 && y1 >= r.y1;
    }

    void paintCall(const DrawCall& c, bool steady) {
        switch (c.kind) {
            case DrawCall::Kind::Picture:
                paintPicture(c, steady);
                break;
            case DrawCall::Kind::Fill:
                paintFill(c);
                break;
            case DrawCall::Kind::Text:
                paintText(c, steady);
                break;
        }
    }

    // A quad's size on screen and how many times the texture repeats in it.
    struct Stretch {
        float w = 0, h = 0, su = 1, sv = 1;
    };

    static Stretch stretchOf(const DrawQuad& q, Vec2 uvScale) {
        Stretch st;
        st.w = std::fabs(q.w);
        st.h = std::fabs(q.h);
        // A zero scale means "the whole texture", never an invisible picture.
        st.su = std::min(std::fabs(uvScale.x) < 1e-6f ? 1.f : std::fabs(uvScale.x), 64.f);
        st.sv = std::min(std::fabs(uvScale.y) < 1e-6f ? 1.f : std::fabs(uvScale.y), 64.f);
        return st;
    }

    const TextureRef* textureById(const std::string& path, uint64_t id) {
        auto it = pictures_.find(path);
        if (it == pictures_.end()) return nullptr;
        for (const TextureRef& t : it->second.textures)
            if (t.id == id) return &t;
        return nullptr;
    }

    void paintPicture(const DrawCall& c, bool steady) {
        const DrawQuad& q = c.q;
        const Stretch st = stretchOf(q, c.uvScale);
        const TextureRef* t = textureById(c.str, c.texture);
        if (!t) {  // made way, within the frame, for another size of the picture
            Picture* pic = picture(c.str);
            t = pic ? pictureTexture(c.str, *pic, st.w / st.su * scale_, st.h / st.sv * scale_) : nullptr;
            if (!t) return;
        }
        const float w = st.w, h = st.h;
        const bool flipH = (q.w < 0) != (c.uvScale.x < 0);
        const bool flipV = (q.h < 0) != (c.uvScale.y < 0);
        SDL_SetTextureColorMod(t->tex, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t->tex, c.color.a);
        // Blending an opaque picture at full strength gives the picture
        // itself, at the price of reading every pixel below it.
        SDL_SetTextureBlendMode(t->tex, t->opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

        wrapPieces(positiveFraction(c.uvOffset.x), st.su, uPieces_);
        wrapPieces(positiveFraction(c.uvOffset.y), st.sv, vPieces_);
        const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        for (const Piece& pu : uPieces_) {
            for (const Piece& pv : vPieces_) {
                const int sx0 = static_cast<int>(std::lround(pu.tex0 * t->w));
                const int sx1 = static_cast<int>(std::lround(pu.tex1 * t->w));
                const int sy0 = static_cast<int>(std::lround(pv.tex0 * t->h));
                const int sy1 = static_cast<int>(std::lround(pv.tex1 * t->h));
                if (sx1 <= sx0 || sy1 <= sy0) continue;
                const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
                // Piece bounds inside the quad, relative to its centre.
                float x0 = pu.dst0 * w - w / 2, x1 = pu.dst1 * w - w / 2;
                float y0 = pv.dst0 * h - h / 2, y1 = pv.dst1 * h - h / 2;
                if (flipH) mirror(x0, x1);
                if (flipV) mirror(y0, y1);
                const SDL_FRect dst{q.cx + x0, q.cy + y0, x1 - x0, y1 - y0};
                const SDL_FPoint centre{-x0, -y0};
                if (!copies_->copy(t->tex, src, dst, q.angle, centre, static_cast<SDL_RendererFlip>(flip), steady))
                    SDL_RenderCopyExF(renderer_, t->tex, &src, &dst, q.angle, &centre,
                                      static_cast<SDL_RendererFlip>(flip));
            }
        }
    }

    void paintFill(const DrawCall& c) {
        const DrawQuad& q = c.q;
        const Color color = c.color;
        const float rad = q.angle * kPi / 180.f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float hw = std::fabs(q.w) / 2, hh = std::fabs(q.h) / 2;
        const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0], y = corners[i][1];
            // y points down, so this turns clockwise on screen, as RenderCopyEx does.
            v[i].position = {q.cx + x * cs - y * sn, q.cy + x * sn + y * cs};
            v[i].color = {color.r, color.g, color.b, color.a};
            v[i].tex_coord = {0, 0};
        }
        const SDL_FPoint at[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
        if (copies_->fill(at, v[0].color)) return;
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    }

    // Each line of a text draw with where it lands; lines that cannot be
    // rendered are left out.
    template <class Fn> void forEachLine(const DrawCall& c, Fn&& fn) {
        const DrawQuad& box = c.q;
        const TextStyle& style = c.style;
        const int px = pixelSize(style.size);
        TTF_Font* f = font(px);
        if (!f) return;
        // Text taller than its box overflows evenly, centred: only the width counts.
        const float w = std::fabs(box.w);
        const std::vector<std::string>& lines = layout(c.str, style.size, static_cast<int>(std::floor(w)), style.wrap);
        const float advance = style.size * style.lineSpacing;
        const float top = box.cy - advance * static_cast<float>(lines.size()) / 2;
        const float left = box.cx - w / 2, right = box.cx + w / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            const LineTexture* lt = lineTexture(lines[i], px, f, c.color);
            if (!lt) continue;
            const float lw = lt->w / scale_, lh = lt->h / scale_;
            float x = style.align == Align::Left ? left : style.align == Align::Right ? right - lw : box.cx - lw / 2;
            float y = top + advance * (static_cast<float>(i) + 0.5f) - lh / 2;
            if (box.angle == 0) {  // on whole output pixels, glyphs stay sharp
                x = std::round(x * scale_) / scale_;
                y = std::round(y * scale_) / scale_;
            }
            fn(*lt, SDL_FRect{x, y, lw, lh}, SDL_FPoint{box.cx - x, box.cy - y});
        }
    }

    void paintText(const DrawCall& c, bool steady) {
        forEachLine(c, [&](const LineTexture& lt, const SDL_FRect& dst, const SDL_FPoint& centre) {
            SDL_SetTextureAlphaMod(lt.tex, c.color.a);
            const SDL_Rect src{0, 0, lt.w, lt.h};
            if (!copies_->copy(lt.tex, src, dst, c.q.angle, centre, SDL_FLIP_NONE, steady))
                SDL_RenderCopyExF(renderer_, lt.tex, &src, &dst, c.q.angle, &centre, SDL_FLIP_NONE);
        });
    }

    // ---------- frame ----------

    void updateScale() {
        float sx = 1, sy = 1;
        if (renderer_) {
            SDL_RenderGetScale(renderer_, &sx, &sy);
        } else if (window_) {  // what the logical size will give the window
            int w = 0, h = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
            SDL_GetWindowSize(window_, &w, &h);  // a wrong guess costs a second rasterisation only
#endif
            sx = static_cast<float>(w) / kCanvasW;
            sy = static_cast<float>(h) / kCanvasH;
        }
        scale_ = std::min(sx, sy);
        if (!(scale_ > 0.01f)) scale_ = 1;
        if (scale_ != lastScale_) {
            lastScale_ = scale_;
            repaintAll_ = true;
            layouts_.clear();  // measurements follow the font's pixel size
        }
    }

    bool writePng(const std::string& path) {
        if (surface_) return IMG_SavePNG(surface_, path.c_str()) == 0;

        // The window: read the whole output, then cut the canvas out of the
        // letterbox and bring it to canvas size, so shots look alike on
        // every screen.
        SDL_Rect vp;
        SDL_RenderGetViewport(renderer_, &vp);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
        const SDL_Rect canvas{static_cast<int>(std::lround(vp.x * sx)), static_cast<int>(std::lround(vp.y * sy)),
                              static_cast<int>(std::lround(kCanvasW * sx)),
                              static_cast<int>(std::lround(kCanvasH * sy))};
        SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(renderer_, &w, &h);
        SDL_RenderSetLogicalSize(renderer_, 0, 0);  // ReadPixels works in the viewport
        bool ok = full && shot &&
                  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, full->pixels, full->pitch) == 0;
        SDL_RenderSetLogicalSize(renderer_, w, h);
        if (ok) {
            const SDL_Rect whole{0, 0, ow, oh};
            SDL_Rect src;
            ok = SDL_IntersectRect(&canvas, &whole, &src) && SDL_SoftStretchLinear(full, &src, shot, nullptr) == 0 &&
                 IMG_SavePNG(shot, path.c_str()) == 0;
        }
        SDL_FreeSurface(full);
        SDL_FreeSurface(shot);
        return ok;
    }

    SDL_Window* window_;  // null offscreen
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SoftwareCopies> copies_;  // made with the renderer
    SDL_Surface* surface_;                    // offscreen target, or null for a window
    std::shared_ptr<FileReader> reader_;
    std::string contentDir_;
    std::string fontPath_;
    std::string fallbackFontPath_;        // tried once if the chosen font will not do
    std::shared_ptr<RasterCache> cache_;  // shared with the rasters under way

    float scale_ = 1, lastScale_ = 1;
    uint64_t frame_ = 0;
    uint64_t lastTextureId_ = 0;

    // This frame's draws and the last frame's, as drawn on the target.
    std::vector<DrawCall> calls_, lastCalls_;
    size_t callCount_ = 0, lastCallCount_ = 0;
    std::vector<char> same_;
    std::vector<SDL_Rect> presentRects_;  // what a partial frame drew, on the window
    Color clear_, lastClear_;
    bool repaintAll_ = true;
    Damage damage_{PixelRect{0, 0, kCanvasW, kCanvasH}};
    bool inFrame_ = false;
    std::string pendingShot_;

    std::unordered_map<std::string, Picture> pictures_;
    struct PendingRaster {
        std::string path;
        int w, h;
        std::future<Raster> raster;
    };
    std::vector<PendingRaster> pending_;
    std::unordered_set<std::string> foreseen_;  // picture@size prepared ahead or found kept
    std::unordered_set<std::string> failedPictures_;
    std::unordered_set<std::string> reportedDrawFailures_;
    size_t pictureBytes_ = 0;

    bool ttfReady_ = false;
    bool fontFailed_ = false;
    std::string fontData_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, std::vector<std::string>> layouts_;
    std::list<LineTexture> lines_;
    size_t lineBytes_ = 0;
    std::string layoutKey_, lineKey_;
    std::vector<Piece> uPieces_, vPieces_;
    std::unordered_map<std::string, std::list<LineTexture>::iterator> lineIndex_;
};

void setQualityHints() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1"); }

}  // namespace

std::unique_ptr<WindowGraphics> makeWindowGraphics(SDL_Window* window, std::shared_ptr<FileReader> reader,
                                                   const std::string& contentDir, const std::string& fontPath,
                                                   const std::string& cacheFolder) {
    setQualityHints();
    return std::make_unique<SdlGraphics>(window, nullptr, nullptr, std::move(reader), contentDir, fontPath,
                                         cacheFolder);
}

std::unique_ptr<Graphics> makeOffscreenGraphics(std::shared_ptr<FileReader> reader, const std::string& contentDir,
                                                const std::string& fontPath, const std::string& cacheFolder) {
    setQualityHints();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, Graphics::kCanvasW, Graphics::kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logLine(std::string("offscreen drawing unavailable: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        logLine(std::string("offscreen drawing unavailable: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlGraphics>(nullptr, renderer, surface, std::move(reader), contentDir, fontPath,
                                         cacheFolder);
}

}  // namespace tk::sdl
