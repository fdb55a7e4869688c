// The levels that walk, fly or drift things on their own, on their real
// templates: each is set going, then one of the dialogs that stop time is
// opened for ten seconds. Nothing of the level moves and nothing is decided
// under it; once the dialog is closed the level goes on.
#include <map>
#include <string>

#include "core_fixture.h"
#include "levels/level11.h"

namespace tk::testing {
namespace {

// Every object of the running level by its path from the level root.
std::map<std::string, Vec3> positions(Object& root) {
    std::map<std::string, Vec3> out;
    auto visit = [&out](auto& self, Object& o, const std::string& path) -> void {
        out[path] = o.position();
        for (Object* c : o.children()) self(self, *c, path + "/" + c->name);
    };
    visit(visit, root, root.name);
    return out;
}

std::vector<std::string> moved(const std::map<std::string, Vec3>& before, const std::map<std::string, Vec3>& after) {
    std::vector<std::string> out;
    for (const auto& [path, at] : before) {
        auto it = after.find(path);
        if (it != after.end() && !(it->second == at)) out.push_back(path);
    }
    return out;
}

void finger(Game& g, PointerInput::Kind k, Vec2 at) { g.e().input().pointer({k, 0, at}); }
Vec2 at(Game& g, const char* name) {
    const Vec3 p = g.holder()->findDescendant(name)->position();
    return {p.x, p.y};
}
// As a finger does it: over the target, a moment's rest, then let go.
void drop(Game& g, const char* what, const char* where) {
    finger(g, PointerInput::Kind::Down, at(g, what));
    g.frame();
    finger(g, PointerInput::Kind::Move, at(g, where));
    g.frame(3);
    finger(g, PointerInput::Kind::Up, at(g, where));
    g.frame(5);
}

using Dialog = Ref<Button> gamePanel::*;
struct DialogCase {
    const char* name;
    Dialog open, close;
};
const DialogCase kPause{"pause", &gamePanel::btnPause, &gamePanel::btnPauseClose};
const DialogCase kHint{"hint", &gamePanel::btnPrompt, &gamePanel::btnPromptClose};
const DialogCase kSkip{"skip", &gamePanel::btnPassLevel, &gamePanel::btnPassLevelClose};
const DialogCase kCoin{"coin", &gamePanel::btnAddCoin, &gamePanel::btnAddCoinClose};

struct LevelCase {
    int number;
    DialogCase dialog;
    void (*setGoing)(Game&);
};

const LevelCase kCases[] = {
    // The walker is on his way after a second, the peel steered from two on.
    {3, kPause,
     [](Game& g) {
         g.frame(130);
         g.e().input().setAccelerometer({0.5f, 0, 0});
         g.frame();
     }},
    {10, kHint, [](Game& g) { g.frame(40); }},
    {11, kSkip,
     [](Game& g) {
         static_cast<level11*>(g.e().scene().firstComponent(level11::kName))->btnWalk->click();
         g.frame(10);
     }},
    {12, kPause, [](Game& g) { g.frame(10); }},
    // Held up and to the right of the press point.
    {13, kCoin,
     [](Game& g) {
         finger(g, PointerInput::Kind::Down, {600, 100});
         g.frame();
         finger(g, PointerInput::Kind::Move, {700, 200});
         g.frame(5);
     }},
    {19, kHint,
     [](Game& g) {
         g.frame(90);
         drop(g, "Key", "Lock");
     }},
    {25, kSkip, [](Game& g) { drop(g, "Rat", "WeiZone"); }},
    {26, kCoin, [](Game& g) { g.frame(10); }},
};

TEST(LevelsPaused, NothingMovesUnderADialogThatStopsTimeAndAllGoesOnAfter) {
    for (const LevelCase& c : kCases) {
        SCOPED_TRACE("level " + std::to_string(c.number) + " under the " + c.dialog.name + " dialog");
        Game g;
        g.reader->files.erase("Level/Level" + std::to_string(c.number) + ".json");
        g.playLevel(c.number - 1);
        c.setGoing(g);
        Object& root = *g.holder()->child(0);
        const auto going = positions(root);
        g.frame();
        ASSERT_FALSE(moved(going, positions(root)).empty()) << "the level was not set going";

        (g.gm().*c.dialog.open)->click();
        g.frame();
        ASSERT_EQ(g.timeScale(), 0.0f);
        const auto paused = positions(root);
        g.frame(600);
        EXPECT_EQ(moved(paused, positions(root)), std::vector<std::string>{});
        EXPECT_FALSE(Game::shown(g.gm().winObj));
        EXPECT_FALSE(Game::shown(g.gm().failObj));
        EXPECT_TRUE(g.gameMode());

        (g.gm().*c.dialog.close)->click();
        g.frame(2);
        EXPECT_EQ(g.timeScale(), 1.0f);
        EXPECT_FALSE(moved(paused, positions(root)).empty()) << "nothing goes on after the dialog";
    }
}

}  // namespace
}  // namespace tk::testing
