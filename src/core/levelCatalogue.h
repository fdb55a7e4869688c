// The catalogue of levels (content/levels.json): for each level, in order,
// its template, its win text, its hint (a text or a picture) and its own
// fail text. Panel and controller code reads a level's texts from here, and
// the number of levels is the number of rows.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tk {

class Resources;

struct LevelRow {
    std::string templatePath;  // empty while the level is not built yet
    std::string win;
    std::string hint;             // the hint text, or empty for a picture hint
    std::string hintPicture;      // resource path of the picture hint, or empty
    std::string fail;             // its own fail text, or empty for the default
    bool failSetByLevel = false;  // the level writes its fail text itself
};

class LevelCatalogue {
public:
    static constexpr int kFormat = 1;

    // Parses the catalogue's JSON text; on a fault returns nothing and puts
    // a line naming the source and the row into error.
    static std::optional<LevelCatalogue> parse(const std::string& text, const std::string& source, std::string& error);

    int count() const { return static_cast<int>(rows_.size()); }
    // The row of a 0-based level index, or null outside the catalogue.
    const LevelRow* row(int index) const;
    const std::vector<LevelRow>& rows() const { return rows_; }
    const std::string& defaultFail() const { return defaultFail_; }
    // The fail text shown for a level index: its own, or the default.
    const std::string& failText(int index) const;

private:
    std::vector<LevelRow> rows_;
    std::string defaultFail_;
};

// The catalogue of the running game, read once at start-up from the
// resource "levels". A missing or damaged catalogue is one log line and an
// empty catalogue: the menus still work, no level has texts.
const LevelCatalogue& levelCatalogue();
void loadLevelCatalogue(Resources& resources);

}  // namespace tk
