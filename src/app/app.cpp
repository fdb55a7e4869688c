#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/component_table.h"
#include "app/content_dir.h"
#include "app/page_probes.h"
#include "core/levelCatalogue.h"
#include "platform/autoplay/monkey.h"
#include "platform/autoplay/script.h"
#include "platform/engine.h"
#include "platform/headless/headless_driver.h"
#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"
#include "ui/settingsPanel.h"

#ifndef TRICKS_CONTENT_DIR
#define TRICKS_CONTENT_DIR "content"
#endif
// Set by the install rules: the installed content relative to the program.
#ifndef TRICKS_INSTALLED_CONTENT
#define TRICKS_INSTALLED_CONTENT ""
#endif

namespace tk {

namespace {

constexpr const char* kLogVariable = "TRICKS_LOG";

// The variable sets the level first, so that an argument overrides it.
Args argsFromEnvironment() {
    Args a;
    const char* v = std::getenv(kLogVariable);
    if (v && *v && !parseLogLevel(v, a.debugLog))
        logLine(std::string(kLogVariable) + "='" + v +
                "' is not a log level (debug or warning); showing warnings only");
    return a;
}

// Help and version go to standard output; a mistake names itself on the
// first line of the usage, on stderr. Returns the exit status, or -1 to go on.
int answerWithoutPlaying(const CommandLine& c) {
    switch (c.action) {
        case CommandLineAction::help:
            std::fputs(helpText().c_str(), stdout);
            return 0;
        case CommandLineAction::version:
            std::fputs(versionText().c_str(), stdout);
            return 0;
        case CommandLineAction::mistake:
            std::fprintf(stderr, "%s\n%s", c.mistake.c_str(), usageText().c_str());
            return 2;
        case CommandLineAction::run:
            break;
    }
    return -1;
}

std::string contentDirFor(const Args& a) {
    const ContentPlaces places{sdl::programDir(), TRICKS_INSTALLED_CONTENT, TRICKS_CONTENT_DIR};
    const std::string dir = chooseContentDir(a.content, places, holdsMainScene);
    logDebug("content from " + dir);
    return dir;
}

// The table files of a language: the game's own, then one a level.
std::vector<std::string> textGroups() {
    std::vector<std::string> groups{"game"};
    for (int n = 1; n <= levelCatalogue().count(); ++n) groups.push_back("level" + std::to_string(n));
    return groups;
}

// Without its scene the game is a blank window that nothing answers: no
// game at all, said so (the line before names what is missing).
std::unique_ptr<Engine> makeGame(EngineDrivers d, const Args& a) {
    auto e = std::make_unique<Engine>(std::move(d), gameComponents());
    e->adverts().setReady(a.adsReady);
    if (!e->loadScene(a.scene)) {
        logLine("the scene '" + a.scene + "' could not be loaded from " + a.content + ": the game cannot start");
        return nullptr;
    }
    e->setTextGroups(textGroups());
    e->setLanguage(languageChoice::atStart(a.lang, e->store(), e->systemLanguage()));
    if (!a.headless) offerProbesToPage(e.get());
    return e;
}

}  // namespace

int runApp(int argc, char** argv) {
    const CommandLine c = parseCommandLine(argc, argv, argsFromEnvironment());
    if (const int status = answerWithoutPlaying(c); status >= 0) return status;
    Args a = c.args;
    showDebugLog(a.debugLog);
    a.content = contentDirFor(a);
    if (a.headless) {
        headless::Options o;
        o.script = a.script;
        o.storeFile = a.store;
        o.contentDir = a.content;
        o.fps = a.fps;
        o.width = a.width;
        o.frames = a.frames;
        o.playScript = [](Engine& e, const std::string& file, Unchecked<std::string>* log, int fps) {
            script::RunContext ctx;
            ctx.fps = fps;
            ctx.log = log;
            return script::runScript(e, file, ctx);
        };
        if (a.monkey) {
            o.takeOver = [&a](const headless::Options& opts, const headless::MakeEngine& make) {
                return autoplay::runMonkey(opts, {a.seed, a.events}, make);
            };
        }
        o.reader = sdl::makeReader();
        o.makeGraphics = [&a](std::shared_ptr<FileReader> reader) {
            return sdl::makeOffscreenGraphics(std::move(reader), a.content, a.font);
        };
        return headless::run(o, [&](EngineDrivers d) { return makeGame(std::move(d), a); });
    }
    sdl::WindowOptions w;
    w.contentDir = a.content;
    w.fontPath = a.font;
    w.storeFile = a.store;
#ifdef __ANDROID__
    w.android = true;
#endif
    return sdl::runWindow(w, [&](EngineDrivers d) -> std::unique_ptr<EngineLoop> { return makeGame(std::move(d), a); });
}

}  // namespace tk
