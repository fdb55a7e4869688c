#include "levels/levels.h"

namespace tk {
void addLevel4(ComponentTable&) {}
}  // namespace tk
