// The one drawer of the game, over SDL_Renderer. The window and offscreen
// screenshots share it so that what a script captures is what a player
// sees. It records a frame's draws and, at the frame's end, has them
// painted; the pictures, the text and the painting are parts of their own.
#include "platform/sdl/sdl_graphics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_call_painter.h"
#include "platform/sdl/sdl_damage_painter.h"
#include "platform/sdl/sdl_draw_context.h"
#include "platform/sdl/sdl_draw_list.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/sdl/sdl_picture_cache.h"
#include "platform/sdl/sdl_png_writer.h"
#include "platform/sdl/sdl_soft_copies.h"
#include "platform/sdl/sdl_text_drawer.h"

#ifndef TRICKS_FONT
#define TRICKS_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace tk::sdl {

// The game ships a subset of the system font with exactly the characters it
// shows (tools/font_subset.py); the whole system font is the fallback.
std::string defaultFontPath() { return TRICKS_FONT; }
const char* const kShippedFont = "fonts/tricks.ttf";

namespace {

class SdlGraphics : public WindowGraphics {
public:
    // A window's drawer has its window and, until attach(), no renderer;
    // an offscreen one has its renderer and the surface it draws into.
    SdlGraphics(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* ownedSurface,
                std::shared_ptr<FileReader> reader, std::string contentDir, std::string fontPath,
                const std::string& cacheFolder)
        : window_(window), surface_(ownedSurface) {
        ctx_.contentDir = std::move(contentDir);
        if (fontPath.empty()) fontPath = ctx_.inContent(kShippedFont);
        std::string fallback = fontPath == defaultFontPath() ? std::string() : defaultFontPath();
        text_ = std::make_unique<TextDrawer>(ctx_, reader, std::move(fontPath), std::move(fallback));
        pictures_ = std::make_unique<PictureCache>(ctx_, std::move(reader), cacheFolder);
        painter_ = std::make_unique<CallPainter>(ctx_, *pictures_, *text_);
        damage_ = std::make_unique<DamagePainter>(ctx_, *painter_, surface_ != nullptr, window_ != nullptr);
        // The PNG loader initialises its library on first use, in shared
        // state: done here, on this thread, before any picture rasterises
        // on a thread of its own.
        IMG_Init(IMG_INIT_PNG);
        if (renderer) attach(renderer);
    }

    ~SdlGraphics() override {
        pictures_->dropPendingRasters();
        copies_.reset();  // its textures belong to the renderer
        ctx_.copies = nullptr;
        damage_.reset();
        painter_.reset();
        pictures_.reset();
        text_.reset();
        if (surface_) {  // offscreen: the renderer and its surface are ours
            SDL_DestroyRenderer(ctx_.renderer);
            SDL_FreeSurface(surface_);
        }
    }

    SdlGraphics(const SdlGraphics&) = delete;
    SdlGraphics& operator=(const SdlGraphics&) = delete;

    void attach(SDL_Renderer* renderer) override {
        ctx_.renderer = renderer;
        copies_ = std::make_unique<SoftwareCopies>(renderer, surface_, window_);
        ctx_.copies = copies_.get();
        damage_->repaintAll();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    void beginFrame(Color clear) override {
        ++ctx_.frame;
        inFrame_ = true;
        updateScale();
        if (!ctx_.renderer) return;
        copies_->beginFrame(ctx_.frame);
        clear_ = clear;
        calls_.beginFrame();
    }

    // The frame's draws are known only now: what differs from the frame
    // before is drawn again, the rest is left as it is on the target.
    void endFrame() override {
        inFrame_ = false;
        if (!ctx_.renderer) return;
        // What the frame before attach() foresaw and this one did not draw.
        resolvePendingDraws();
        pictures_->dropPendingRasters();
        pictures_->logCacheFaults();
        damage_->paintFrame(calls_, clear_);
        SDL_RenderFlush(ctx_.renderer);
        if (!pendingShot_.empty()) writePendingShot();
        pictures_->trim();
        copies_->endFrame();
    }

    void repaintAll() override { damage_->repaintAll(); }

    // After a frame drawn in part by the software renderer, only what was
    // drawn goes to the display (endFrame has run the renderer's queue).
    void present() override {
        if (!ctx_.renderer) return;
        const std::vector<SDL_Rect>& rects = damage_->presentRects();
        if (rects.empty()) {
            SDL_RenderPresent(ctx_.renderer);
            return;
        }
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }

    bool drawPicture(const std::string& resourcePath, const DrawQuad& q, Color tint, Vec2 uvOffset,
                     Vec2 uvScale) override {
        PictureCache::Picture* pic = pictures_->picture(resourcePath);
        if (!pic) return false;
        const Stretch st = stretchOf(q, uvScale);
        if (st.w <= 0 || st.h <= 0 || tint.a == 0) return true;
        if (!ctx_.renderer) {
            pictures_->startRaster(resourcePath, *pic, st);
            return true;
        }
        // A picture not rasterised at this size yet starts on a thread of
        // its own, beside the frame's others, and is taken at the frame's end.
        const PictureCache::TextureRef* t = pictures_->readyTexture(*pic, st);
        if (!t) pictures_->startRaster(resourcePath, *pic, st);
        DrawCall& c = calls_.next(DrawCall::Kind::Picture, q, tint);
        c.str.assign(resourcePath);
        c.uvOffset = uvOffset;
        c.uvScale = uvScale;
        c.texture = t ? t->id : 0;
        c.bounds = quadBounds(q);
        return true;
    }

    void beginForesight() override { pictures_->beginForesight(); }
    void forgetForeseen() override { pictures_->forgetForeseen(); }
    bool foreseeing() const override { return pictures_->foreseeing(); }
    // A picture that may be drawn soon is rasterised into the disk cache
    // at the size it would be drawn, so that the frame that shows it only
    // reads it back.
    bool foresee(const std::string& resourcePath, const DrawQuad& q, Vec2 uvScale) override {
        return pictures_->foresee(resourcePath, stretchOf(q, uvScale));
    }

    void fillQuad(const DrawQuad& q, Color color) override {
        if (color.a == 0 || !ctx_.renderer) return;
        calls_.next(DrawCall::Kind::Fill, q, color).bounds = quadBounds(q);
    }

    void drawText(const std::string& utf8, const DrawQuad& box, const TextStyle& style) override {
        if (utf8.empty() || style.color.a == 0 || !text_->canDraw(style.size)) return;
        if (!ctx_.renderer) {  // the layout is what can be done ahead
            text_->layOut(utf8, box, style);
            return;
        }
        DrawCall& c = calls_.next(DrawCall::Kind::Text, box, style.color);
        c.str.assign(utf8);
        c.style = style;
        // The same text in the same place as last frame covers the same
        // pixels: its lines need not be laid out and looked up again.
        const size_t at = calls_.size() - 1;
        if (!damage_->repaintingAll() && at < calls_.lastSize() && c.sameAs(calls_.last(at))) {
            c.bounds = calls_.last(at).bounds;
            return;
        }
        const PixelRect lines = text_->bounds(c.str, box, style);
        c.bounds = lines.empty() ? lines : turnedBounds(lines, box);
    }

    int measureText(const std::string& utf8, int size) override { return text_->measure(utf8, size); }

    bool savePng(const std::string& filePath) override {
        // A window's back buffer is gone once presented, and a frame being
        // drawn is not finished: both wait for the end of a frame.
        if (inFrame_ || !surface_) {
            pendingShot_ = filePath;
            return true;
        }
        return writeFramePng(ctx_.renderer, surface_, filePath);
    }

private:
    // The frame's pictures that were not ready when drawn get their
    // textures, from the rasters started for them: first those whose
    // rasters are done, while the others (a background above all) finish.
    void resolvePendingDraws() {
        resolved_.assign(calls_.size(), 0);
        for (const bool onlyDone : {true, false}) {
            for (size_t i = 0; i < calls_.size(); ++i) {
                DrawCall& c = calls_[i];
                if (c.kind != DrawCall::Kind::Picture || c.texture != 0 || resolved_[i]) continue;
                const Stretch st = stretchOf(c.q, c.uvScale);
                if (onlyDone && !pictures_->rasterDone(c.str, st)) continue;
                resolved_[i] = 1;
                const PictureCache::TextureRef* t = pictures_->textureFor(c.str, st);
                if (t) c.texture = t->id;
            }
        }
    }

    void writePendingShot() {
        const std::string path = std::move(pendingShot_);
        pendingShot_.clear();
        if (!writeFramePng(ctx_.renderer, surface_, path))
            logLine("screenshot failed: " + path + " (" + SDL_GetError() + ")");
    }

    void updateScale() {
        float sx = 1, sy = 1;
        if (ctx_.renderer) {
            SDL_RenderGetScale(ctx_.renderer, &sx, &sy);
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
        ctx_.scale = std::min(sx, sy);
        if (!(ctx_.scale > 0.01f)) ctx_.scale = 1;
        if (ctx_.scale != lastScale_) {
            lastScale_ = ctx_.scale;
            damage_->repaintAll();
            text_->scaleChanged();
        }
    }

    SDL_Window* window_;    // null offscreen
    SDL_Surface* surface_;  // offscreen target, or null for a window
    DrawContext ctx_;
    std::unique_ptr<SoftwareCopies> copies_;  // made with the renderer
    std::unique_ptr<TextDrawer> text_;
    std::unique_ptr<PictureCache> pictures_;
    std::unique_ptr<CallPainter> painter_;
    std::unique_ptr<DamagePainter> damage_;

    float lastScale_ = 1;
    DrawList calls_;
    std::vector<char> resolved_;  // resolvePendingDraws's, kept from frame to frame
    Color clear_;
    bool inFrame_ = false;
    std::string pendingShot_;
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
