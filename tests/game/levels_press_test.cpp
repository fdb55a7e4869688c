// Every level on its real template: everything a player presses or drags
// takes a press at its centre, with no other graphic over it.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "levels/building_blocks.h"
#include "levels/level12.h"
#include "levels/level18.h"
#include "levels/level2.h"
#include "levels/level22.h"
#include "levels/level28.h"
#include "levels/level8.h"
#include "levels/level9.h"
#include "support/log_capture.h"

using namespace tk;
using namespace tk::testing;

namespace {

bool takesPointer(const Object& o) {
    if (o.button()) return true;
    for (auto& c : o.components())
        if (c->type().pointerHooks && c->isActiveAndEnabled()) return true;
    return false;
}

// What a press that reached o leaves behind, by the kind of thing it is.
bool pressReached(Object& o, const LogCapture& log) {
    if (o.button()) return o.button()->pressed;
    for (auto& c : o.components()) {
        if (auto* drag = dynamic_cast<DragComponent*>(c.get())) return drag->isMoved;
        if (auto* purse = dynamic_cast<level2*>(c.get())) return purse->isMoved;
        if (auto* curtain = dynamic_cast<level8_Window*>(c.get())) return curtain->isMoved;
        if (dynamic_cast<level22_Touch*>(c.get())) return log.all().find("1\n") != std::string::npos;
        if (auto* wrist = dynamic_cast<level22_tri*>(c.get())) return wrist->level && wrist->level->isEnter;
        if (auto* candle = dynamic_cast<level28_Catch*>(c.get())) return candle->isAppear;
        if (auto* thermometer = dynamic_cast<level9*>(c.get())) return thermometer->isTri;
        if (auto* fan = dynamic_cast<level12_Catch*>(c.get())) return fan->level && fan->level->isClick;
        if (auto* crate = dynamic_cast<level18_Slider*>(c.get()))
            return crate->level && crate->level->currentCube.object() == &o;
    }
    ADD_FAILURE() << o.name << " takes presses in a way this test does not know";
    return false;
}

// The level's own press-taking objects, shown at the start, by name.
std::vector<std::string> pressables(Game& g) {
    std::vector<std::string> names;
    std::vector<Object*> stack{g.holder()};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        if (o != g.holder() && takesPointer(*o)) names.push_back(o->name);
        for (auto* c : o->children()) stack.push_back(c);
    }
    return names;
}

void openCurtain(Game& g) {
    const Vec3 at = g.holder()->findDescendant("Curtain")->position();
    for (auto [kind, dx] : {std::pair{PointerInput::Kind::Down, 0.0f},
                            {PointerInput::Kind::Move, 300.0f},
                            {PointerInput::Kind::Up, 300.0f}}) {
        g.e().input().pointer({kind, 0, {at.x + dx, at.y}});
        g.e().runFrame(0.02f);
    }
}

TEST(LevelPresses, EachPressedThingTakesThePressAtItsCentre) {
    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::vector<std::string> names;
        {
            Game g;
            g.reader->files.erase("Level/Level" + std::to_string(level) + ".json");
            g.playLevel(level - 1);
            names = pressables(g);
        }
        if (level != 3 && level != 13 && level != 16) {
            EXPECT_FALSE(names.empty());  // tilted, or listening to the whole screen
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            Game g;  // a fresh play: a press may end the level
            g.reader->files.erase("Level/Level" + std::to_string(level) + ".json");
            g.playLevel(level - 1);
            if (level == 17) {
                // The purse lies under the train until a shake lifts it.
                g.e().input().setAccelerometer({1, 0, -1});
                g.e().runFrame(0.02f);
            }
            if (level == 8 && name == "Piece7") openCurtain(g);  // it hides behind the curtain
            Object* o = g.holder()->findDescendant(name);
            ASSERT_NE(o, nullptr);
            const Vec3 centre = o->position();
            LogCapture log;
            g.e().input().pointer({PointerInput::Kind::Down, 0, {centre.x, centre.y}});
            g.e().runFrame(0.02f);
            EXPECT_TRUE(pressReached(*o, log)) << "at " << centre.x << "," << centre.y;
        }
    }
}

}  // namespace
