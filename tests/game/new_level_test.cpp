// Adding a level is its own files plus its catalogue row and its
// registration: a scratch level 29 made of a component registered here, a
// template and a row served beside the real content, played from level
// selection to its win and its fail, and gone again without them.
#include <nlohmann/json.hpp>

#include "core_fixture.h"
#include "levels/building_blocks.h"
#include "ui/levelProgress.h"

using namespace tk;
using namespace tk::testing;

namespace {

// The scratch level: one button wins, the other loses.
class level29 : public Component {
public:
    static constexpr const char* kName = "level29";
    // Both names have to match the keys in kTemplate, where "btnWin":"Win" makes the field refer
    // to the button of the child called Win.
    static void describe(Fields<level29>& f) { f.pub("btnWin", &level29::btnWin).pub("btnLose", &level29::btnLose); }

    Ref<Button> btnWin;
    Ref<Button> btnLose;

    void onCreate() override {
        // The click just raises a flag on the controller. The result dialog follows from a frame,
        // so the tests run g.frame() between the click and their checks.
        if (btnWin) btnWin->addListener([] { gameController::instance->isWin = true; });
        if (btnLose) btnLose->addListener([] { gameController::instance->isFail = true; });
    }
};

const char* const kWin = "第二十九关过了";
const char* const kFail = "第二十九关没过";

std::string catalogueWithLevel29() {
    // With no catalogue to read, the fallback "{}" still parses, and push_back turns the absent
    // "levels" into an array holding this one row.
    auto doc = nlohmann::json::parse(
        StdFileReader().readFile(kContent + "/levels.json", ContentKind::catalogue).bytes.value_or("{}"));
    // Five pairs that each start with a string make nlohmann build one object here, not an array.
    // The template is named without its extension, while WithLevel29 serves it as
    // "Level/Level29.json".
    doc["levels"].push_back(
        {{"level", 29}, {"template", "Level/Level29"}, {"win", kWin}, {"hint", "按下"}, {"fail", kFail}});
    return doc.dump();
}

const char* const kTemplate = R"({"format":1,"root":{"name":"Level29",
  "components":[{"class":"level29","btnWin":"Win","btnLose":"Lose"}],
  "children":[{"name":"Win","position":[-100,0],"size":[80,80],"image":{},"button":true},
              {"name":"Lose","position":[100,0],"size":[80,80],"image":{},"button":true}]}})";

// The options point at the table member, so a WithLevel29 has to outlive the Game made from it,
// and a copy would still point at the first one's table. The tests declare it before the Game,
// which is therefore destroyed first.
struct WithLevel29 {
    ComponentTable table = gameComponents();
    Game::Options options;
    WithLevel29() {
        table.add<level29>();
        options.realScene = true;
        options.components = &table;
        options.files = {{"levels.json", catalogueWithLevel29()}, {"Level/Level29.json", kTemplate}};
        options.presetStrings = {{"onePlay", "false"}};
        // The key counts levels from zero: "level28" opens the tile at index 28, which is level
        // 29.
        options.presetInts = {{"level28", 1}};
    }
};

void playLevel29(Game& g) {
    g.toSelection();
    // The tile is clicked directly, so its page need not be turned to first.
    g.sel().btnLevel[28]->click();
    g.frame();
}

TEST(NewLevel, ItsRowGivesItATileOnAPageOfItsOwn) {
    WithLevel29 with;
    Game g(with.options);
    ASSERT_TRUE(g.loaded);
    g.toSelection();
    ASSERT_EQ(g.sel().btnLevel.size(), 29u);
    EXPECT_EQ(closeLevelPanel::pageCount(), 8);
    Object* tile = g.sel().btnLevel[28].object();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->name, "btnLevel29");
    // Four tiles fill a page, so index 28 falls on page 28 / 4 = 7, in slot 28 % 4 = 0.
    EXPECT_EQ(tile->localPosition().x, 7 * closeLevelPanel::kPageStep + closeLevelPanel::tilePosition(0).x);
    EXPECT_EQ(g.sel().txtLevelName[28]->text, "关卡29");
    EXPECT_EQ(g.levelPicture(28), "levelPic/open/29");
    // Eight pages need at most seven steps, so at least one of these clicks lands on the last page
    // and must neither pass it nor wrap round.
    for (int i = 0; i < 8; ++i) g.sel().btnRight->click();
    g.frame();
    EXPECT_EQ(g.sel().index, 7);
    // Its page gets an eighth dot, the row still centred, lit on that page.
    const levelProgress& progress = g.panel<levelProgress>();
    ASSERT_EQ(progress.imgDot.size(), 8u);
    EXPECT_EQ(progress.imgDot[7].object()->name, "imgDot8");
    // A row centred on zero has its first and last dots at opposite x.
    EXPECT_EQ(progress.imgDot[7].object()->localPosition().x, -progress.imgDot[0].object()->localPosition().x);
    EXPECT_EQ(progress.imgDot[7]->picture.path, "art/ui/dot_on");
    EXPECT_EQ(progress.imgDot[6]->picture.path, "art/ui/dot_off");
}

TEST(NewLevel, PlaysFromItsTemplateToItsOwnWinAndFailTexts) {
    WithLevel29 with;
    {
        // The inner scope ends the won game before the second begins, so the losing run starts
        // from a fresh controller and store.
        Game g(with.options);
        playLevel29(g);
        ASSERT_TRUE(g.gameMode());
        ASSERT_NE(g.gc().levelPre.object(), nullptr);
        EXPECT_EQ(g.gc().levelPre.object()->name, "Level29");
        EXPECT_EQ(g.gm().txtLevel->text, "29");
        g.e().scene().firstComponent("level29")->object().findChild("Win")->button()->click();
        g.frame();
        EXPECT_TRUE(Game::shown(g.gm().winObj));
        EXPECT_EQ(g.gm().txtWin->text, kWin);
        // Counted from zero as well: done28 records the win of level 29.
        EXPECT_EQ(g.store().getInt("done28"), 1);
    }
    Game g(with.options);
    playLevel29(g);
    g.e().scene().firstComponent("level29")->object().findChild("Lose")->button()->click();
    g.frame();
    EXPECT_TRUE(Game::shown(g.gm().failObj));
    EXPECT_EQ(g.gm().txtFailed->text, kFail);
}

// Without its row and its registration the game is its 28 levels again.
TEST(NewLevel, GoneWithItsRow) {
    {
        WithLevel29 with;
        Game g(with.options);
        // The larger game runs first because pageCount() and levelCount() are asked without a
        // Game: a count left over from it would show in the checks below.
        ASSERT_EQ(g.sel().btnLevel.size(), 29u);
    }
    Game::Options o;
    o.realScene = true;
    Game g(o);
    // Both sides follow the loaded catalogue, so this alone fixes no number. The seven pages below
    // do: at four a page they allow 25 to 28 levels.
    EXPECT_EQ(g.sel().btnLevel.size(), static_cast<size_t>(levelCount()));
    EXPECT_EQ(closeLevelPanel::pageCount(), 7);
    EXPECT_EQ(g.panel<levelProgress>().imgDot.size(), 7u);
    EXPECT_EQ(g.e().table().find("level29"), nullptr);
}

}  // namespace
