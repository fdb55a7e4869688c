// Patch format (content/sounds/*.json):
//
//   {"format": 1, "volume": 0.8, "length": 20.0, "bpm": 96, "beatsPerBar": 4,
//    "notes": [{"t": 0, "dur": 0.08, "wave": "sine", "freq": 880, ...}]}
//
// Top level: "format" (must be 1), "notes" (at least one), optional "volume"
// (master gain, default 0.8) and "length" (seconds; the sound is exactly this
// long and every note must have died away inside it, which is what makes a
// loop seamless). "bpm" with "beatsPerBar" also demands that "length" is a
// whole number of bars, so a loop cannot drift off the beat.
//
// A note: "t" start, "dur" held time, "wave" one of sine square triangle saw
// noise pluck; "freq" (not for noise), "freqEnd" and "glide" (seconds to reach
// freqEnd, default dur), "vibratoRate"/"vibratoDepth" (Hz / semitones),
// "attack", "decay" (exponential fall per second while held), "release"
// (after dur), "gain", and a filter: "filter" lowpass|bandpass|highpass with
// "cutoff", "cutoffEnd" (swept over glide) and "q".
//
// Unknown keys are faults: a misspelt "frequency" would otherwise play a
// silent or wrong sound nobody notices until a player does. The notes'
// lengths (each held time and release) add up to at most kMaxNoteSeconds:
// the work of rendering grows with them, not with the sound's length.
#include "platform/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

namespace tk {

namespace {

using Json = nlohmann::json;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 120.0;
constexpr std::size_t kMaxNotes = 20000;
// The music, our longest sound, has about 50 seconds of notes in all and
// renders in a tenth of a second; 20,000 notes of two minutes each would
// take hours.
constexpr double kMaxNoteSeconds = 400.0;
// How often rendering looks at the cancel flag, in samples.
constexpr std::size_t kCancelCheckSamples = 4096;
// Below these an envelope edge is a step the ear hears as a click.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.002;

enum class Wave { Sine, Square, Triangle, Saw, Noise, Pluck };
enum class Filter { None, Lowpass, Bandpass, Highpass };

struct Note {
    double t = 0, dur = 0;
    Wave wave = Wave::Sine;
    double freq = 0, freqEnd = 0, glide = 0;
    double vibratoRate = 0, vibratoDepth = 0;
    double attack = 0.005, decay = 0, release = 0.05, gain = 0.5;
    Filter filter = Filter::None;
    double cutoff = 0, cutoffEnd = 0, q = 0.707;

    double releaseTime() const { return std::max(release, kMinRelease); }
    double end() const { return t + dur + releaseTime(); }
};

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

class Reader {
public:
    Reader(const Json& obj, std::string where, std::string& error)
        : obj_(obj), where_(std::move(where)), error_(error) {}

    bool has(const char* key) const { return obj_.contains(key); }

    bool onlyKeys(std::initializer_list<const char*> allowed) {
        std::set<std::string> ok(allowed.begin(), allowed.end());
        for (auto it = obj_.begin(); it != obj_.end(); ++it) {
            if (!ok.count(it.key())) return fail("unknown field \"" + it.key() + "\"");
        }
        return true;
    }

    // Reads key into v if present; v keeps its default otherwise.
    bool number(const char* key, double& v, double lo, double hi, bool required = false, bool openLow = false) {
        if (!obj_.contains(key)) {
            return required ? fail(std::string("missing \"") + key + "\"") : true;
        }
        const Json& j = obj_[key];
        if (!j.is_number()) return fail(std::string("\"") + key + "\" must be a number");
        const double x = j.get<double>();
        if (!std::isfinite(x) || x > hi || x < lo || (openLow && x <= lo)) {
            return fail(std::string("\"") + key + "\" is " + fmt(x) + ", must be in " + (openLow ? "(" : "[") +
                        fmt(lo) + ", " + fmt(hi) + "]");
        }
        v = x;
        return true;
    }

    bool text(const char* key, std::string& v) {
        if (!obj_.contains(key)) return true;
        const Json& j = obj_[key];
        if (!j.is_string()) return fail(std::string("\"") + key + "\" must be a string");
        v = j.get<std::string>();
        return true;
    }

    bool fail(const std::string& why) {
        error_ = where_ + why;
        return false;
    }

private:
    const Json& obj_;
    std::string where_;
    std::string& error_;
};

bool parseNote(const Json& j, std::size_t index, Note& n, std::string& error) {
    const std::string where = "note " + std::to_string(index) + ": ";
    if (!j.is_object()) {
        error = where + "must be an object";
        return false;
    }
    Reader r(j, where, error);
    if (!r.onlyKeys({"t", "dur", "wave", "freq", "freqEnd", "glide", "vibratoRate", "vibratoDepth", "attack", "decay",
                     "release", "gain", "filter", "cutoff", "cutoffEnd", "q"})) {
        return false;
    }
    std::string wave;
    if (!r.text("wave", wave)) return false;
    if (wave.empty()) return r.fail("missing \"wave\"");
    static const std::pair<const char*, Wave> waves[] = {{"sine", Wave::Sine},         {"square", Wave::Square},
                                                         {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                         {"noise", Wave::Noise},       {"pluck", Wave::Pluck}};
    bool known = false;
    for (const auto& w : waves) {
        if (wave == w.first) {
            n.wave = w.second;
            known = true;
        }
    }
    if (!known) return r.fail("unknown wave \"" + wave + "\"");

    if (!r.number("t", n.t, 0, kMaxSeconds, true)) return false;
    if (!r.number("dur", n.dur, 0, kMaxSeconds, true, true)) return false;
    if (n.wave == Wave::Noise) {
        if (r.has("freq") || r.has("freqEnd") || r.has("vibratoRate")) {
            return r.fail("noise has no pitch; shape it with a filter");
        }
    } else {
        if (!r.number("freq", n.freq, 20, 20000, true)) return false;
        n.freqEnd = n.freq;
        if (!r.number("freqEnd", n.freqEnd, 20, 20000)) return false;
    }
    n.glide = n.dur;
    if (!r.number("glide", n.glide, 0, kMaxSeconds, false, true)) return false;
    if (!r.number("vibratoRate", n.vibratoRate, 0, 50)) return false;
    if (!r.number("vibratoDepth", n.vibratoDepth, 0, 12)) return false;
    if (!r.number("attack", n.attack, 0, 10)) return false;
    if (!r.number("decay", n.decay, 0, 500)) return false;
    if (!r.number("release", n.release, 0, 10)) return false;
    if (!r.number("gain", n.gain, 0, 2)) return false;

    std::string filter;
    if (!r.text("filter", filter)) return false;
    if (filter.empty()) {
        if (r.has("cutoff") || r.has("cutoffEnd") || r.has("q")) {
            return r.fail("\"cutoff\"/\"q\" given without a \"filter\"");
        }
    } else {
        if (filter == "lowpass") n.filter = Filter::Lowpass;
        else if (filter == "bandpass") n.filter = Filter::Bandpass;
        else if (filter == "highpass") n.filter = Filter::Highpass;
        else return r.fail("unknown filter \"" + filter + "\"");
        if (!r.number("cutoff", n.cutoff, 20, 20000, true)) return false;
        n.cutoffEnd = n.cutoff;
        if (!r.number("cutoffEnd", n.cutoffEnd, 20, 20000)) return false;
        if (!r.number("q", n.q, 0.3, 30)) return false;
    }
    if (n.end() > kMaxSeconds) {
        return r.fail("ends at " + fmt(n.end()) + " s, longer than " + fmt(kMaxSeconds) + " s");
    }
    return true;
}

struct Patch {
    double volume = 0.8;
    double length = 0;  // 0: as long as the last note
    std::vector<Note> notes;
};

bool parsePatch(const std::string& text, Patch& p, std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {  // parse_error, or out_of_range for 1e999
        error = std::string("not JSON: ") + e.what();
        std::replace(error.begin(), error.end(), '\n', ' ');
        return false;
    }
    if (!root.is_object()) {
        error = "a patch must be a JSON object";
        return false;
    }
    Reader r(root, "", error);
    if (!r.onlyKeys({"format", "volume", "length", "bpm", "beatsPerBar", "notes"})) return false;
    double format = 0;
    if (!r.number("format", format, 0, 1e9, true)) return false;
    if (format != 1) return r.fail("unsupported format " + fmt(format) + " (expected 1)");
    if (!r.number("volume", p.volume, 0, 2)) return false;
    if (!r.number("length", p.length, 0, kMaxSeconds, false, true)) return false;

    if (r.has("bpm") || r.has("beatsPerBar")) {
        double bpm = 0, beats = 0;
        if (!r.number("bpm", bpm, 20, 400, true)) return false;
        if (!r.number("beatsPerBar", beats, 1, 16, true)) return false;
        if (beats != std::floor(beats)) return r.fail("\"beatsPerBar\" must be a whole number");
        if (p.length == 0) return r.fail("\"bpm\" needs a \"length\" to check the bars against");
        const double bar = beats * 60.0 / bpm;
        const double bars = p.length / bar;
        if (std::fabs(bars - std::round(bars)) * bar > 0.0005 || std::round(bars) < 1) {
            return r.fail("length " + fmt(p.length) + " s is " + fmt(bars) + " bars, not a whole number");
        }
    }

    if (!root.contains("notes")) return r.fail("missing \"notes\"");
    const Json& notes = root["notes"];
    if (!notes.is_array()) return r.fail("\"notes\" must be an array");
    if (notes.empty()) return r.fail("\"notes\" is empty");
    if (notes.size() > kMaxNotes) return r.fail("more than " + std::to_string(kMaxNotes) + " notes");
    p.notes.resize(notes.size());
    double noteSeconds = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!parseNote(notes[i], i, p.notes[i], error)) return false;
        noteSeconds += p.notes[i].dur + p.notes[i].releaseTime();
        if (noteSeconds > kMaxNoteSeconds) {
            error = "the notes up to note " + std::to_string(i) + " last " + fmt(noteSeconds) +
                    " s together, more than " + fmt(kMaxNoteSeconds) + " s";
            return false;
        }
        // Half a millisecond of slack for lengths written to a few decimals.
        if (p.length > 0 && p.notes[i].end() > p.length + 0.0005) {
            error = "note " + std::to_string(i) + ": ends at " + fmt(p.notes[i].end()) + " s, after the length " +
                    fmt(p.length) + " s";
            return false;
        }
    }
    return true;
}

// Removes the step of a naive square/saw edge, which otherwise aliases into
// a harsh buzz at high pitches.
double polyBlep(double phase, double dt) {
    if (phase < dt) {
        const double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// Topology-preserving state-variable filter: stays stable while the cutoff
// sweeps, which the cheaper Chamberlin form does not near Nyquist.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double process(double v0, double cutoff, double q, Filter mode) {
        const double g = std::tan(kPi * std::min(cutoff, 0.45 * kRate) / kRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (mode) {
            case Filter::Lowpass:
                return v2;
            case Filter::Bandpass:
                return k * v1;  // unity gain at the centre
            case Filter::Highpass:
                return v0 - k * v1 - v2;
            case Filter::None:
                break;
        }
        return v0;
    }
};

// Harmonic spectrum of a string plucked near one end; the upper partials die
// first, which is what makes it sound plucked rather than organ-like.
constexpr int kPluckPartials = 10;

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// One note as it sounds, a stretch of samples at a time: synthesised whole
// or piece by piece as it plays, the samples are the same to the bit.
class Voice {
public:
    Voice(const Note& n, std::size_t index, std::size_t total) : n_(n) {
        first_ = static_cast<std::size_t>(std::llround(n.t * kRate));
        count_ = first_ >= total
                     ? 0
                     : std::min(total - first_, static_cast<std::size_t>(std::ceil((n.dur + n.releaseTime()) * kRate)));
        attack_ = std::min(std::max(n.attack, kMinAttack), n.dur);
        release_ = n.releaseTime();
        held_ = std::exp(-n.decay * std::max(0.0, n.dur - attack_));
        noise_ = 0x9E3779B9u ^ static_cast<uint32_t>(index * 2654435761u);
        if (noise_ == 0) noise_ = 1;
        if (n.wave == Wave::Pluck) {
            double sum = 0;
            for (int k = 0; k < kPluckPartials; ++k) {
                const int h = k + 1;
                pluckAmp_[k] = std::fabs(std::sin(h * kPi * 0.22)) / (h * std::sqrt(double(h)));
                sum += pluckAmp_[k];
                pluckFade_[k] = 1.0;
                pluckStep_[k] = std::exp(-1.8 * k * (1.0 / kRate));
            }
            for (double& a : pluckAmp_) a /= sum * 0.55;
        }
    }

    std::size_t first() const { return first_; }
    std::size_t end() const { return first_ + count_; }

    // Adds the note's samples from..to (of the whole sound) into mix, whose
    // element 0 is sample `from`. Stretches come in order, none skipped.
    // False when cancelled before the stretch was done.
    bool addTo(double* mix, std::size_t from, std::size_t to, const std::atomic<bool>* cancel = nullptr) {
        const std::size_t stop = std::min(to, end());
        for (std::size_t at = std::max(from, first_ + done_); at < stop; ++at) {
            if (done_ % kCancelCheckSamples == 0 && cancelled(cancel)) return false;
            mix[at - from] += next();
        }
        return true;
    }

private:
    double next() {
        const Note& n = n_;
        const double dt = 1.0 / kRate;
        const double tau = done_++ * dt;
        const double along = std::min(tau / n.glide, 1.0);

        double env;
        if (tau < attack_) env = 0.5 - 0.5 * std::cos(kPi * tau / attack_);
        else if (tau < n.dur) env = std::exp(-n.decay * (tau - attack_));
        else {
            const double r = std::min((tau - n.dur) / release_, 1.0);
            env = held_ * (0.5 + 0.5 * std::cos(kPi * r));
        }

        double f = n.freq;
        if (n.freqEnd != n.freq) f = n.freq * std::pow(n.freqEnd / n.freq, along);
        if (n.vibratoDepth > 0 && n.vibratoRate > 0) {
            f *= std::pow(2.0, n.vibratoDepth / 12.0 * std::sin(2 * kPi * n.vibratoRate * tau));
        }
        const double inc = f * dt;

        double s = 0;
        switch (n.wave) {
            case Wave::Sine:
                s = std::sin(2 * kPi * phase_);
                break;
            case Wave::Triangle: {
                const double p = phase_ + 0.25 - std::floor(phase_ + 0.25);
                s = 2.0 * std::fabs(2.0 * p - 1.0) - 1.0;
                break;
            }
            case Wave::Saw:
                s = 2.0 * phase_ - 1.0 - polyBlep(phase_, inc);
                break;
            case Wave::Square: {
                const double half = phase_ + 0.5 - std::floor(phase_ + 0.5);
                s = (phase_ < 0.5 ? 1.0 : -1.0) + polyBlep(phase_, inc) - polyBlep(half, inc);
                break;
            }
            case Wave::Noise:
                noise_ ^= noise_ << 13;
                noise_ ^= noise_ >> 17;
                noise_ ^= noise_ << 5;
                s = noise_ / 2147483647.5 - 1.0;
                break;
            case Wave::Pluck: {
                const double x = 2 * kPi * phase_;
                const double c = 2.0 * std::cos(x);
                double prev = 0, cur = std::sin(x);
                for (int k = 0; k < kPluckPartials; ++k) {
                    if ((k + 1) * f < 0.45 * kRate) s += pluckAmp_[k] * pluckFade_[k] * cur;
                    pluckFade_[k] *= pluckStep_[k];
                    const double next = c * cur - prev;
                    prev = cur;
                    cur = next;
                }
                break;
            }
        }
        phase_ += inc;
        phase_ -= std::floor(phase_);

        if (n.filter != Filter::None) {
            double fc = n.cutoff;
            if (n.cutoffEnd != n.cutoff) fc = n.cutoff * std::pow(n.cutoffEnd / n.cutoff, along);
            s = svf_.process(s, fc, n.q, n.filter);
        }
        return s * env * n.gain;
    }

    Note n_;
    std::size_t first_ = 0, count_ = 0, done_ = 0;
    double attack_ = 0, release_ = 0, held_ = 0;
    double phase_ = 0;
    uint32_t noise_ = 1;
    Svf svf_;
    double pluckAmp_[kPluckPartials] = {};
    double pluckFade_[kPluckPartials] = {};
    double pluckStep_[kPluckPartials] = {};
};

// Linear up to the knee, then a tanh shoulder that meets it with the same
// slope: quiet sounds are untouched and loud overlaps round off instead of
// wrapping or hard-clipping.
double softClip(double x) {
    constexpr double knee = 0.7;
    const double a = std::fabs(x);
    if (a <= knee) return x;
    const double y = knee + (1.0 - knee) * std::tanh((a - knee) / (1.0 - knee));
    return x < 0 ? -y : y;
}

void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::size_t totalSamples(const Patch& p) {
    double seconds = p.length;
    if (seconds == 0) {
        for (const Note& n : p.notes) seconds = std::max(seconds, n.end());
    }
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(seconds * kRate)));
}

int16_t toSample(double mixed, double volume) {
    const double v = softClip(mixed * volume) * 32767.0;
    return static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L));
}

}  // namespace

bool synthesise(const std::string& patchJson, PcmSound& out, std::string& error, const std::atomic<bool>* cancel) {
    Patch p;
    if (!parsePatch(patchJson, p, error)) return false;
    const std::size_t total = totalSamples(p);
    std::vector<double> mix(total, 0.0);
    for (std::size_t i = 0; i < p.notes.size(); ++i) {
        if (!Voice(p.notes[i], i, total).addTo(mix.data(), 0, total, cancel)) {
            error = "cancelled";
            return false;
        }
    }

    out.sampleRate = kRate;
    out.channels = 1;
    out.samples.resize(total);
    for (std::size_t i = 0; i < total; ++i) out.samples[i] = toSample(mix[i], p.volume);
    error.clear();
    return true;
}

struct PatchStream::State {
    Patch patch;
    std::size_t total = 0, at = 0;
    std::vector<Voice> voices;
    std::vector<double> mix;

    void restart() {
        voices.clear();
        for (std::size_t i = 0; i < patch.notes.size(); ++i) voices.emplace_back(patch.notes[i], i, total);
        at = 0;
    }
};

PatchStream::PatchStream() = default;
PatchStream::~PatchStream() = default;

std::unique_ptr<PatchStream> PatchStream::open(const std::string& patchJson, std::string& error) {
    auto state = std::make_unique<State>();
    if (!parsePatch(patchJson, state->patch, error)) return nullptr;
    state->total = totalSamples(state->patch);
    state->restart();
    std::unique_ptr<PatchStream> stream(new PatchStream);
    stream->s_ = std::move(state);
    error.clear();
    return stream;
}

int PatchStream::sampleRate() const { return kRate; }
std::size_t PatchStream::length() const { return s_->total; }

void PatchStream::read(int16_t* out, std::size_t count) {
    State& s = *s_;
    while (count > 0) {
        if (s.at == s.total) s.restart();  // from the top again: the loop
        const std::size_t n = std::min(count, s.total - s.at);
        s.mix.assign(n, 0.0);
        // In the notes' order, as the whole sound adds them up.
        for (Voice& v : s.voices)
            if (v.first() < s.at + n && v.end() > s.at) v.addTo(s.mix.data(), s.at, s.at + n);
        for (std::size_t i = 0; i < n; ++i) out[i] = toSample(s.mix[i], s.patch.volume);
        s.at += n;
        out += n;
        count -= n;
    }
}

std::string toWav(const PcmSound& s) {
    const uint32_t channels = static_cast<uint32_t>(s.channels);
    const uint32_t rate = static_cast<uint32_t>(s.sampleRate);
    const uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);  // fmt chunk size
    putLe(out, 1, 2);   // integer PCM
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    putLe(out, rate * channels * 2, 4);  // bytes per second
    putLe(out, channels * 2, 2);         // bytes per frame
    putLe(out, 16, 2);                   // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (int16_t v : s.samples) putLe(out, static_cast<uint16_t>(v), 2);
    return out;
}

}  // namespace tk
