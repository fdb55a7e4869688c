#include "app/component_table.h"

#include "core/core_components.h"
#include "demo/demo_components.h"
#include "levels/levels.h"
#include "ui/ui_components.h"

namespace tk {

// Each layer registers its own classes; the demonstration scene's come with
// the app so that the engine plays can run on the real binary.
const ComponentTable& gameComponents() {
    static const ComponentTable table = [] {
        ComponentTable t;
        addDemoComponents(t);
        addCoreComponents(t);
        addUiComponents(t);
        addLevelComponents(t);
        return t;
    }();
    return table;
}

}  // namespace tk
