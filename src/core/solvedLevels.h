// Which levels the player has solved (won or skipped), for level selection
// to mark. Kept under keys of its own, "done" + 0-based index (integer 1),
// beside the unlock keys, which keep their own meaning.
#pragma once
#include <string>

namespace tk {

class SettingsStore;

struct solvedLevels {
    static const std::string DONE;  // "done" + 0-based index

    static void save(SettingsStore& store, int levelIndex);
    static bool isSolved(const SettingsStore& store, int levelIndex);
    static int count(const SettingsStore& store, int levelCount);
    // A store from before the marks were kept has only the unlocks: level
    // i+1 unlocked means level i was won or skipped, as nothing else
    // unlocks it.
    static void seedFromUnlocks(SettingsStore& store, int levelCount);
};

}  // namespace tk
