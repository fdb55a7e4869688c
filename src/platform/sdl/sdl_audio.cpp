// Sounds through SDL_mixer. Our clips are mostly synthesised from small
// patches, so a sound resource is tried as a patch first, then as a file.
// A clip is made ready on a thread of its own the first time it is asked
// for, and starts once it is. Looping music from a patch is not
// synthesised whole: it is synthesised a piece at a time as the device
// asks for it, so that no 20-second clip is made at start or held.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/synth.h"
#include "platform/tasks.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define TRICKS_QUIET_ALSA 1
#endif

namespace tk::sdl {

namespace {

constexpr int kChannels = 32;
constexpr float kMusicFadeSeconds = 0.6f;

#ifdef TRICKS_QUIET_ALSA
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card ALSA writes eight lines of its own to
// stderr while SDL probes it; our one line says all a player needs. The
// handler is set on the library SDL loads by the same name, which then
// stays loaded for the run so that a later load does not reset it.
void quietAlsa() {
#ifdef TRICKS_QUIET_ALSA
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;  // no ALSA: SDL will not use it either
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&ignoreAlsa);
#endif
}

void playSilently(const std::string& reason) { logLine("no sound device: the game plays silently (" + reason + ")"); }

class SdlAudio : public DeviceAudio {
public:
    SdlAudio(std::shared_ptr<FileReader> reader, std::string contentDir)
        : reader_(std::move(reader)), contentDir_(std::move(contentDir)) {}

    void openDevice() override {
        if (tried_) return;
        tried_ = true;
        quietAlsa();
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                playSilently(SDL_GetError());
                return;
            }
            ownsSubsystem_ = true;
        }
        Mix_Init(MIX_INIT_OGG);  // without it OGG files fail to load; WAV still works
        // Every clip of ours is mono: mixed in mono, a decoded clip takes
        // half the memory, and SDL spreads the mix over the speakers just as
        // the mixer would have spread each clip.
        if (Mix_OpenAudioDevice(44100, MIX_DEFAULT_FORMAT, 1, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
            playSilently(Mix_GetError());
            return;
        }
        Mix_AllocateChannels(kChannels);
        channelHandle_.assign(kChannels, -1);
        open_ = true;
    }

    ~SdlAudio() override {
        // Clips still being made are let go at once: the futures' waits in
        // the destruction of decoding_ are then short.
        cancel_->store(true);
        decoding_.clear();
        if (open_) {
            stopStreamed();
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
        if (tried_ && !open_) return -1;
        const int handle = nextHandle();
        if (group == SoundGroup::music && loop && !chunks_.count(resourcePath)) {
            playStreamed(handle, resourcePath, volume);
            return handle;
        }
        if (auto it = chunks_.find(resourcePath); it != chunks_.end() && open_)
            return it->second ? start(handle, it->second, loop, volume, group) : -1;
        if (!chunks_.count(resourcePath) && !decoding_.count(resourcePath))
            decoding_.emplace(resourcePath,
                              startTask(decodeClip, reader_, inContent(resourcePath), resourcePath, cancel_));
        waiting_.push_back({handle, resourcePath, loop, volume, group});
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
        startReadyClips();
        const float target = groupOn(SoundGroup::music) ? 1.f : 0.f;
        if (musicGain_ == target) return;
        const float step = realSeconds / kMusicFadeSeconds;
        musicGain_ = target > musicGain_ ? std::min(target, musicGain_ + step) : std::max(target, musicGain_ - step);
        applyGroupVolume(SoundGroup::music);
    }

    void stop(int handle) override {
        if (handle < 0) return;
        if (handle == streamed_.handle) stopStreamed();
        waiting_.erase(
            std::remove_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.handle == handle; }),
            waiting_.end());
        if (!open_) return;
        // The channel may since have finished and been given to another sound.
        for (int c = 0; c < kChannels; ++c)
            if (channelHandle_[c] == handle && Mix_Playing(c)) Mix_HaltChannel(c);
    }

    void pauseAll(bool paused) override {
        paused_ = paused;
        streamPaused_ = paused;
        if (!open_) return;
        if (paused) Mix_Pause(-1);
        else Mix_Resume(-1);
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
        if (group == SoundGroup::music) streamLevel_ = streamed_.volume * musicGain_;
    }

    // ---------- music played as it is synthesised ----------

    struct Opened {
        std::unique_ptr<PatchStream> stream;
        std::string fault;  // the patch's, when it is one
        bool patch = false;
    };

    // Runs on a thread of its own.
    static Opened openStream(std::shared_ptr<FileReader> reader, std::string base, std::string path) {
        Opened o;
        ContentFile file = reader->readFile(base + ".json", ContentKind::soundPatch);
        o.patch = file || !file.refusal.empty();
        if (!file) {
            o.fault = file.refusal;
            return o;
        }
        std::string error;
        o.stream = PatchStream::open(*file, error);
        if (!o.stream) o.fault = "sound damaged: " + path + " (" + error + ")";
        return o;
    }

    void playStreamed(int handle, const std::string& path, float volume) {
        stopStreamed();
        streamed_ = {handle, path, std::clamp(volume, 0.f, 1.f)};
        streamLevel_ = streamed_.volume * musicGain_;
        opening_ = startTask(openStream, reader_, inContent(path), path);
    }

    void stopStreamed() {
        if (hooked_) {
            Mix_HookMusic(nullptr, nullptr);  // waits for the device to let go of it
            hooked_ = false;
        }
        if (opening_.valid()) opening_.get();
        stream_.reset();
        streamed_ = {};
    }

    // The device plays samples just as the patch gives them: mono, 16-bit,
    // at the patch's rate. Otherwise the mixer must convert a whole clip.
    bool deviceTakesStream(const PatchStream& s) const {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        return Mix_QuerySpec(&freq, &format, &channels) == 1 && freq == s.sampleRate() && channels == 1 &&
               format == AUDIO_S16SYS;
    }

    // Once its patch is read, the music starts; a sound that is no patch,
    // or a device that wants another format, plays it as a whole clip.
    void startStreamed() {
        if (!opening_.valid() || !open_ || !taskReady(opening_)) return;
        Opened o = opening_.get();
        if (!o.fault.empty()) {
            logLine(o.fault);
            chunks_.emplace(streamed_.path, nullptr);  // logged once, as a clip would be
            streamed_ = {};
            return;
        }
        if (!o.stream || !deviceTakesStream(*o.stream)) {
            const Streamed was = streamed_;
            streamed_ = {};
            if (!decoding_.count(was.path))
                decoding_.emplace(was.path, startTask(decodeClip, reader_, inContent(was.path), was.path, cancel_));
            waiting_.push_back({was.handle, was.path, true, was.volume, SoundGroup::music});
            return;
        }
        stream_ = std::move(o.stream);
        Mix_HookMusic(&SdlAudio::fillStreamed, this);
        hooked_ = true;
    }

    // On the device's thread: the next samples of the music, at its level.
    static void fillStreamed(void* self, Uint8* bytes, int len) {
        auto& a = *static_cast<SdlAudio*>(self);
        const size_t count = static_cast<size_t>(len) / sizeof(int16_t);
        if (a.streamPaused_ || !a.stream_) return;  // the mixer gave silence
        a.streamBuffer_.resize(count);
        a.stream_->read(a.streamBuffer_.data(), count);
        const float level = a.streamLevel_;
        auto* out = reinterpret_cast<int16_t*>(bytes);
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(std::clamp(std::lround(a.streamBuffer_[i] * level), -32768L, 32767L));
    }

    // Bytes the mixer can load, or the log line saying why there are none.
    struct Decoded {
        std::string bytes, fault;
    };

    // Runs on a thread of its own: the SDL reader keeps no state of its own.
    // The first file there is the clip: a patch, a WAV or an OGG.
    static Decoded decodeClip(std::shared_ptr<FileReader> reader, std::string base, std::string path,
                              std::shared_ptr<const std::atomic<bool>> cancel) {
        Decoded d;
        ContentFile file = reader->readFile(base + ".json", ContentKind::soundPatch);
        const bool patch = file || !file.refusal.empty();
        for (const char* ext : {".wav", ".ogg"})
            if (!file && file.refusal.empty()) file = reader->readFile(base + ext, ContentKind::soundClip);
        if (!file) {
            d.fault = !file.refusal.empty() ? file.refusal : "sound missing: " + path;
        } else if (!patch) {
            d.bytes = std::move(*file);
        } else {
            PcmSound pcm;
            std::string error;
            if (synthesise(*file, pcm, error, cancel.get())) d.bytes = toWav(pcm);
            else d.fault = "sound damaged: " + path + " (" + error + ")";
        }
        return d;
    }

    // Null, logged once, when the clip cannot be played.
    static Mix_Chunk* load(const std::string& path, const Decoded& d) {
        if (!d.fault.empty()) {
            logLine(d.fault);
            return nullptr;
        }
        // The mixer decodes into its own buffer; ours can go afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(d.bytes.data(), static_cast<int>(d.bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) logLine("sound damaged: " + path + " (" + Mix_GetError() + ")");
        return chunk;
    }

    // Clips done decoding go into the mixer, and the sounds waiting for them
    // start; with no device, they are let go.
    void startReadyClips() {
        startStreamed();
        for (auto it = decoding_.begin(); it != decoding_.end();) {
            if (!open_ && !tried_) break;
            if (!taskReady(it->second)) {
                ++it;
                continue;
            }
            const Decoded d = it->second.get();
            if (open_) chunks_.emplace(it->first, load(it->first, d));  // failures too: logged once
            it = decoding_.erase(it);
        }
        if (tried_ && !open_) waiting_.clear();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            auto chunk = chunks_.find(it->path);
            if (!open_ || chunk == chunks_.end()) {
                ++it;
                continue;
            }
            if (chunk->second) start(it->handle, chunk->second, it->loop, it->volume, it->group);
            it = waiting_.erase(it);
        }
    }

    int start(int handle, Mix_Chunk* chunk, bool loop, float volume, SoundGroup group) {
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
        if (paused_) Mix_Pause(channel);
        channelHandle_[channel] = handle;
        return handle;
    }

    int nextHandle() {
        serial_ = (serial_ + 1) & 0x3fffffff;
        return serial_;
    }

    std::string inContent(const std::string& path) const {
        return contentDir_.empty() ? path : contentDir_ + "/" + path;
    }

    std::shared_ptr<FileReader> reader_;
    std::string contentDir_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    bool ownsSubsystem_ = false;
    bool tried_ = false, open_ = false, paused_ = false;
    int serial_ = 0;
    std::vector<int> channelHandle_;
    ChannelSound channels_[kChannels];
    float musicGain_ = 1, effectsGain_ = 1;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, std::future<Decoded>> decoding_;
    struct Waiting {
        int handle;
        std::string path;
        bool loop;
        float volume;
        SoundGroup group;
    };
    std::vector<Waiting> waiting_;  // asked for before their clip was ready

    struct Streamed {
        int handle = -1;
        std::string path;
        float volume = 1;
    };
    Streamed streamed_;
    std::future<Opened> opening_;
    std::unique_ptr<PatchStream> stream_;  // read by the device's thread while hooked
    bool hooked_ = false;
    std::vector<int16_t> streamBuffer_;  // the device's thread's own
    std::atomic<float> streamLevel_{1};
    std::atomic<bool> streamPaused_{false};
};

}  // namespace

std::unique_ptr<DeviceAudio> makeAudio(std::shared_ptr<FileReader> reader, const std::string& contentDir) {
    return std::make_unique<SdlAudio>(std::move(reader), contentDir);
}

}  // namespace tk::sdl
