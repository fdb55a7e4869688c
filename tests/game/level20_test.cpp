// Level 20 on its real template: five answer boxes filled by dropping number
// tiles, in any order, are marked within a frame of the fifth drop.
#include "levels/level20.h"

#include <array>

#include "core_fixture.h"

namespace tk::testing {
namespace {

struct Level20Game {
    Game g;
    level20* lv = nullptr;

    Level20Game() { lv = g.playRealLevel<level20>(19); }
    Vec2 at(const std::string& name) {
        Vec3 p = g.holder()->findDescendant(name)->position();
        return {p.x, p.y};
    }
    void pointer(PointerInput::Kind k, Vec2 p) { g.e().input().pointer({k, 0, p}); }
    // As a finger does it: over the box, a moment's rest, then let go; back
    // once the box has taken it.
    void drop(int number, int box) {
        const int before = lv->count;
        pointer(PointerInput::Kind::Down, at("Tile" + std::to_string(number)));
        g.frame();
        pointer(PointerInput::Kind::Move, at("Box" + std::to_string(box)));
        g.frame(3);
        pointer(PointerInput::Kind::Up, at("Box" + std::to_string(box)));
        for (int i = 0; i < 5 && lv->count == before; ++i) g.frame();
        ASSERT_EQ(lv->count, before + 1) << "tile " << number << " on box " << box;
    }
    bool shown(const Ref<Object>& dialog) { return Game::shown(dialog); }
    bool marked() { return shown(g.gm().winObj) || shown(g.gm().failObj); }
};

TEST(Level20, FiveFilledBoxesAreMarkedWithinAFrameWhateverTheOrder) {
    struct Case {
        const char* what;
        std::array<int, 5> numbers;  // by box
        std::array<int, 5> order;    // the boxes in the order they are filled
        bool wins;
    };
    const Case cases[] = {
        {"right, left to right", {1, 4, 3, 1, 1}, {0, 1, 2, 3, 4}, true},
        {"right, from the far end", {1, 4, 3, 1, 1}, {4, 2, 0, 3, 1}, true},
        {"last box wrong", {1, 4, 3, 1, 2}, {0, 1, 2, 3, 4}, false},
        {"first two swapped", {4, 1, 3, 1, 1}, {3, 0, 4, 1, 2}, false},
        {"all ones", {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level20Game t;
        ASSERT_NE(t.lv, nullptr);
        for (int box : c.order) {
            t.drop(c.numbers[static_cast<size_t>(box)], box);
            if (t.lv->count < 5) {
                EXPECT_FALSE(t.marked());
            }
        }
        EXPECT_EQ(t.lv->list, std::vector<int>(c.numbers.begin(), c.numbers.end()));
        // The controller may see the mark only in the next frame.
        if (!t.marked()) t.g.frame();
        EXPECT_EQ(t.shown(t.g.gm().winObj), c.wins);
        EXPECT_EQ(t.shown(t.g.gm().failObj), !c.wins);
    }
}

TEST(Level20, ClearingAfterTheMarkEmptiesTheBoxesForAnotherTry) {
    Level20Game t;
    ASSERT_NE(t.lv, nullptr);
    for (int box = 0; box < 5; ++box) t.drop(2, box);
    t.g.frame();
    ASSERT_TRUE(t.shown(t.g.gm().failObj));
    t.lv->btnClear->click();
    t.g.frame();
    EXPECT_EQ(t.lv->count, 0);
    EXPECT_EQ(t.lv->list, std::vector<int>(5, 0));
    for (auto& copy : t.lv->imgM) EXPECT_EQ(copy.object(), nullptr);
    t.drop(1, 0);
    EXPECT_EQ(t.lv->list[0], 1);
}

}  // namespace
}  // namespace tk::testing
