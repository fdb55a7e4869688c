/*
 * Turns the program's arguments into a CommandLine: either settings to run with, or a request for
 * help, the version or a mistake line. One table of options drives both the parsing and the help
 * listing, so a new row is understood and described at once. The parser splits each word into a
 * name and perhaps a value, finds the row and lets its apply function write into the Args that the
 * caller passed in. The first word that cannot be used ends the parse, while rules between options
 * wait until all words are read.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/log.h"
#include "platform/texts.h"

#ifndef TRICKS_VERSION
// Stands in when the build defines no version. versionText appends it to a string, so a definition
// has to be a quoted literal.
#define TRICKS_VERSION "unknown"
#endif

namespace tk {

namespace {

// The whole text must be a number within lo to hi, so "60fps" fails because strtol stops at the f.
// out is written only on success.
bool parseInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (!*s || errno != 0 || !end || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseCount(const char* s, unsigned long long hi, unsigned long long& out) {
    // strtoull accepts a minus sign and wraps the result, turning "-1" into the largest value with
    // no error, so signs are refused before it runs.
    if (!*s || *s == '-' || *s == '+' || *s == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (errno != 0 || !end || *end || v > hi) return false;
    out = v;
    return true;
}

// One row an option: its value's name (none for a switch), what a good
// value is (for the mistake line), its help, and what it sets.
struct Option {
    const char* name;
    const char* valueName;
    // May be null only where apply cannot fail, because the mistake line appends it to a string.
    const char* expects;
    const char* help;
    // Returns false to refuse the value; a switch is handed an empty string.
    bool (*apply)(Args&, const char* value);
};

// The help lists the options in this order. Continuation lines in a help text start with 18 spaces
// to meet the column helpText pads to.
const Option kOptions[] = {
    {"--content", "DIR", nullptr,
     "the game's content folder (by default the one beside the program,\n"
     "                  else the one it was built from)",
     [](Args& a, const char* v) {
         a.content = v;
         return true;
     }},
    {"--font", "FILE", nullptr, "another CJK font (by default the content's fonts/tricks.ttf)",
     [](Args& a, const char* v) {
         a.font = v;
         return true;
     }},
    {"--store", "FILE", nullptr, "another save file (by default store.json in the preference folder)",
     [](Args& a, const char* v) {
         a.store = v;
         return true;
     }},
    {"--scene", "PATH", nullptr, "the scene to start with (by default main)",
     [](Args& a, const char* v) {
         a.scene = v;
         return true;
     }},
    {"--lang", "CODE", "zh or en",
     "the language: zh (Chinese) or en (English); by default the one chosen\n"
     "                  in the settings, else the system's (headless: zh)",
     [](Args& a, const char* v) {
         a.lang = knownLanguage(v);
         return !a.lang.empty();
     }},
    {"--no-ads", nullptr, nullptr, "no rewarded video is ever ready",
     [](Args& a, const char*) {
         a.adsReady = false;
         return true;
     }},
    {"--log", "LEVEL", "debug or warning", "debug shows the game's debug lines too (or TRICKS_LOG=debug)",
     [](Args& a, const char* v) { return parseLogLevel(v, a.debugLog); }},
    {"--headless", nullptr, nullptr, "no window and no sound: scripted or random play",
     [](Args& a, const char*) {
         a.headless = true;
         return true;
     }},
    {"--script", "FILE", nullptr, "the play script to run (headless)",
     [](Args& a, const char* v) {
         a.script = v;
         return true;
     }},
    {"--fps", "N", "a whole number from 1 to 1000", "frames per second of headless play (60)",
     [](Args& a, const char* v) { return parseInt(v, 1, 1000, a.fps); }},
    {"--width", "W", "a whole number from 100 to 10000", "the headless screen's width in pixels (960)",
     [](Args& a, const char* v) { return parseInt(v, 100, 10000, a.width); }},
    {"--frames", "N", "a whole number from 0 to 10000000", "headless without a script: run N frames and stop",
     [](Args& a, const char* v) { return parseInt(v, 0, 10000000, a.frames); }},
    {"--monkey", "SEED", "a whole number from 0 to 18446744073709551615",
     "random play from this seed, checking the game after every event",
     [](Args& a, const char* v) {
         a.monkey = true;
         // With this bound no parsed value is too large; 18446744073709551616 is refused through
         // errno instead.
         return parseCount(v, ~0ULL, a.seed);
     }},
    {"--events", "N", "a whole number from 0 to 1000000000", "how many random events the monkey plays",
     [](Args& a, const char* v) {
         unsigned long long n = 0;
         if (!parseCount(v, 1000000000ULL, n)) return false;
         // The limit of 1000000000 keeps this cast in range even where long has 32 bits.
         a.events = static_cast<long>(n);
         return true;
     }},
};

const Option* findOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// The result carries fresh Args, so whatever earlier options or a half-applied value had set is
// dropped.
CommandLine mistake(std::string line) {
    CommandLine c;
    c.action = CommandLineAction::mistake;
    c.mistake = "tricks: " + std::move(line);
    return c;
}

CommandLine only(CommandLineAction action) {
    CommandLine c;
    c.action = action;
    return c;
}

}  // namespace

// Options not given keep their values from start, and a repeated one overwrites: "--fps 30 --fps
// 50" leaves 50. Words are taken in order, so help wins over a mistake after it but not over one
// before it.
CommandLine parseCommandLine(int argc, const char* const* argv, Args start) {
    CommandLine c;
    c.args = std::move(start);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") return only(CommandLineAction::help);
        if (word == "--version") return only(CommandLineAction::version);
        // --name=value is the same as --name value.
        const std::size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        // Only the first equals sign splits, so "--store=a=b" names the file "a=b". With none, eq
        // is npos and the name is the whole word.
        const std::string name = word.substr(0, eq);
        const Option* o = findOption(name);
        if (!o)
            return mistake(word.rfind("-", 0) == 0 ? "unknown option '" + word + "'"
                                                   : "unexpected argument '" + word + "'");
        std::string value;
        if (!o->valueName) {
            if (eq != std::string::npos) return mistake(name + " takes no value, got '" + word + "'");
        } else if (eq != std::string::npos) {
            value = word.substr(eq + 1);
        } else if (i + 1 < argc) {
            // The next word is taken as the value even if it starts with a dash, and the loop then
            // skips it.
            value = argv[++i];
        } else {
            return mistake(name + " needs a value (" + o->valueName + ")");
        }
        // Catches both "--store=" and an empty quoted argument.
        if (o->valueName && value.empty()) return mistake(name + " needs a value (" + o->valueName + "), got none");
        if (!o->apply(c.args, value.c_str()))
            return mistake(name + " " + o->valueName + ": '" + value + "' is not " + o->expects);
    }
    // Checked after the loop so that --monkey may come before or after --headless and --script.
    if (c.args.monkey && (!c.args.headless || !c.args.script.empty()))
        return mistake("--monkey plays only with --headless and without --script");
    return c;
}

std::string usageText() {
    return "usage: tricks [--content DIR] [--font FILE] [--store FILE] [--scene PATH] [--lang zh|en] [--no-ads] "
           "[--log debug|warning]\n"
           "       tricks --headless [--store FILE] [--fps N] [--width W] [--frames N] [--lang zh|en] [--log "
           "debug|warning] --script FILE\n"
           "       tricks --headless [--store FILE] [--width W] [--lang zh|en] [--log debug|warning] --monkey SEED "
           "--events N\n";
}

std::string helpText() {
    std::string s = usageText();
    s += "\n二十八个套路 · Twenty-Eight Tricks: 28 one-screen brain teasers, each with its own trick.\n"
         "Without --headless the game opens its window; saves live in\n"
         "~/.local/share/twentyeight/tricks/.\n\nOptions:\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  ") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        // Pads to column 18: "  --content DIR" has 15 characters and gains 3 spaces. A longer left
        // side still gets one space before its help.
        left.resize(std::max<std::size_t>(left.size() + 1, 18), ' ');
        s += left + o.help + "\n";
    }
    s += "  -h, --help      this text\n"
         "  --version       the version\n";
    return s;
}

std::string versionText() { return std::string("tricks ") + TRICKS_VERSION + "\n"; }

}  // namespace tk
