#include "levels/levels.h"

namespace tk {
void addGameCoreComponents(ComponentTable&) {}
}  // namespace tk
