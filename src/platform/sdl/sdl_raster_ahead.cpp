#include "platform/sdl/sdl_raster_ahead.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/sdl_raster_cache.h"
#include "platform/sdl/sdl_rasteriser.h"

namespace tk::sdl {

namespace {

// 90 rows of the canvas's width: a band of a busy 960x540 background takes
// a few milliseconds, so that a picture the frame takes over stops costing
// the worker's core soon after.
constexpr int kBandPixels = 960 * 90;

}  // namespace

int RasterAhead::bandRows(int width) { return std::clamp(kBandPixels / std::max(1, width), 1, 90); }

RasterAhead::RasterAhead(std::shared_ptr<RasterCache> cache, bool onThread)
    : cache_(std::move(cache)), onThread_(onThread) {}

RasterAhead::~RasterAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void RasterAhead::add(uint64_t content, std::string svg, int w, int h) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!handedIn_.insert({content, w, h}).second) return;
        waiting_.push_back({{content, w, h}, std::move(svg)});
        if (onThread_ && !worker_.joinable()) worker_ = std::thread(&RasterAhead::work, this);
    }
    wake_.notify_one();
}

void RasterAhead::drop(uint64_t content, int w, int h) {
    const Key key{content, w, h};
    std::lock_guard<std::mutex> lock(mutex_);
    handedIn_.insert(key);
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.key == key; }),
                   waiting_.end());
    if (underWay_ && currentKey_ == key) dropCurrent_ = true;
}

void RasterAhead::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
    handedIn_.clear();
    dropCurrent_ = underWay_;
}

bool RasterAhead::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.empty() && !underWay_;
}

// Until told to stop, one step after another while there is work; what
// the work took is given back before waiting for more.
void RasterAhead::work() {
    bool worked = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (worked && !stop_ && !underWay_ && waiting_.empty()) {
                lock.unlock();
                giveBackFreedMemory();
                worked = false;
                lock.lock();
            }
            wake_.wait(lock, [&] { return stop_ || underWay_ || !waiting_.empty(); });
            if (stop_) return;
        }
        worked = step() || worked;
    }
}

bool RasterAhead::step() {
    if (dropped()) {
        current_.reset();
        return true;
    }
    if (!current_) {  // parsed, and on to its first band
        if (!startNext()) return false;
        if (!current_) return true;  // kept already, or no picture
    }
    if (current_->done()) {  // a large raster is kept in a step of its own
        finish();
        return true;
    }
    const int rows = bandRows(current_->width());
    if (!current_->rasteriseRows(rows)) {  // out of memory: the frame will say
        current_.reset();
        settle();
        return true;
    }
    if (current_->done() && current_->height() <= rows) finish();  // a small one at once
    return true;
}

// The picture under way given up since the last step: no longer under way.
bool RasterAhead::dropped() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dropCurrent_) return false;
    dropCurrent_ = false;
    underWay_ = false;
    return true;
}

// The first picture waiting is parsed, unless the cache holds it already;
// false when none is waiting.
bool RasterAhead::startNext() {
    Job job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.empty()) return false;
        job = std::move(waiting_.front());
        waiting_.pop_front();
        currentKey_ = job.key;
        underWay_ = true;
    }
    const auto& [content, w, h] = job.key;
    if (!cache_->has(content, w, h)) current_ = std::make_unique<StepwiseRaster>(job.svg, w, h);
    if (!current_ || current_->failed()) {  // kept already, or no picture: the frame will say
        current_.reset();
        settle();
    }
    return true;
}

// Nothing under way any more, nor to be given up.
void RasterAhead::settle() {
    std::lock_guard<std::mutex> lock(mutex_);
    underWay_ = false;
    dropCurrent_ = false;
}

// Kept whole, unless the frame wanted it meanwhile and made its own.
void RasterAhead::finish() {
    SDL_Surface* raster = current_->take();
    current_.reset();
    Key key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        key = currentKey_;
        const bool keep = !dropCurrent_;
        dropCurrent_ = false;
        underWay_ = false;
        if (!keep) {
            SDL_FreeSurface(raster);
            return;
        }
    }
    cache_->store(std::get<0>(key), raster);
    SDL_FreeSurface(raster);
}

}  // namespace tk::sdl
