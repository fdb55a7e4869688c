// Our sounds are synthesised, not recorded: a sound resource may be a small
// JSON patch (content/sounds/*.json) that this renders to 16-bit PCM.
#pragma once
#include <atomic>
#include <cstdint>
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

// A RIFF/WAVE file image of the sound (for SDL_mixer's loaders).
std::string toWav(const PcmSound& s);

}  // namespace tk
