// The window driver: SDL window and renderer, events turned into the
// engine's touch-screen input, the accelerometer (real or emulated with the
// keyboard) and a fixed 60 frames a second.
#include "platform/sdl/sdl_driver.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#ifndef _WIN32
#include <unistd.h>

#include <csignal>
#include <ctime>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/sdl_web.h"
#include "platform/texts.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tk::sdl {

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kInBrowser = true;
#else
constexpr bool kInBrowser = false;
#endif

constexpr float kCanvasW = static_cast<float>(Graphics::kCanvasW);
constexpr float kCanvasH = static_cast<float>(Graphics::kCanvasH);

// Keyboard stand-ins for tilting and shaking a phone.
constexpr float kKeyTilt = 0.6f;
constexpr float kShakeStrength = 2.5f;
constexpr float kShakeSeconds = 0.4f;

class SdlDevice : public Device {
public:
    void openUrl(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0) logLine("cannot open " + url + " (" + SDL_GetError() + ")");
    }
    void quit() override { quit_ = true; }
    void keepAwake(bool on) override {
        if (on) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    void setTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }
    void setLanguage(const std::string& code) override { web::pageLanguage(code); }
    bool quitAsked() const { return quit_; }
    void attach(SDL_Window* window) { window_ = window; }

private:
    bool quit_ = false;
    SDL_Window* window_ = nullptr;
};

// The language of the first locale in the system's list (the browser's,
// in a page); "" when the system gives none.
std::string preferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "";
    const std::string language = languageOfLocale(locales[0].language ? locales[0].language : "");
    SDL_free(locales);
    return language;
}

Orientation fromSdl(SDL_DisplayOrientation o, Orientation fallback) {
    switch (o) {
        case SDL_ORIENTATION_LANDSCAPE:
            return Orientation::LandscapeLeft;  // right edge up
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return Orientation::LandscapeRight;  // left edge up
        case SDL_ORIENTATION_PORTRAIT:
            return Orientation::Portrait;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return Orientation::PortraitUpsideDown;
        default:
            return fallback;
    }
}

// SDL reports the accelerometer in m/s^2 along the device's own portrait
// axes (x right, y to the top edge, z out of the screen), and as the
// reaction to gravity: +9.81 on y when held upright. The game wants gravity
// itself in units of g, along the axes of the screen as it is turned now:
// x to the screen's right, y to its top, z out of it. So: rotate the device
// axes into the screen's, then negate and divide by g. Lying flat, face up,
// that reads (0, 0, -1); held upright in portrait, (0, -1, 0).
Vec3 accelToGame(const float v[3], Orientation o) {
    float x = v[0], y = v[1];
    switch (o) {
        case Orientation::LandscapeLeft:  // device's right edge is the screen's top
            x = -v[1];
            y = v[0];
            break;
        case Orientation::LandscapeRight:  // device's left edge is the screen's top
            x = v[1];
            y = -v[0];
            break;
        case Orientation::PortraitUpsideDown:
            x = -v[0];
            y = -v[1];
            break;
        case Orientation::Portrait:
            break;
    }
    const float g = SDL_STANDARD_GRAVITY;
    return {-x / g, -y / g, -v[2] / g};
}

// Turns SDL events into the engine's input: the mouse is finger 0, each
// touch its own finger from 1 up, positions in canvas pixels with y up.
class EventPump {
public:
    EventPump(EngineLoop& engine, bool android) : engine_(engine), android_(android) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
            for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
                if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
        }
        if (android_) orientation_ = fromSdl(SDL_GetDisplayOrientation(0), orientation_);
        if (kInBrowser) {
            orientation_ = web::orientation(orientation_);
            // A hidden tab gets no more frames until it shows again: it goes
            // to the background (saved, paused) as the page hides.
            SDL_AddEventWatch(watchHiding, this);
        }
        engine_.input().setOrientation(orientation_);
    }
    ~EventPump() {
        if (kInBrowser) SDL_DelEventWatch(watchHiding, this);
        if (accel_) SDL_SensorClose(accel_);
    }
    EventPump(const EventPump&) = delete;
    // The desktop's fullscreen toggle; none on a phone.
    void onFullscreenKey(std::function<void()> fn) { fullscreenKey_ = std::move(fn); }
    // Once, at the frame after the one in which the player first touched
    // the page.
    void onPlayerTouch(std::function<void()> fn) { playerTouch_ = std::move(fn); }
    EventPump& operator=(const EventPump&) = delete;

    bool quit() const { return quit_; }
    bool inBackground() const { return background_; }
    // The window lost what it showed (uncovered, resized, back from the
    // background): the next frame is drawn whether or not the game changed.
    bool takeRepaint() {
        const bool r = repaint_;
        repaint_ = false;
        return r;
    }

    void poll(float dt) {
        // Once a frame: SDL_PollEvent would ask the display server again
        // for every event it hands out.
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
        if (kInBrowser) pollPage();
        updateAccelerometer(dt);
    }

    // The frame went on (the game did not end in it).
    void frameDone() {
        if (historyBack_) web::rearmHistory();
        historyBack_ = false;
    }

private:
    Input& input() { return engine_.input(); }

    // What a web page hands over outside SDL's events: the browser's back,
    // the player's first touch.
    void pollPage() {
        for (int n = web::takeHistoryBacks(); n > 0; --n) {
            input().pressBack();
            historyBack_ = true;
        }
        // What the touch does (a screen change, often) has its frame; the
        // sound starts in the next: a browser's first audio context alone
        // costs some 50 ms of the main thread.
        if (playerTouch_ && touchSeen_) {
            playerTouch_();
            playerTouch_ = nullptr;
        }
        touchSeen_ = touchSeen_ || web::playerHasTouched();
    }

    static int SDLCALL watchHiding(void* self, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_HIDDEN)
            static_cast<EventPump*>(self)->goToBackground();
        return 0;
    }

    void goToBackground() {
        if (background_) return;
        liftAll();
        background_ = true;
        engine_.enterBackground();
    }

    void comeToForeground() {
        if (!background_) return;
        background_ = false;
        repaint_ = true;
        engine_.enterForeground();
    }

    void send(PointerInput::Kind kind, int finger, float canvasX, float canvasYDown) {
        const PointerInput ev{kind, finger, {canvasX, kCanvasH - canvasYDown}};
        if (kind == PointerInput::Kind::Move) input().pointerMoved(ev);
        else input().pointer(ev);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;

            // The renderer has already mapped mouse positions into the 960x540
            // logical canvas.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                send(PointerInput::Kind::Down, 0, mouse_.x, mouse_.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;  // hovering is not touching
                mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                send(PointerInput::Kind::Move, 0, mouse_.x, mouse_.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                send(PointerInput::Kind::Up, 0, mouse_.x, mouse_.y);
                break;

            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                finger(e.tfinger, e.type);
                break;

            case SDL_KEYDOWN:
                key(e.key);
                break;

            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) liftAll();
                else if (showsAgain(e.window.event)) repaint_ = true;
                if (kInBrowser) pageWindowEvent(e.window.event);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                repaint_ = true;
                break;
            case SDL_DISPLAYEVENT:
                if (android_ && e.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
                    orientation_ = fromSdl(static_cast<SDL_DisplayOrientation>(e.display.data1), orientation_);
                    input().setOrientation(orientation_);
                }
                break;

            // SDL hands these over on the main thread and waits for them to be
            // taken before it lets Android pause us, so saving here is in time.
            case SDL_APP_WILLENTERBACKGROUND:
                goToBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                comeToForeground();
                break;
            case SDL_APP_TERMINATING:
                quit_ = true;
                break;
            default:
                break;
        }
    }

    // A page turns with the phone: its shape says how it is held.
    void pageWindowEvent(Uint8 windowEvent) {
        if (windowEvent == SDL_WINDOWEVENT_SHOWN) comeToForeground();
        if (windowEvent != SDL_WINDOWEVENT_RESIZED && windowEvent != SDL_WINDOWEVENT_SIZE_CHANGED) return;
        const Orientation o = web::orientation(orientation_);
        if (o == orientation_) return;
        orientation_ = o;
        input().setOrientation(o);
    }

    static bool showsAgain(Uint8 windowEvent) {
        switch (windowEvent) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                return true;
            default:
                return false;
        }
    }

    void finger(const SDL_TouchFingerEvent& t, Uint32 type) {
        if (t.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse
        // With a logical size set, SDL already gives touch positions as
        // fractions of the letterboxed canvas (clamped to its edges), not of
        // the window: scaling by the canvas size is the whole conversion.
        const float x = t.x * kCanvasW, y = t.y * kCanvasH;
        auto it = fingers_.find(t.fingerId);
        if (type == SDL_FINGERDOWN && it == fingers_.end()) {
            const int id = freeFingerId();
            fingers_[t.fingerId] = {id, {x, y}};
            send(PointerInput::Kind::Down, id, x, y);
            return;
        }
        if (it == fingers_.end()) return;  // went down before we started
        it->second.pos = {x, y};
        if (type == SDL_FINGERUP) {
            send(PointerInput::Kind::Up, it->second.id, x, y);
            fingers_.erase(it);
        } else {  // motion, or a repeated down
            send(PointerInput::Kind::Move, it->second.id, x, y);
        }
    }

    // The smallest id from 1 not held by a finger now, so ids stay small.
    int freeFingerId() const {
        for (int id = 1;; ++id) {
            bool used = false;
            for (const auto& [sdlId, f] : fingers_) used = used || f.id == id;
            if (!used) return id;
        }
    }

    // Nothing can stay pressed through a lost window or a trip to the
    // background: lift every finger where it was.
    void liftAll() {
        if (mouseDown_) {
            mouseDown_ = false;
            send(PointerInput::Kind::Up, 0, mouse_.x, mouse_.y);
        }
        for (const auto& [sdlId, f] : fingers_) send(PointerInput::Kind::Up, f.id, f.pos.x, f.pos.y);
        fingers_.clear();
    }

    void key(const SDL_KeyboardEvent& k) {
        if (k.repeat) return;
        if (fullscreenKey_ && isFullscreenKey(k.keysym)) {
            fullscreenKey_();
            return;
        }
        switch (k.keysym.scancode) {
            case SDL_SCANCODE_ESCAPE:
            case SDL_SCANCODE_AC_BACK:
                input().pressBack();
                break;
            case SDL_SCANCODE_S:
                shakeLeft_ = kShakeSeconds;
                break;
            case SDL_SCANCODE_O:
                if (!android_) {  // a phone turns for real
                    orientation_ = input().isPortrait() ? Orientation::LandscapeLeft : Orientation::Portrait;
                    input().setOrientation(orientation_);
                }
                break;
            default:
                break;
        }
    }

    void updateAccelerometer(float dt) {
        if (accel_) {
            float v[3] = {0, 0, 0};
            if (SDL_SensorGetData(accel_, v, 3) == 0) input().setAccelerometer(accelToGame(v, orientation_));
            return;
        }
        // A page on a phone reads its motion sensor; a key held still tilts.
        float v[3] = {0, 0, 0};
        if (!keysTilt() && web::motion(v)) {
            input().setAccelerometer(accelToGame(v, Orientation::Portrait));  // already the screen's axes
            return;
        }
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        Vec3 g{0, 0, -1};
        if (keys[SDL_SCANCODE_LEFT]) g.x -= kKeyTilt;
        if (keys[SDL_SCANCODE_RIGHT]) g.x += kKeyTilt;
        if (keys[SDL_SCANCODE_UP]) g.y += kKeyTilt;
        if (keys[SDL_SCANCODE_DOWN]) g.y -= kKeyTilt;
        if (shakeLeft_ > 0) {
            g.x = shakeUp_ ? kShakeStrength : -kShakeStrength;
            shakeUp_ = !shakeUp_;
            shakeLeft_ -= dt;
        } else {
            shakeUp_ = true;
        }
        input().setAccelerometer(g);
    }

    bool keysTilt() const {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        return shakeLeft_ > 0 || keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_UP] ||
               keys[SDL_SCANCODE_DOWN];
    }

    static bool isFullscreenKey(const SDL_Keysym& k) {
        const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
        return k.scancode == SDL_SCANCODE_F11 || (enter && (k.mod & KMOD_ALT));
    }

    EngineLoop& engine_;
    bool android_;
    std::function<void()> fullscreenKey_, playerTouch_;
    bool touchSeen_ = false;  // in an earlier frame
    SDL_Sensor* accel_ = nullptr;
    Orientation orientation_ = Orientation::LandscapeLeft;
    bool quit_ = false, background_ = false, historyBack_ = false;
    bool repaint_ = true;
    bool mouseDown_ = false;
    Vec2 mouse_;  // canvas pixels, y down
    struct Finger {
        int id;
        Vec2 pos;
    };
    std::map<SDL_FingerID, Finger> fingers_;
    float shakeLeft_ = 0;
    bool shakeUp_ = true;
};

void installLogTerminal(bool android) {
    if (android)
        setLogTerminal([](const std::string& line) { SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", line.c_str()); });
    else
        setLogTerminal([](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        });
}

std::string defaultStoreFile() {
    char* pref = SDL_GetPrefPath("twentyeight", "tricks");
    if (!pref) {
        logLine(std::string("progress will not be kept: no settings folder (") + SDL_GetError() + ")");
        return {};
    }
    std::string path = std::string(pref) + "store.json";
    SDL_free(pref);
    return path;
}

// Rasterised pictures are kept beside the saves; with no saves, nowhere.
std::string rasterCacheFolder(const std::string& storeFile) {
    if (storeFile.empty()) return {};
    const size_t slash = storeFile.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : storeFile.substr(0, slash)) + "/rasters";
}

// Sleeps until the performance counter reaches the deadline. SDL_Delay
// works in whole milliseconds; the deadline advancing by exact periods keeps
// the average rate at 60 even so.
[[maybe_unused]] void sleepUntil(Uint64 deadline) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    const Uint64 ms = (deadline - now) * 1000 / SDL_GetPerformanceFrequency();
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

// SDL falls back to drivers that draw into memory when it finds no screen:
// a window there would run unseen until killed.
bool onRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The write end of a pipe that a timer outside the game hands us in an
// environment variable; -1 when there is none.
int pipeFromEnv(const char* name) {
    const char* fd = std::getenv(name);
    if (!fd || !*fd) return -1;
    char* end = nullptr;
    const long n = std::strtol(fd, &end, 10);
    if (!end || *end || n < 0 || n > 1024) return -1;
    return static_cast<int>(n);
}

// A start-up timer outside the game (tools/first_present) reads one line
// from its pipe when the first frame is on the screen.
void reportFirstPresent() {
#ifndef _WIN32
    const int fd = pipeFromEnv("TRICKS_PRESENT_FD");
    if (fd < 0) return;
    const char line[] = "presented\n";
    if (write(fd, line, sizeof line - 1) < 0) logLine("the start-up timer's pipe is closed");
    close(fd);
#endif
}

// A frame timer outside the game (build/bench/frame_cpu) hands us the
// write end of a pipe in this variable; each frame's main-thread CPU time
// (events, logic, drawing, present; not the wait for the next frame) goes
// down it as a line of microseconds. CPU time, not wall time, so that a
// busy machine does not count against the game.
class FrameCpuReport {
public:
    FrameCpuReport() {
#ifndef _WIN32
        fd_ = pipeFromEnv("TRICKS_FRAME_CPU_FD");
        if (fd_ < 0) return;
        std::signal(SIGPIPE, SIG_IGN);  // the timer may stop reading first
#endif
    }
    ~FrameCpuReport() {
#ifndef _WIN32
        if (fd_ >= 0) close(fd_);
#endif
    }
    FrameCpuReport(const FrameCpuReport&) = delete;
    FrameCpuReport& operator=(const FrameCpuReport&) = delete;

    void frameStarts() {
        if (fd_ >= 0) start_ = threadCpuMicros();
    }
    void frameEnds() {
#ifndef _WIN32
        if (fd_ < 0) return;
        char line[32];
        const int len = std::snprintf(line, sizeof line, "%lld\n", threadCpuMicros() - start_);
        if (len > 0 && write(fd_, line, static_cast<size_t>(len)) < 0) {
            close(fd_);
            fd_ = -1;
        }
#endif
    }

private:
    static long long threadCpuMicros() {
#ifndef _WIN32
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
#else
        return 0;
#endif
    }
    int fd_ = -1;
    long long start_ = 0;
};

const char* const kHeadlessHint = "to play without a display, run headless: tricks --headless --script FILE";

void setWindowHints() {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // we pace ourselves, see playFrames()
    // Draws are batched even when a renderer is picked by name (SDL turns
    // batching off then, for programs that mix in their own GL calls; we
    // make none).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // no touches made up from the mouse
    // SDL's software renderer would show each frame through an OpenGL
    // texture: starting OpenGL only to copy finished pixels costs the start
    // some 100 ms and the game some 90 MB, and the window's own surface
    // shows the same pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Pictures and sounds are decoded through big buffers that go again at
// once. Once such a buffer is freed, glibc raises the size from which it
// maps memory of its own, and the next ones stay in its heap after they go:
// a level would carry what the screens before it decoded. A fixed
// threshold gives each big buffer back when it goes. A picture's raster
// runs on threads of its own, a band on each, and glibc gives each thread
// that allocates at once a heap of its own that keeps what was freed in
// it: four heaps (measured: 3-5 MB less after a tour of the levels than
// one a thread, and no slower to load a level) keep the game's size where
// a first visit leaves it.
void returnBigBuffers() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 4);
#endif
}

// SDL started and the window made, not shown yet, on a real display; null
// (logged, SDL shut down again) when there is none. A renderer that draws
// with OpenGL makes the window again with OpenGL in it: a window shown
// before that would come and go.
SDL_Window* openWindow(const WindowOptions& opts) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logLine(std::string("cannot start SDL: ") + SDL_GetError() + "; " + kHeadlessHint);
        return nullptr;
    }
    if (!onRealDisplay()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        logLine(std::string("no display to open a window on (SDL video driver '") + (driver ? driver : "none") +
                "'); " + kHeadlessHint);
        SDL_Quit();
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (opts.android) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Graphics::kCanvasW, Graphics::kCanvasH, flags);
    if (!window) {
        logLine(std::string("cannot open a window: ") + SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    SDL_StopTextInput();
    return window;
}

// Whether the machine has a graphics device of its own: a kernel driver's
// node (Mesa's, NVIDIA's, WSL's). Without one, OpenGL is Mesa drawing on
// the CPU, which costs the start some 100 ms and 90 MB and every frame more
// than SDL's own software renderer, which draws only what changed.
bool hasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const char* node : {"/dev/nvidia0", "/dev/dxg"})
        if (std::filesystem::exists(node, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

// A renderer named in SDL_RENDER_DRIVER is the player's choice. True when
// the game chose SDL's software renderer itself.
bool chooseRenderer(bool android) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (android || (named && *named) || hasGraphicsDevice()) return false;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    logDebug("no graphics device: drawing with SDL's software renderer (SDL_RENDER_DRIVER=opengl to choose OpenGL)");
    return true;
}

// Null, logged, when the window cannot be drawn at all.
SDL_Renderer* createRenderer(SDL_Window* window, bool softwareChosen) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer && softwareChosen) {
        // A window with no surface of its own to show software frames on:
        // the usual choice after all.
        logLine(std::string("software drawing unavailable (") + SDL_GetError() + "); trying the others");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!renderer) {
        logLine(std::string("no accelerated renderer, drawing in software (") + SDL_GetError() + ")");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        logLine(std::string("cannot draw: ") + SDL_GetError());
        return nullptr;
    }
    // Uniform scale with letterboxing: the game is the same on every screen.
    SDL_RenderSetLogicalSize(renderer, Graphics::kCanvasW, Graphics::kCanvasH);
    return renderer;
}

// Fixed 60 frames a second whatever the display's refresh rate: the
// levels' motion is tuned at 60, and level 13's steering asks the 50 Hz
// physics for one frame's step at a time, so on a 120 Hz phone it would
// go at half the pace. Each frame: events, the engine's frame (input,
// physics, per-frame steps, destroys), drawing, present. A frame that
// would look like the one on the screen is neither drawn nor presented: a
// still screen costs the game's logic only. The desktop runs the frames
// one after another; a web page is called back by the browser for each.
class FrameLoop {
public:
    FrameLoop(EngineLoop& engine, WindowGraphics& canvas, SdlDevice& device, DesktopWindow* desktop, bool android,
              std::function<void()> afterFirstPresent)
        : engine_(engine),
          canvas_(canvas),
          device_(device),
          pump_(engine, android),
          afterFirstPresent_(std::move(afterFirstPresent)),
          freq_(SDL_GetPerformanceFrequency()),
          period_(freq_ / 60),
          last_(SDL_GetPerformanceCounter() - period_),
          next_(last_ + period_) {
        if (desktop) pump_.onFullscreenKey([desktop] { desktop->toggleFullscreen(); });
    }

    // One frame; false once the game has ended, saved as on leaving.
    bool frame() {
        cpu_.frameStarts();
        const Uint64 start = SDL_GetPerformanceCounter();
        const float dt = static_cast<float>(static_cast<double>(start - last_) / static_cast<double>(freq_));
        last_ = start;
        pump_.poll(dt);
        if (pump_.quit() || device_.quitAsked()) return finish();
        // In the background the game stands still, as a phone keeps it,
        // even where frames still come (a page whose tab is hidden).
        if (!pump_.inBackground()) {
            engine_.runFrame(dt);
            if (engine_.quitRequested() || device_.quitAsked()) return finish();
            pump_.frameDone();
            draw();
        }
        cpu_.frameEnds();

        next_ += period_;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now > next_ + period_) next_ = now;  // far behind (a stall): start afresh, no burst
        return true;
    }

    EventPump& pump() { return pump_; }
    // When the next frame is due, on SDL's performance counter.
    Uint64 nextDue() const { return next_; }
    // A browser calls back at its display's rate, which need not be 60 a
    // second: a call a quarter frame early or more is not a frame yet.
    bool dueNow() const { return SDL_GetPerformanceCounter() + period_ / 4 >= next_; }

private:
    void draw() {
        bool drew = true;
        if (pump_.takeRepaint()) {
            canvas_.repaintAll();
            engine_.draw();
        } else {
            drew = engine_.drawIfChanged();
        }
        if (drew) canvas_.present();
        if (drew && !presented_) {
            presented_ = true;
            afterFirstPresent_();
        }
    }

    bool finish() {
        if (!pump_.inBackground()) engine_.enterBackground();  // closing saves like leaving
        return false;
    }

    EngineLoop& engine_;
    WindowGraphics& canvas_;
    SdlDevice& device_;
    EventPump pump_;
    std::function<void()> afterFirstPresent_;
    FrameCpuReport cpu_;
    const Uint64 freq_, period_;
    Uint64 last_, next_;
    bool presented_ = false;
};

// Everything a window's frames use, torn down in an order that lets each
// part go before what it holds on to.
struct WindowRun {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlDevice device;
    std::shared_ptr<FileReader> reader;
    std::unique_ptr<DesktopWindow> desktop;
    DeviceAudio* sound = nullptr;
    WindowGraphics* canvas = nullptr;
    std::unique_ptr<EngineLoop> engine;
    std::unique_ptr<FrameLoop> frames;

    WindowRun() = default;
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;
    ~WindowRun() {
        frames.reset();
        engine.reset();  // its graphics hold textures of the renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* arg) {
    auto* run = static_cast<WindowRun*>(arg);
    if (!run->frames->dueNow()) return;
    const double start = emscripten_get_now();
    const bool goesOn = run->frames->frame();
    web::frameTook(emscripten_get_now() - start);
    if (goesOn) return;
    emscripten_cancel_main_loop();
    web::gameEnded();
}
#endif

// The desktop's loop returns when the game ends; a browser's page calls
// frames back until then, and this returns at once, keeping `run` alive.
int driveFrames(std::unique_ptr<WindowRun> run) {
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg(browserFrame, run.release(), 0, 0);
#else
    while (run->frames->frame()) sleepUntil(run->frames->nextDue());
#endif
    return 0;
}

}  // namespace

int runWindow(const WindowOptions& opts, const MakeEngine& make) {
    installLogTerminal(opts.android);
    returnBigBuffers();
    setWindowHints();
    const bool softwareChosen = chooseRenderer(opts.android);
    SDL_Window* window = openWindow(opts);
    if (!window) return 1;

    auto run = std::make_unique<WindowRun>();
    run->window = window;
    run->device.attach(window);
    EngineDrivers drivers;
    run->reader = makeReader();
    drivers.reader = run->reader;
    if (!opts.android && !kInBrowser)
        run->desktop = std::make_unique<DesktopWindow>(window, DesktopWindow::defaultSettingsFile());
    const std::string storeFile = opts.storeFile.empty() ? defaultStoreFile() : opts.storeFile;
    std::unique_ptr<WindowGraphics> graphics =
        makeWindowGraphics(window, run->reader, opts.contentDir, opts.fontPath, rasterCacheFolder(storeFile));
    run->canvas = graphics.get();
    std::unique_ptr<DeviceAudio> audio = makeAudio(run->reader, opts.contentDir);
    run->sound = audio.get();
    drivers.contentDir = opts.contentDir;
    drivers.graphics = std::move(graphics);
    drivers.audio = std::move(audio);
    drivers.device = &run->device;
    drivers.storeFile = storeFile;
    drivers.screenWidth = Graphics::kCanvasW;
    drivers.title = opts.title;
    drivers.systemLanguage = preferredLanguage();

    run->engine = make(std::move(drivers));
    // Drawn before there is a renderer, the first screen only sets its
    // pictures rasterising, on other threads while the renderer starts.
    if (run->engine) run->engine->draw();
    if (!run->engine) {
        logLine("the game did not start");
        return 1;
    }
    run->renderer = createRenderer(window, softwareChosen);
    if (!run->renderer) return 1;
    if (run->desktop) run->desktop->prepare();  // on the window as the renderer left it
    SDL_ShowWindow(window);
    run->canvas->attach(run->renderer);
    // Nothing the first frame shows waits for these. A browser lets a page
    // make sound only once the player has touched it: the pump opens the
    // device then.
    WindowRun& r = *run;
    auto afterFirstPresent = [&r, contentDir = opts.contentDir] {
        reportFirstPresent();
        web::firstFrameShown();
        if (!kInBrowser) r.sound->openDevice();
        if (r.desktop) r.desktop->setIcon(*r.reader, contentDir);
    };
    run->frames = std::make_unique<FrameLoop>(*run->engine, *run->canvas, run->device, run->desktop.get(), opts.android,
                                              afterFirstPresent);
    if (kInBrowser) run->frames->pump().onPlayerTouch([&r] { r.sound->openDevice(); });
    return driveFrames(std::move(run));
}

}  // namespace tk::sdl
