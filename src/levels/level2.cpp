#include "levels/levels.h"

namespace tk {
void addLevel2(ComponentTable&) {}
}  // namespace tk
