/*
 * Plays the game with random input and stops at the first fault. Monkey::run starts an engine
 * whenever there is none or the last one quit, then for each event lets oneEvent act and fault
 * look at the game's probes and the store file. The choices come from one seeded generator, so
 * adding, dropping or reordering a draw changes the whole run for a given seed. Input is written
 * to a replay file before it is given; the file begins anew at each start with the store's
 * contents of that moment, so it covers the current engine's life only.
 */
#include "platform/autoplay/monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace tk::autoplay {

using headless::MakeEngine;
using headless::Options;

namespace {

using Json = nlohmann::json;

// present tells a missing file from an empty one, since both give an empty text.
std::string readFile(const std::string& path, bool& present) {
    std::ifstream in(path, std::ios::binary);
    present = static_cast<bool>(in);
    return present ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : "";
}

// The store as its file should say it: one JSON object of integers and texts.
Json storeAsJson(const SettingsStore& store) {
    Json j = Json::object();
    for (const auto& [key, v] : store.entries()) {
        // An entry that is no integer has to be a text: std::get throws on anything else.
        if (const auto* n = std::get_if<int64_t>(&v)) j[key] = *n;
        else j[key] = std::get<std::string>(v);
    }
    return j;
}

// Fault text for the store file against the store in memory, "" when sound.
std::string storeFileFault(const SettingsStore& store) {
    if (store.filePath().empty()) return "";
    bool present = false;
    const std::string text = readFile(store.filePath(), present);
    // A missing file is no fault while the store has no keys.
    if (!present) return store.entries().empty() ? "" : "the store file is gone while the store holds keys";
    // With exceptions switched off, a broken text gives a discarded value, which the next line
    // reports as a fault.
    const Json onDisk = Json::parse(text, nullptr, false);
    if (onDisk.is_discarded() || !onDisk.is_object()) return "the store file does not parse: " + text.substr(0, 200);
    const Json inMemory = storeAsJson(store);
    // Compared as JSON values, so spacing and the order of keys in the file do not matter.
    if (onDisk != inMemory)
        return "the store file holds " + onDisk.dump() + " but the store in memory " + inMemory.dump();
    return "";
}

bool takesPresses(const Object& o) {
    if (o.button()) return true;
    for (const auto& c : o.components())
        if (c->type().pointerHooks) return true;
    return false;
}

void collectPressable(Object& o, std::vector<Object*>& out) {
    // Cuts off the whole branch: children of an inactive object are not visited, even if active
    // themselves.
    if (!o.activeSelf() || o.destroyRequested()) return;
    if (takesPresses(o)) out.push_back(&o);
    for (Object* c : o.children()) collectPressable(*c, out);
}

// The last few log lines, shown with a failure; the rest are not kept.
class RecentLog {
public:
    void add(const std::string& line) {
        lines_.push_back(line);
        if (lines_.size() > 20) lines_.pop_front();
    }
    void print() const {
        for (const auto& l : lines_) std::fprintf(stderr, "  log: %s\n", l.c_str());
    }

private:
    std::deque<std::string> lines_;
};

class Monkey {
public:
    // opts and make are kept as references and must outlive the monkey. A frame rate of zero or
    // less falls back to 60.
    Monkey(const Options& opts, const MonkeyOptions& m, const MakeEngine& make)
        : opts_(opts),
          seed_(m.seed),
          events_(m.events),
          make_(make),
          rng_(m.seed),
          dt_(1.0f / static_cast<float>(opts.fps > 0 ? opts.fps : 60)) {
        storeFile_ = opts.storeFile.empty() ? ownFolder() + "/store.json" : opts.storeFile;
        replayFile_ = storeFile_ + ".play";
    }
    ~Monkey() {
        // The engine goes first, because its store file may lie in the folder removed below.
        // Removal errors are dropped: a destructor must not throw.
        engine_.reset();
        std::error_code ec;
        if (ownStore_) std::filesystem::remove_all(folder_, ec);
    }
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    int run(RecentLog& log) {
        log_ = &log;
        for (event_ = 0; event_ < events_; ++event_) {
            if (!engine_ || engine_->quitRequested()) {
                if (!start()) return failed("the game did not start");
            }
            oneEvent();
            notePlaying();
            if (std::string why = fault(); !why.empty()) return failed(why);
        }
        std::printf("monkey: seed %llu: %ld events, %d starts, %llu frames, %zu levels played, 0 failures\n",
                    static_cast<unsigned long long>(seed_), events_, starts_, static_cast<unsigned long long>(frames_),
                    played_.size());
        return 0;
    }

private:
    // ---- the game ----
    bool start() {
        // The old engine is told and destroyed before the store file is read, so whatever it
        // writes on its way out is in the text the replay begins with.
        if (engine_) engine_->enterBackground();
        engine_.reset();
        bool present = false;
        const std::string before = readFile(storeFile_, present);
        beginReplay(present ? before : "");
        EngineDrivers d;
        d.reader = opts_.reader ? opts_.reader : std::make_shared<StdFileReader>();
        d.contentDir = opts_.contentDir;
        if (opts_.makeGraphics) d.graphics = opts_.makeGraphics(d.reader);
        d.storeFile = storeFile_;
        d.screenWidth = opts_.width;
        engine_ = make_(std::move(d));
        ++starts_;
        return engine_ != nullptr;
    }

    // ---- the replay file ----
    void beginReplay(const std::string& storeText) {
        replay_.close();
        replay_.open(replayFile_, std::ios::trunc);
        replay_ << "# The monkey, seed " << seed_ << ", from event " << event_ << " (a start of the game) on.\n";
        if (opts_.width != 960) replay_ << "#! args: --width " << opts_.width << "\n";
        if (!storeText.empty()) {
            // The directive is a single line, so the JSON is dumped without line breaks; a text
            // that does not parse goes in as it stands.
            const Json j = Json::parse(storeText, nullptr, false);
            replay_ << "#! store: " << (j.is_discarded() ? storeText : j.dump()) << "\n";
        }
        replay_.flush();
    }
    void say(const std::string& line) {
        replay_ << line << "\n";
        // Flushed line by line, so that if the engine crashes on an input, the file already ends
        // with that input.
        replay_.flush();
    }

    // ---- input, as the play commands give it ----
    void frames(int n) {
        for (int k = 0; k < n; ++k) {
            engine_->runFrame(dt_);
            ++frames_;
        }
    }
    void pointer(PointerInput::Kind kind) { engine_->input().pointer({kind, 0, at_}); }
    void press(Vec2 p) {
        at_ = p;
        pointer(PointerInput::Kind::Down);
        // A frame runs between down and up, so the engine never gets both in the same frame.
        frames(1);
    }
    void glide(Vec2 to, int steps) {
        const Vec2 from = at_;
        for (int k = 1; k <= steps; ++k) {
            // Each step is measured from the starting point, not from the last one, so no error
            // adds up: x from 100 to 200 in 4 steps gives 125, 150, 175, 200.
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            at_ = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            pointer(PointerInput::Kind::Move);
            frames(1);
        }
    }
    void release() {
        pointer(PointerInput::Kind::Up);
        frames(1);
    }

    // ---- random choices ----
    int below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
    // Both ends are included: between(1, 30) is 1 plus below(30), which is 0 to 29. hi must not be
    // less than lo, or below would divide by zero or get a negative count.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Whole canvas pixels, so that the replay's numbers are exactly these.
    Vec2 anywhere() {
        // Inside braces the values are worked out from left to right, so x is drawn before y;
        // function arguments would not promise that order.
        return {static_cast<float>(below(Graphics::kCanvasW)), static_cast<float>(below(Graphics::kCanvasH))};
    }
    Vec2 onSomethingShown() {
        std::vector<Object*> pressable;
        for (Object* r : engine_->scene().roots()) collectPressable(*r, pressable);
        // Also keeps below from being called with 0.
        if (pressable.empty()) return anywhere();
        Object* o = pressable[static_cast<size_t>(below(static_cast<int>(pressable.size())))];
        const Vec3 c = o->position();
        const Vec3 s = o->lossyScale();
        // 0.4 of the full size keeps the point in the middle 80 percent: a width of 140 at scale 1
        // gives at most 56 either side of the centre, while the edge is at 70.
        const float rx = std::fabs(o->size.x * s.x) * 0.4f, ry = std::fabs(o->size.y * s.y) * 0.4f;
        const float x = c.x + rx * static_cast<float>(between(-100, 100)) / 100.0f;
        const float y = c.y + ry * static_cast<float>(between(-100, 100)) / 100.0f;
        // A place that is not finite could not be turned into whole pixels for the replay.
        if (!std::isfinite(x) || !std::isfinite(y)) return anywhere();
        return {std::round(x), std::round(y)};
    }
    Vec2 target() { return below(4) == 0 ? anywhere() : onSomethingShown(); }
    static std::string xy(Vec2 p) {
        return std::to_string(static_cast<long>(p.x)) + " " + std::to_string(static_cast<long>(p.y));
    }

    // One event: its play line(s) first, then the same input.
    void oneEvent() {
        Adverts& ads = engine_->adverts();
        // One time in three an open video is ended directly; otherwise the ordinary input below
        // goes on with the video up.
        if (ads.showing() && below(3) == 0) {
            const bool rewarded = below(2) == 0;
            say(rewarded ? "ad finish" : "ad close");
            ads.finish(rewarded);
            frames(1);
            return;
        }
        // The limits add up: 40 in 100 clicks, 10 drags, 5 holds, 8 back keys, 5 tilts, 2
        // orientations, 4 changes of advert readiness, and the last 26 just wait.
        const int roll = below(100);
        if (roll < 40) {
            const Vec2 p = target();
            say("click " + xy(p));
            press(p);
            release();
        } else if (roll < 50) {
            const Vec2 a = target(), b = target();
            const int steps = between(1, 30);
            say("press " + xy(a));
            say("move " + xy(b) + " " + std::to_string(steps));
            say("release");
            press(a);
            glide(b, steps);
            release();
        } else if (roll < 55) {
            const Vec2 p = target();
            const int n = between(1, 120);
            say("press " + xy(p));
            say("frames " + std::to_string(n));
            say("release");
            press(p);
            frames(n);
            release();
        } else if (roll < 63) {
            say("back");
            engine_->input().pressBack();
            frames(1);
        } else if (roll < 68) {
            int g[3];
            // Drawn in hundredths, -1.50 to 1.50, so the two decimals in the play line lose
            // nothing. No frame runs here; the tilt first tells in a later event's frames.
            for (int& k : g) k = between(-150, 150);
            char line[64];
            std::snprintf(line, sizeof line, "tilt %.2f %.2f %.2f", g[0] / 100.0, g[1] / 100.0, g[2] / 100.0);
            say(line);
            engine_->input().setAccelerometer(
                {static_cast<float>(g[0] / 100.0), static_cast<float>(g[1] / 100.0), static_cast<float>(g[2] / 100.0)});
        } else if (roll < 70) {
            const bool portrait = below(2) == 0;
            say(portrait ? "orientation portrait" : "orientation landscape");
            engine_->input().setOrientation(portrait ? Orientation::Portrait : Orientation::LandscapeLeft);
        } else if (roll < 74) {
            const bool ready = below(3) != 0;
            say(ready ? "ad ready" : "ad unready");
            ads.setReady(ready);
            frames(1);
        } else {
            // Now and then the phone is put down for a while: long enough
            // for a level's own clock to end it under whatever dialog is up.
            const int n = below(16) == 0 ? between(600, 1500) : between(1, 180);
            // At 60 frames a second the long wait is 10 to 25 seconds, the usual one 3 at most.
            say("frames " + std::to_string(n));
            frames(n);
        }
    }

    // ---- the checks ----
    // Which levels the roaming reached, from the game's "playing" probe.
    void notePlaying() {
        const auto& probes = engine_->probes();
        const auto it = probes.find("playing");
        if (it == probes.end()) return;
        const Value v = it->second();
        if (v.kind == Value::Kind::Number && v.n > 0) played_.insert(static_cast<int>(v.n));
    }

    std::string fault() {
        for (const auto& [name, read] : engine_->probes()) {
            // Probes whose name begins with "fault" must give an empty text; a filled text, or a
            // value that is no text, ends the run.
            if (name.rfind("fault", 0) != 0) continue;
            const Value v = read();
            if (v.kind == Value::Kind::String && v.s.empty()) continue;
            // The check goes into the replay too, so that playing it back tests the same probe at
            // the same point.
            say("expect " + name + " == \"\"");
            return name + ": " + (v.kind == Value::Kind::String ? v.s : std::string("not a text"));
        }
        if (std::string why = storeFileFault(engine_->store()); !why.empty()) {
            say("# the store file fails here: " + why);
            return why;
        }
        return "";
    }

    int failed(const std::string& why) {
        std::fprintf(stderr, "monkey: seed %llu, event %ld: %s\n", static_cast<unsigned long long>(seed_), event_,
                     why.c_str());
        log_->print();
        // Closed before it is read back. A play of more than 200 lines is left in its file and not
        // printed.
        replay_.close();
        bool present = false;
        const std::string play = readFile(replayFile_, present);
        std::fprintf(stderr, "monkey: replay with: tools/run_play.sh TRICKS %s OUTDIR\n", replayFile_.c_str());
        if (std::count(play.begin(), play.end(), '\n') <= 200) std::fprintf(stderr, "%s", play.c_str());
        ownStore_ = false;  // the replay must outlive the run
        return 1;
    }

    // Without a store named, the run keeps its store (and the stats beside
    // it) in a folder of its own, removed at the end unless a failure
    // leaves its replay there.
    std::string ownFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "tricks_monkey_XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern then holds the real name. If it fails,
        // ownStore_ stays false; otherwise the destructor would delete the whole temporary
        // directory.
        if (!::mkdtemp(pattern.data())) return base.string();
        folder_ = pattern;
        ownStore_ = true;
        return folder_;
    }

    const Options& opts_;
    uint64_t seed_;
    long events_;
    const MakeEngine& make_;
    std::mt19937_64 rng_;
    float dt_;
    std::set<int> played_;
    std::string storeFile_, replayFile_, folder_;
    bool ownStore_ = false;
    std::ofstream replay_;
    std::unique_ptr<Engine> engine_;
    Vec2 at_;
    long event_ = 0;
    int starts_ = 0;
    unsigned long long frames_ = 0;
    RecentLog* log_ = nullptr;
};

}  // namespace

int runMonkey(const Options& opts, const MonkeyOptions& monkey, const MakeEngine& make) {
    RecentLog log;
    setLogSink([&log](const std::string& line) { log.add(line); });
    int status = 0;
    {
        // The inner block destroys the monkey, and its engine with it, while the sink still works,
        // so lines logged at shutdown have somewhere to go. The sink refers to the local log and
        // has to be taken off before this function returns.
        Monkey m(opts, monkey, make);
        status = m.run(log);
    }
    setLogSink(nullptr);
    return status;
}

}  // namespace tk::autoplay
