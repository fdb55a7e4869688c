/*
 * Keeps one integer mark per level in the settings store and caches nothing, so each query reads
 * the store again.
 */
#include "core/solvedLevels.h"

#include "core/gameController.h"
#include "platform/store.h"

namespace tk {

const std::string solvedLevels::DONE = "done";

void solvedLevels::save(SettingsStore& store, int levelIndex) { store.setInt(DONE + std::to_string(levelIndex), 1); }

bool solvedLevels::isSolved(const SettingsStore& store, int levelIndex) {
    return store.getInt(DONE + std::to_string(levelIndex)) == 1;
}

int solvedLevels::count(const SettingsStore& store, int levelCount) {
    int n = 0;
    for (int i = 0; i < levelCount; ++i)
        if (isSolved(store, i)) ++n;
    return n;
}

void solvedLevels::seedFromUnlocks(SettingsStore& store, int levelCount) {
    for (int i = 0; i < levelCount; ++i) {
        const bool nextOpen = store.getInt(memoryMessage::LEVEL + std::to_string(i + 1)) == 1;
        // With only the unlock for index 1 set, just level 0 is marked; an existing mark stays, so
        // running this again changes nothing.
        if (nextOpen && !store.has(DONE + std::to_string(i))) save(store, i);
    }
}

}  // namespace tk
