// Level 15: the first tap decides, and the little drum's hop cycle.
#include "levels/level15.h"

#include <cmath>

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

// Frames of 1/64 s add up exactly, so a hop's 0.5 s and 0.25 s fall on frames.
constexpr float kDt = 1.0f / 64.0f;

struct Level15Game {
    Game g;
    level15* lv = nullptr;

    Level15Game() {
        g.reader->files.erase("Level/Level15.json");  // the real template
        g.playLevel(14);
        lv = static_cast<level15*>(g.e().scene().firstComponent("level15"));
    }
    void frame() { g.e().runFrame(kDt); }
    Vec3 drum() const { return lv->imgDrum.object()->position(); }
    Vec3 marker(int k) const { return lv->pos[static_cast<size_t>(k)].object()->position(); }
    // Runs frames until the hop to marker k has just begun.
    void untilHopBegins(int k) {
        for (int i = 0; i < 64 * 8 && !(lv->index == k && lv->timer == 0); ++i) frame();
        ASSERT_EQ(lv->index, k);
        ASSERT_EQ(lv->timer, 0.0f);
    }
};

void expectNear(const Vec3& got, const Vec3& want, float tol = 0.05f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(Level15, TheFirstTapDecides) {
    struct Case {
        const char* first;
        const char* second;
        bool win;
    };
    const Case cases[] = {{"true", "drum", true}, {"drum", "true", false}, {"drum", "drum", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        Level15Game t;
        ASSERT_NE(t.lv, nullptr);
        ASSERT_EQ(t.lv->btnDrum.size(), 5u);
        auto tap = [&](const std::string& which) {
            if (which == "true") t.lv->btnTrue->click();
            else t.lv->btnDrum[1]->click();
        };
        tap(c.first);
        tap(c.second);  // in the same frame, before the controller has looked
        EXPECT_EQ(t.g.gc().isWin, c.win);
        EXPECT_EQ(t.g.gc().isFail, !c.win);
        t.frame();
        EXPECT_EQ(Game::shown(t.g.gm().winObj), c.win);
        EXPECT_EQ(Game::shown(t.g.gm().failObj), !c.win);
        // The drum hops on after the result.
        const Vec3 before = t.drum();
        for (int i = 0; i < 8; ++i) t.frame();
        EXPECT_NE(t.drum(), before);
    }
}

TEST(Level15, HopsLandOnTheMarkersInTime) {
    Level15Game t;
    ASSERT_NE(t.lv, nullptr);
    ASSERT_EQ(t.lv->pos.size(), 7u);
    // Half a second after the start it is on marker 1.
    t.untilHopBegins(1);
    for (int i = 0; i < 32; ++i) t.frame();
    expectNear(t.drum(), t.marker(1));
    // The sixth hop is a quick one: a quarter of a second.
    t.untilHopBegins(6);
    for (int i = 0; i < 15; ++i) t.frame();
    EXPECT_GT(std::fabs(t.drum().x - t.marker(6).x), 1.0f) << "still under way a frame before";
    t.frame();
    expectNear(t.drum(), t.marker(6));
    // The frame that starts the seventh hop moves nothing; the next one
    // jumps to the beginning of the arc from marker 0.
    t.untilHopBegins(1);
    expectNear(t.drum(), t.marker(6));
    t.frame();
    EXPECT_LT(std::fabs(t.drum().x - t.marker(0).x), 10.0f);
    EXPECT_GT(t.drum().y, t.marker(0).y);
}

TEST(Level15, EveryHopArcsAboveTheLineBetweenItsMarkers) {
    Level15Game t;
    ASSERT_NE(t.lv, nullptr);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE("hop to marker " + std::to_string(k));
        t.untilHopBegins(k);
        const Vec3 a = t.marker(k - 1), b = t.marker(k);
        const int halfway = k < 5 ? 16 : 8;
        for (int i = 0; i < halfway; ++i) t.frame();
        const float span = std::fabs(b.x - a.x);
        // Halfway along the arc: over the midpoint, about half the span up.
        EXPECT_NEAR(t.drum().x, (a.x + b.x) / 2, 1.0f);
        EXPECT_GT(t.drum().y, (a.y + b.y) / 2 + span * 0.45f);
    }
}

}  // namespace
