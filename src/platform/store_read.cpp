#include "platform/store_read.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

// A store file is one JSON object. Most files parse whole, and that is the
// path every sound file takes. When the whole does not parse, the object's
// structure is walked by hand (strings, brackets, commas) and each key and
// value is given to the JSON reader on its own: a value it refuses (1e400,
// NaN, a byte that is not UTF-8, a lone surrogate) then costs that key
// alone. Only a text whose structure is broken (cut short, not an object,
// something after the end) is damaged as a whole.

namespace tk {

namespace {

using Json = nlohmann::json;

// What a JSON value is, for a log line about a key we cannot take.
std::string kindOf(const Json& v) {
    if (v.is_number_unsigned()) return "a whole number beyond a 64-bit integer";
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::floor(d) != d) return "a number with a fraction";
        if (std::fabs(d) >= 9.2233720368547758e18) return "a whole number beyond a 64-bit integer";
        return "a whole number written with a decimal point or an exponent";
    }
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "a value of another kind";
}

void take(const std::string& key, const Json& v, StoreText& out) {
    if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
        out.values[key] = static_cast<int64_t>(v.get<uint64_t>());
    } else if (v.is_number_integer() && !v.is_number_unsigned()) {
        out.values[key] = v.get<int64_t>();
    } else if (v.is_string()) {
        out.values[key] = v.get<std::string>();
    } else {
        out.leftOut.push_back("'" + shownInLog(key) + "' holds " + kindOf(v));
    }
}

bool validUtf8(const std::string& s) {
    // nlohmann's own check, through a round trip that refuses bad bytes.
    try {
        (void)Json(s).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

// Why the reader refused a value, from how the value is written.
std::string refusedValue(const std::string& text) {
    const char c = text.empty() ? ' ' : text[0];
    if (c == '"') {
        return validUtf8(text) ? "a text with an escape that is no character (a lone surrogate or a bad escape)"
                               : "a text with bytes that are not UTF-8";
    }
    const char d = c == '-' && text.size() > 1 ? text[1] : c;
    if (d >= '0' && d <= '9') return "a number beyond what can be read (" + shownInLog(text) + ")";
    if (c == '[') return "a list that cannot be read";
    if (c == '{') return "an object that cannot be read";
    return "a word that is no JSON value (" + shownInLog(text) + ")";
}

// A cursor over the object's structure. Each span it hands out is one
// whole token or bracketed value; what is inside is the reader's to judge.
class Walker {
public:
    explicit Walker(const std::string& s) : s_(s) {}

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
    bool skip(char c) {
        space();
        if (!at(c)) return false;
        ++i_;
        return true;
    }
    bool atEnd() {
        space();
        return i_ == s_.size();
    }
    // A string token, quotes included.
    bool string(std::string& out) {
        space();
        const size_t from = i_;
        if (!skipString()) return false;
        out = s_.substr(from, i_ - from);
        return true;
    }
    // One value: a string, a bracketed list or object, or a bare run (a
    // number, true, NaN, ...).
    bool value(std::string& out) {
        space();
        const size_t from = i_;
        const bool ok = at('"') ? skipString() : (at('[') || at('{')) ? skipBrackets() : skipBare();
        if (!ok) return false;
        out = s_.substr(from, i_ - from);
        return true;
    }

private:
    bool skipString() {
        if (!at('"')) return false;
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] == '\\') ++i_;
            else if (s_[i_] == '"') return ++i_, true;
        }
        return false;
    }
    bool skipBrackets() {
        int depth = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                if (!skipString()) return false;
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') --depth;
            ++i_;
            if (depth == 0) return true;
        }
        return false;
    }
    bool skipBare() {
        const size_t from = i_;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ',' || c == '}' || c == ']' || c == '[' || c == '{' || c == '"' || c == ':' || c == ' ' ||
                c == '\t' || c == '\n' || c == '\r')
                break;
            ++i_;
        }
        return i_ > from;
    }

    const std::string& s_;
    size_t i_ = 0;
};

void readPair(const std::string& keyText, const std::string& valueText, StoreText& out) {
    const Json key = Json::parse(keyText, nullptr, false);
    if (key.is_discarded() || !key.is_string()) {
        out.damaged = true;
        out.leftOut.push_back("a key that cannot be read (" + refusedValue(keyText) + ")");
        return;
    }
    const std::string name = key.get<std::string>();
    const Json value = Json::parse(valueText, nullptr, false);
    if (value.is_discarded()) {
        out.damaged = true;
        out.leftOut.push_back("'" + shownInLog(name) + "' holds " + refusedValue(valueText));
        return;
    }
    take(name, value, out);
}

StoreText readPairByPair(const std::string& text) {
    StoreText out;
    Walker w(text);
    if (!w.skip('{')) return out;
    if (!w.skip('}')) {
        for (;;) {
            std::string key, value;
            if (!w.string(key) || !w.skip(':') || !w.value(value)) return StoreText{};
            readPair(key, value, out);
            if (w.skip(',')) continue;
            if (w.skip('}')) break;
            return StoreText{};
        }
    }
    if (!w.atEnd()) return StoreText{};
    out.object = true;
    return out;
}

}  // namespace

std::string shownInLog(const std::string& text) {
    constexpr size_t kMost = 60;
    if (text.size() <= kMost) return text;
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return text.substr(0, cut) + "… (" + std::to_string(text.size()) + " bytes)";
}

StoreText readStoreText(const std::string& text) {
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return readPairByPair(text);
    StoreText out;
    if (!doc.is_object()) return out;
    out.object = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) take(it.key(), it.value(), out);
    return out;
}

}  // namespace tk
