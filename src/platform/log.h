// The diagnostic log. Drivers set the sink (stderr on the desktop, the
// Android log on a phone); scripted play also keeps the lines for checks.
#pragma once
#include <functional>
#include <string>

namespace tk {

using LogSink = std::function<void(const std::string&)>;
void setLogSink(LogSink sink);
void logLine(const std::string& line);

}  // namespace tk
