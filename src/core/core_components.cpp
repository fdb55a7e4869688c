#include "core/core_components.h"

#include "core/UIController.h"
#include "core/gameController.h"

namespace tk {

void addCoreComponents(ComponentTable& t) { t.add<gameController>().add<UIController>(); }

}  // namespace tk
