/*
 * Turns Chinese source texts, and the pictures drawn with them, into what the player sees in the
 * chosen language. Loading fills one map from the table files. A lookup then tries the whole text,
 * next its digit pattern with the numbers put back, and last falls back to the source. Lookups are
 * const but write to mutable caches, so a returned reference may point into a cache, into the
 * table or at the caller's own argument.
 */
#include "platform/texts.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"

namespace tk {

namespace {

// On reaching this size the whole cache is emptied, which costs only refilling the texts still in
// use.
constexpr size_t kMaxFilled = 1024;
// A full set is not emptied, as that would log old keys again; new untranslated texts then go
// unlogged.
constexpr size_t kMaxWarned = 4096;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasDigit(const std::string& s) {
    for (char c : s)
        if (isDigit(c)) return true;
    return false;
}

// Numbers, signs and Latin words read the same in every language.
bool allAscii(const std::string& s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A log line is one line: breaks inside the text show as "\n".
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

}  // namespace

std::string knownLanguage(const std::string& code) {
    if (code == kChinese || code == kEnglish) return code;
    return "";
}

std::string languageOfLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return "";
    // Searching back from position 0 makes this a prefix test: "zh_TW" gives "zh", "fr" gives
    // "en".
    return locale.rfind("zh", 0) == 0 ? kChinese : kEnglish;
}

std::string digitPattern(const std::string& text, std::vector<std::string>* numbers) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            out += text[i++];
            continue;
        }
        // A whole run becomes one "{}", so "3/10" gives "{}/{}" with "3" and "10". Runs stay text,
        // which keeps leading zeros.
        const size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        out += "{}";
        if (numbers) numbers->push_back(text.substr(start, i - start));
    }
    return out;
}

std::string fillDigits(const std::string& pattern, const std::vector<std::string>& numbers) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Numbers go in from left to right, so a translation cannot reorder them. At the last
        // character compare sees a shorter piece, which never matches.
        if (pattern.compare(i, 2, "{}") == 0 && next < numbers.size()) {
            out += numbers[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string parseTextTable(const std::string& json, std::unordered_map<std::string, std::string>& entries) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        return std::string("not JSON (") + e.what() + ")";
    }
    // The contains test comes first because indexing a missing key on a non-const object would
    // insert it.
    if (!doc.is_object() || !doc.contains("texts") || !doc["texts"].is_object())
        return "no \"texts\" object at the top";
    for (const auto& [key, value] : doc["texts"].items()) {
        // Entries read before a fault stay in the map, so the caller must discard it when an error
        // comes back.
        if (!value.is_string()) return "the text for \"" + oneLine(key) + "\" is not a string";
        if (key.empty()) return "an empty key";
        entries[key] = value.get<std::string>();
    }
    return "";
}

void TextTable::load(Resources& resources, const std::string& code, const std::vector<std::string>& groups) {
    *this = TextTable();
    // The reset above also drops the caches and the warned keys, so nothing of the previous
    // language lingers.
    code_ = code;
    // Kept for picture(), which loads long after this returns: the resources must outlive their
    // use here.
    resources_ = &resources;
    if (chinese()) return;
    for (const std::string& group : groups) {
        const std::string path = "lang/" + code + "/" + group;
        const std::string file = path + ".json";
        ContentFile bytes = resources.tryLoad(path, {".json"}, ContentKind::textTable);
        std::unordered_map<std::string, std::string> fileEntries;
        std::string fault;
        if (!bytes.refusal.empty()) fault = bytes.refusal;
        else if (!bytes) fault = "missing";
        else fault = parseTextTable(*bytes, fileEntries);
        // A faulty file is skipped whole, and the remaining groups still load.
        if (!fault.empty()) {
            logLine("text table " + file + ": " + fault + "; its texts show in Chinese");
            continue;
        }
        addFile(file, fileEntries);
    }
}

void TextTable::addFile(const std::string& file, const std::unordered_map<std::string, std::string>& fileEntries) {
    for (const auto& [key, value] : fileEntries) {
        // emplace leaves an existing entry alone, so the group listed first wins a clash; equal
        // translations pass silently.
        auto [at, added] = entries_.emplace(key, value);
        if (added) fileOf_[key] = file;
        else if (at->second != value)
            logLine("text table " + file + ": \"" + oneLine(key) + "\" has another translation in " + fileOf_[key] +
                    ", which is shown");
    }
}

const std::string& TextTable::shown(const std::string& source) const {
    if (chinese()) return source;
    if (auto it = entries_.find(source); it != entries_.end()) return it->second;
    return byPattern(source);
}

const std::string& TextTable::byPattern(const std::string& source) const {
    if (!hasDigit(source)) return untranslated(source, source);
    if (auto it = filled_.find(source); it != filled_.end()) return it->second;
    std::vector<std::string> numbers;
    // "关卡12" gives the key "关卡{}"; an entry "Level {}" then yields "Level 12".
    const std::string key = digitPattern(source, &numbers);
    auto it = entries_.find(key);
    if (it == entries_.end()) return untranslated(source, key);
    // Clearing comes before the insert, so the reference returned below stays valid; those from
    // earlier calls may not.
    if (filled_.size() >= kMaxFilled) filled_.clear();
    return filled_.emplace(source, fillDigits(it->second, numbers)).first->second;
}

// Once per key: a counter's values share their pattern's one line.
const std::string& TextTable::untranslated(const std::string& source, const std::string& key) const {
    if (allAscii(source)) return source;
    if (warned_.size() < kMaxWarned && warned_.insert(key).second) logLine("untranslated text: " + oneLine(source));
    return source;
}

const std::string& TextTable::picture(const std::string& path) const {
    if (chinese() || !resources_) return path;
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    const std::string twin = path + "." + code_;
    const bool hasTwin = bool(resources_->tryLoad(twin, {".svg", ".png"}, ContentKind::picture));
    // A missing twin is remembered too, as the path itself, so each path is probed once per load.
    return pictures_.emplace(path, hasTwin ? twin : path).first->second;
}

}  // namespace tk
