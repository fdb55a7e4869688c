// Inside platform/sdl/ only. The pictures the drawer has read and the
// textures rasterised from them, at the sizes they are drawn, within a
// budget of texture memory: a picture's file is read and checked once,
// rasterised on threads of its own beside the frame (or read back from
// the disk cache), and its textures least recently drawn go when the
// budget is passed, to be made again should they be drawn again.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl/sdl_draw_context.h"
#include "platform/sdl/sdl_draw_list.h"
#include "platform/sdl/sdl_rasteriser.h"

namespace tk::sdl {

class RasterAhead;
class RasterCache;

class PictureCache {
public:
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

    // cacheFolder: where rasters are kept from run to run; empty: nowhere.
    PictureCache(const DrawContext& ctx, std::shared_ptr<FileReader> reader, const std::string& cacheFolder);
    // Its textures go with it; the software copies made of them must have
    // gone before.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture at a resource path, read and checked on first use; null
    // (logged once) when it is missing or refused.
    Picture* picture(const std::string& path);
    // A texture of the picture already made, fit for drawing it stretched
    // so; null when there is none yet.
    TextureRef* readyTexture(Picture& pic, const Stretch& st);
    // Starts rasterising the picture on a thread of its own at the size it
    // is drawn stretched so (before a renderer, at the size the window will
    // want).
    void startRaster(const std::string& path, const Picture& pic, const Stretch& st);
    // A texture of the picture for drawing it stretched so: one made
    // already, the raster started for it, or one read from the disk cache
    // or rasterised now. Null when the picture cannot be drawn.
    const TextureRef* textureFor(const std::string& path, const Stretch& st);
    // Whether the raster started for drawing the picture stretched so is
    // done, so that taking it would not wait; false when none was started.
    bool rasterDone(const std::string& path, const Stretch& st) const;
    // The texture of the picture with that id, if it is still kept.
    const TextureRef* texture(const std::string& path, uint64_t id) const;
    // A frame with nothing to draw begins calling foresee().
    void beginForesight();
    // What was handed on and is not prepared yet goes (the worker gives up
    // the picture under way after its band), and every picture may be
    // handed on again.
    void forgetForeseen();
    // Rasterises a picture that may be drawn soon into the disk cache: on
    // a worker of its own where there are threads, whole in the call where
    // there are none; true when the call took work.
    bool foresee(const std::string& path, const Stretch& st);
    // Whether the calls since beginForesight() found work, or what they
    // handed on is still being prepared.
    bool foreseeing() const;

    // The rasters started and not taken by the frame's end are let go.
    void dropPendingRasters();
    // Logs what went wrong with the disk cache since the last call.
    void logCacheFaults();
    // Textures not drawn in this frame go, oldest first, while over budget.
    void trim();

private:
    struct TextureSize {
        float needed = 1, bucket = 1;
        int w = 0, h = 0;
    };
    struct PendingRaster {
        std::string path;
        int w, h;
        std::future<Raster> raster;
    };

    Picture* readPicture(const std::string& path);
    bool readAgain(const std::string& path, Picture& pic);
    const TextureRef* keepTexture(const std::string& path, Picture& pic, Raster& r, const TextureSize& size);
    TextureFormats textureFormats() const;
    TextureSize sizeFor(const Picture& pic, float wantW, float wantH) const;
    bool takeRaster(const std::string& path, int w, int h, Raster& out);
    void dropTexture(std::vector<TextureRef>& textures, std::vector<TextureRef>::iterator it);
    void failPicture(const std::string& path, const std::string& line);
    void logFailureOnce(const std::string& path, const std::string& line);
    void rasterisedByTheFrame(const Picture& pic, const TextureSize& size);
    static void rasteriseInto(RasterCache& cache, const Picture& pic, const TextureSize& size);
    void forgetForeseenAtAnotherScale();
    bool foresightSpent() const;
    size_t budget() const;

    const DrawContext& ctx_;
    std::shared_ptr<FileReader> reader_;
    std::shared_ptr<RasterCache> cache_;  // shared with the rasters under way
    std::unordered_map<std::string, Picture> pictures_;
    std::vector<PendingRaster> pending_;
    std::unique_ptr<RasterAhead> ahead_;
    std::unordered_set<std::string> foreseen_;  // picture@size prepared ahead or found kept
    float foreseenScale_ = 0;                   // the drawing scale of their sizes
    std::chrono::steady_clock::time_point foresightBegan_;
    bool foresightFoundWork_ = false;
    std::unordered_set<std::string> failedPictures_;
    std::unordered_set<std::string> reportedDrawFailures_;
    size_t pictureBytes_ = 0;
    uint64_t lastTextureId_ = 0;
};

}  // namespace tk::sdl
