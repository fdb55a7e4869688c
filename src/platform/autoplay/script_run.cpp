// The commands that drive the game (frames, fingers, tilt, back, adverts)
// and the checks of `expect`.
#include "platform/autoplay/script_run.h"

#include <algorithm>
#include <cmath>

namespace tk::script {

Runner::Runner(Engine& e, const RunContext& ctx)
    : e_(e), ctx_(ctx), dt_(1.0f / static_cast<float>(std::max(1, ctx.fps))) {}

// ---- the commands ----

void Runner::runFrames(const Command& c) { frames(c.count); }

void Runner::runWait(const Command& c) {
    const double n = std::round(c.numbers[0] * ctx_.fps);
    if (n > kMostFrames)
        fail("cannot wait " + c.word + " s: a line runs at most " + std::to_string(static_cast<int>(kMostFrames)) +
             " frames");
    frames(static_cast<int>(n));
}

namespace {
std::string notDown(int k) { return k == 1 ? "no pointer is down" : "finger " + std::to_string(k) + " is not down"; }
}  // namespace

void Runner::runPress(const Command& c) { press(c.finger, point(c.targets[0])); }

void Runner::runMove(const Command& c) {
    if (!fingers_.count(c.finger)) fail("move: " + notDown(c.finger) + " (press first)");
    glide(c.finger, point(c.targets[0]), c.count);
}

void Runner::runRelease(const Command& c) { release(c.finger); }

void Runner::runClick(const Command& c) {
    press(1, point(c.targets[0]));
    release(1);
}

void Runner::runDrag(const Command& c) {
    const Vec2 from = point(c.targets[0]), to = point(c.targets[1]);
    press(1, from);
    glide(1, to, 10);
    restUntilStepAfter(e_.physicsSteps());
    // The drop, too, is seen before the next line: a piece is not pressed
    // again before its release has reached the physics.
    const uint64_t beforeRelease = e_.physicsSteps();
    release(1);
    restUntilStepAfter(beforeRelease);
}

void Runner::runTilt(const Command& c) {
    e_.input().setAccelerometer(
        {static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]), static_cast<float>(c.numbers[2])});
}

void Runner::runOrientation(const Command& c) {
    e_.input().setOrientation(c.word == "portrait" ? Orientation::Portrait : Orientation::LandscapeLeft);
}

void Runner::runBack(const Command&) {
    e_.input().pressBack();
    frames(1);
}

void Runner::runAd(const Command& c) {
    if (c.word == "ready" || c.word == "unready") {
        e_.adverts().setReady(c.word == "ready");
    } else {
        if (!e_.adverts().showing()) fail("ad " + c.word + ": no video is showing");
        e_.adverts().finish(c.word == "finish");
    }
    frames(1);
}

void Runner::runExpect(const Command& c) {
    const Check& check = c.check;
    switch (check.kind) {
        case Check::Kind::Shown:
        case Check::Kind::Hidden:
            return expectShown(check);
        case Check::Kind::Log:
            return expectLog(check.text);
        case Check::Kind::Opened:
            return expectOpened(check.text);
        case Check::Kind::Played:
            return expectPlayed(check.sel);
        case Check::Kind::Quit:
            return expectQuit();
        case Check::Kind::Compare:
            return expectComparison(check);
    }
}

void Runner::runShot(const Command& c) { shot(c.word); }

void Runner::runDump(const Command&) { dump(); }

// ---- frames and the pointer ----

// A game that has asked to quit runs no further frame.
void Runner::frames(int n) {
    for (int k = 0; k < n && !e_.quitRequested(); ++k) e_.runFrame(dt_);
}

// Finger K of a script is the engine's pointer K - 1; the engine makes the
// first finger down the primary pointer.
void Runner::send(int k, PointerInput::Kind kind) { e_.input().pointer({kind, k - 1, fingers_.at(k)}); }

void Runner::press(int k, Vec2 p) {
    if (fingers_.count(k))
        fail(k == 1 ? std::string("the pointer is already down (release first)")
                    : "finger " + std::to_string(k) + " is already down (release it first)");
    fingers_[k] = p;
    if (k == 1) pointer_ = p;
    send(k, PointerInput::Kind::Down);
    frames(1);
}

void Runner::glide(int k, Vec2 to, int steps) {
    Vec2 from = fingers_.at(k);
    for (int s = 1; s <= steps; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(steps);
        Vec2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        fingers_[k] = p;
        if (k == 1) pointer_ = p;
        send(k, PointerInput::Kind::Move);
        frames(1);
    }
}

void Runner::release(int k) {
    if (!fingers_.count(k)) fail("release: " + notDown(k));
    send(k, PointerInput::Kind::Up);
    fingers_.erase(k);
    frames(1);
}

// What a glide carries is placed by the per-frame steps, after the frame's
// physics: released at once, the drop would reach no trigger. The finger
// rests until a physics step has run since `before` (a few frames at most:
// at time scale 0 physics stands still).
void Runner::restUntilStepAfter(uint64_t before) {
    for (int n = 0; n < 10 && e_.physicsSteps() == before; ++n) frames(1);
}

Vec2 Runner::point(const Target& t) {
    if (t.point) return {static_cast<float>(t.x), static_cast<float>(t.y)};
    Vec3 p = resolve(t.sel).position();
    return {p.x + static_cast<float>(t.x), p.y + static_cast<float>(t.y)};
}

// ---- checks ----

void Runner::expectShown(const Check& check) {
    const bool on = resolve(check.sel).activeInHierarchy();
    const bool wantOn = check.kind == Check::Kind::Shown;
    if (on != wantOn)
        fail("expected " + check.sel.source + " " + (wantOn ? "shown" : "hidden") + ", got " +
             (on ? "shown" : "hidden"));
}

void Runner::expectComparison(const Check& check) {
    Value a = read(check.lhs);
    Value b = operand(check.rhs);
    if (compare(a, check.op, b)) return;
    const Operand& rhs = check.rhs;
    bool plain = rhs.isLiteral || rhs.source == shown(b) || rhs.source == b.toText();
    std::string right = plain ? rhs.source : rhs.source + " (" + shown(b) + ")";
    fail("expected " + check.lhs.source + " " + check.op + " " + right + ", got " + shown(a));
}

namespace {
// The records keep the newest entries only.
std::string droppedNote(size_t dropped, const char* what) {
    if (dropped == 0) return "";
    return " (the " + std::to_string(dropped) + " oldest " + what + "s since the previous check are no longer kept)";
}
}  // namespace

// `expect log`, `expect opened`, `expect played`: each looks only at what
// came since the previous check of its kind.
void Runner::expectLog(const std::string& text) {
    Unchecked<std::string>& log = *ctx_.log;
    const auto& lines = log.items();
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == text) {
            log.checkedThrough(k);
            return;
        }
    std::string got = "no line since the previous check";
    if (!lines.empty())
        got = std::to_string(lines.size() + log.dropped()) + " other line" +
              (lines.size() + log.dropped() == 1 ? "" : "s") + ", the last " + quoteText(lines.back());
    fail("expected log " + quoteText(text) + ", got " + got + droppedNote(log.dropped(), "line"));
}

void Runner::expectOpened(const std::string& url) {
    const auto& urls = e_.openedUrls();
    for (size_t k = openedSeen_; k < urls.size(); ++k)
        if (urls[k] == url) {
            openedSeen_ = k + 1;
            return;
        }
    std::string got;
    for (size_t k = openedSeen_; k < urls.size(); ++k) got += (got.empty() ? "" : ", ") + quoteText(urls[k]);
    fail("expected opened " + quoteText(url) + ", got " + (got.empty() ? "nothing opened" : got));
}

void Runner::expectPlayed(const Selector& s) {
    Object& o = resolve(s);
    if (!o.sound()) fail(s.source + " (" + o.name + ") has no sound");
    Unchecked<ObjectHandle>& record = e_.soundsStarted();
    const auto& started = record.items();
    for (size_t k = 0; k < started.size(); ++k)
        if (started[k] == o.handle()) {
            record.checkedThrough(k);
            return;
        }
    std::string got;
    for (const ObjectHandle& h : started) {
        Object* p = h.get();
        got += (got.empty() ? "" : ", ") + (p ? p->name : std::string("(gone)"));
    }
    fail("expected " + s.source + " (" + o.name + ") to start its sound, got " +
         (got.empty() ? "no sound started" : "sounds of " + got) + droppedNote(record.dropped(), "sound"));
}

void Runner::expectQuit() {
    if (!e_.quitRequested()) fail("expected quit, got no request to quit");
}

}  // namespace tk::script
