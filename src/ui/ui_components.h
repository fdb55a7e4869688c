// Registration of the interface's component classes: the panel registry,
// the game panel, level selection and the menus.
#pragma once
#include "platform/scene/component.h"

namespace tk {
void addUiComponents(ComponentTable& t);
}
