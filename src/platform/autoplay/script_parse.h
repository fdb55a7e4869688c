// Reading a play script: lines into words, words into selectors, targets,
// values and literals, and a whole line into the command it names. All of
// it is pure (no engine), so it can be checked on its own; a mistake is
// reported as the reason, the caller adds FILE:LINE.
#pragma once
#include <string>
#include <vector>

#include "platform/value.h"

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
        Field,    // Class.field, Class[k].field[j].x
        Store,    // store.KEY
        Text,     // text SEL
        Shown,    // shown SEL
        Where,    // position SEL: the world position, [x, y, z]
        Turn,     // rotation SEL: the world Euler angles in degrees, [x, y, z]
        Mass,     // mass SEL: of the object's 2D body
        Gravity,  // gravityScale SEL: of the object's 2D body
        Picture,  // picture SEL: the resource path its image shows
        Tint,     // tint SEL: its image's colour, [r,g,b,a]
        Enabled,  // enabled SEL: of the component a selector names
        Name,     // timeScale, frame, or a probe such as mode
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

// A mistake in a line. The reason is kept whole: names from the game may
// hold bytes that would end a C string.
struct ScriptError {
    std::string why;
};
[[noreturn]] void fail(const std::string& why);

// The longest stretch one line may run: about 46 hours at 60 frames a second.
constexpr double kMostFrames = 1e7;

// What `expect` checks, its words read.
struct Check {
    enum class Kind { Shown, Hidden, Log, Opened, Played, Quit, Compare };
    Kind kind = Kind::Compare;
    Selector sel;      // Shown, Hidden, Played
    std::string text;  // Log, Opened
    ValueRef lhs;      // Compare: lhs op rhs
    std::string op;
    Operand rhs;
};

// A command line with its words read; each command fills what it takes.
struct Command {
    std::string name;
    std::vector<Target> targets;  // press, move, click: one; drag: from, to
    int finger = 1;               // press, move, release
    int count = 1;                // frames: how many; move: over how many
    std::vector<double> numbers;  // wait: the seconds; tilt: x, y, z
    std::string word;             // wait: the seconds as written; orientation, ad: the choice; shot: the file
    Check check;                  // expect
};

// The readers of the command table: each takes a line whose first word
// names its command, and fails with the reason when the rest is wrong.
Command parseFrames(const Line& line);
Command parseWait(const Line& line);
Command parsePress(const Line& line);
Command parseMove(const Line& line);
Command parseRelease(const Line& line);
Command parseClick(const Line& line);
Command parseDrag(const Line& line);
Command parseTilt(const Line& line);
Command parseOrientation(const Line& line);
Command parseAd(const Line& line);
Command parseExpect(const Line& line);
Command parseShot(const Line& line);
Command parseNoArguments(const Line& line);  // back, dump

}  // namespace tk::script
