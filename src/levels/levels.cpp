/*
 * Expands the level list into one registration call per level.
 */
#include "levels/levels.h"

namespace tk {

void addLevelComponents(ComponentTable& t) {
#define LEVEL(n) addLevel##n(t);
#include "levels/level_list.h"
#undef LEVEL
}

}  // namespace tk
