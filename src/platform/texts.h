// The texts of the language the player reads. Chinese is the source: the
// content and the code hold it, and it needs no table. Another language is
// a table beside it, content/lang/<code>/<group>.json, each
// {"texts": {"<Chinese text>": "<its translation>"}}, consulted where a
// text is drawn, so the game's logic keeps working on the Chinese strings.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tk {

class Resources;

inline const std::string kChinese = "zh";
inline const std::string kEnglish = "en";

// "zh" or "en" for a code the game speaks; "" for anything else.
std::string knownLanguage(const std::string& code);

// The game's language for a system locale's language ("zh", "zh_TW",
// "en_GB", "fr"): Chinese for any Chinese, English for any other, "" for
// none ("", and "C" or "POSIX", which name no language).
std::string languageOfLocale(const std::string& locale);

// The text with every run of ASCII digits replaced by "{}" ("关卡12" ->
// "关卡{}"), the runs in order into numbers when given.
std::string digitPattern(const std::string& text, std::vector<std::string>* numbers = nullptr);
// The pattern's "{}" filled with the numbers in order; a "{}" past the
// last number stays as it is.
std::string fillDigits(const std::string& pattern, const std::vector<std::string>& numbers);

// One table file's entries, or why it cannot be read (empty when it can).
std::string parseTextTable(const std::string& json, std::unordered_map<std::string, std::string>& entries);

class TextTable {
public:
    // Chinese: every text shows as it is.
    TextTable() = default;

    // Reads lang/<code>/<group>.json for each group through the resources;
    // "zh" reads nothing. A missing or malformed file is one log line, and
    // the texts it would have held show in Chinese.
    void load(Resources& resources, const std::string& code, const std::vector<std::string>& groups);

    const std::string& language() const { return code_; }
    bool chinese() const { return code_ == kChinese; }

    // What the player sees of a source text: its translation (the whole
    // text, else its digit pattern with the numbers filled in), else the
    // source itself, logged once as untranslated unless it is all ASCII
    // (numbers and signs, which read the same in every language). The
    // reference holds until the next call: use or copy it at once.
    const std::string& shown(const std::string& source) const;
    // The picture drawn for a resource path: "P.en" for "P" in English
    // when that resource exists, else P.
    const std::string& picture(const std::string& path) const;

    const std::unordered_map<std::string, std::string>& entries() const { return entries_; }

private:
    void addFile(const std::string& file, const std::unordered_map<std::string, std::string>& fileEntries);
    const std::string& byPattern(const std::string& source) const;
    const std::string& untranslated(const std::string& source, const std::string& key) const;

    std::string code_ = kChinese;
    Resources* resources_ = nullptr;
    std::unordered_map<std::string, std::string> entries_;
    std::unordered_map<std::string, std::string> fileOf_;  // for the clash line
    // Texts with numbers met so far, filled once: a counter's every value
    // would otherwise be built anew each frame. Bounded: a clock's values
    // never end.
    mutable std::unordered_map<std::string, std::string> filled_;
    mutable std::unordered_set<std::string> warned_;
    mutable std::unordered_map<std::string, std::string> pictures_;
};

}  // namespace tk
