// The words each command of a play script takes, read into a Command
// before anything runs: a line with a mistake changes nothing in the game.
#include <cmath>

#include "platform/autoplay/script_parse.h"

namespace tk::script {

// Leaves by throwing a ScriptError, so nothing after a call to it runs. number(), target() and
// selector() rely on that to hand back only results that were really filled.
void fail(const std::string& why) { throw ScriptError{why}; }

namespace {

// Finger K of a script is the engine's pointer K - 1.
constexpr int kFingers = 10;

// The line must hold at least one word, as words[0] is read unchecked. The result refers into the
// line and must not outlive it.
const std::string& nameOf(const Line& line) { return line.words[0]; }

// The command's own word is not counted: `tilt 0 1` has three words, so got is 2 and the 3 wanted
// by tilt fails. Readers call it before they index words.
void needArguments(const Line& line, size_t n) {
    const size_t got = line.words.size() - 1;
    if (got != n)
        fail("'" + nameOf(line) + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
             std::to_string(got));
}

// For commands with optional parts, whose word count is not fixed. Here i is the first word nobody
// has read: `press @A finger 2 x` ends with i = 4, and 'x' is named as the mistake.
void needNoMoreAfter(const Line& line, size_t i) {
    if (i < line.words.size()) fail("too many arguments to '" + nameOf(line) + "': '" + line.words[i] + "'");
}

double number(const std::string& w) {
    double d;
    if (!parseNumber(w, d)) fail("malformed number '" + w + "'");
    return d;
}

int wholeCount(const std::string& w, const char* what, int least) {
    const double d = number(w);
    // The range is tested on the double, before the cast, because casting a double that does not
    // fit an int is undefined. With least 0, both 2.5 and -1 fail.
    if (d != std::floor(d) || d < least || d > kMostFrames)
        fail(std::string("expected a whole number of ") + what + " (" + std::to_string(least) + " or more), got " + w);
    return static_cast<int>(d);
}

// `finger K` after the other arguments; finger 1 when it is left out.
int fingerArgument(const std::vector<std::string>& w, size_t& i) {
    // Any other word is left unread with i unmoved, so needNoMoreAfter() reports it.
    if (i >= w.size() || w[i] != "finger") return 1;
    if (++i >= w.size()) fail("'finger' needs a number (1 to " + std::to_string(kFingers) + ")");
    const int k = wholeCount(w[i++], "the finger", 1);
    // wholeCount() has no upper limit as low as this one, so it is tested here. By now i is past
    // the number, hence w[i - 1].
    if (k > kFingers) fail("fingers go from 1 to " + std::to_string(kFingers) + ", got " + w[i - 1]);
    return k;
}

// Moves i past what was read, one word for a selector and two for a point: in `press 100 200
// finger 2` it goes from 1 to 3.
Target target(const std::vector<std::string>& w, size_t& i) {
    Target t;
    std::string err;
    if (!parseTarget(w, i, t, err)) fail(err);
    return t;
}

Selector selector(const std::string& word) {
    Selector s;
    std::string err;
    if (!parseSelector(word, s, err)) fail(err);
    return s;
}

// Starts from the defaults of Command, so an optional part left out keeps them: `move @A` has
// count 1 and finger 1.
Command named(const Line& line) {
    Command c;
    c.name = nameOf(line);
    return c;
}

// ---- the checks of `expect` ----

// The text of `expect log` and `expect opened`: the rest of the line as
// written, or one quoted text.
std::string restOf(const Line& line, size_t word) {
    if (word >= line.words.size()) fail("'expect " + line.words[1] + "' needs a text");
    // Cut from the text at the word's start, not joined from the words, so the spacing between
    // words survives.
    std::string rest = line.text.substr(line.starts[word]);
    if (rest[0] != '"') return rest;
    // A quoted text is one word, so it has to be the last: `expect log "a b" c` has four words
    // where three are allowed, and fails.
    if (word + 1 != line.words.size()) fail("text after the quoted text: " + rest);
    std::string s, err;
    if (!parseQuoted(line.words[word], s, err)) fail(err);
    return s;
}

// compare() treats whatever is not one of its first five operators as >=, so an unknown operator
// has to be stopped here.
bool isOperator(const std::string& w) {
    return w == "==" || w == "!=" || w == "<" || w == "<=" || w == ">" || w == ">=";
}

// A check word may decline the line (returns false): `expect shown SEL == V`
// is then read as a comparison.
bool parseShownOrHidden(const Line& line, Check& check) {
    // `expect shown @A == true` has five words and is declined before check is touched.
    if (line.words.size() != 3) return false;
    check.kind = line.words[1] == "shown" ? Check::Kind::Shown : Check::Kind::Hidden;
    check.sel = selector(line.words[2]);
    return true;
}

// Never declines, so a line beginning `expect log` cannot be a comparison: `expect log == x` looks
// for the text "== x".
bool parseLogCheck(const Line& line, Check& check) {
    check.kind = Check::Kind::Log;
    check.text = restOf(line, 2);
    return true;
}

bool parseOpenedCheck(const Line& line, Check& check) {
    check.kind = Check::Kind::Opened;
    check.text = restOf(line, 2);
    return true;
}

bool parsePlayedCheck(const Line& line, Check& check) {
    if (line.words.size() != 3) fail("'expect played' takes a selector");
    check.kind = Check::Kind::Played;
    check.sel = selector(line.words[2]);
    return true;
}

bool parseQuitCheck(const Line& line, Check& check) {
    if (line.words.size() != 2) fail("'expect quit' takes no arguments");
    check.kind = Check::Kind::Quit;
    return true;
}

// `expect VALUE OP OPERAND`
Check parseComparison(const Line& line) {
    const auto& w = line.words;
    Check check;
    size_t i = 1;
    std::string err;
    // The value may take one word or two, so the operator has no fixed place: it is word 2 in
    // `expect mode == 1` and word 3 in `expect text @A == "x"`.
    if (!parseValue(w, i, check.lhs, err)) fail(err);
    if (i >= w.size()) fail("expected an operator (== != < <= > >=) after " + check.lhs.source);
    check.op = w[i++];
    if (!isOperator(check.op)) fail("unknown operator '" + check.op + "' (== != < <= > >=)");
    if (!parseOperand(w, i, check.rhs, err)) fail(err);
    if (i != w.size()) fail("too many words after " + check.rhs.source + ": '" + w[i] + "'");
    return check;
}

// A row's parse returns true with the check filled, returns false to decline the line, and throws
// on a mistake.
struct CheckWord {
    const char* word;
    bool (*parse)(const Line&, Check&);
};

const CheckWord kCheckWords[] = {
    {"shown", parseShownOrHidden}, {"hidden", parseShownOrHidden}, {"log", parseLogCheck},
    {"opened", parseOpenedCheck},  {"played", parsePlayedCheck},   {"quit", parseQuitCheck},
};

Check parseCheck(const Line& line) {
    Check check;
    // parseExpect() has made sure that words[1] exists. A first word found in no row, or one whose
    // row declines, goes on to the comparison.
    for (const CheckWord& row : kCheckWords)
        if (line.words[1] == row.word && row.parse(line, check)) return check;
    return parseComparison(line);
}

}  // namespace

// ---- the commands ----

Command parseFrames(const Line& line) {
    needArguments(line, 1);
    Command c = named(line);
    c.count = wholeCount(line.words[1], "frames", 0);
    return c;
}

Command parseWait(const Line& line) {
    needArguments(line, 1);
    Command c = named(line);
    c.word = line.words[1];
    // Kept in seconds, since the frame rate is not known here; runWait() multiplies by it and
    // applies the upper limit. At 60 frames a second, 0.5 becomes 30 frames.
    const double seconds = number(c.word);
    if (seconds < 0) fail("cannot wait a negative time: " + c.word);
    c.numbers = {seconds};
    return c;
}

// press TARGET [finger K]
Command parsePress(const Line& line) {
    Command c = named(line);
    size_t i = 1;
    c.targets = {target(line.words, i)};
    c.finger = fingerArgument(line.words, i);
    needNoMoreAfter(line, i);
    return c;
}

// move TARGET [FRAMES] [finger K]
Command parseMove(const Line& line) {
    const auto& w = line.words;
    Command c = named(line);
    size_t i = 1;
    c.targets = {target(w, i)};
    // Whatever follows the target and is not `finger` must be the frame count. At least 1, because
    // glide() over 0 steps would send no move at all.
    if (i < w.size() && w[i] != "finger") c.count = wholeCount(w[i++], "frames", 1);
    c.finger = fingerArgument(w, i);
    needNoMoreAfter(line, i);
    return c;
}

// release [finger K]
Command parseRelease(const Line& line) {
    Command c = named(line);
    size_t i = 1;
    c.finger = fingerArgument(line.words, i);
    needNoMoreAfter(line, i);
    return c;
}

Command parseClick(const Line& line) {
    Command c = named(line);
    size_t i = 1;
    c.targets = {target(line.words, i)};
    needNoMoreAfter(line, i);
    return c;
}

Command parseDrag(const Line& line) {
    Command c = named(line);
    size_t i = 1;
    Target from = target(line.words, i);
    // Begins where the first target ended: for `drag @A 100 200`, i goes from 1 to 2 and then to
    // 4.
    Target to = target(line.words, i);
    c.targets = {from, to};
    needNoMoreAfter(line, i);
    return c;
}

Command parseTilt(const Line& line) {
    // runTilt() reads numbers[0] to numbers[2] unchecked, so exactly three are required.
    needArguments(line, 3);
    Command c = named(line);
    for (size_t k = 1; k <= 3; ++k) c.numbers.push_back(number(line.words[k]));
    return c;
}

Command parseOrientation(const Line& line) {
    needArguments(line, 1);
    Command c = named(line);
    c.word = line.words[1];
    // runOrientation() takes any word but portrait as landscape, so other words must fail here.
    if (c.word != "portrait" && c.word != "landscape")
        fail("orientation is portrait or landscape, got '" + c.word + "'");
    return c;
}

Command parseAd(const Line& line) {
    needArguments(line, 1);
    Command c = named(line);
    c.word = line.words[1];
    // runAd() takes whatever is not ready, unready or finish as close, so the choice is narrowed
    // here.
    if (c.word != "ready" && c.word != "unready" && c.word != "finish" && c.word != "close")
        fail("ad takes ready, unready, finish or close, got '" + c.word + "'");
    return c;
}

Command parseExpect(const Line& line) {
    // Guards words[1], which parseCheck() reads without a test.
    if (line.words.size() < 2) fail("'expect' needs a check");
    Command c = named(line);
    c.check = parseCheck(line);
    return c;
}

Command parseShot(const Line& line) {
    needArguments(line, 1);
    Command c = named(line);
    c.word = line.words[1];
    return c;
}

Command parseNoArguments(const Line& line) {
    needArguments(line, 0);
    return named(line);
}

}  // namespace tk::script
