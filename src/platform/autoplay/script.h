// Scripted play: one command a line, driving the real game through the
// headless driver. script_parse.h reads the lines (pure, checkable on its
// own); runScript() carries each command out as soon as it is read.
#pragma once
#include <iosfwd>
#include <string>

#include "platform/autoplay/script_parse.h"
#include "platform/unchecked.h"

namespace tk {
class Engine;
}

namespace tk::script {

struct RunContext {
    int fps = 60;
    Unchecked<std::string>* log = nullptr;  // the diagnostic lines not checked yet
    std::ostream* out = nullptr;            // dumps (stdout when null)
};

// Runs a script file against a live engine. Returns 0, or 1 after printing
// "FILE:LINE: reason" to stderr.
int runScript(Engine& engine, const std::string& file, const RunContext& ctx);

}  // namespace tk::script
