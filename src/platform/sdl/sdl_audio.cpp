// Sounds through SDL_mixer. Our clips are mostly synthesised from small
// patches, so a sound resource is tried as a patch first, then as a file.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/synth.h"

namespace tk::sdl {

namespace {

constexpr int kChannels = 32;
constexpr int kChannelBits = 5;  // a handle carries its channel in the low bits
constexpr float kMusicFadeSeconds = 0.6f;

class SdlAudio : public DeviceAudio {
public:
    SdlAudio(std::shared_ptr<FileReader> reader, std::string contentDir)
        : reader_(std::move(reader)), contentDir_(std::move(contentDir)) {}

    void openDevice() override {
        if (tried_) return;
        tried_ = true;
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                logLine(std::string("sound off: no audio (") + SDL_GetError() + ")");
                return;
            }
            ownsSubsystem_ = true;
        }
        Mix_Init(MIX_INIT_OGG);  // without it OGG files fail to load; WAV still works
        // Every clip of ours is mono: mixed in mono, a decoded clip takes
        // half the memory, and SDL spreads the mix over the speakers just as
        // the mixer would have spread each clip.
        if (Mix_OpenAudioDevice(44100, MIX_DEFAULT_FORMAT, 1, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
            logLine(std::string("sound off: no audio device (") + Mix_GetError() + ")");
            return;
        }
        Mix_AllocateChannels(kChannels);
        channelHandle_.assign(kChannels, -1);
        open_ = true;
    }

    ~SdlAudio() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (auto& [path, chunk] : chunks_)
                if (chunk) Mix_FreeChunk(chunk);
            Mix_CloseAudio();
        }
        if (tried_) Mix_Quit();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    int play(const std::string& resourcePath, bool loop, float volume, SoundGroup group) override {
        openDevice();
        if (!open_) return -1;
        Mix_Chunk* chunk = load(resourcePath);
        if (!chunk) return -1;
        // Pick the channel ourselves so its volume is set before it sounds.
        int channel = -1;
        for (int c = 0; c < kChannels; ++c)
            if (!Mix_Playing(c)) {
                channel = c;
                break;
            }
        if (channel < 0) return -1;  // all busy: dropping a sound beats cutting one off
        channels_[channel] = {std::clamp(volume, 0.f, 1.f), group};
        applyVolume(channel);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
        serial_ = (serial_ + 1) & ((1 << (30 - kChannelBits)) - 1);
        const int handle = (serial_ << kChannelBits) | channel;
        channelHandle_[channel] = handle;
        return handle;
    }

    void setGroupOn(SoundGroup group, bool on, bool fade) override {
        Audio::setGroupOn(group, on, fade);
        // Effects are short: they go silent at once; music fades in update().
        if (group == SoundGroup::effects) effectsGain_ = on ? 1.f : 0.f;
        else if (!fade) musicGain_ = on ? 1.f : 0.f;
        applyGroupVolume(group);
    }

    void update(float realSeconds) override {
        const float target = groupOn(SoundGroup::music) ? 1.f : 0.f;
        if (musicGain_ == target) return;
        const float step = realSeconds / kMusicFadeSeconds;
        musicGain_ = target > musicGain_ ? std::min(target, musicGain_ + step) : std::max(target, musicGain_ - step);
        applyGroupVolume(SoundGroup::music);
    }

    void stop(int handle) override {
        if (!open_ || handle < 0) return;
        const int channel = handle & (kChannels - 1);
        // The channel may since have finished and been given to another sound.
        if (channelHandle_[channel] == handle && Mix_Playing(channel)) Mix_HaltChannel(channel);
    }

    void pauseAll(bool paused) override {
        if (!open_) return;
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

private:
    struct ChannelSound {
        float volume = 1;
        SoundGroup group = SoundGroup::effects;
    };

    void applyVolume(int channel) {
        if (!open_) return;
        const ChannelSound& c = channels_[channel];
        const float gain = c.group == SoundGroup::music ? musicGain_ : effectsGain_;
        Mix_Volume(channel, static_cast<int>(c.volume * gain * MIX_MAX_VOLUME + 0.5f));
    }

    void applyGroupVolume(SoundGroup group) {
        for (int c = 0; c < kChannels; ++c)
            if (channels_[c].group == group) applyVolume(c);
    }

    Mix_Chunk* load(const std::string& path) {
        if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = decode(path);
        chunks_.emplace(path, chunk);  // failures too: they are logged once
        return chunk;
    }

    Mix_Chunk* decode(const std::string& path) {
        const std::string base = contentDir_.empty() ? path : contentDir_ + "/" + path;
        std::string bytes;
        if (auto patch = reader_->readFile(base + ".json")) {
            PcmSound pcm;
            std::string error;
            if (!synthesise(*patch, pcm, error)) {
                logLine("sound damaged: " + path + " (" + error + ")");
                return nullptr;
            }
            bytes = toWav(pcm);
        } else if (auto wav = reader_->readFile(base + ".wav")) {
            bytes = std::move(*wav);
        } else if (auto ogg = reader_->readFile(base + ".ogg")) {
            bytes = std::move(*ogg);
        } else {
            logLine("sound missing: " + path);
            return nullptr;
        }
        // The mixer decodes into its own buffer; ours can go afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) logLine("sound damaged: " + path + " (" + Mix_GetError() + ")");
        return chunk;
    }

    std::shared_ptr<FileReader> reader_;
    std::string contentDir_;
    bool ownsSubsystem_ = false;
    bool tried_ = false, open_ = false;
    int serial_ = 0;
    std::vector<int> channelHandle_;
    ChannelSound channels_[kChannels];
    float musicGain_ = 1, effectsGain_ = 1;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<DeviceAudio> makeAudio(std::shared_ptr<FileReader> reader, const std::string& contentDir) {
    return std::make_unique<SdlAudio>(std::move(reader), contentDir);
}

}  // namespace tk::sdl
