#include "platform/log.h"

#include <cstdio>

namespace tk {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }

void logLine(const std::string& line) {
    if (sink()) sink()(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace tk
