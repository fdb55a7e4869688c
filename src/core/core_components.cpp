#include "core/UIController.h"
#include "core/gameController.h"
#include "levels/levels.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"
#include "ui/menuPanels.h"

namespace tk {

void addGameCoreComponents(ComponentTable& t) {
    t.add<gameController>()
        .add<UIController>()
        .add<gamePanel>()
        .add<closeLevelPanel>()
        .add<startPanel>()
        .add<menuPanel>()
        .add<producerPanel>()
        .add<moreGamePanel>();
}

}  // namespace tk
