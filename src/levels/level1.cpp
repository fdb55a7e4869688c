#include "levels/levels.h"

namespace tk {
void addLevel1(ComponentTable&) {}
}  // namespace tk
