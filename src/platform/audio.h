// Sound output as the engine needs it: clips by resource path, one channel a
// source. A driver that cannot open a device plays nothing and says so once.
#pragma once
#include <string>

namespace tk {

// The player switches music and effects on and off separately.
enum class SoundGroup { effects, music };

class Audio {
public:
    virtual ~Audio() = default;
    // Starts a clip from its beginning; returns a handle (>= 0) or -1.
    // A clip of a group that is switched off still starts, silent, so the
    // game's own account of what played does not depend on the switches.
    virtual int play(const std::string& resourcePath, bool loop, float volume, SoundGroup group) = 0;
    virtual void stop(int handle) = 0;
    virtual void pauseAll(bool paused) = 0;
    // With fade, music fades out or in over a moment (a switch the player
    // flips); without, the change is immediate (restored at start-up).
    // Effects always change at once.
    virtual void setGroupOn(SoundGroup group, bool on, bool fade) {
        (void)fade;
        groupOn_[index(group)] = on;
    }
    bool groupOn(SoundGroup group) const { return groupOn_[index(group)]; }
    // Once a frame with the real frame time: carries fades along.
    virtual void update(float /*realSeconds*/) {}

private:
    static int index(SoundGroup g) { return g == SoundGroup::music ? 1 : 0; }
    bool groupOn_[2] = {true, true};
};

// Plays nothing; used headless and as the fallback when no device opens.
class SilentAudio : public Audio {
public:
    int play(const std::string&, bool, float, SoundGroup) override { return -1; }
    void stop(int) override {}
    void pauseAll(bool) override {}
};

}  // namespace tk
