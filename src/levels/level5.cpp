#include "levels/levels.h"

namespace tk {
void addLevel5(ComponentTable&) {}
}  // namespace tk
