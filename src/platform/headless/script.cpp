/*
 * Reads a play script line by line and drives a running engine with it, stopping at the first line
 * that fails. Each raw line is split into words, and the runner turns those words into targets,
 * values and operands with the parse functions, which report trouble through a bool and an error
 * text. Once a line is being run, trouble is thrown as a ScriptError instead and caught in one
 * place, where it gains the file and line number. One runner serves the whole script, so fingers
 * held down and checks already made carry over from line to line.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace tk::script {

// ---------------------------------------------------------------------------
// Parsing

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }
// The cast matters: where plain char is signed, a byte above 127 would reach isalpha as a negative
// number, which is undefined.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdent(const std::string& s) {
    if (s.empty() || !isIdentStart(s[0])) return false;
    return std::all_of(s.begin(), s.end(), isIdentChar);
}

// Six characters at most, so std::stoi cannot overflow: 999999 is the largest index. A sign or an
// empty text is refused, and out stays untouched on failure.
bool parseIndex(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
}

// A dotted path in pieces: names and [k] indices.
struct PathTok {
    // Decides which of the other two fields counts: n for an index, ident for a name.
    bool isIndex = false;
    std::string ident;
    int n = 0;
};

// Cuts Door[2].pos.x into Door, [2], pos and x. The first piece is a name whenever this succeeds,
// and componentPart relies on that. Pieces are appended, so out should come in empty; after a
// failure it may hold the pieces read so far.
bool parsePath(const std::string& s, std::vector<PathTok>& out, std::string& err) {
    size_t i = 0;
    // Takes one name starting at i and leaves i just past it. At the end of the text it fails too,
    // which is how a trailing dot is caught.
    auto ident = [&]() {
        if (i >= s.size() || !isIdentStart(s[i])) {
            err = "expected a name at '" + s.substr(i) + "' in '" + s + "'";
            return false;
        }
        size_t b = i;
        while (i < s.size() && isIdentChar(s[i])) ++i;
        PathTok t;
        t.ident = s.substr(b, i - b);
        out.push_back(t);
        return true;
    };
    if (!ident()) return false;
    while (i < s.size()) {
        if (s[i] == '.') {
            ++i;
            if (!ident()) return false;
        } else if (s[i] == '[') {
            size_t close = s.find(']', i);
            if (close == std::string::npos) {
                err = "missing ']' in '" + s + "'";
                return false;
            }
            // With i on the '[' of [12], close - i - 1 is 2, the digits alone. Empty brackets give
            // an empty text, which parseIndex refuses.
            std::string num = s.substr(i + 1, close - i - 1);
            PathTok t;
            t.isIndex = true;
            if (!parseIndex(num, t.n)) {
                err = "malformed number '" + num + "' in '" + s + "'";
                return false;
            }
            out.push_back(t);
            i = close + 1;
        } else {
            err = std::string("unexpected '") + s[i] + "' in '" + s + "'";
            return false;
        }
    }
    return true;
}

// Class or Class[k] at the front of a path; returns the next position.
size_t componentPart(const std::vector<PathTok>& t, std::string& cls, int& index) {
    // Needs at least one piece, which a successful parsePath provides. Without an index the class
    // means its first instance, so Door and Door[0] are the same.
    cls = t[0].ident;
    index = 0;
    if (t.size() > 1 && t[1].isIndex) {
        index = t[1].n;
        return 2;
    }
    return 1;
}

// Words that read as a path to a value (Class.field, store.KEY, X[0].y)
// rather than as a bare word.
bool looksLikePath(const std::string& w) {
    // A separator is required, so a plain word is no path, and 1.5 is none because it starts with
    // a digit. An unquoted menu.png does count as a path; quotes make it a text.
    if (w.empty() || !isIdentStart(w[0])) return false;
    bool sep = false;
    for (char c : w) {
        if (c == '.' || c == '[' || c == ']') sep = true;
        else if (!isIdentChar(c)) return false;
    }
    return sep;
}

// Values read from an object, as `WORD SEL`.
const std::pair<const char*, ValueRef::Kind> kSelectorValues[] = {
    {"text", ValueRef::Kind::Text},       {"shown", ValueRef::Kind::Shown},
    {"position", ValueRef::Kind::Where},  {"rotation", ValueRef::Kind::Turn},
    {"mass", ValueRef::Kind::Mass},       {"gravityScale", ValueRef::Kind::Gravity},
    {"enabled", ValueRef::Kind::Enabled}, {"picture", ValueRef::Kind::Picture},
    {"tint", ValueRef::Kind::Tint},
};

const ValueRef::Kind* selectorValue(const std::string& w) {
    // Bound by reference, so the returned address points into the static table and stays valid; a
    // copy would be gone after the loop.
    for (auto& [word, kind] : kSelectorValues)
        if (w == word) return &kind;
    return nullptr;
}

bool isSelectorValue(const std::string& w) { return selectorValue(w) != nullptr; }

// A word that starts like this must parse as a number. So -abc is reported as malformed instead of
// being taken as a text.
bool startsLikeNumber(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; }

}  // namespace

// Words keep their quotes and escapes as written, for the parsers to decode later. starts holds
// where each word begins in out.text, so restOf can take the rest of a line with its blanks
// intact. A blank line or a lone comment succeeds with no words.
bool splitLine(const std::string& raw, Line& out, std::string& err) {
    out = Line{};
    // A NUL byte would end every C string the line passes through, the
    // error message that names it among them.
    if (size_t nul = raw.find('\0'); nul != std::string::npos) {
        err = "a NUL byte at column " + std::to_string(nul + 1) + " (a script is text)";
        return false;
    }
    std::string s = raw;
    // The script is read in binary and cut at '\n', so a file with CRLF line ends leaves a '\r'
    // here.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    // The comment and the words in one pass, since quotes hide both.
    size_t end = s.size();
    bool inQuote = false;
    bool atLineStart = true;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inQuote) {
            // Skips the escaped character, so \" does not close the quote. A backslash as the very
            // last character leaves the quote open and is reported below.
            if (c == '\\') ++i;
            else if (c == '"') inQuote = false;
            continue;
        }
        if (c == '"') {
            inQuote = true;
            atLineStart = false;
            continue;
        }
        if (c == '#') {
            // A '#' also begins selectors like #Play, so it opens a comment only as the first
            // non-blank character of the line or with blanks on both sides. In `press #Play #
            // start` the first '#' stays and the second cuts the line; `@Door#open=true` is
            // untouched.
            bool wordStart = i == 0 || isSpace(s[i - 1]);
            bool alone = i + 1 >= s.size() || isSpace(s[i + 1]);
            if (atLineStart || (wordStart && alone)) {
                end = i;
                break;
            }
        }
        if (!isSpace(c)) atLineStart = false;
    }
    if (inQuote) {
        err = "unterminated quoted text";
        return false;
    }
    // Cutting the comment leaves the blanks before it. They go as well, or a text taken to the end
    // of the line by restOf would carry them and match nothing.
    s.resize(end);
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    out.text = s;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) break;
        size_t b = i;
        bool q = false;
        // A blank inside quotes does not end the word, and a quote may open in mid-word:
        // @Label#text="Two words" is one word. The first pass has already made sure that the
        // quotes close.
        while (i < s.size() && (q || !isSpace(s[i]))) {
            if (q && s[i] == '\\') ++i;
            else if (s[i] == '"') q = !q;
            ++i;
        }
        out.starts.push_back(b);
        out.words.push_back(s.substr(b, i - b));
    }
    return true;
}

// Checks the form by hand, because strtod alone would also take inf, nan, hexadecimal, leading
// blanks and trailing text. 5., .5 and -2e3 pass; a lone dot or 1e does not.
bool parseNumber(const std::string& w, double& out) {
    size_t i = 0, n = w.size();
    if (i < n && (w[i] == '+' || w[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
    if (i < n && w[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < n && (w[i] == '+' || w[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != n) return false;
    out = std::strtod(w.c_str(), nullptr);
    // The form may be right and the value still too large: 1e999 becomes infinity and is refused
    // here, though out has been written by then.
    return std::isfinite(out);
}

// Decodes a word that is one quoted text from its first character to its last. "" gives an empty
// text and succeeds. On failure out may hold the part decoded so far.
bool parseQuoted(const std::string& w, std::string& out, std::string& err) {
    out.clear();
    if (w.size() < 2 || w[0] != '"') {
        err = "expected a quoted text, got '" + w + "'";
        return false;
    }
    for (size_t i = 1; i < w.size(); ++i) {
        char c = w[i];
        if (c == '"') {
            // The closing quote must be the last character, so "a"b is an error and not a text
            // with something lost.
            if (i + 1 != w.size()) {
                err = "text after the closing quote in " + w;
                return false;
            }
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash with nothing after it leaves the loop and is reported as unterminated.
        if (++i >= w.size()) break;
        switch (w[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: err = std::string("unknown escape \\") + w[i] + " in " + w; return false;
        }
    }
    err = "unterminated quoted text " + w;
    return false;
}

namespace {
// Deeper lists than any check needs would only use up the stack.
constexpr int kDeepestList = 64;

// The first character settles quotes and lists; then come the fixed words, then numbers, and
// whatever is left is a text. So null is the null value, nullable is a text, and "null" in quotes
// is a text too.
bool parseLiteralAt(const std::string& w, Value& out, std::string& err, int depth) {
    if (w.empty()) {
        err = "expected a value";
        return false;
    }
    if (w[0] == '"') {
        std::string s;
        if (!parseQuoted(w, s, err)) return false;
        out = Value::string(s);
        return true;
    }
    if (w[0] == '[') {
        // The outermost list has depth 0, so 64 levels pass and the 65th is refused before the
        // recursion goes on. The message quotes only the first 128 characters.
        if (depth >= kDeepestList) {
            err = "lists nested deeper than " + std::to_string(kDeepestList) + " in '" + w.substr(0, 2 * kDeepestList) +
                  (w.size() > 2 * kDeepestList ? "...'" : "'");
            return false;
        }
        // Also catches a lone '[', whose last character is the bracket itself. So the word has at
        // least two characters when the outer brackets are cut off below.
        if (w.back() != ']') {
            err = "missing ']' in '" + w + "'";
            return false;
        }
        std::vector<Value> items;
        std::string inner = w.substr(1, w.size() - 2);
        size_t b = 0;
        bool q = false;
        // Runs one step past the end so that the last item is closed the way a comma closes the
        // others. From 1,"a,b" come the items 1 and "a,b", as the quoted comma is passed over. []
        // skips the loop and gives an empty list, while [1,] ends in an empty item and fails.
        for (size_t i = 0; i <= inner.size() && !inner.empty(); ++i) {
            if (i < inner.size()) {
                if (q && inner[i] == '\\') { ++i; continue; }
                if (inner[i] == '"') q = !q;
                if (q || inner[i] != ',') continue;
            }
            Value v;
            if (!parseLiteralAt(inner.substr(b, i - b), v, err, depth + 1)) return false;
            items.push_back(v);
            b = i + 1;
        }
        out = Value::listOf(std::move(items));
        return true;
    }
    if (w == "true" || w == "false") {
        out = Value::boolean(w == "true");
        return true;
    }
    if (w == "null") {
        out = Value::null();
        return true;
    }
    if (startsLikeNumber(w[0])) {
        double d;
        if (!parseNumber(w, d)) {
            err = "malformed number '" + w + "'";
            return false;
        }
        out = Value::number(d);
        return true;
    }
    out = Value::string(w);
    return true;
}
}  // namespace

bool parseLiteral(const std::string& w, Value& out, std::string& err) { return parseLiteralAt(w, out, err, 0); }

// The first character decides: '#' takes the rest of the word as an object name, dots included,
// and '@' starts a class path. A lone '#' or '@' is refused. out.source keeps the word as written,
// for messages.
bool parseSelector(const std::string& w, Selector& out, std::string& err) {
    out = Selector{};
    out.source = w;
    if (w.size() >= 2 && w[0] == '#') {
        out.kind = Selector::Kind::Name;
        out.name = w.substr(1);
        return true;
    }
    if (w.size() < 2 || w[0] != '@') {
        err = "expected a selector (@Class, @Class.field, @Class#field=V or #Name), got '" + w + "'";
        return false;
    }
    std::string body = w.substr(1);
    // The first '#' parts the class from the condition, and below the first '=' parts the field
    // from the value. So the value may hold either character: @Link#url=a=b looks for a=b.
    size_t hash = body.find('#');
    std::vector<PathTok> t;
    if (!parsePath(hash == std::string::npos ? body : body.substr(0, hash), t, err)) return false;
    size_t j = componentPart(t, out.cls, out.index);
    if (hash != std::string::npos) {
        // Only a class, with or without its [k], may stand before the '#'; a field there is an
        // error.
        if (j != t.size()) {
            err = "expected @Class#field=V, got '" + w + "'";
            return false;
        }
        std::string rest = body.substr(hash + 1);
        size_t eq = rest.find('=');
        if (eq == std::string::npos || !isIdent(rest.substr(0, eq)) || eq + 1 >= rest.size()) {
            err = "expected @Class#field=V, got '" + w + "'";
            return false;
        }
        out.kind = Selector::Kind::Match;
        out.field = rest.substr(0, eq);
        // Kept as raw text. matching() turns it into a value when the line runs, since a bare word
        // may name a probe that has to be asked then.
        out.match = rest.substr(eq + 1);
        return true;
    }
    // A class alone, or with [k], is complete here and keeps the kind of a fresh Selector.
    if (j == t.size()) return true;
    if (t[j].isIndex) {
        err = "expected @Class[k].field, got '" + w + "'";
        return false;
    }
    out.kind = Selector::Kind::FieldRef;
    out.field = t[j++].ident;
    // In @Door[1].keys[2] the first number picks the component and goes to index, the second goes
    // to fieldIndex.
    if (j < t.size() && t[j].isIndex) out.fieldIndex = t[j++].n;
    if (j != t.size()) {
        err = "a selector ends at the field or its [k]: '" + w + "'";
        return false;
    }
    return true;
}

// Takes one word for a selector and two for a point. i moves on only after success, so the
// caller's next argument starts where this one ended. x and y hold the point itself, or the offset
// when there is a selector.
bool parseTarget(const std::vector<std::string>& words, size_t& i, Target& out, std::string& err) {
    out = Target{};
    if (i >= words.size()) {
        err = "missing target (a selector or X Y)";
        return false;
    }
    const std::string& w = words[i];
    if (w[0] == '@' || w[0] == '#') {
        std::string sel = w;
        // An offset is the last '+' with a comma somewhere after it: @Door+10,-5 is @Door moved by
        // 10 and -5. Without a comma the '+' stays in the selector, so an object named A+B can be
        // written as #A+B.
        size_t plus = w.rfind('+');
        if (plus != std::string::npos && w.find(',', plus) != std::string::npos) {
            std::string off = w.substr(plus + 1);
            size_t comma = off.find(',');
            std::string dx = off.substr(0, comma), dy = off.substr(comma + 1);
            if (!parseNumber(dx, out.x)) {
                err = "malformed number '" + dx + "' in the offset of '" + w + "'";
                return false;
            }
            if (!parseNumber(dy, out.y)) {
                err = "malformed number '" + dy + "' in the offset of '" + w + "'";
                return false;
            }
            sel = w.substr(0, plus);
        }
        if (!parseSelector(sel, out.sel, err)) return false;
        // parseSelector stored the word without its offset; messages should show the whole word.
        out.sel.source = w;
        ++i;
        return true;
    }
    out.point = true;
    if (!parseNumber(w, out.x)) {
        err = "malformed number '" + w + "' (a target is a selector or X Y)";
        return false;
    }
    if (i + 1 >= words.size()) {
        err = "a point target needs X and Y, got only '" + w + "'";
        return false;
    }
    if (!parseNumber(words[i + 1], out.y)) {
        err = "malformed number '" + words[i + 1] + "'";
        return false;
    }
    i += 2;
    return true;
}

// The order of the tests matters: a word like text counts as a selector value only with another
// word after it, and otherwise ends up as a bare name. i moves on only after success.
bool parseValue(const std::vector<std::string>& words, size_t& i, ValueRef& out, std::string& err) {
    out = ValueRef{};
    if (i >= words.size()) {
        err = "missing value";
        return false;
    }
    const std::string& w = words[i];
    out.source = w;
    if (isSelectorValue(w) && i + 1 < words.size()) {
        out.kind = *selectorValue(w);
        if (!parseSelector(words[i + 1], out.sel, err)) return false;
        out.source = w + " " + words[i + 1];
        i += 2;
        return true;
    }
    // Tested before the path, so the key is all that follows store. and is not cut at dots:
    // store.a.b reads the key a.b.
    if (w.rfind("store.", 0) == 0) {
        out.kind = ValueRef::Kind::Store;
        out.key = w.substr(6);
        if (out.key.empty()) {
            err = "expected store.KEY, got '" + w + "'";
            return false;
        }
        ++i;
        return true;
    }
    if (isIdent(w)) {
        out.kind = ValueRef::Kind::Name;
        out.key = w;
        ++i;
        return true;
    }
    std::vector<PathTok> t;
    if (!parsePath(w, t, err)) return false;
    out.kind = ValueRef::Kind::Field;
    // For Door[1].pos.x this gives the class Door, index 1 and j = 2, the place of the field pos.
    // The x is left for the access list.
    size_t j = componentPart(t, out.cls, out.index);
    if (j >= t.size() || t[j].isIndex) {
        err = "expected Class.field or Class[k].field, got '" + w + "'";
        return false;
    }
    out.field = t[j++].ident;
    // What follows the field is a chain of steps, applied from left to right by read(). An axis is
    // stored as the list place 0, 1 or 2.
    for (; j < t.size(); ++j) {
        Access a;
        if (t[j].isIndex) a.index = t[j].n;
        else if (t[j].ident == "x") a.axis = 0;
        else if (t[j].ident == "y") a.axis = 1;
        else if (t[j].ident == "z") a.axis = 2;
        else {
            err = "unknown part '." + t[j].ident + "' in '" + w + "' (after a field: [k], .x, .y or .z)";
            return false;
        }
        out.access.push_back(a);
    }
    ++i;
    return true;
}

// Reads the right side of a comparison: a path or a selector value becomes a reference, and
// anything else a literal. A bare name gets both, since parsing cannot tell which one is meant.
bool parseOperand(const std::vector<std::string>& words, size_t& i, Operand& out, std::string& err) {
    out = Operand{};
    if (i >= words.size()) {
        err = "missing value";
        return false;
    }
    const std::string& w = words[i];
    out.source = w;
    // The second condition keeps words like text usable as plain text: in `expect mode == text`
    // nothing follows, so it is read as a name or a literal.
    bool valueWord = isSelectorValue(w) && i + 1 < words.size();
    if (valueWord || looksLikePath(w)) {
        out.isLiteral = false;
        if (!parseValue(words, i, out.ref, err)) return false;
        out.source = out.ref.source;
        return true;
    }
    if (!parseLiteral(w, out.literal, err)) return false;
    // A bare name may be a value (mode, timeScale); the run decides.
    if (isIdent(w) && w != "true" && w != "false" && w != "null") {
        // The literal stays filled beside the reference, because operand() falls back to it when
        // no value has this name. A quoted word does not get here, so "mode" in quotes is the text
        // and is not looked up.
        out.isLiteral = false;
        out.ref.kind = ValueRef::Kind::Name;
        out.ref.key = w;
        out.ref.source = w;
    }
    ++i;
    return true;
}

// ---------------------------------------------------------------------------
// Running

namespace {

// The reason whole: names from the game may hold bytes that would end a
// C string.
struct ScriptError {
    std::string why;
};
// noreturn lets functions that return a reference, such as resolve, end in a failure without a
// return value, and keeps a failing case from running into the next one.
[[noreturn]] void fail(const std::string& why) { throw ScriptError{why}; }

// Writes a text as a script would quote it, so it can be copied from a message into a check. The
// exception is \0, which parseQuoted does not read; it is there to make the byte visible.
std::string quoteText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Texts get quotes, so a message tells the text "5" from the number 5. Lists go through the same
// function item by item.
std::string shown(const Value& v) {
    switch (v.kind) {
    case Value::Kind::String: return quoteText(v.s);
    case Value::Kind::List: {
        std::string out = "[";
        for (size_t i = 0; i < v.list.size(); ++i) out += (i ? ", " : "") + shown(v.list[i]);
        return out + "]";
    }
    default: return v.toText();
    }
}

// The tolerance is 0.0001 for values up to 1 in size and grows with the larger one beyond that:
// 1000 and 1000.05 are equal, as about 0.1 is allowed there. This absorbs the difference between a
// float in the game and a decimal in the script.
bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Kinds must agree first, so 1 is not true, and null equals only null. Lists need the same length
// and equal items in the same order, with the number tolerance applied inside them too.
bool same(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.b == b.b;
    case Value::Kind::Number: return nearlyEqual(a.n, b.n);
    case Value::Kind::String: return a.s == b.s;
    case Value::Kind::List:
        if (a.list.size() != b.list.size()) return false;
        for (size_t i = 0; i < a.list.size(); ++i)
            if (!same(a.list[i], b.list[i])) return false;
        return true;
    }
    return false;
}

// Ordering respects the same tolerance as equality, so no pair is both equal and less: 0.99995 < 1
// is false, and 0.99995 >= 1 is true. The operator must have passed isOp, since anything
// unrecognised would be treated as >= at the end.
bool compare(const Value& a, const std::string& op, const Value& b) {
    if (op == "==") return same(a, b);
    if (op == "!=") return !same(a, b);
    if (a.kind != Value::Kind::Number || b.kind != Value::Kind::Number)
        fail("'" + op + "' compares numbers only, got " + a.kindName() + " and " + b.kindName());
    bool eq = nearlyEqual(a.n, b.n);
    if (op == "<") return a.n < b.n && !eq;
    if (op == "<=") return a.n < b.n || eq;
    if (op == ">") return a.n > b.n && !eq;
    return a.n > b.n || eq;  // >=
}

bool isOp(const std::string& w) { return w == "==" || w == "!=" || w == "<" || w == "<=" || w == ">" || w == ">="; }

// The longest stretch one line may run: about 46 hours at 60 frames a second.
constexpr double kMostFrames = 1e7;

// The range is checked on the double before the cast, because converting a value an int cannot
// hold is undefined. Forms such as 1e3 are fine and give 1000; 2.5 is refused.
int wholeCount(const std::string& w, const char* what, int least) {
    double d;
    if (!parseNumber(w, d)) fail("malformed number '" + w + "'");
    if (d != std::floor(d) || d < least || d > kMostFrames)
        fail(std::string("expected a whole number of ") + what + " (" + std::to_string(least) + " or more), got " + w);
    return static_cast<int>(d);
}

double number(const std::string& w) {
    double d;
    if (!parseNumber(w, d)) fail("malformed number '" + w + "'");
    return d;
}

// JSON for a dump: numbers tidied (float noise off), lists as arrays.
nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool: return v.b;
    case Value::Kind::Number: {
        // Four decimals are kept, so 0.30000001 is written as 0.3.
        double r = std::round(v.n * 1e4) / 1e4;
        // Whole values are written without a fraction. Below 1e15 a double holds whole numbers
        // exactly and the cast fits easily; larger ones, and infinity, stay doubles.
        if (r == std::floor(r) && std::fabs(r) < 1e15) return static_cast<int64_t>(r);
        return r;
    }
    case Value::Kind::String: return v.s;
    case Value::Kind::List: {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (auto& e : v.list) a.push_back(toJson(e));
        return a;
    }
    }
    return nullptr;
}

// A position thus compares with a list of three, as in [1,2,0]. A list of two is unequal whatever
// its numbers, since same() compares lengths first.
Value vecValue(Vec3 p) { return Value::listOf({Value::number(p.x), Value::number(p.y), Value::number(p.z)}); }

nlohmann::ordered_json vecJson(Vec3 p) { return toJson(vecValue(p)); }

// Runs one command at a time and keeps what must last between lines. A failure leaves a command
// wherever it had got to, held fingers included, which is acceptable because runScript ends the
// script at that point.
class Runner {
public:
    // A frame rate below 1 is raised to 1, so the division cannot be by zero. At 60 the frame time
    // is 1/60 of a second.
    Runner(Engine& e, const RunContext& ctx)
        : e_(e), ctx_(ctx), dt_(1.0f / static_cast<float>(std::max(1, ctx.fps))) {}

    // The line must have at least one word; runScript skips the others. Commands with a fixed
    // argument count use need(), while those with targets or a finger move i through the words and
    // end with done().
    void command(const Line& line) {
        const auto& w = line.words;
        const std::string& cmd = w[0];
        size_t i = 1;
        // Sees i by reference, so it reports the first word the parsers left over. It is called
        // before the command acts, so a line with surplus words sends no input.
        auto done = [&] {
            if (i < w.size()) fail("too many arguments to '" + cmd + "': '" + w[i] + "'");
        };
        auto need = [&](size_t n) {
            if (w.size() != n + 1)
                fail("'" + cmd + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
                     std::to_string(w.size() - 1));
        };

        if (cmd == "frames") {
            need(1);
            frames(wholeCount(w[1], "frames", 0));
        } else if (cmd == "wait") {
            need(1);
            double s = number(w[1]);
            if (s < 0) fail("cannot wait a negative time: " + w[1]);
            // At 60 frames a second, 0.5 s gives 30 frames, 0.01 s rounds up to 1 and 0.008 s
            // rounds down to none. The limit is tested before the cast, which could not hold every
            // double.
            const double n = std::round(s * ctx_.fps);
            if (n > kMostFrames)
                fail("cannot wait " + w[1] + " s: a line runs at most " + std::to_string(static_cast<int>(kMostFrames)) +
                     " frames");
            frames(static_cast<int>(n));
        } else if (cmd == "press") {
            Target t = target(w, i);
            int k = fingerArg(w, i);
            done();
            press(k, point(t));
        } else if (cmd == "move") {
            Target t = target(w, i);
            int n = 1;
            // The frame count is optional and so is the finger; the word finger at this place
            // means the count was left out. The move then takes one frame.
            if (i < w.size() && w[i] != "finger") n = wholeCount(w[i++], "frames", 1);
            int k = fingerArg(w, i);
            done();
            // Checked before the glide, which looks the finger up with at(): the exception from
            // there is not a ScriptError, and runScript would not catch it.
            if (!fingers_.count(k)) fail("move: " + notDown(k) + " (press first)");
            glide(k, point(t), n);
        } else if (cmd == "release") {
            int k = fingerArg(w, i);
            done();
            release(k);
        } else if (cmd == "click") {
            Target t = target(w, i);
            done();
            // Press and release run a frame each, so the game gets a frame with the pointer down
            // before it goes up.
            press(1, point(t));
            release(1);
        } else if (cmd == "drag") {
            Target a = target(w, i);
            Target b = target(w, i);
            done();
            // Both ends are worked out before the press. The target is therefore where it stood at
            // the start, even if the press or the drag moves it.
            Vec2 pa = point(a), pb = point(b);
            press(1, pa);
            glide(1, pb, 10);
            restUntilStepAfter(e_.physicsSteps());
            // The drop, too, is seen before the next line: a piece is not
            // pressed again before its release has reached the physics.
            const uint64_t beforeRelease = e_.physicsSteps();
            // release() runs a frame itself. Counting from before it means that a physics step in
            // that very frame is enough, and no further frame is run.
            release(1);
            restUntilStepAfter(beforeRelease);
        } else if (cmd == "tilt") {
            // Neither tilt nor orientation runs a frame; a later line has to, for example with
            // frames.
            need(3);
            e_.input().setAccelerometer(
                {static_cast<float>(number(w[1])), static_cast<float>(number(w[2])), static_cast<float>(number(w[3]))});
        } else if (cmd == "orientation") {
            need(1);
            if (w[1] == "portrait") e_.input().setOrientation(Orientation::Portrait);
            else if (w[1] == "landscape") e_.input().setOrientation(Orientation::LandscapeLeft);
            else fail("orientation is portrait or landscape, got '" + w[1] + "'");
        } else if (cmd == "back") {
            need(0);
            e_.input().pressBack();
            frames(1);
        } else if (cmd == "ad") {
            need(1);
            const std::string& what = w[1];
            if (what == "ready" || what == "unready") {
                e_.adverts().setReady(what == "ready");
            } else if (what == "finish" || what == "close") {
                // Both finish and close end a video, so one must be showing. The flag passed on
                // tells them apart: true for finish, false for close.
                if (!e_.adverts().showing()) fail("ad " + what + ": no video is showing");
                e_.adverts().finish(what == "finish");
            } else {
                fail("ad takes ready, unready, finish or close, got '" + what + "'");
            }
            frames(1);
        } else if (cmd == "expect") {
            expect(line);
        } else if (cmd == "shot") {
            need(1);
            shot(w[1]);
        } else if (cmd == "dump") {
            need(0);
            dump();
        } else {
            fail("unknown command '" + cmd + "'");
        }
    }

private:
    // ---- frames and the pointer ----
    // A game that has asked to quit runs no further frame.
    void frames(int n) {
        for (int k = 0; k < n && !e_.quitRequested(); ++k) e_.runFrame(dt_);
    }
    // Finger K of a script is the engine's pointer K - 1; the engine makes
    // the first finger down the primary pointer.
    static constexpr int kFingers = 10;
    // Without the word finger the answer is 1 and i stays put, so the argument can be left out.
    // With it, two words are taken, which is why the range message looks back at w[i - 1].
    int fingerArg(const std::vector<std::string>& w, size_t& i) {
        if (i >= w.size() || w[i] != "finger") return 1;
        if (++i >= w.size()) fail("'finger' needs a number (1 to " + std::to_string(kFingers) + ")");
        int k = wholeCount(w[i++], "the finger", 1);
        if (k > kFingers) fail("fingers go from 1 to " + std::to_string(kFingers) + ", got " + w[i - 1]);
        return k;
    }
    static std::string notDown(int k) { return k == 1 ? "no pointer is down" : "finger " + std::to_string(k) + " is not down"; }
    // The position comes from fingers_, so the finger has to be in the map: press stores it before
    // sending, and release erases it after.
    void send(int k, PointerInput::Kind kind) { e_.input().pointer({kind, k - 1, fingers_.at(k)}); }
    // A second press of the same finger is refused, since it would overwrite the position of the
    // one still down.
    void press(int k, Vec2 p) {
        if (fingers_.count(k))
            fail(k == 1 ? std::string("the pointer is already down (release first)")
                        : "finger " + std::to_string(k) + " is already down (release it first)");
        fingers_[k] = p;
        if (k == 1) pointer_ = p;
        send(k, PointerInput::Kind::Down);
        frames(1);
    }
    // Each step is measured from the start and not from the step before, so rounding does not add
    // up. From 0 to 8 in 4 steps the finger passes 2, 4, 6 and 8, with one frame after each. steps
    // must be at least 1.
    void glide(int k, Vec2 to, int steps) {
        Vec2 from = fingers_.at(k);
        for (int s = 1; s <= steps; ++s) {
            float t = static_cast<float>(s) / static_cast<float>(steps);
            Vec2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            fingers_[k] = p;
            if (k == 1) pointer_ = p;
            send(k, PointerInput::Kind::Move);
            frames(1);
        }
    }
    // The finger goes up where it last was; a script moves it first if it should end elsewhere.
    void release(int k) {
        if (!fingers_.count(k)) fail("release: " + notDown(k));
        send(k, PointerInput::Kind::Up);
        fingers_.erase(k);
        frames(1);
    }
    // What a glide carries is placed by the per-frame steps, after the
    // frame's physics: released at once, the drop would reach no trigger.
    // The finger rests until a physics step has run since `before` (a few
    // frames at most: at time scale 0 physics stands still).
    void restUntilStepAfter(uint64_t before) {
        // After the game has quit, frames(1) does nothing and the step count stands still; the
        // limit of ten still ends the loop.
        for (int n = 0; n < 10 && e_.physicsSteps() == before; ++n) frames(1);
    }

    Target target(const std::vector<std::string>& w, size_t& i) {
        Target t;
        std::string err;
        if (!parseTarget(w, i, t, err)) fail(err);
        return t;
    }
    // A selector is resolved at this moment, so the point follows an object that has moved since
    // an earlier line. Only x and y are used, with the offset added in the same units as the
    // position.
    Vec2 point(const Target& t) {
        if (t.point) return {static_cast<float>(t.x), static_cast<float>(t.y)};
        Vec3 p = resolve(t.sel).position();
        return {p.x + static_cast<float>(t.x), p.y + static_cast<float>(t.y)};
    }

    // ---- selectors and values ----
    const ComponentType& classNamed(const std::string& cls) {
        const ComponentType* type = e_.table().find(cls);
        if (!type) fail("unknown class '" + cls + "'");
        return *type;
    }
    const FieldInfo& fieldOf(const ComponentType& type, const std::string& field) {
        const FieldInfo* f = type.field(field);
        if (!f) fail("class " + type.name + " has no field '" + field + "'");
        return *f;
    }
    // The classNamed call is there for its failure alone: a misspelt class gets its own message
    // instead of being reported as having no live instance.
    Component& component(const std::string& cls, int k) {
        classNamed(cls);
        Component* c = e_.scene().firstComponent(cls, k);
        if (!c) fail("no live " + cls + (k ? "[" + std::to_string(k) + "]" : std::string()) + " in the scene");
        return *c;
    }

    // Searches depth first, a parent before its children, and returns the first hit. An object
    // about to be destroyed hides its whole subtree. Inactive objects are still found, which
    // `expect hidden #Name` depends on.
    Object* named(Object& o, const std::string& name) {
        if (o.destroyRequested()) return nullptr;
        if (o.name == name) return &o;
        for (auto* c : o.children())
            if (Object* hit = named(*c, name)) return hit;
        return nullptr;
    }

    // Turns any kind of selector into a live object or fails the line, so callers need no null
    // check. With several objects of one name, the first in root order wins.
    Object& resolve(const Selector& s) {
        switch (s.kind) {
        case Selector::Kind::Name:
            for (auto* r : e_.scene().roots())
                if (Object* o = named(*r, s.name)) return *o;
            fail("no live object named '" + s.name + "' (" + s.source + ")");
        case Selector::Kind::Component: return component(s.cls, s.index).object();
        case Selector::Kind::FieldRef: {
            const FieldInfo& f = fieldOf(classNamed(s.cls), s.field);
            // Tested before the component is looked up, so a field of the wrong sort is reported
            // as such even when no instance is alive.
            if (!f.isReference || !f.refAt) fail(s.cls + "." + s.field + " is not a reference (" + s.source + ")");
            Object* o = f.refAt(component(s.cls, s.index), s.fieldIndex);
            if (!o) fail(s.source + " refers to nothing");
            return *o;
        }
        case Selector::Kind::Match: return matching(s).object();
        }
        fail("bad selector " + s.source);
    }

    // Finds the component whose field equals the value. The index counts among the matches and not
    // among all of the class: @Coin[1]#value=5 is the second coin whose value is 5.
    Component& matching(const Selector& s) {
        const FieldInfo& f = fieldOf(classNamed(s.cls), s.field);
        std::vector<std::string> words{s.match};
        size_t i = 0;
        Operand op;
        std::string err;
        // The text after '=' follows the rules of a right side in a check: 3 is a number, "3" a
        // text, and a bare word may name a probe.
        if (!parseOperand(words, i, op, err)) fail(err + " in " + s.source);
        Value want = operand(op);
        int seen = 0;
        for (Component* c : e_.scene().componentsInOrder()) {
            if (c->type().name != s.cls || c->object().destroyRequested()) continue;
            // seen grows only when the value matches, because && stops before the increment
            // otherwise.
            if (same(f.get(*c), want) && seen++ == s.index) return *c;
        }
        fail("no live " + s.cls + " whose " + s.field + " is " + shown(want) + " (" + s.source + ")");
    }

    Body& bodyOf(const Selector& s) {
        Object& o = resolve(s);
        if (!o.body()) fail(s.source + " (" + o.name + ") has no 2D body");
        return *o.body();
    }

    Image& imageOf(const Selector& s) {
        Object& o = resolve(s);
        if (!o.image()) fail(s.source + " (" + o.name + ") has no image");
        return *o.image();
    }

    // Only selectors that name a component are accepted. #Name and @Class.field lead to an object,
    // which may carry several components, each with its own enabled state.
    Component& componentOf(const Selector& s) {
        if (s.kind == Selector::Kind::Component) return component(s.cls, s.index);
        if (s.kind == Selector::Kind::Match) return matching(s);
        fail("'enabled' reads a component: @Class, @Class[k] or @Class#field=V, got " + s.source);
    }

    // The built-in names come first, so a probe called frame or timeScale is not reached. Probes
    // are called anew on each read. An unknown name gives false and not a failure, because
    // operand() then takes the word as a text.
    bool readName(const std::string& name, Value& out) {
        if (name == "timeScale") out = Value::number(e_.time().timeScale);
        else if (name == "frame") out = Value::number(static_cast<double>(e_.time().frameCount));
        else if (auto it = e_.probes().find(name); it != e_.probes().end()) out = it->second();
        else return false;
        return true;
    }

    Value read(const ValueRef& r) {
        switch (r.kind) {
        case ValueRef::Kind::Name: {
            Value v;
            if (!readName(r.key, v)) fail("unknown value '" + r.key + "'");
            return v;
        }
        case ValueRef::Kind::Store: {
            auto& entries = e_.store().entries();
            auto it = entries.find(r.key);
            // A key that was not stored reads as null, so `expect store.KEY == null` checks that
            // it is absent.
            if (it == entries.end()) return Value::null();
            if (auto* n = std::get_if<int64_t>(&it->second)) return Value::number(static_cast<double>(*n));
            return Value::string(std::get<std::string>(it->second));
        }
        case ValueRef::Kind::Text: {
            Object& o = resolve(r.sel);
            if (!o.text()) fail(r.sel.source + " (" + o.name + ") has no text");
            return Value::string(o.text()->text);
        }
        case ValueRef::Kind::Shown: return Value::boolean(resolve(r.sel).activeInHierarchy());
        case ValueRef::Kind::Where: return vecValue(resolve(r.sel).position());
        case ValueRef::Kind::Turn: return vecValue(resolve(r.sel).eulerAngles());
        case ValueRef::Kind::Mass: return Value::number(bodyOf(r.sel).mass);
        case ValueRef::Kind::Gravity: return Value::number(bodyOf(r.sel).gravityScale);
        case ValueRef::Kind::Enabled: return Value::boolean(componentOf(r.sel).enabled());
        case ValueRef::Kind::Picture: return Value::string(imageOf(r.sel).picture.path);
        case ValueRef::Kind::Tint: {
            const Color c = imageOf(r.sel).color;
            return Value::listOf({Value::number(c.r), Value::number(c.g), Value::number(c.b), Value::number(c.a)});
        }
        case ValueRef::Kind::Field: {
            const FieldInfo& f = fieldOf(classNamed(r.cls), r.field);
            Value v = f.get(component(r.cls, r.index));
            // Each step replaces v by one of its entries: for Grid.cells[2].x first entry 2, then
            // entry 0 of that. A step into something that is not a list, or past its end, fails
            // the line.
            for (const Access& a : r.access) {
                if (v.kind != Value::Kind::List) fail(r.source + ": " + v.kindName() + " has no entries");
                int k = a.index >= 0 ? a.index : a.axis;
                if (static_cast<size_t>(k) >= v.list.size())
                    fail(r.source + ": no entry " + std::to_string(k) + " (it has " + std::to_string(v.list.size()) + ")");
                // The entry is copied out first. It lives inside v, and assigning it directly
                // would overwrite the list it is read from.
                Value next = v.list[static_cast<size_t>(k)];
                v = next;
            }
            return v;
        }
        }
        return Value::null();
    }

    Value operand(const Operand& op) {
        if (op.isLiteral) return op.literal;
        // A bare word means a named value if there is one, and otherwise itself. In `expect mode
        // == easy` the word easy is a text unless a probe has that name; quotes force the text.
        if (op.ref.kind == ValueRef::Kind::Name && op.literal.kind == Value::Kind::String) {
            Value v;
            return readName(op.ref.key, v) ? v : op.literal;
        }
        return read(op.ref);
    }

    // ---- checks ----
    std::string restOf(const Line& line, size_t word) {
        if (word >= line.words.size()) fail("'expect " + line.words[1] + "' needs a text");
        std::string rest = line.text.substr(line.starts[word]);
        if (rest[0] != '"') return rest;
        if (word + 1 != line.words.size()) fail("text after the quoted text: " + rest);
        std::string s, err;
        if (!parseQuoted(line.words[word], s, err)) fail(err);
        return s;
    }

    void expect(const Line& line) {
        const auto& w = line.words;
        if (w.size() < 2) fail("'expect' needs a check");
        const std::string& what = w[1];
        // The word count separates the two uses of shown: `expect shown @Door` is this check,
        // while `expect shown @Door == true` goes on to the comparison below.
        if ((what == "shown" || what == "hidden") && w.size() == 3) {
            Selector s = selector(w[2]);
            bool on = resolve(s).activeInHierarchy();
            if (on != (what == "shown"))
                fail("expected " + s.source + " " + what + ", got " + (on ? "shown" : "hidden"));
            return;
        }
        if (what == "log") return expectLog(restOf(line, 2));
        if (what == "opened") return expectOpened(restOf(line, 2));
        if (what == "played") {
            if (w.size() != 3) fail("'expect played' takes a selector");
            return expectPlayed(selector(w[2]));
        }
        if (what == "quit") {
            if (w.size() != 2) fail("'expect quit' takes no arguments");
            if (!e_.quitRequested()) fail("expected quit, got no request to quit");
            return;
        }

        size_t i = 1;
        ValueRef lhs;
        std::string err;
        if (!parseValue(w, i, lhs, err)) fail(err);
        if (i >= w.size()) fail("expected an operator (== != < <= > >=) after " + lhs.source);
        const std::string op = w[i++];
        if (!isOp(op)) fail("unknown operator '" + op + "' (== != < <= > >=)");
        Operand rhs;
        if (!parseOperand(w, i, rhs, err)) fail(err);
        // The whole line is parsed before anything is read, so a malformed check is reported as
        // such and not as a wrong value.
        if (i != w.size()) fail("too many words after " + rhs.source + ": '" + w[i] + "'");
        Value a = read(lhs);
        Value b = operand(rhs);
        if (!compare(a, op, b)) {
            // The value of the right side is added only where its wording does not already show
            // it. If the probe mode holds hard, the message says mode ("hard"); a literal 3 is not
            // repeated.
            bool plain = rhs.isLiteral || rhs.source == shown(b) || rhs.source == b.toText();
            std::string right = plain ? rhs.source : rhs.source + " (" + shown(b) + ")";
            fail("expected " + lhs.source + " " + op + " " + right + ", got " + shown(a));
        }
    }

    // `expect log`, `expect opened`, `expect played`: each looks only at
    // what came since the previous check of its kind.
    void expectLog(const std::string& text) {
        // The text must equal a whole line. A hit also settles the lines before it, so checks have
        // to follow the order of the log. A miss settles nothing.
        Unchecked<std::string>& log = *ctx_.log;
        const auto& lines = log.items();
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k] == text) {
                log.checkedThrough(k);
                return;
            }
        std::string got = "no line since the previous check";
        if (!lines.empty())
            got = std::to_string(lines.size() + log.dropped()) + " other line" +
                  (lines.size() + log.dropped() == 1 ? "" : "s") + ", the last " + quoteText(lines.back());
        fail("expected log " + quoteText(text) + ", got " + got + droppedNote(log.dropped(), "line"));
    }

    void expectOpened(const std::string& url) {
        const auto& urls = e_.openedUrls();
        for (size_t k = openedSeen_; k < urls.size(); ++k)
            if (urls[k] == url) {
                // Unlike the log, this list stays whole, so an index marks what is settled. A hit
                // on the second of three entries sets it to 2, and the first is then past checking
                // too.
                openedSeen_ = k + 1;
                return;
            }
        std::string got;
        for (size_t k = openedSeen_; k < urls.size(); ++k) got += (got.empty() ? "" : ", ") + quoteText(urls[k]);
        fail("expected opened " + quoteText(url) + ", got " + (got.empty() ? "nothing opened" : got));
    }

    void expectPlayed(const Selector& s) {
        Object& o = resolve(s);
        if (!o.sound()) fail(s.source + " (" + o.name + ") has no sound");
        Unchecked<ObjectHandle>& record = e_.soundsStarted();
        const auto& started = record.items();
        // Compares handles and not names, so another object with the same name does not satisfy
        // the check.
        for (size_t k = 0; k < started.size(); ++k)
            if (started[k] == o.handle()) {
                record.checkedThrough(k);
                return;
            }
        std::string got;
        for (const ObjectHandle& h : started) {
            // The record can outlive the objects in it, so a handle may lead to nothing by now.
            Object* p = h.get();
            got += (got.empty() ? "" : ", ") + (p ? p->name : std::string("(gone)"));
        }
        fail("expected " + s.source + " (" + o.name + ") to start its sound, got " +
             (got.empty() ? "no sound started" : "sounds of " + got) + droppedNote(record.dropped(), "sound"));
    }

    // The record keeps the newest entries only.
    static std::string droppedNote(size_t dropped, const char* what) {
        if (dropped == 0) return "";
        return " (the " + std::to_string(dropped) + " oldest " + what + "s since the previous check are no longer kept)";
    }

    Selector selector(const std::string& word) {
        Selector s;
        std::string err;
        if (!parseSelector(word, s, err)) fail(err);
        return s;
    }

    // ---- pictures and dumps ----
    void shot(const std::string& file) {
        Graphics* g = e_.graphics();
        if (!g) fail("cannot take a shot: no offscreen drawing");
        // No frame is run here, so the picture shows the state that the previous lines left.
        e_.draw();
        if (!g->savePng(file)) fail("could not write " + file);
    }

    // Calls itself for the children and leaves out those about to be destroyed. It does not test
    // its own argument, so callers do that first, as dump() does for the roots.
    nlohmann::ordered_json objectJson(const Object& o) {
        nlohmann::ordered_json j;
        j["name"] = o.name;
        j["tag"] = o.tag;
        j["shown"] = o.activeInHierarchy();
        j["position"] = vecJson(o.position());
        if (o.text()) j["text"] = o.text()->text;
        if (o.image() && !o.image()->picture.empty()) j["picture"] = o.image()->picture.path;
        if (const Button* b = o.button())
            j["button"] = {{"pressed", b->pressed}, {"listeners", b->listenerCount()}};
        nlohmann::ordered_json comps = nlohmann::ordered_json::array();
        for (auto& c : o.components()) {
            nlohmann::ordered_json cj;
            cj["class"] = c->type().name;
            cj["enabled"] = c->enabled();
            // Made an object explicitly: a fresh JSON value is null, and a component without
            // fields would otherwise be written as null instead of {}.
            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
            for (auto& f : c->type().fields) fields[f.name] = toJson(f.get(*c));
            cj["fields"] = fields;
            comps.push_back(cj);
        }
        j["components"] = comps;
        nlohmann::ordered_json kids = nlohmann::ordered_json::array();
        for (auto* child : o.children())
            if (!child->destroyRequested()) kids.push_back(objectJson(*child));
        j["children"] = kids;
        return j;
    }

    // Writes the whole state as JSON on one line, so each dump in the output can be read as a
    // line. Probes are called for it, as in a check.
    void dump() {
        nlohmann::ordered_json j;
        j["frame"] = e_.time().frameCount;
        j["timeScale"] = toJson(Value::number(e_.time().timeScale));
        nlohmann::ordered_json probes = nlohmann::ordered_json::object();
        for (auto& [name, fn] : e_.probes()) probes[name] = toJson(fn());
        j["probes"] = probes;
        nlohmann::ordered_json store = nlohmann::ordered_json::object();
        for (auto& [key, v] : e_.store().entries()) {
            if (auto* n = std::get_if<int64_t>(&v)) store[key] = *n;
            else store[key] = std::get<std::string>(v);
        }
        j["store"] = store;
        // down is about finger 1 alone. The position stays after the release, since pointer_ is
        // kept when the finger leaves the map.
        j["pointer"] = {{"down", fingers_.count(1) > 0},
                        {"position", {toJson(Value::number(pointer_.x)), toJson(Value::number(pointer_.y))}}};
        j["adverts"] = {{"ready", e_.adverts().readySetting()}, {"showing", e_.adverts().showing()}};
        j["opened"] = e_.openedUrls();
        j["quit"] = e_.quitRequested();
        nlohmann::ordered_json objects = nlohmann::ordered_json::array();
        for (auto* r : e_.scene().roots())
            if (!r->destroyRequested()) objects.push_back(objectJson(*r));
        j["objects"] = objects;
        std::ostream& out = ctx_.out ? *ctx_.out : std::cout;
        // Names from the game may hold bytes that are not valid UTF-8. With replace they are
        // substituted; the default would throw an exception that runScript does not catch.
        out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        out.flush();
    }

    Engine& e_;
    // A copy, but the log and the output it points to belong to the caller and must outlive the
    // runner.
    RunContext ctx_;
    float dt_;
    std::map<int, Vec2> fingers_;  // the fingers that are down, by script number
    Vec2 pointer_;                 // finger 1, where it was last
    // Index of the first opened address that no check has settled yet.
    size_t openedSeen_ = 0;
};

}  // namespace

namespace {
// Commands allowed after the game has quit. One that sends input or runs frames must stay out of
// this list.
bool onlyLooks(const std::string& command) { return command == "expect" || command == "dump" || command == "shot"; }
}  // namespace

// Returns 0 when each line has passed, which includes an empty file, and 1 for an unreadable file
// or at the first failing line; later lines are not run.
int runScript(Engine& engine, const std::string& file, const RunContext& ctx) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the script\n", file.c_str());
        return 1;
    }
    Unchecked<std::string> noLog;
    RunContext c = ctx;
    // expectLog uses the pointer without a test, so it must not be null. With this empty log,
    // `expect log` fails with an ordinary message. It is declared before the runner and so
    // outlives it.
    if (!c.log) c.log = &noLog;
    Runner runner(engine, c);
    std::string raw;
    int lineNo = 0;
    int quitAt = 0;  // the line after which the game asked to quit
    while (std::getline(in, raw)) {
        ++lineNo;
        // Some editors put a UTF-8 byte order mark at the start of a file. Left in, it would
        // become part of the first word and make the command unknown.
        if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        try {
            Line line;
            std::string err;
            // Thrown inside the try, so a line that cannot be split is reported with its number
            // like any other failure.
            if (!splitLine(raw, line, err)) fail(err);
            if (line.words.empty()) continue;
            // As in the real game, nothing runs on once it has quit; its
            // last state can still be checked.
            if (quitAt && !onlyLooks(line.words[0]))
                fail("the game quit at line " + std::to_string(quitAt) + "; after that a script may only check it (" +
                     line.words[0] + ")");
            runner.command(line);
            // The line during which the game quits still passes; the limit applies from the next
            // one. Zero can stand for "not yet" because lines count from 1.
            if (!quitAt && engine.quitRequested()) quitAt = lineNo;
        } catch (const ScriptError& ex) {
            // Puts earlier output, such as a dump, ahead of the message when both streams end up
            // in the same place.
            std::fflush(stdout);
            const std::string message = file + ":" + std::to_string(lineNo) + ": " + ex.why + "\n";
            // Written by length, because the reason may hold a NUL byte, at which %s would stop.
            std::fwrite(message.data(), 1, message.size(), stderr);
            std::fflush(stderr);
            return 1;
        }
    }
    return 0;
}

}  // namespace tk::script
