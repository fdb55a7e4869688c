/*
 * Passes each log line to a keeper and a terminal sink held in one shared state, with debug lines
 * stopping short of the terminal unless they are shown.
 */
#include "platform/log.h"

#include <cstdio>

namespace tk {

namespace {
struct Log {
    LogSink keeper, terminal;
    bool debugShown = false;
};

Log& log() {
    // Built on first use, so logging works even during static initialisation.
    static Log l;
    return l;
}

void deliver(const std::string& line, bool debug) {
    Log& l = log();
    if (l.keeper) l.keeper(line);
    if (debug && !l.debugShown) return;
    if (l.terminal) l.terminal(line);
    else if (!l.keeper) std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

void setLogSink(LogSink s) { log().keeper = std::move(s); }
void setLogTerminal(LogSink t) { log().terminal = std::move(t); }
void showDebugLog(bool on) { log().debugShown = on; }
bool debugLogShown() { return log().debugShown; }

void logLine(const std::string& line) { deliver(line, false); }
void logDebug(const std::string& line) { deliver(line, true); }

bool parseLogLevel(const std::string& word, bool& showDebug) {
    if (word != "debug" && word != "warning") return false;
    // Reached only for a known word; otherwise showDebug keeps its value.
    showDebug = word == "debug";
    return true;
}

}  // namespace tk
