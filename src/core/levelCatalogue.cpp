/*
 * Turns the JSON list of levels into rows kept in one shared catalogue, and answers lookups by
 * index from it. Loading runs the text through parse, which builds a separate catalogue row by
 * row; the first fault throws, and parse turns it into an error line, so a half-read catalogue is
 * never installed. Row pointers and text references point into the shared catalogue, so they must
 * not be kept across another load.
 */
#include "core/levelCatalogue.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"

namespace tk {

using nlohmann::json;

namespace {

struct RowError {
    std::string message;
};

// An absent key gives "", but a key present with an empty text is a fault, so callers can take ""
// to mean absent.
std::string optionalText(const json& row, const char* key, const std::string& where) {
    auto it = row.find(key);
    if (it == row.end()) return "";
    if (!it->is_string() || it->get<std::string>().empty())
        throw RowError{where + ": '" + key + "' must be a non-empty text"};
    return it->get<std::string>();
}

LevelRow parseRow(const json& j, const std::string& where) {
    if (!j.is_object()) throw RowError{where + ": must be an object"};
    LevelRow r;
    // Unlike the other texts, an empty template is accepted here, the same as an absent one.
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) throw RowError{where + ": 'template' must be a text"};
        r.templatePath = it->get<std::string>();
    }
    r.win = optionalText(j, "win", where);
    if (r.win.empty()) throw RowError{where + ": has no 'win' text"};
    r.hint = optionalText(j, "hint", where);
    r.hintPicture = optionalText(j, "hintPicture", where);
    // Equal emptiness means both are absent or both are given, and either case is refused.
    if (r.hint.empty() == r.hintPicture.empty())
        throw RowError{where + ": needs exactly one of 'hint' and 'hintPicture'"};
    r.fail = optionalText(j, "fail", where);
    if (auto it = j.find("failSetByLevel"); it != j.end()) {
        if (!it->is_boolean()) throw RowError{where + ": 'failSetByLevel' must be true or false"};
        r.failSetByLevel = it->get<bool>();
    }
    return r;
}

LevelCatalogue& current() {
    static LevelCatalogue catalogue;
    return catalogue;
}

}  // namespace

std::optional<LevelCatalogue> LevelCatalogue::parse(const std::string& text, const std::string& source,
                                                    std::string& error) {
    try {
        json doc = json::parse(text);
        if (!doc.is_object()) throw RowError{"must be one JSON object"};
        auto format = doc.find("format");
        // The type is tested before the value is read, so "1" and 1.0 are both refused with this
        // message.
        if (format == doc.end() || !format->is_number_integer() || format->get<long long>() != kFormat)
            throw RowError{"'format' must be " + std::to_string(kFormat)};
        LevelCatalogue c;
        c.defaultFail_ = optionalText(doc, "defaultFail", "the catalogue");
        if (c.defaultFail_.empty()) throw RowError{"has no 'defaultFail' text"};
        auto levels = doc.find("levels");
        if (levels == doc.end() || !levels->is_array()) throw RowError{"'levels' must be a list"};
        // Faults count levels from 1: index 0 is reported as "level 1".
        for (size_t i = 0; i < levels->size(); ++i)
            c.rows_.push_back(parseRow((*levels)[i], "level " + std::to_string(i + 1)));
        return c;
    } catch (const RowError& e) {
        error = source + ": " + e.message;
    } catch (const json::exception& e) {
        error = source + ": " + e.what();
    }
    return std::nullopt;
}

const LevelRow* LevelCatalogue::row(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &rows_[static_cast<size_t>(index)];
}

// An index outside the catalogue gets the default text too.
const std::string& LevelCatalogue::failText(int index) const {
    const LevelRow* r = row(index);
    return r && !r->fail.empty() ? r->fail : defaultFail_;
}

const LevelCatalogue& levelCatalogue() { return current(); }

void loadLevelCatalogue(Resources& resources) {
    std::string file;
    std::optional<std::string> text = resources.load("levels", {".json"}, ContentKind::catalogue, &file);
    std::string error;
    std::optional<LevelCatalogue> parsed = text ? LevelCatalogue::parse(*text, file, error) : std::nullopt;
    if (text && !parsed) logLine("the level catalogue is damaged: " + error);
    // Replaced even when loading fails, so rows of an earlier load do not linger.
    current() = parsed ? std::move(*parsed) : LevelCatalogue();
}

}  // namespace tk
