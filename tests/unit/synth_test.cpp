#include "platform/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef TRICKS_CONTENT_DIR
// Fallback for a build that does not define the content folder itself; the content tests read its
// "sounds" subfolder.
#define TRICKS_CONTENT_DIR "/work/main/content"
#endif

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string, so
// the failure shows up later, when the caller uses the text.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. After a refused patch the test therefore carries on with whatever is in the
// sound.
tk::PcmSound render(const std::string& patch) {
    tk::PcmSound s;
    std::string error;
    EXPECT_TRUE(tk::synthesise(patch, s, error)) << error << "\n" << patch;
    return s;
}

// Looks at [from, to) and clamps the end to the vector, so the default SIZE_MAX means "to the end"
// and an empty range gives 0. Widening to int before abs lets -32768 come out as 32768, which does
// not fit in int16_t.
int peakOf(const std::vector<int16_t>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) peak = std::max(peak, std::abs(int(v[i])));
    return peak;
}

// Sums in double, since squares of 16-bit samples would soon outgrow an int. The empty case is
// settled before the division.
double rmsOf(const std::vector<int16_t>& v) {
    double sum = 0;
    for (int16_t x : v) sum += double(x) * x;
    return v.empty() ? 0 : std::sqrt(sum / v.size());
}

// Treats the sound as if zeros stood on both sides, so an abrupt start or stop counts as a jump
// too. For {100, 300, -50} the steps are 100, 200, 350 and 50, and the result is 350.
int largestStep(const std::vector<int16_t>& v) {
    int step = v.empty() ? 0 : std::abs(int(v.front()));  // from the silence before
    for (std::size_t i = 1; i < v.size(); ++i) step = std::max(step, std::abs(v[i] - v[i - 1]));
    return v.empty() ? step : std::max(step, std::abs(int(v.back())));  // into the silence after
}

// Upward zero crossings per second over [from, to) samples.
double crossingRate(const std::vector<int16_t>& v, std::size_t from, std::size_t to) {
    // Counting only upward crossings gives one per cycle of a simple wave. Over samples 4410 to
    // 39690, which is 0.8 s, 353 crossings give 353 * 44100 / 35280 = 441.25, so one crossing more
    // or less moves the result by 1.25 Hz. The end is not clamped as it is in peakOf, so it must
    // lie within the samples.
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (v[i - 1] < 0 && v[i] >= 0);
    return n * 44100.0 / double(to - from);
}

// The sounds the game names; other files in the folder are level effects and
// only get the generic bounds.
const std::map<std::string, std::pair<double, double>> kExpectedSeconds = {
    {"click", {0.03, 0.12}}, {"coin", {0.15, 0.6}}, {"win", {0.9, 1.6}},
    {"fail", {0.7, 1.4}},    {"bg", {16.0, 24.0}},  {"swish", {0.1, 0.6}},
};

TEST(SynthContent, EverySoundRendersCleanly) {
    const fs::path dir = fs::path(TRICKS_CONTENT_DIR) / "sounds";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::map<std::string, bool> seen;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        seen[name] = true;
        tk::PcmSound s;
        std::string error;
        ASSERT_TRUE(tk::synthesise(readFile(entry.path()), s, error)) << error;
        EXPECT_EQ(s.sampleRate, 44100);
        EXPECT_EQ(s.channels, 1);

        const double seconds = s.samples.size() / 44100.0;
        auto range = std::make_pair(0.02, 60.0);
        if (kExpectedSeconds.count(name)) range = kExpectedSeconds.at(name);
        EXPECT_GE(seconds, range.first);
        EXPECT_LE(seconds, range.second);

        EXPECT_GT(peakOf(s.samples), 3000) << "nearly silent";
        EXPECT_GT(rmsOf(s.samples), 300) << "nearly silent";
        const auto hot =
            std::count_if(s.samples.begin(), s.samples.end(), [](int16_t x) { return std::abs(int(x)) >= 32000; });
        EXPECT_LT(hot, static_cast<long>(s.samples.size() / 1000)) << "pinned at full scale";
        // Starts from and dies back to silence: no click at either end, and
        // a loop joins without one.
        EXPECT_LT(std::abs(int(s.samples.front())), 100);
        EXPECT_LT(peakOf(s.samples, s.samples.size() - 44), 100) << "cut off while sounding";
    }
    for (const auto& want : kExpectedSeconds) EXPECT_TRUE(seen.count(want.first)) << want.first;
}

TEST(SynthContent, BackgroundLoopIsWholeBarsAndEndsQuiet) {
    const std::string text = readFile(fs::path(TRICKS_CONTENT_DIR) / "sounds" / "bg.json");
    // With a tempo declared the synthesiser refuses a length that is not
    // whole bars and any note ringing past the loop point.
    EXPECT_NE(text.find("\"beatsPerBar\""), std::string::npos);
    // Both keys are looked for in the raw text because a patch that leaves them out could render
    // without the bar check ever being applied.
    EXPECT_NE(text.find("\"length\""), std::string::npos);
    const tk::PcmSound s = render(text);
    // 44100 / 20 is 2205 samples, the last 50 ms before the loop point.
    EXPECT_LT(peakOf(s.samples, s.samples.size() - 44100 / 20), 100) << "tail runs into the loop";
    // Background stays under the effects.
    EXPECT_LT(peakOf(s.samples), 20000);
}

// One patch that must be refused: a label for the failure trace, the patch text, and a fragment
// that the error message has to contain.
struct BadPatch {
    const char* what;
    const char* json;
    const char* reasonHas;
};

const BadPatch kBadPatches[] = {
    {"not JSON", "{\"format\":1, notes", "not JSON"},
    {"number out of range", R"({"format":1,"notes":[{"t":0,"dur":1e999,"wave":"sine","freq":440}]})", "not JSON"},
    {"not an object", "[1,2]", "object"},
    {"no format", R"({"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "format"},
    {"future format", R"({"format":2,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "format"},
    {"no notes", R"({"format":1})", "notes"},
    {"notes not a list", R"({"format":1,"notes":{}})", "notes"},
    {"empty notes", R"({"format":1,"notes":[]})", "empty"},
    {"note not an object", R"({"format":1,"notes":[3]})", "note 0"},
    {"missing dur", R"({"format":1,"notes":[{"t":0,"wave":"sine","freq":440}]})", "dur"},
    {"negative dur", R"({"format":1,"notes":[{"t":0,"dur":-0.1,"wave":"sine","freq":440}]})", "dur"},
    {"zero dur", R"({"format":1,"notes":[{"t":0,"dur":0,"wave":"sine","freq":440}]})", "dur"},
    {"negative start", R"({"format":1,"notes":[{"t":-1,"dur":0.1,"wave":"sine","freq":440}]})", "\"t\""},
    {"negative release", R"({"format":1,"notes":[{"t":0,"dur":0.1,"release":-0.1,"wave":"sine","freq":440}]})",
     "release"},
    {"unknown wave", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"kazoo","freq":440}]})", "kazoo"},
    {"missing wave", R"({"format":1,"notes":[{"t":0,"dur":0.1,"freq":440}]})", "wave"},
    {"tone without pitch", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"square"}]})", "freq"},
    {"pitch as text", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":"440"}]})", "freq"},
    {"pitch above hearing", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":50000}]})", "freq"},
    {"noise with pitch", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"noise","freq":440}]})", "noise"},
    {"misspelt field", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"sine","frequency":440}]})", "frequency"},
    {"unknown top field", R"({"format":1,"loop":true,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "loop"},
    {"absurd length", R"({"format":1,"length":500,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "length"},
    {"absurd note end", R"({"format":1,"notes":[{"t":119,"dur":2,"wave":"sine","freq":440}]})", "120"},
    {"tail past length",
     R"({"format":1,"length":1,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440},{"t":0.9,"dur":0.1,"release":0.2,"wave":"sine","freq":440}]})",
     "note 1"},
    {"volume too loud", R"({"format":1,"volume":5,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "volume"},
    {"unknown filter", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"noise","filter":"comb","cutoff":500}]})",
     "comb"},
    {"cutoff without filter", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"noise","cutoff":500}]})", "filter"},
    {"filter without cutoff", R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"noise","filter":"lowpass"}]})",
     "cutoff"},
    {"tempo without length",
     R"({"format":1,"bpm":120,"beatsPerBar":4,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})", "length"},
    {"length off the bar",
     R"({"format":1,"bpm":120,"beatsPerBar":4,"length":3,"notes":[{"t":0,"dur":0.1,"wave":"sine","freq":440}]})",
     "bars"},
};

TEST(SynthPatch, MalformedPatchesAreRefusedWithAReason) {
    for (const BadPatch& c : kBadPatches) {
        SCOPED_TRACE(c.what);
        tk::PcmSound s;
        std::string error;
        EXPECT_FALSE(tk::synthesise(c.json, s, error));
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << error;
        // The reason has to stay on a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

std::string patchOfNotes(int notes, double seconds) {
    std::string s = R"({"format":1,"notes":[)";
    for (int i = 0; i < notes; ++i)
        s += std::string(i ? "," : "") + R"({"t":0,"dur":)" + std::to_string(seconds) + R"(,"wave":"sine","freq":440})";
    return s + "]}";
}

// Work grows with the notes' time, not the sound's: 20,000 notes of two
// minutes each (within every other bound) would render for hours.
TEST(SynthPatch, TheNotesTimeTogetherIsBounded) {
    tk::PcmSound s;
    std::string error;
    EXPECT_FALSE(tk::synthesise(patchOfNotes(20000, 119), s, error));
    EXPECT_NE(error.find("more than 400 s"), std::string::npos) << error;
    EXPECT_FALSE(tk::synthesise(patchOfNotes(5, 80.1), s, error));
    EXPECT_NE(error.find("note 4"), std::string::npos) << error;
    EXPECT_TRUE(tk::synthesise(patchOfNotes(5, 79.9), s, error)) << error;
}

// Quitting does not wait for a sound being made.
TEST(SynthPatch, ACancelledRenderStopsWithoutASound) {
    tk::PcmSound s;
    std::string error;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(tk::synthesise(patchOfNotes(5, 79.9), s, error, &cancel));
    EXPECT_EQ(error, "cancelled");
    EXPECT_TRUE(s.samples.empty());
    cancel = false;
    EXPECT_TRUE(tk::synthesise(patchOfNotes(1, 0.5), s, error, &cancel)) << error;
}

TEST(SynthPatch, TimingFollowsThePatch) {
    // 0.1 s of silence, then 0.2 s held and 0.1 s released.
    const tk::PcmSound s =
        render(R"({"format":1,"notes":[{"t":0.1,"dur":0.2,"release":0.1,"wave":"sine","freq":441}]})");
    EXPECT_NEAR(double(s.samples.size()), 0.4 * 44100, 1.0);
    EXPECT_EQ(peakOf(s.samples, 0, 4410), 0);
    EXPECT_GT(peakOf(s.samples, 4410, 4410 + 441), 1000);

    // An explicit length pads with silence to exactly that many samples.
    const tk::PcmSound padded =
        render(R"({"format":1,"length":1.5,"notes":[{"t":0,"dur":0.2,"wave":"sine","freq":441}]})");
    EXPECT_EQ(padded.samples.size(), 66150u);
    EXPECT_EQ(peakOf(padded.samples, 44100), 0);

    const tk::PcmSound bars = render(
        R"({"format":1,"bpm":120,"beatsPerBar":4,"length":4,"notes":[{"t":0,"dur":0.2,"wave":"sine","freq":441}]})");
    EXPECT_EQ(bars.samples.size(), 4u * 44100);
}

TEST(SynthPatch, PitchAndGlideAreHeard) {
    const tk::PcmSound steady = render(R"({"format":1,"notes":[{"t":0,"dur":1,"wave":"sine","freq":441}]})");
    EXPECT_NEAR(crossingRate(steady.samples, 4410, 39690), 441, 3);

    for (const char* wave : {"square", "saw", "triangle", "pluck"}) {
        SCOPED_TRACE(wave);
        const tk::PcmSound s = render(std::string(R"({"format":1,"notes":[{"t":0,"dur":1,"wave":")") + wave +
                                      R"(","freq":220,"filter":"lowpass","cutoff":400}]})");
        EXPECT_NEAR(crossingRate(s.samples, 4410, 39690), 220, 3);
    }

    // Upward glide over the held part, then holds the end pitch in release.
    const tk::PcmSound glide =
        render(R"({"format":1,"notes":[{"t":0,"dur":1,"release":0.5,"wave":"sine","freq":300,"freqEnd":600}]})");
    EXPECT_NEAR(crossingRate(glide.samples, 0, 2205), 300, 25);
    EXPECT_NEAR(crossingRate(glide.samples, 44100, 44100 + 11025), 600, 8);
}

TEST(SynthPatch, LevelsMixAndSoftClipWithoutWrapping) {
    // Quiet material passes untouched: gain 0.5 peaks at half scale, and two
    // identical notes add up.
    const std::string one = R"({"t":0,"dur":0.2,"wave":"sine","freq":441,"gain":0.5})";
    const tk::PcmSound half = render(R"({"format":1,"volume":1,"notes":[)" + one + "]}");
    EXPECT_NEAR(peakOf(half.samples), 16384, 200);
    const tk::PcmSound twice = render(R"({"format":1,"volume":0.6,"notes":[)" + one + "," + one + "]}");
    EXPECT_NEAR(peakOf(twice.samples), 0.6 * 32767, 300);

    // Four times full scale rounds off near the top and never wraps round
    // to the opposite sign, which is the crackle of integer overflow.
    const tk::PcmSound loud =
        render(R"({"format":1,"volume":2,"notes":[{"t":0,"dur":0.2,"wave":"sine","freq":441,"gain":2}]})");
    EXPECT_GT(peakOf(loud.samples), 30000);
    for (std::size_t i = 441; i < 8820; ++i) {
        const double ideal = std::sin(2 * 3.14159265358979 * 441 * i / 44100.0);
        if (std::fabs(ideal) > 0.2) {
            ASSERT_EQ(loud.samples[i] > 0, ideal > 0) << "sample " << i;
        }
    }
}

TEST(SynthPatch, HardEdgesAreSmoothed) {
    // A 100 Hz sine never steps by more than its own slope allows; any jump
    // beyond that is an envelope edge, heard as a click.
    const double sineStep = 32767 * 2 * 3.1416 * 100 / 44100;
    const char* smooth[] = {
        // no attack, no release, stopped mid-cycle: the envelope floor applies
        R"({"format":1,"notes":[{"t":0,"dur":0.0123,"attack":0,"release":0,"wave":"sine","freq":100,"gain":1}]})",
        // the release takes over from the decayed level, not from the top (it
        // begins at a crest, where a jump would show)
        R"({"format":1,"notes":[{"t":0,"dur":0.1025,"decay":30,"release":0.02,"wave":"sine","freq":100,"gain":1}]})",
    };
    for (const char* patch : smooth) {
        SCOPED_TRACE(patch);
        const tk::PcmSound s = render(patch);
        EXPECT_GT(peakOf(s.samples), 10000);
        EXPECT_LT(largestStep(s.samples), sineStep * 1.6);
    }
    // Noise has no gentle zero phase to start from; only the attack ramp
    // keeps its first samples quiet.
    const tk::PcmSound noise =
        render(R"({"format":1,"notes":[{"t":0,"dur":0.05,"attack":0,"wave":"noise","gain":1}]})");
    EXPECT_LT(peakOf(noise.samples, 0, 5), 0.05 * 32767);
    EXPECT_GT(peakOf(noise.samples), 10000);
}

TEST(SynthPatch, RendersAreRepeatable) {
    // Headless runs compare output, so noise must not depend on the run.
    const std::string patch =
        R"({"format":1,"notes":[{"t":0,"dur":0.1,"wave":"noise","filter":"bandpass","cutoff":1000}]})";
    // Both renders run in one process, so noise state carried over from the first call would show
    // up in the second.
    EXPECT_EQ(render(patch).samples, render(patch).samples);
}

// Reads a little-endian number by starting at its highest byte and shifting down to the lowest:
// bytes 44 AC 00 00 in hex give 0xAC44, which is 44100. The cast to unsigned char stops bytes of
// 0x80 and above from being sign-extended into the result.
uint32_t le(const std::string& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(SynthWav, HeaderDescribesTheSamples) {
    struct Case {
        int rate, channels;
        std::vector<int16_t> samples;
    };
    // Covers a negative sample, stereo with both 16-bit extremes, and a sound with no samples,
    // which must still give a complete 44-byte header.
    const Case cases[] = {{44100, 1, {0, 1000, -2}}, {22050, 2, {1, -1, 32767, -32768}}, {44100, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        tk::PcmSound s;
        s.sampleRate = c.rate;
        s.channels = c.channels;
        s.samples = c.samples;
        const std::string w = tk::toWav(s);
        const uint32_t data = static_cast<uint32_t>(c.samples.size() * 2);
        ASSERT_EQ(w.size(), 44 + data);
        EXPECT_EQ(w.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own 8 leading bytes, so it is 44 - 8 = 36 plus the data.
        // Three samples make 6 data bytes, a 50-byte file and a value of 42 here.
        EXPECT_EQ(le(w, 4, 4), 36 + data);
        EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(w, 16, 4), 16u);
        EXPECT_EQ(le(w, 20, 2), 1u);  // PCM
        EXPECT_EQ(le(w, 22, 2), uint32_t(c.channels));
        EXPECT_EQ(le(w, 24, 4), uint32_t(c.rate));
        // Bytes per second: 44100 * 1 * 2 and 22050 * 2 * 2 both give 88200, so the next check,
        // bytes per frame, is what tells mono from stereo.
        EXPECT_EQ(le(w, 28, 4), uint32_t(c.rate * c.channels * 2));
        EXPECT_EQ(le(w, 32, 2), uint32_t(c.channels * 2));
        EXPECT_EQ(le(w, 34, 2), 16u);
        EXPECT_EQ(w.substr(36, 4), "data");
        EXPECT_EQ(le(w, 40, 4), data);
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            // The cast back to 16 bits restores the sign: 0xFFFE reads as -2.
            EXPECT_EQ(int16_t(le(w, 44 + 2 * i, 2)), c.samples[i]) << "sample " << i;
        }
    }
}

}  // namespace

// Played a piece at a time, every sound of the game is the sound
// synthesised whole, to the sample, and a looping one starts again as the
// whole one would be looped: pieces of every size, some across the loop.
TEST(SynthContent, ASoundPlayedInPiecesIsTheSoundSynthesisedWhole) {
    const fs::path dir = fs::path(TRICKS_CONTENT_DIR) / "sounds";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().stem().string());
        const std::string patch = readFile(entry.path());
        tk::PcmSound whole;
        std::string error;
        ASSERT_TRUE(tk::synthesise(patch, whole, error)) << error;
        auto stream = tk::PatchStream::open(patch, error);
        ASSERT_NE(stream, nullptr) << error;
        ASSERT_EQ(stream->length(), whole.samples.size());
        EXPECT_EQ(stream->sampleRate(), whole.sampleRate);
        const size_t n = whole.samples.size();
        std::vector<int16_t> played(n * 2 + 777);
        size_t at = 0, piece = 1;
        while (at < played.size()) {  // 1, 2, 4 ... 4096, then 1 again
            const size_t k = std::min(piece, played.size() - at);
            stream->read(played.data() + at, k);
            at += k;
            piece = piece >= 4096 ? 1 : piece * 2 + (at % 3);
        }
        for (size_t i = 0; i < played.size(); ++i)
            if (played[i] != whole.samples[i % n]) {
                ADD_FAILURE() << "sample " << i << " of " << n << ": " << played[i] << ", whole "
                              << whole.samples[i % n];
                break;
            }
    }
}

TEST(Synth, AMalformedPatchOpensNoStream) {
    std::string error;
    EXPECT_EQ(tk::PatchStream::open("{\"format\": 1, \"notes\": []}", error), nullptr);
    EXPECT_FALSE(error.empty());
}
