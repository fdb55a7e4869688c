// Scripted play: one command a line, driving the real game through the
// headless driver. The parsing pieces are pure functions (no engine), so
// they can be checked on their own; runScript() carries the commands out.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>
#include "platform/unchecked.h"
#include "platform/value.h"

namespace tk {
class Engine;
}

namespace tk::script {

// A line in words. A quoted text stays one word, quotes and escapes as
// written. `#` starts a comment when it begins the line, or when it stands
// alone as a word ("# ..."): `#Name` and `@Class#field=V` are selectors.
struct Line {
    std::vector<std::string> words;
    std::vector<size_t> starts;  // where each word begins in text
    std::string text;            // the line without its comment
};
bool splitLine(const std::string& raw, Line& out, std::string& err);

// A plain decimal number (no hex, inf or nan).
bool parseNumber(const std::string& word, double& out);
// A double-quoted text with \r, \n, \" and \\ escapes.
bool parseQuoted(const std::string& word, std::string& out, std::string& err);
// A number, true, false, null, a quoted text, a list "[1,2,3]" or a bare word.
bool parseLiteral(const std::string& word, Value& out, std::string& err);

// After a field: `[k]` (an entry of a list) or `.x`, `.y`, `.z`.
struct Access {
    int index = -1;
    int axis = -1;
};

struct Selector {
    enum class Kind {
        Component,  // @Class, @Class[k]: the object carrying it
        FieldRef,   // @Class.field[j]: the object that field refers to
        Match,      // @Class#field=V: the first whose field equals V
        Name,       // #Name: the first live object of that name
    };
    Kind kind = Kind::Component;
    std::string cls;
    int index = 0;
    std::string field;
    int fieldIndex = 0;
    std::string match;  // Match: the word after '=' (an operand)
    std::string name;   // Name
    std::string source;
};
bool parseSelector(const std::string& word, Selector& out, std::string& err);

// A point: a selector, a selector with an offset (SEL+DX,DY), or X Y.
struct Target {
    bool point = false;
    double x = 0, y = 0;  // the point, or the offset from the selector
    Selector sel;
};
// Reads one word (a selector) or two (X Y) from words[i]; advances i.
bool parseTarget(const std::vector<std::string>& words, size_t& i, Target& out, std::string& err);

struct ValueRef {
    enum class Kind {
        Field,  // Class.field, Class[k].field[j].x
        Store,  // store.KEY
        Text,   // text SEL
        Shown,  // shown SEL
        Where,  // position SEL: the world position, [x, y, z]
        Turn,   // rotation SEL: the world Euler angles in degrees, [x, y, z]
        Mass,   // mass SEL: of the object's 2D body
        Gravity,  // gravityScale SEL: of the object's 2D body
        Picture,  // picture SEL: the resource path its image shows
        Tint,     // tint SEL: its image's colour, [r,g,b,a]
        Enabled,  // enabled SEL: of the component a selector names
        Name,   // timeScale, frame, or a probe such as mode
    };
    Kind kind = Kind::Name;
    std::string cls;
    int index = 0;
    std::string field;
    std::vector<Access> access;
    std::string key;  // Store: the key; Name: the name
    Selector sel;     // the kinds read from an object
    std::string source;
};
// Reads one word, or two (text SEL, shown SEL, position SEL, rotation SEL,
// mass SEL, gravityScale SEL, enabled SEL), from words[i]; advances i.
bool parseValue(const std::vector<std::string>& words, size_t& i, ValueRef& out, std::string& err);

// The right side of a check, or the V of a match: a literal or a VALUE.
// A bare word that could name a value (mode) keeps its literal reading for
// when no such value exists.
struct Operand {
    bool isLiteral = true;
    Value literal;
    ValueRef ref;
    std::string source;
};
bool parseOperand(const std::vector<std::string>& words, size_t& i, Operand& out, std::string& err);

struct RunContext {
    int fps = 60;
    Unchecked<std::string>* log = nullptr;  // the diagnostic lines not checked yet
    std::ostream* out = nullptr;                     // dumps (stdout when null)
};

// Runs a script file against a live engine. Returns 0, or 1 after printing
// "FILE:LINE: reason" to stderr.
int runScript(Engine& engine, const std::string& file, const RunContext& ctx);

}  // namespace tk::script
