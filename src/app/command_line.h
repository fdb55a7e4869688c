// The game's command line: what each option sets, and what --help,
// --version and a mistake print.
#pragma once
#include <string>

namespace tk {

struct Args {
    bool headless = false;
    std::string script, store, content, font, scene = "main";
    std::string lang;  // "zh" or "en"; empty: the saved choice, else the system's
    int fps = 60, width = 960, frames = 0;
    bool adsReady = true;
    bool debugLog = false;
    bool monkey = false;
    unsigned long long seed = 0;
    long events = 0;
};

enum class CommandLineAction { run, help, version, mistake };

struct CommandLine {
    CommandLineAction action = CommandLineAction::run;
    Args args;
    std::string mistake;  // one line naming the argument at fault
};

// `start` holds what the environment already chose (the log level), so
// that an argument overrides it.
CommandLine parseCommandLine(int argc, const char* const* argv, Args start = {});

// The synopsis, printed after a mistake; the help adds every option to it.
std::string usageText();
std::string helpText();
std::string versionText();

}  // namespace tk
