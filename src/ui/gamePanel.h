// The game panel over a running level: status bar, pause, the win, fail
// and skip-win dialogs (gamePanel.cpp), and the hint, skip and coin
// dialogs with the rewards (gamePanel_coins.cpp).
#pragma once
#include <string>

#include "core/gameScreen.h"
#include "ui/BasePanel.h"

namespace tk {

class gamePanel : public BasePanel, public GameScreen {
public:
    static constexpr const char* kName = "gamePanel";
    static void describe(Fields<gamePanel>& f);
    // How long a win or fail dialog waits, undrawn, before it pops in.
    static constexpr float kPayoffBeatSeconds = 0.6f;

    Ref<Button> btnPassLevel;
    Ref<Button> btnPause;
    Ref<Button> btnPrompt;
    Ref<Text> txtCoin;
    Ref<Button> btnAddCoin;
    Ref<Text> txtLevel;
    Ref<Object> promptObj;
    Ref<Object> UnPromptObj;
    Ref<Object> PassLevelObj;
    Ref<Object> unPassLevelObj;
    Ref<Object> PauseObj;
    Ref<Object> winObj;
    Ref<Object> failObj;
    Ref<Object> passWinObj;
    Ref<Object> AddCoinObj;
    Ref<Object> NoAdvObj;
    Ref<Button> btnNoAdvClose;
    Ref<Button> btnPromptClose;
    Ref<Button> btnPromptCost;
    Ref<Button> btnPromptOver;
    Ref<Text> txtPrompt;
    Ref<Button> btnUnPromptClose;
    Ref<Button> btnUnPromptAdv;
    Ref<Button> btnPassLevelClose;
    Ref<Button> btnPassLevelCost;
    Ref<Button> btnUnPassClose;
    Ref<Button> btnUnPassAdv;
    Ref<Button> btnPauseChoseLevel;
    Ref<Button> btnPauseRestart;
    Ref<Button> btnPauseClose;
    Ref<Button> btnWinRestart;
    Ref<Button> btnWinNextLevel;
    Ref<Text> txtWin;
    Ref<Text> txtFailed;
    Ref<Button> btnFailRestart;
    Ref<Button> btnPassWR;
    Ref<Button> btnPassWN;
    Ref<Button> btnAddCoinClose;
    Ref<Button> btnAddCoinAdv;
    Ref<Image> imgHint;  // a picture hint, its picture from the level's catalogue row

    ~gamePanel() override;
    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    // What the controller asks of the game panel.
    Object* levelHolder() const override;
    void showLevelOpen(int levelIndex) override;
    void showWin(int level) override;
    void showFail(const std::string* text) override;
    void showPlayBegins(bool trial) override;
    void grantReward() override;

    void WinText(int i);
    void PromptText(int i);

    // Status bar and pause dialog.
    void PauseClick();
    void PauseCloseClick();
    void RestartClick();
    void ChoseLevelClick();
    // Result dialogs.
    void winRestart();
    void winNextLevel();
    void FailRestart();
    // Hints.
    void PromptClick();
    // revealed must be read from btnPromptOver by the caller; false puts the offer text on the
    // label.
    void showHintOrOffer(bool revealed);
    static constexpr const char* kHintOffer = "花费10金币查看本关提示";
    void PromptCost();
    void PromptClose();
    void UnPromptClose();
    void UnPromptClick();
    // Skipping.
    void PassLevelClick();
    void PassLevelCost();
    void PassLevelClose();
    void UnPassLevelClose();
    void UnPassLevelAdv();
    // Coins.
    void AddCoinClick();
    void AddCoinClose();
    void AddCoinAdv();
    void NoAdvCloseClick();

    // The picture hint of a level index, or an empty reference.
    Ref<Image> pictureHint(int i) const;

private:
    // May be null, so handlers test the result before using it.
    static gameController* gc() { return gameController::instance; }
    // Zero stops game time while a dialog is open; the handler that closes the dialog has to set 1
    // again, or the level stays frozen.
    void setTimeScale(float s) { engine().time().timeScale = s; }
    void clearHintMark();
    void endPlay();
    void hidePictureHints();
};

}  // namespace tk
