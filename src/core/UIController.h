// The panel registry: the one place that knows the top-level panels, the
// level holder, and the two panel components other code calls directly.
#pragma once
#include "platform/engine.h"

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
    Ref<gamePanel> gm;
    Ref<closeLevelPanel> choselevel;

    ~UIController() override;
    void onCreate() override;
};

}  // namespace tk
