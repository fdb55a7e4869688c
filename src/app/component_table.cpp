#include "app/component_table.h"

#include "app/demo_components.h"
#include "levels/levels.h"

namespace tk {

const ComponentTable& gameComponents() {
    static const ComponentTable table = [] {
        ComponentTable t;
        addDemoComponents(t);
        addGameCoreComponents(t);
        addLevel1(t);
        addLevel2(t);
        addLevel3(t);
        addLevel4(t);
        addLevel5(t);
        addLevel6(t);
        addLevel7(t);
        addLevel8(t);
        addLevel9(t);
        addLevel12(t);
        addLevel15(t);
        addLevel22(t);
        addLevel23(t);
        addLevel26(t);
        addLevel27(t);
        addLevel28(t);
        return t;
    }();
    return table;
}

}  // namespace tk
