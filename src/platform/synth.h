// Our sounds are synthesised, not recorded: a sound resource may be a small
// JSON patch (content/sounds/*.json) that this renders to 16-bit PCM.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {

struct PcmSound {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
};

// Parses a patch and renders it; on a malformed patch returns false and sets
// error to a one-line reason. Rendering stops soon after *cancel turns true
// (quitting does not wait for a sound nobody will hear), with false and
// "cancelled".
bool synthesise(const std::string& patchJson, PcmSound& out, std::string& error,
                const std::atomic<bool>* cancel = nullptr);

// A patch synthesised a piece at a time as it plays, looping: the samples
// synthesise() gives, over and over, without ever holding them all.
class PatchStream {
public:
    // Null, with error set to a one-line reason, on a malformed patch.
    static std::unique_ptr<PatchStream> open(const std::string& patchJson, std::string& error);
    ~PatchStream();
    PatchStream(const PatchStream&) = delete;
    PatchStream& operator=(const PatchStream&) = delete;

    int sampleRate() const;
    // Samples of one pass (mono).
    std::size_t length() const;
    // The next count samples; past the end, the sound starts again.
    void read(int16_t* out, std::size_t count);

private:
    PatchStream();
    struct State;
    std::unique_ptr<State> s_;
};

// A RIFF/WAVE file image of the sound (for SDL_mixer's loaders).
std::string toWav(const PcmSound& s);

}  // namespace tk
