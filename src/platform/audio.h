// Sound output as the engine needs it: clips by resource path, one channel a
// source. A driver that cannot open a device plays nothing and says so once.
#pragma once
#include <string>

namespace tk {

class Audio {
public:
    virtual ~Audio() = default;
    // Starts a clip from its beginning; returns a handle (>= 0) or -1.
    virtual int play(const std::string& resourcePath, bool loop, float volume) = 0;
    virtual void stop(int handle) = 0;
    virtual void pauseAll(bool paused) = 0;
};

// Plays nothing; used headless and as the fallback when no device opens.
class SilentAudio : public Audio {
public:
    int play(const std::string&, bool, float) override { return -1; }
    void stop(int) override {}
    void pauseAll(bool) override {}
};

}  // namespace tk
