/*
 * Adds the game controller's class to the given component table.
 */
#include "core/core_components.h"

#include "core/gameController.h"

namespace tk {

void addCoreComponents(ComponentTable& t) { t.add<gameController>(); }

}  // namespace tk
