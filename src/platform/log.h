// The diagnostic log. Every line reaches the keeper (scripted play keeps
// them for `expect log`, tests capture them); the terminal (stderr on the
// desktop, the Android log on a phone) shows warnings and errors always and
// the game's debug lines only when asked, as the levels write some every
// frame.
#pragma once
#include <functional>
#include <string>

namespace tk {

using LogSink = std::function<void(const std::string&)>;
// Sees every line, debug lines included. With neither a keeper nor a
// terminal set, warnings go to stderr.
void setLogSink(LogSink sink);
void setLogTerminal(LogSink terminal);
void showDebugLog(bool on);
bool debugLogShown();

// A warning or an error: always on the terminal.
void logLine(const std::string& line);
// The game's debug log: kept for checks, on the terminal only when asked.
void logDebug(const std::string& line);

// "debug" or "warning" (the default); false for any other word.
bool parseLogLevel(const std::string& word, bool& showDebug);

}  // namespace tk
