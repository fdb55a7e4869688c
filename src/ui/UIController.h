// The panel registry: the one place that knows the top-level panels, the
// level holder, and the two panel components other code calls directly.
#pragma once
#include "platform/scene/object.h"

namespace tk {

class gamePanel;
class closeLevelPanel;

class UIController : public Component {
public:
    static constexpr const char* kName = "UIController";
    static void describe(Fields<UIController>& f);

    static UIController* instance;

    Ref<Object> menuPanel;
    Ref<Object> GamePanel;
    Ref<Object> producerPanel;
    Ref<Object> choseLevelPanel;
    Ref<Object> level;
    Ref<Object> moreGamePanel;
    Ref<Object> endingPanel;  // after the last level
    Ref<gamePanel> gm;
    Ref<closeLevelPanel> choselevel;

    ~UIController() override;
    void onCreate() override;
};

// One panel hidden, the next shown: panels never stack. Does nothing
// while there is no registry.
void switchPanel(Ref<Object> UIController::*from, Ref<Object> UIController::*to);

}  // namespace tk
