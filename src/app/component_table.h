// The explicit table of every component class the content may name.
#pragma once
#include "platform/scene/component.h"

namespace tk {
const ComponentTable& gameComponents();
}
