#include "levels/levels.h"

namespace tk {
void addLevel6(ComponentTable&) {}
}  // namespace tk
