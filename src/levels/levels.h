// Registration of every level's component classes in the component table.
#pragma once
#include "platform/component.h"

namespace tk {
void addLevel1(ComponentTable& t);
void addLevel2(ComponentTable& t);
void addLevel3(ComponentTable& t);
void addLevel4(ComponentTable& t);
void addLevel5(ComponentTable& t);
void addLevel6(ComponentTable& t);
void addLevel7(ComponentTable& t);
void addLevel8(ComponentTable& t);
void addLevel9(ComponentTable& t);
void addLevel12(ComponentTable& t);
void addLevel15(ComponentTable& t);
void addLevel22(ComponentTable& t);
void addLevel23(ComponentTable& t);
void addLevel26(ComponentTable& t);
void addLevel27(ComponentTable& t);
void addLevel28(ComponentTable& t);
// The controller, the registry and the panels.
void addGameCoreComponents(ComponentTable& t);
}  // namespace tk
