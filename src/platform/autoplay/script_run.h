// Carrying out read commands against a live engine: the fingers, the
// frames, the checks and the dumps. Each command of the table in script.cpp
// has its run... function here; a failed one throws ScriptError.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/autoplay/script.h"
#include "platform/engine.h"

namespace tk::script {

// Texts as a failed check shows them: quoted with their escapes, so a
// stray space or newline is seen.
std::string quoteText(const std::string& s);
std::string shown(const Value& v);
// A position or angles as the list [x, y, z].
Value vecValue(Vec3 p);
// Numbers equal within float noise; lists entry by entry.
bool same(const Value& a, const Value& b);
// a OP b for the operators of `expect`; the orderings take numbers only.
bool compare(const Value& a, const std::string& op, const Value& b);

class Runner {
public:
    Runner(Engine& e, const RunContext& ctx);

    void runFrames(const Command& c);
    void runWait(const Command& c);
    void runPress(const Command& c);
    void runMove(const Command& c);
    void runRelease(const Command& c);
    void runClick(const Command& c);
    void runDrag(const Command& c);
    void runTilt(const Command& c);
    void runOrientation(const Command& c);
    void runBack(const Command& c);
    void runAd(const Command& c);
    void runExpect(const Command& c);
    void runShot(const Command& c);
    void runDump(const Command& c);

private:
    // ---- frames and the pointer (script_run.cpp) ----
    void frames(int n);
    void send(int k, PointerInput::Kind kind);
    void press(int k, Vec2 p);
    void glide(int k, Vec2 to, int steps);
    void release(int k);
    void restUntilStepAfter(uint64_t before);
    Vec2 point(const Target& t);

    // ---- checks (script_run.cpp) ----
    void expectShown(const Check& check);
    void expectComparison(const Check& check);
    void expectLog(const std::string& text);
    void expectOpened(const std::string& url);
    void expectPlayed(const Selector& s);
    void expectQuit();

    // ---- selectors and values (script_read.cpp) ----
    const ComponentType& classNamed(const std::string& cls);
    const FieldInfo& fieldOf(const ComponentType& type, const std::string& field);
    Component& component(const std::string& cls, int k);
    Object& resolve(const Selector& s);
    Object& named(const Selector& s);
    Object& referredTo(const Selector& s);
    Component& matching(const Selector& s);
    Body& bodyOf(const Selector& s);
    Image& imageOf(const Selector& s);
    Component& componentOf(const Selector& s);
    bool readName(const std::string& name, Value& out);
    Value read(const ValueRef& r);
    Value readField(const ValueRef& r);
    Value operand(const Operand& op);

    // ---- pictures and dumps (script_dump.cpp) ----
    void shot(const std::string& file);
    void dump();

    Engine& e_;
    RunContext ctx_;
    float dt_;
    std::map<int, Vec2> fingers_;  // the fingers that are down, by script number
    Vec2 pointer_;                 // finger 1, where it was last
    size_t openedSeen_ = 0;
};

}  // namespace tk::script
