// Progress at a glance on level selection: a mark on each solved level's
// tile, the page dots, the arrows dimmed where they lead nowhere, and the
// count of solved levels. It only draws what the store and the panel say.
#pragma once
#include <vector>

#include "ui/BasePanel.h"

namespace tk {

class levelProgress : public Component {
public:
    static constexpr const char* kName = "levelProgress";
    static void describe(Fields<levelProgress>& f);

    static constexpr const char* kDotTemplate = "other/pageDot";
    static constexpr float kDotStep = 30.0f;  // between the dots' centres

    Ref<Object> pageDots;            // the row the dots are built in
    std::vector<Ref<Image>> imgDot;  // one dot a page, built from the catalogue
    Ref<Text> txtDone;               // "已完成 N/28"

    void onCreate() override;
    void onUpdate() override;

    // Where the dot of a 0-based page sits in its row of `pages`.
    static float dotX(int page, int pages);

private:
    void buildDots();
    // imgDone[i]: the mark on the tile of level i+1.
    void showMarks(const std::vector<Ref<Object>>& imgDone);
    void showPage(int page);
};

}  // namespace tk
