// Registration of the levels' component classes in the component table.
#pragma once
#include "platform/scene/component.h"

namespace tk {

// Every level of level_list.h, in order.
void addLevelComponents(ComponentTable& t);

// Each level's own registration, defined in its level<n>.cpp.
#define LEVEL(n) void addLevel##n(ComponentTable& t);
#include "levels/level_list.h"
#undef LEVEL

}  // namespace tk
