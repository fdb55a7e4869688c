#include "levels/levels.h"

namespace tk {
void addLevel7(ComponentTable&) {}
}  // namespace tk
