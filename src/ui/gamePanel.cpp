#include "ui/gamePanel.h"

#include "core/UIController.h"
#include "core/gameController.h"

namespace tk {

namespace {

gameController* gc() { return gameController::instance; }

void setTimeScale(Component& c, float s) { c.engine().time().timeScale = s; }

const char* const kWinTexts[28] = {
    "娃他爹：我出差一年媳妇给我生了个娃，真好！",
    "听了摇篮曲才乖乖睡觉",
    "耶！我的娃儿不用喝毒奶粉了",
    "欧耶，吃到鸡腿了",
    "先生好手速！",
    "我这么聪明，一定能进学院读书！",
    "成功通过考核！",
    "真聪明！",
    "呀，发高烧了",
    "还好躲过一劫",
    "进京咯",
    "打倒山贼了",
    "终于到京城咯！",
    "perfect！",
    "不要被迷惑啦",
    "俺还蛮有音乐天赋的",
    "谢谢你啊,小姐姐怎么称呼\r\n我叫半月",
    "终于逃出来了，好险",
    "总算躲过一劫！",
    "咋当太医还考数学呢",
    "So easy",
    "哎呀妈呀，半月居然是皇后！",
    "韦太医：啊 没电了",
    "我可不能加害半月皇后啊",
    "找半月玩去咯",
    "太医还得会拍照啊",
    "理发师不能给自己做造型，所以选发型乱，店里干净整洁的",
    "谢谢你喜欢我们的游戏",
};

// Null entries are the four levels whose hint is a picture.
const char* const kPromptTexts[28] = {
    "想办法喊来王太医",
    "这娃想听摇篮曲了",
    "让娃儿他爹踩到香蕉皮",
    "得找个东西爬上去",
    "想象别的地方，不要被眼睛欺骗了",
    "对错对",
    nullptr,
    "窗帘后会不会藏着东西呢",
    "按住温度计",
    "拿本书掩盖一下",
    "彩虹桥",
    "用钉子扎破山贼的气球",
    nullptr,
    "题目里的左右是可以替换的",
    "看清楚哪个才是第六面鼓哦",
    "按住屏幕控制声音的高低",
    "晃动手机 掀起裙摆",
    nullptr,
    "拿钥匙！",
    nullptr,
    "柯衡 《黄帝内经》 麝香",
    "是给皇后把脉哟",
    "不要被闪电击中哦",
    "把药倒进厕所",
    "引开韦岚舟，给侍卫点好处",
    "鸟经过相机时按下快门",
    "理发师不能给自己做造型哦",
    "用火点燃烟花",
};

}  // namespace

void gamePanel::describe(Fields<gamePanel>& f) {
    f.pub("btnPassLevel", &gamePanel::btnPassLevel)
        .pub("btnPause", &gamePanel::btnPause)
        .pub("btnPrompt", &gamePanel::btnPrompt)
        .pub("txtCoin", &gamePanel::txtCoin)
        .pub("btnAddCoin", &gamePanel::btnAddCoin)
        .pub("txtLevel", &gamePanel::txtLevel)
        .pub("promptObj", &gamePanel::promptObj)
        .pub("UnPromptObj", &gamePanel::UnPromptObj)
        .pub("PassLevelObj", &gamePanel::PassLevelObj)
        .pub("unPassLevelObj", &gamePanel::unPassLevelObj)
        .pub("PauseObj", &gamePanel::PauseObj)
        .pub("winObj", &gamePanel::winObj)
        .pub("failObj", &gamePanel::failObj)
        .pub("passWinObj", &gamePanel::passWinObj)
        .pub("AddCoinObj", &gamePanel::AddCoinObj)
        .pub("NoAdvObj", &gamePanel::NoAdvObj)
        .pub("btnNoAdvClose", &gamePanel::btnNoAdvClose)
        .pub("btnPromptClose", &gamePanel::btnPromptClose)
        .pub("btnPromptCost", &gamePanel::btnPromptCost)
        .pub("btnPromptOver", &gamePanel::btnPromptOver)
        .pub("txtPrompt", &gamePanel::txtPrompt)
        .pub("btnUnPromptClose", &gamePanel::btnUnPromptClose)
        .pub("btnUnPromptAdv", &gamePanel::btnUnPromptAdv)
        .pub("btnPassLevelClose", &gamePanel::btnPassLevelClose)
        .pub("btnPassLevelCost", &gamePanel::btnPassLevelCost)
        .pub("btnUnPassClose", &gamePanel::btnUnPassClose)
        .pub("btnUnPassAdv", &gamePanel::btnUnPassAdv)
        .pub("btnPauseChoseLevel", &gamePanel::btnPauseChoseLevel)
        .pub("btnPauseRestart", &gamePanel::btnPauseRestart)
        .pub("btnPauseClose", &gamePanel::btnPauseClose)
        .pub("btnWinRestart", &gamePanel::btnWinRestart)
        .pub("btnWinNextLevel", &gamePanel::btnWinNextLevel)
        .pub("txtWin", &gamePanel::txtWin)
        .pub("txtFailed", &gamePanel::txtFailed)
        .pub("btnFailRestart", &gamePanel::btnFailRestart)
        .pub("btnPassWR", &gamePanel::btnPassWR)
        .pub("btnPassWN", &gamePanel::btnPassWN)
        .pub("btnAddCoinClose", &gamePanel::btnAddCoinClose)
        .pub("btnAddCoinAdv", &gamePanel::btnAddCoinAdv)
        .pub("imgLevel7", &gamePanel::imgLevel7)
        .pub("imgLevel13", &gamePanel::imgLevel13)
        .pub("imgLevel18", &gamePanel::imgLevel18)
        .pub("imgLevel20", &gamePanel::imgLevel20);
}

void gamePanel::onCreate() {
    wire(btnPause, &gamePanel::PauseClick);
    wire(btnAddCoin, &gamePanel::AddCoinClick);
    wire(btnPrompt, &gamePanel::PromptClick);
    wire(btnPromptClose, &gamePanel::PromptClose);
    wire(btnPromptOver, &gamePanel::PromptClose);
    wire(btnPromptCost, &gamePanel::PromptCost);
    wire(btnUnPromptClose, &gamePanel::UnPromptClose);
    wire(btnUnPromptAdv, &gamePanel::UnPromptClick);
    wire(btnPassLevelClose, &gamePanel::PassLevelClose);
    wire(btnPassLevel, &gamePanel::PassLevelClick);
    wire(btnPassLevelCost, &gamePanel::PassLevelCost);
    wire(btnUnPassAdv, &gamePanel::UnPassLevelAdv);
    wire(btnUnPassClose, &gamePanel::UnPassLevelClose);
    wire(btnPauseChoseLevel, &gamePanel::ChoseLevelClick);
    wire(btnPauseRestart, &gamePanel::RestartClick);
    wire(btnPauseClose, &gamePanel::PauseCloseClick);
    wire(btnWinNextLevel, &gamePanel::winNextLevel);
    wire(btnWinRestart, &gamePanel::winRestart);
    wire(btnFailRestart, &gamePanel::FailRestart);
    wire(btnPassWR, &gamePanel::winRestart);
    wire(btnPassWN, &gamePanel::winNextLevel);
    wire(btnAddCoinAdv, &gamePanel::AddCoinAdv);
    wire(btnAddCoinClose, &gamePanel::AddCoinClose);
    wire(btnNoAdvClose, &gamePanel::NoAdvCloseClick);
}

void gamePanel::onUpdate() {
    UIController* ui = UIController::instance;
    if (!ui || !isShown(ui->GamePanel)) return;
    Back();
    if (gameController* c = gc()) {
        if (txtCoin) txtCoin->text = std::to_string(c->coin);
        if (txtLevel) txtLevel->text = std::to_string(c->level + 1);
    }
    if (!isShown(btnPromptOver)) setShown(btnPromptCost, true);
}

void gamePanel::Back() {
    BasePanel::Back();
    if (!takeBackPress()) return;
    setTimeScale(*this, 0);
    if (!isShown(PauseObj)) setShown(PauseObj, true);
}

void gamePanel::WinText(int i) {
    if (i < 0 || i > 27 || !txtWin) return;
    txtWin->text = kWinTexts[i];
}

Ref<Image> gamePanel::pictureHint(int i) const {
    switch (i) {
    case 6: return imgLevel7;
    case 12: return imgLevel13;
    case 17: return imgLevel18;
    case 19: return imgLevel20;
    default: return Ref<Image>();
    }
}

void gamePanel::PromptText(int i) {
    if (i < 0 || i > 27) return;
    if (!kPromptTexts[i]) {
        setShown(pictureHint(i), true);
        setShown(txtPrompt, false);
    } else if (txtPrompt) {
        txtPrompt->text = kPromptTexts[i];
    }
}

void gamePanel::clearHintMark() {
    setShown(btnPromptOver, false);
    setShown(btnPromptCost, true);
}

void gamePanel::destroyLevelRoot() {
    if (gameController* c = gc())
        if (Object* root = c->levelPre.object()) engine().scene().destroy(root);
}

// ---- pause dialog ----

void gamePanel::PauseClick() {
    click();
    setTimeScale(*this, 0);
    setShown(PauseObj, true);
}

void gamePanel::PauseCloseClick() {
    click();
    setTimeScale(*this, 1);
    setShown(PauseObj, false);
}

void gamePanel::RestartClick() {
    click();
    gameController* c = gc();
    if (c) {
        c->isFail = false;
        c->isWin = false;
    }
    gameController::currentMode = GameMode::game;
    setTimeScale(*this, 1);
    destroyLevelRoot();
    clearHintMark();
    setShown(PauseObj, false);
    if (c) c->loadLevel();
}

void gamePanel::ChoseLevelClick() {
    click();
    gameController* c = gc();
    if (c) {
        c->isFail = false;
        c->isWin = false;
    }
    gameController::currentMode = GameMode::menu;
    setTimeScale(*this, 1);
    setShown(PauseObj, false);
    switchPanel(&UIController::GamePanel, &UIController::choseLevelPanel);
    destroyLevelRoot();
    if (c) c->isTest = false;
}

// ---- result dialogs ----

void gamePanel::winRestart() {
    click();
    gameController* c = gc();
    if (c) c->isWin = false;
    setTimeScale(*this, 1);
    destroyLevelRoot();
    clearHintMark();
    gameController::currentMode = GameMode::game;
    if (isShown(winObj)) setShown(winObj, false);
    else setShown(passWinObj, false);
    if (c) c->loadLevel();
}

void gamePanel::winNextLevel() {
    click();
    gameController* c = gc();
    setTimeScale(*this, 1);
    destroyLevelRoot();
    clearHintMark();
    if (isShown(winObj)) setShown(winObj, false);
    else setShown(passWinObj, false);
    if (!c) return;
    c->isWin = false;
    // There is no level after the last one: like the end of a trial, the
    // player goes back to level selection instead of an empty screen.
    if (c->isTest || c->level >= 27) {
        gameController::currentMode = GameMode::menu;
        switchPanel(&UIController::GamePanel, &UIController::choseLevelPanel);
    } else {
        gameController::currentMode = GameMode::game;
        c->level += 1;
        c->loadLevel();
    }
    c->isTest = false;
}

void gamePanel::FailRestart() {
    click();
    gameController* c = gc();
    if (c) c->isFail = false;
    gameController::currentMode = GameMode::game;
    setTimeScale(*this, 1);
    destroyLevelRoot();
    clearHintMark();
    setShown(failObj, false);
    if (c) c->loadLevel();
}

// ---- hints ----

void gamePanel::PromptClick() {
    click();
    gameController* c = gc();
    // A hint already revealed in this play opens again for free.
    bool revealed = isShown(btnPromptOver);
    if ((c && c->coin > 9) || revealed) {
        setShown(promptObj, true);
        showHintOrOffer(revealed);
    } else {
        setShown(UnPromptObj, true);
    }
    setTimeScale(*this, 0);
}

// The label keeps whatever it showed last, which may be a hint paid for in
// an earlier play: until this play's hint is revealed it offers the hint
// instead, and once revealed the hint (a picture hint too) shows again.
void gamePanel::showHintOrOffer(bool revealed) {
    gameController* c = gc();
    if (revealed && c) PromptText(c->level);
    else if (txtPrompt) txtPrompt->text = kHintOffer;
}

void gamePanel::PromptCost() {
    click();
    setTimeScale(*this, 1);
    gameController* c = gc();
    if (!c) return;
    c->coin -= 10;
    setShown(btnPromptCost, false);
    setShown(btnPromptOver, true);
    c->saveCoin();
    PromptText(c->level);
}

void gamePanel::PromptClose() {
    click();
    setTimeScale(*this, 1);
    if (gameController* c = gc()) {
        if (Ref<Image> pic = pictureHint(c->level); pic.object()) {
            setShown(pic, false);
            setShown(txtPrompt, true);
        }
    }
    setShown(promptObj, false);
}

void gamePanel::UnPromptClose() {
    click();
    setShown(UnPromptObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPromptClick() {
    click();
    showVideoOr("TIP", NoAdvObj);
}

// ---- skipping ----

void gamePanel::PassLevelClick() {
    click();
    setTimeScale(*this, 0);
    gameController* c = gc();
    if (!c) return;
    if (c->coin < 15) {
        setShown(unPassLevelObj, true);
    } else {
        setShown(PassLevelObj, true);
        c->saveCoin();
    }
}

void gamePanel::PassLevelCost() {
    click();
    gameController* c = gc();
    if (c) {
        c->coin -= 15;
        c->saveCoin();
    }
    setShown(btnPromptOver, false);
    setShown(PassLevelObj, false);
    if (c) c->unlockNext();
    gameController::currentMode = GameMode::menu;
    setShown(passWinObj, true);
    setTimeScale(*this, 1);
}

void gamePanel::PassLevelClose() {
    click();
    setShown(PassLevelObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPassLevelClose() {
    click();
    setShown(unPassLevelObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPassLevelAdv() {
    click();
    showVideoOr("SIPK", NoAdvObj);
}

// ---- coins ----

void gamePanel::AddCoinClick() {
    click();
    setShown(AddCoinObj, true);
    setTimeScale(*this, 0);
}

void gamePanel::AddCoinClose() {
    setTimeScale(*this, 1);
    setShown(AddCoinObj, false);
}

void gamePanel::AddCoinAdv() {
    showVideoOr("COINS", NoAdvObj);
    setTimeScale(*this, 1);
}

void gamePanel::NoAdvCloseClick() { setShown(NoAdvObj, false); }

}  // namespace tk
