#include "platform/sdl/sdl_picture_cache.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/picture_check.h"
#include "platform/sdl/sdl_raster_ahead.h"
#include "platform/sdl/sdl_raster_cache.h"
#include "platform/sdl/sdl_soft_copies.h"
#include "platform/tasks.h"

namespace tk::sdl {

namespace {

constexpr int kCanvasW = Graphics::kCanvasW;
constexpr int kCanvasH = Graphics::kCanvasH;

// Texture memory kept for pictures, in canvases' worth of pixels at the
// drawing scale: about the screen shown, so that a level's pictures go
// soon after the player leaves it. Past it the least recently drawn go, to
// be rasterised again (or read back from the disk cache) should they be
// shown again.
constexpr float kPictureBudgetCanvases = 2;
// A picture larger than this in either direction is rasterised smaller and
// stretched; GPUs refuse bigger textures.
constexpr int kMaxTextureSide = 4096;
// Nor is a picture rasterised at more pixels than this many screens: one
// drawn far larger than the screen is seen only in part, and its raster
// would cost memory and time for nothing.
constexpr float kMaxRasterCanvases = 4;
// A picture needs few sizes at once; past this many the oldest extra go.
constexpr size_t kMaxSizesAPicture = 3;
// Where a worker rasterises ahead, a frame with nothing to draw reads the
// files of pictures to hand it for about this long: a few files, where one
// a frame would leave the worker waiting on the frames.
constexpr std::chrono::microseconds kForesightReading{1000};

const char* extensionOf(const PictureCache::Picture& pic) { return pic.svg ? ".svg" : ".png"; }

}  // namespace

PictureCache::PictureCache(const DrawContext& ctx, std::shared_ptr<FileReader> reader, const std::string& cacheFolder)
    : ctx_(ctx),
      reader_(std::move(reader)),
      cache_(std::make_shared<RasterCache>(cacheFolder)),
      ahead_(std::make_unique<RasterAhead>(cache_, true)) {}

PictureCache::~PictureCache() {
    dropPendingRasters();
    for (auto& [path, pic] : pictures_)
        for (auto& t : pic.textures) SDL_DestroyTexture(t.tex);
}

PictureCache::Picture* PictureCache::picture(const std::string& path) {
    if (auto it = pictures_.find(path); it != pictures_.end()) return &it->second;
    if (failedPictures_.count(path)) return nullptr;
    return readPicture(path);
}

PictureCache::Picture* PictureCache::readPicture(const std::string& path) {
    const std::string base = ctx_.inContent(path);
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
        failPicture(path, "picture refused: " + path + extensionOf(pic) + " (" + fault + ")");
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

void PictureCache::failPicture(const std::string& path, const std::string& line) {
    failedPictures_.insert(path);
    logLine(line);
}

void PictureCache::logFailureOnce(const std::string& path, const std::string& line) {
    if (reportedDrawFailures_.insert(path).second) logLine(line);
}

// The texture size for drawing the whole picture at about wantW x wantH
// output pixels: SVGs by size bucket (steps of 2^(1/4)), within
// kMaxRasterCanvases of the screen's pixels, any other picture at its own
// size.
PictureCache::TextureSize PictureCache::sizeFor(const Picture& pic, float wantW, float wantH) const {
    TextureSize s;
    s.w = pic.naturalW;
    s.h = pic.naturalH;
    if (!pic.svg) return s;
    const int side = std::max(pic.naturalW, pic.naturalH);
    const float screenPixels = kCanvasW * ctx_.scale * kCanvasH * ctx_.scale;
    const float naturalPixels = static_cast<float>(pic.naturalW) * static_cast<float>(pic.naturalH);
    const float maxScale = std::min(static_cast<float>(kMaxTextureSide) / side,
                                    std::sqrt(kMaxRasterCanvases * screenPixels / naturalPixels));
    s.needed = std::clamp(std::max(wantW / pic.naturalW, wantH / pic.naturalH), 1.f / side, maxScale);
    s.bucket = std::min(std::pow(2.f, std::ceil(std::log2(s.needed) * 4 - 1e-3f) / 4), maxScale);
    s.w = std::max(1, static_cast<int>(std::ceil(pic.naturalW * s.bucket)));
    s.h = std::max(1, static_cast<int>(std::ceil(pic.naturalH * s.bucket)));
    return s;
}

// Any texture up to twice too large will do.
PictureCache::TextureRef* PictureCache::readyTexture(Picture& pic, const Stretch& st) {
    const TextureSize size = sizeFor(pic, st.wantW(ctx_.scale), st.wantH(ctx_.scale));
    TextureRef* best = nullptr;
    for (auto& t : pic.textures) {
        if (pic.svg && (t.scale < size.needed * 0.999f || t.scale > size.needed * 2)) continue;
        if (!best || t.scale < best->scale) best = &t;
    }
    if (best) best->lastUsed = ctx_.frame;
    return best;
}

const PictureCache::TextureRef* PictureCache::textureFor(const std::string& path, const Stretch& st) {
    Picture* found = picture(path);
    if (!found) return nullptr;
    Picture& pic = *found;
    if (TextureRef* t = readyTexture(pic, st)) return t;
    const TextureSize size = sizeFor(pic, st.wantW(ctx_.scale), st.wantH(ctx_.scale));
    // A raster started without the file's bytes that the disk cache did
    // not have is made here.
    Raster r;
    if (!takeRaster(path, size.w, size.h, r) || r.uncached) {
        if (pic.data.empty() && !readAgain(path, pic)) return nullptr;
        rasterisedByTheFrame(pic, size);
        r = rasteriseVia(cache_, pic.data, pic.hash, pic.svg, size.w, size.h);
    }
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
    return keepTexture(path, pic, r, size);
}

// With SDL's software renderer, pictures are drawn from textures in the
// target's own format (opaque ones) or in the one our row blender reads.
TextureFormats PictureCache::textureFormats() const {
    if (!ctx_.copies || !ctx_.copies->software()) return {};
    return {ctx_.copies->targetFormat(), SDL_PIXELFORMAT_ARGB8888};
}

// The picture's bytes, let go once a texture was made, are read again for
// another size; the file may have changed since it was walked.
bool PictureCache::readAgain(const std::string& path, Picture& pic) {
    ContentFile bytes = reader_->readFile(ctx_.inContent(path) + extensionOf(pic), ContentKind::picture);
    if (!bytes) {
        logFailureOnce(path, !bytes.refusal.empty() ? bytes.refusal : "picture missing: " + path);
        return false;
    }
    if (const std::string fault = pic.svg ? svgFault(*bytes) : pngFault(*bytes); !fault.empty()) {
        logFailureOnce(path, "picture refused: " + path + extensionOf(pic) + " (" + fault + ")");
        return false;
    }
    pic.data = std::move(*bytes);
    pic.hash = contentHash(pic.data.data(), pic.data.size());
    return true;
}

// The raster becomes a texture of the picture, counted in the budget.
const PictureCache::TextureRef* PictureCache::keepTexture(const std::string& path, Picture& pic, Raster& r,
                                                          const TextureSize& size) {
    prepareForTexture(r, textureFormats());
    const bool opaque = r.opaque;
    const MadeTexture made = makeTexture(ctx_, r.surface);
    if (!made.tex) {
        logFailureOnce(path, "picture too large to draw: " + path + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    std::string().swap(pic.data);
    pic.textures.push_back({made.tex, made.w, made.h, size.bucket, ctx_.frame, ++lastTextureId_, opaque});
    pictureBytes_ += pic.textures.back().bytes();
    if (pic.textures.size() > kMaxSizesAPicture) {
        auto oldest =
            std::min_element(pic.textures.begin(), pic.textures.end() - 1,
                             [](const TextureRef& a, const TextureRef& b) { return a.lastUsed < b.lastUsed; });
        dropTexture(pic.textures, oldest);
    }
    return &pic.textures.back();
}

const PictureCache::TextureRef* PictureCache::texture(const std::string& path, uint64_t id) const {
    auto it = pictures_.find(path);
    if (it == pictures_.end()) return nullptr;
    for (const TextureRef& t : it->second.textures)
        if (t.id == id) return &t;
    return nullptr;
}

// A picture's texture goes, with the copies made of it and its share of
// the budget.
void PictureCache::dropTexture(std::vector<TextureRef>& textures, std::vector<TextureRef>::iterator it) {
    pictureBytes_ -= it->bytes();
    ctx_.copies->forget(it->tex);
    SDL_DestroyTexture(it->tex);
    textures.erase(it);
}

void PictureCache::startRaster(const std::string& path, const Picture& pic, const Stretch& st) {
    // A picture whose bytes were let go is read again on this thread
    // when the cache does not have it.
    if (pic.data.empty() && !(pic.svg && cache_->enabled())) return;
    const TextureSize size = sizeFor(pic, st.wantW(ctx_.scale), st.wantH(ctx_.scale));
    for (const PendingRaster& p : pending_)
        if (p.path == path && p.w == size.w && p.h == size.h) return;
    rasterisedByTheFrame(pic, size);
    // Before a renderer the formats are not known yet: the frame that
    // takes the raster prepares it.
    auto raster = startKeptTask(rasteriseForTexture, cache_, pic.data, pic.hash, pic.svg, size.w, size.h,
                                ctx_.renderer != nullptr, textureFormats());
    pending_.push_back({path, size.w, size.h, std::move(raster)});
}

bool PictureCache::rasterDone(const std::string& path, const Stretch& st) const {
    auto it = pictures_.find(path);
    if (it == pictures_.end()) return false;
    const TextureSize size = sizeFor(it->second, st.wantW(ctx_.scale), st.wantH(ctx_.scale));
    for (const PendingRaster& p : pending_)
        if (p.path == path && p.w == size.w && p.h == size.h) return taskReady(p.raster);
    return false;
}

// The raster started for this size, once it is done; false if none was.
bool PictureCache::takeRaster(const std::string& path, int w, int h, Raster& out) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->path != path || it->w != w || it->h != h) continue;
        out = it->raster.get();
        pending_.erase(it);
        return true;
    }
    return false;
}

void PictureCache::dropPendingRasters() {
    for (PendingRaster& p : pending_)
        if (SDL_Surface* s = p.raster.get().surface) SDL_FreeSurface(s);
    pending_.clear();
}

// The disk cache is the frame's to read back from: rasterising ahead is
// worth nothing without it. A call reads the picture's file, or hands the
// picture to the worker. Without threads, a call rasterises the picture
// whole, in the idle frame itself: a part of one a frame (measured in the
// browser) left a level's pictures half prepared when the player clicked,
// so that the frame rasterised them again, and went on with the other
// levels' pictures in the level's own frames, starving the sound.
bool PictureCache::foresee(const std::string& path, const Stretch& st) {
    if (!ctx_.renderer || !cache_->enabled()) return false;
    const bool known = pictures_.count(path) > 0;
    Picture* pic = picture(path);
    if (!known) {
        foresightFoundWork_ = foresightFoundWork_ || pic != nullptr;
        return pic && foresightSpent();
    }
    if (!pic || !pic->svg || pic->data.empty()) return false;
    if (st.w <= 0 || st.h <= 0) return false;
    forgetForeseenAtAnotherScale();
    const TextureSize size = sizeFor(*pic, st.wantW(ctx_.scale), st.wantH(ctx_.scale));
    if (!foreseen_.insert(path + '@' + std::to_string(size.w) + 'x' + std::to_string(size.h)).second)
        return false;  // seen to already
    if (cache_->has(pic->hash, size.w, size.h)) return false;
    foresightFoundWork_ = true;
    if (!kTasksHaveThreads) {
        rasteriseInto(*cache_, *pic, size);
        return true;
    }
    ahead_->add(pic->hash, pic->data, size.w, size.h);
    return false;  // the worker costs the frame nothing
}

void PictureCache::rasteriseInto(RasterCache& cache, const Picture& pic, const TextureSize& size) {
    const Raster r = rasterise(pic.data, true, size.w, size.h);
    if (!r.surface) return;
    cache.store(pic.hash, r.surface);
    SDL_FreeSurface(r.surface);
}

void PictureCache::forgetForeseen() {
    foreseen_.clear();
    ahead_->clear();
}

void PictureCache::beginForesight() {
    foresightBegan_ = std::chrono::steady_clock::now();
    foresightFoundWork_ = false;
}

bool PictureCache::foreseeing() const { return foresightFoundWork_ || !ahead_->idle(); }

// Without threads every step is the frame's one step.
bool PictureCache::foresightSpent() const {
    return !kTasksHaveThreads || std::chrono::steady_clock::now() - foresightBegan_ >= kForesightReading;
}

// The frame needs the picture now: a preparation of it under way would
// only come second, so it goes. (Without threads the frame could finish
// it instead, sparing the bands done of that one picture, but at the price
// of a second way for a raster to reach a texture, and the raster the frame
// makes is whole either way.)
void PictureCache::rasterisedByTheFrame(const Picture& pic, const TextureSize& size) {
    if (pic.svg && cache_->enabled()) ahead_->drop(pic.hash, size.w, size.h);
}

// Pictures foreseen at the sizes of another drawing scale are not drawn at
// those any more: what is waiting goes, and they are foreseen anew.
void PictureCache::forgetForeseenAtAnotherScale() {
    if (ctx_.scale == foreseenScale_) return;
    foreseenScale_ = ctx_.scale;
    forgetForeseen();
}

void PictureCache::logCacheFaults() {
    for (const std::string& line : cache_->takeFaults()) logLine(line);
}

size_t PictureCache::budget() const {
    const float canvas = kCanvasW * ctx_.scale * kCanvasH * ctx_.scale * 4;
    return static_cast<size_t>(kPictureBudgetCanvases * canvas);
}

void PictureCache::trim() {
    const size_t most = budget();
    if (pictureBytes_ <= most) return;
    struct Entry {
        uint64_t lastUsed;
        Picture* pic;
        SDL_Texture* tex;
    };
    std::vector<Entry> all;
    for (auto& [path, pic] : pictures_)
        for (auto& t : pic.textures)
            if (t.lastUsed != ctx_.frame) all.push_back({t.lastUsed, &pic, t.tex});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
    const size_t before = pictureBytes_;
    for (const Entry& e : all) {
        if (pictureBytes_ <= most * 3 / 4) break;
        auto& v = e.pic->textures;
        auto it = std::find_if(v.begin(), v.end(), [&](const TextureRef& t) { return t.tex == e.tex; });
        dropTexture(v, it);
    }
    if (before - pictureBytes_ >= kCanvasW * kCanvasH * 4) giveBackFreedMemory();
}

}  // namespace tk::sdl
