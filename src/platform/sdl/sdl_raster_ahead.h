// Inside platform/sdl/ only. Pictures that may be drawn soon, rasterised
// into the disk cache before they are wanted, one at a time in the order
// they were handed in, so that the frame that shows them only reads them
// back. One worker of its own does it beside the frames, a band of rows a
// step, so that a picture the frame takes over is given up within a band;
// made without one (the tests), the owner's calls of step() do the steps.
// A picture already kept in the cache, or handed in before, is not
// rasterised again.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace tk::sdl {

class RasterCache;
class StepwiseRaster;

class RasterAhead {
public:
    // onThread: a worker thread does the work (started with the first
    // picture handed in); otherwise the owner's calls of step() do.
    RasterAhead(std::shared_ptr<RasterCache> cache, bool onThread);
    // What is under way stops after its band; the worker is joined.
    ~RasterAhead();
    RasterAhead(const RasterAhead&) = delete;
    RasterAhead& operator=(const RasterAhead&) = delete;

    // The SVG whose file hashes to `content`, to be kept at w x h.
    void add(uint64_t content, std::string svg, int w, int h);
    // One band of the picture under way, the keeping of one whose bands
    // are all in, or the start of the next; true when that took work. Only
    // for an owner without a worker.
    bool step();
    // The frame rasterises that picture itself: its preparation goes, and
    // it is not taken up again.
    void drop(uint64_t content, int w, int h);
    // Everything handed in goes (the sizes the pictures are drawn at have
    // changed): handed in again, they are prepared anew.
    void clear();
    // Nothing waiting or under way.
    bool idle() const;

    // Rows a step rasterises of a picture so wide: 90 rows of the canvas's
    // width, a sixth of its pixels.
    static int bandRows(int width);

private:
    using Key = std::tuple<uint64_t, int, int>;
    struct Job {
        Key key;
        std::string svg;
    };

    void work();
    bool startNext();
    bool dropped();
    void settle();
    void finish();

    std::shared_ptr<RasterCache> cache_;
    const bool onThread_;
    std::unique_ptr<StepwiseRaster> current_;  // the stepping thread's alone

    mutable std::mutex mutex_;  // guards what follows
    Key currentKey_{};          // written by the stepping thread
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    std::set<Key> handedIn_;
    bool underWay_ = false;
    bool dropCurrent_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace tk::sdl
