/*
 * Adds the interface's component classes to the table it is given, in one chain; a new panel class
 * needs its own add here to be in that table.
 */
#include "ui/ui_components.h"

#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"
#include "ui/levelProgress.h"
#include "ui/menuPanels.h"
#include "ui/settingsPanel.h"

namespace tk {

void addUiComponents(ComponentTable& t) {
    t.add<UIController>()
        .add<gamePanel>()
        .add<closeLevelPanel>()
        .add<startPanel>()
        .add<menuPanel>()
        .add<producerPanel>()
        .add<moreGamePanel>()
        .add<endingPanel>()
        .add<settingsPanel>()
        .add<levelProgress>();
}

}  // namespace tk
