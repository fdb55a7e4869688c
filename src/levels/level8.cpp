#include "levels/levels.h"

namespace tk {
void addLevel8(ComponentTable&) {}
}  // namespace tk
