// Level selection: a strip of pages of level buttons, four a page, one
// button a row of the level catalogue, turned by a swipe or by the arrow
// buttons; a locked level offers a trial by video.
#pragma once
#include <vector>

#include "ui/BasePanel.h"

namespace tk {

class closeLevelPanel : public BasePanel {
public:
    static constexpr const char* kName = "closeLevelPanel";
    static void describe(Fields<closeLevelPanel>& f);

    static constexpr int kPerPage = 4;
    static constexpr float kReferenceWidth = 960.0f;
    static constexpr int kPageStep = 750;       // pixels between pages at the reference width
    static constexpr float kTileStep = 170.0f;  // between the tiles of a page
    static constexpr float kTileY = -4.0f;
    static constexpr const char* kTileTemplate = "other/levelTile";
    static constexpr float kSwipe = 200.0f;  // horizontal travel that turns a page

    Ref<Button> btnClose;
    std::vector<Ref<Button>> btnLevel;  // built from the catalogue, like txtLevelName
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
    std::vector<Ref<Object>> imgDone;  // the solved mark on each level's tile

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

    // Pages of the strip: as many as the catalogue's rows fill, at least one.
    static int pageCount();
    // Where the tile of a 0-based level index sits on the strip.
    static Vec3 tilePosition(int levelIndex);

    // The button of a 0-based level index shows its open picture (no
    // button there: nothing changes).
    void showOpen(int levelIndex);

private:
    void buildTiles();
    int firstUnsolved() const;
    void openWhereLeftOff();
    void foreseeChoices();
    void placeStrip();

    bool wasShown_ = false;  // in the frame before
    int openedFor_ = -1;     // the first unsolved level when last opened
    int foreseenPage_ = -1;  // whose levels were last handed to foreseeChoices
    bool placed_ = false;    // placedAt_ holds where the strip was put last
    Vec3 placedAt_;
};

}  // namespace tk
