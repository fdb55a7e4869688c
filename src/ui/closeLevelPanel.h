// Level selection: a strip of seven pages of level buttons, turned by a
// swipe or by the arrow buttons; a locked level offers a trial by video.
#pragma once
#include <vector>
#include "ui/BasePanel.h"

namespace tk {

class closeLevelPanel : public BasePanel {
public:
    static constexpr const char* kName = "closeLevelPanel";
    static void describe(Fields<closeLevelPanel>& f);

    static constexpr int kPages = 7;
    static constexpr float kReferenceWidth = 960.0f;
    static constexpr int kPageStep = 750;   // pixels between pages at the reference width
    static constexpr float kSwipe = 200.0f; // horizontal travel that turns a page

    Ref<Button> btnClose;
    std::vector<Ref<Button>> btnLevel;
    Ref<Button> btnRight;
    Ref<Button> btnLeft;
    Ref<Object> samplePlay;
    Ref<Button> btnAdv;
    Ref<Button> btnSampleClose;
    std::vector<Ref<Text>> txtLevelName;
    int index = 0;
    Ref<Object> page;
    Vec3 mousePos;
    std::vector<Vec3> pagePos;
    bool isClick = false;
    std::vector<int> b;
    Ref<Button> btnNoAdvClose;
    Ref<Object> NoAdvObj;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void Back() override;

    void LeftClick();
    void RightClick();
    void LevelClick(int i);
    void CloseClick();
    void SampleCloseClick();
    void AdvClick();
    void NoAdvCloseClick();

    // The button of a 0-based level index shows its open picture (no
    // button there: nothing changes).
    void showOpen(int levelIndex);

private:
    int firstUnsolved() const;
    void openWhereLeftOff();
    void placeStrip();

    bool wasShown_ = false;  // in the frame before
    int openedFor_ = -1;     // the first unsolved level when last opened
    bool placed_ = false;    // placedAt_ holds where the strip was put last
    Vec3 placedAt_;
};

}  // namespace tk
