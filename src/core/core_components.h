// Registration of the game core's component classes: the controller.
#pragma once
#include "platform/scene/component.h"

namespace tk {
void addCoreComponents(ComponentTable& t);
}
