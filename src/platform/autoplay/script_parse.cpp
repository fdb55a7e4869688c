/*
 * Turns one line of script text into words, and words into numbers, texts, lists, selectors,
 * targets, value references and operands, without touching the engine. splitLine comes first and
 * leaves quotes and escapes in its words; the other parsers take those words and decode them.
 * parseTarget, parseValue and parseOperand share the caller's word index with each other and move
 * it past what they used only on success, so a line is parsed by calling them in turn. Failure is
 * a false return, with a reason in err where the parser has one. No state is kept between calls.
 */
#include "platform/autoplay/script_parse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tk::script {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }
// The cast matters: isalpha and its kin are undefined for a negative char, which a byte of UTF-8
// text can be.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdent(const std::string& s) {
    if (s.empty() || !isIdentStart(s[0])) return false;
    return std::all_of(s.begin(), s.end(), isIdentChar);
}

bool parseIndex(const std::string& s, int& out) {
    // Six digits at most keeps std::stoi from ever overflowing and throwing: 999999 passes,
    // 1000000 is refused. A sign is refused too, so an index is never negative.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
}

// A dotted path in pieces: names and [k] indices.
struct PathTok {
    bool isIndex = false;
    std::string ident;
    int n = 0;
};

// Splits Door[2].pos.x into the pieces Door, 2, pos, x. The first piece is a name whenever this
// succeeds, which componentPart relies on when it reads t[0]. Pieces are appended, so the caller
// passes an empty list.
bool parsePath(const std::string& s, std::vector<PathTok>& out, std::string& err) {
    size_t i = 0;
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
            // An empty pair of brackets gives an empty num, which parseIndex refuses.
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
    cls = t[0].ident;
    index = 0;
    // Without an index the first one is meant, so Class and Class[0] come out the same. The
    // position returned is that of the first piece after the class, and may equal t.size().
    if (t.size() > 1 && t[1].isIndex) {
        index = t[1].n;
        return 2;
    }
    return 1;
}

// Words that read as a path to a value (Class.field, store.KEY, X[0].y)
// rather than as a bare word.
bool looksLikePath(const std::string& w) {
    if (w.empty() || !isIdentStart(w[0])) return false;
    bool sep = false;
    for (char c : w) {
        if (c == '.' || c == '[' || c == ']') sep = true;
        else if (!isIdentChar(c)) return false;
    }
    // A separator is required, so mode is a bare word while Door.open is a path. A text such as
    // menu.png also reads as a path and must be quoted to stay a text.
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
    // The pointer returned leads into the constant table, so it stays valid; null means the word
    // is no selector value.
    for (auto& [word, kind] : kSelectorValues)
        if (w == word) return &kind;
    return nullptr;
}

bool isSelectorValue(const std::string& w) { return selectorValue(w) != nullptr; }

bool startsLikeNumber(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

}  // namespace

// Fills text with the line less its comment and trailing blanks, words with the pieces, and starts
// with the offset of each word in text. A blank or comment line succeeds with no words.
bool splitLine(const std::string& raw, Line& out, std::string& err) {
    out = Line{};
    // A NUL byte would end every C string the line passes through, the
    // error message that names it among them.
    if (size_t nul = raw.find('\0'); nul != std::string::npos) {
        err = "a NUL byte at column " + std::to_string(nul + 1) + " (a script is text)";
        return false;
    }
    std::string s = raw;
    // A file with Windows line ends, read in binary, leaves a carriage return here; it would
    // otherwise stick to the last word, as isSpace does not count it.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    // The comment and the words in one pass, since quotes hide both.
    size_t end = s.size();
    bool inQuote = false;
    bool atLineStart = true;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inQuote) {
            // Skips the escaped character, so \" does not close the quote. A backslash at the very
            // end leaves the quote open and is reported below.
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
            // A # is also how selectors are written, so it opens a comment only as the first thing
            // on the line or standing alone between blanks. "click #Play" and "@Door#open=true"
            // keep theirs; "click #Play # start" is cut at the second one.
            bool wordStart = i == 0 || isSpace(s[i - 1]);
            bool alone = i + 1 >= s.size() || isSpace(s[i + 1]);
            if (atLineStart || (wordStart && alone)) {
                end = i;
                break;
            }
        }
        if (!isSpace(c)) atLineStart = false;
    }
    // Past this check the quotes are balanced, so the word loop below cannot run off the end after
    // a backslash.
    if (inQuote) {
        err = "unterminated quoted text";
        return false;
    }
    s.resize(end);
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    out.text = s;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) break;
        size_t b = i;
        bool q = false;
        // Blanks inside quotes do not end a word, and a quote may open in mid-word: @Door#name="a
        // b" is one word, as is ["a b",c].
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

// The form is checked by hand because strtod alone would also take inf, nan, hexadecimal and
// leading blanks. 5. and .5 pass; a lone point, 1e and 12px do not.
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
    // A number too large for a double, such as 1e999, comes back from strtod as infinity and is
    // refused here. By then out has been written, so it is to be used only on success.
    return std::isfinite(out);
}

bool parseQuoted(const std::string& w, std::string& out, std::string& err) {
    out.clear();
    if (w.size() < 2 || w[0] != '"') {
        err = "expected a quoted text, got '" + w + "'";
        return false;
    }
    for (size_t i = 1; i < w.size(); ++i) {
        char c = w[i];
        if (c == '"') {
            // The closing quote must be the last character, so "a"b is an error and not the text
            // a.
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
        // A backslash with nothing after it ends the loop and falls through to the unterminated
        // error.
        if (++i >= w.size()) break;
        switch (w[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                err = std::string("unknown escape \\") + w[i] + " in " + w;
                return false;
        }
    }
    err = "unterminated quoted text " + w;
    return false;
}

namespace {
// Deeper lists than any check needs would only use up the stack.
constexpr int kDeepestList = 64;

// The first character settles the kind for quotes, lists and numbers, with no falling back: -abc
// is a malformed number, not a text. A word that fits nothing else is taken as a text as it
// stands.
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
        // The outermost list has depth 0, so 64 levels pass and the 65th is refused. The message
        // quotes at most the first 128 characters, since such a word can be very long.
        if (depth >= kDeepestList) {
            err = "lists nested deeper than " + std::to_string(kDeepestList) + " in '" + w.substr(0, 2 * kDeepestList) +
                  (w.size() > 2 * kDeepestList ? "...'" : "'");
            return false;
        }
        if (w.back() != ']') {
            err = "missing ']' in '" + w + "'";
            return false;
        }
        std::vector<Value> items;
        std::string inner = w.substr(1, w.size() - 2);
        size_t b = 0;
        bool q = false;
        // The loop goes one step past the end so that the last item, which no comma follows, is
        // taken too. For [1,2] the inner text is 1,2: the comma at 1 yields 1, and i == 3 yields
        // 2. An empty inner text skips the loop and gives an empty list, while [1,] fails on its
        // empty last item.
        for (size_t i = 0; i <= inner.size() && !inner.empty(); ++i) {
            if (i < inner.size()) {
                if (q && inner[i] == '\\') {
                    ++i;
                    continue;
                }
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

bool parseSelector(const std::string& w, Selector& out, std::string& err) {
    out = Selector{};
    out.source = w;
    // Everything after the # is the name, unchecked, so it may hold characters that a class or
    // field name may not.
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
    size_t hash = body.find('#');
    std::vector<PathTok> t;
    // Only the part before the first # is a path; what follows it is field=V and is split by hand
    // below.
    if (!parsePath(hash == std::string::npos ? body : body.substr(0, hash), t, err)) return false;
    size_t j = componentPart(t, out.cls, out.index);
    if (hash != std::string::npos) {
        // A match is made on the class alone: @Door[1]#open=true is accepted, @Door.lock#open=true
        // is not.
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
        // V stays raw text, with any quotes still on it, and is not parsed here. The split is at
        // the first =, so V may contain more of them.
        out.match = rest.substr(eq + 1);
        return true;
    }
    // A class with or without an index is complete here, and kind keeps the default that
    // Selector{} gave it.
    if (j == t.size()) return true;
    if (t[j].isIndex) {
        err = "expected @Class[k].field, got '" + w + "'";
        return false;
    }
    out.kind = Selector::Kind::FieldRef;
    out.field = t[j++].ident;
    // @Door[2].keys[1] gives cls Door, index 2, field keys, fieldIndex 1. Anything further, such
    // as .x, is left over and refused just below.
    if (j < t.size() && t[j].isIndex) out.fieldIndex = t[j++].n;
    if (j != t.size()) {
        err = "a selector ends at the field or its [k]: '" + w + "'";
        return false;
    }
    return true;
}

// Reads either a selector in one word, with an optional offset, or a point in two. x and y hold
// the offset in the first case and the point itself in the second, told apart by out.point.
bool parseTarget(const std::vector<std::string>& words, size_t& i, Target& out, std::string& err) {
    out = Target{};
    if (i >= words.size()) {
        err = "missing target (a selector or X Y)";
        return false;
    }
    const std::string& w = words[i];
    if (w[0] == '@' || w[0] == '#') {
        std::string sel = w;
        size_t plus = w.rfind('+');
        // A + starts an offset only when a comma follows it, so #A+B is still a plain name.
        // @Door+3,-2 gives the selector @Door with x 3 and y -2.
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
        // parseSelector recorded the word without its offset; the whole word is put back.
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

bool parseValue(const std::vector<std::string>& words, size_t& i, ValueRef& out, std::string& err) {
    out = ValueRef{};
    if (i >= words.size()) {
        err = "missing value";
        return false;
    }
    const std::string& w = words[i];
    out.source = w;
    // Words such as text or shown take a selector only when another word follows. As the last
    // word, text falls through and becomes a plain Name.
    if (isSelectorValue(w) && i + 1 < words.size()) {
        out.kind = *selectorValue(w);
        if (!parseSelector(words[i + 1], out.sel, err)) return false;
        out.source = w + " " + words[i + 1];
        i += 2;
        return true;
    }
    // Tested before the path because a key is taken whole: store.a.b means the key a.b, which the
    // path rules below would refuse as an unknown part.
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
    size_t j = componentPart(t, out.cls, out.index);
    if (j >= t.size() || t[j].isIndex) {
        err = "expected Class.field or Class[k].field, got '" + w + "'";
        return false;
    }
    out.field = t[j++].ident;
    // Each further piece becomes one step, kept in the order written: Door.path[0].x gives the
    // field path, then index 0, then axis 0.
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

bool parseOperand(const std::vector<std::string>& words, size_t& i, Operand& out, std::string& err) {
    out = Operand{};
    if (i >= words.size()) {
        err = "missing value";
        return false;
    }
    const std::string& w = words[i];
    out.source = w;
    bool valueWord = isSelectorValue(w) && i + 1 < words.size();
    // References are tried before literals, since parseLiteral would accept a path like Door.open
    // as a plain text.
    if (valueWord || looksLikePath(w)) {
        out.isLiteral = false;
        if (!parseValue(words, i, out.ref, err)) return false;
        out.source = out.ref.source;
        return true;
    }
    if (!parseLiteral(w, out.literal, err)) return false;
    // A bare name may be a value (mode, timeScale); the run decides.
    if (isIdent(w) && w != "true" && w != "false" && w != "null") {
        // The literal stays filled beside the reference, so both readings of mode reach the run:
        // the text mode and the value of that name. A quoted "mode" is no identifier and remains a
        // text only.
        out.isLiteral = false;
        out.ref.kind = ValueRef::Kind::Name;
        out.ref.key = w;
        out.ref.source = w;
    }
    ++i;
    return true;
}

}  // namespace tk::script
