#include "levels/level23.h"

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
const char* const kLightTemplate = "other/level23_Light";

// Which columns each strike hits; the sixth step is the win.
struct Strike {
    int first, second;
};
const Strike kStrikes[] = {{1, 2}, {1, 0}, {1, 2}, {0, 2}, {1, 0}};
constexpr int kStrikeCount = 5;
}  // namespace

void level23::describe(Fields<level23>& f) {
    f.pub("posUp", &level23::posUp)
        .pub("posDown", &level23::posDown)
        .pub("index", &level23::index)
        .pub("timer", &level23::timer)
        .pub("btnTaiA", &level23::btnTaiA)
        .pub("btnTaiB", &level23::btnTaiB)
        .pub("btnTaiC", &level23::btnTaiC)
        .pub("playerPos", &level23::playerPos)
        .pub("player", &level23::player);
}

void level23::onCreate() {
    lightPre = engine().loadTemplate(kLightTemplate);
    if (!lightPre) logLine(std::string("level23: no lightning template ") + kLightTemplate + "; nothing will strike");
    timer = 4;
    index = 0;
    playerPos = 1;
    if (btnTaiA) btnTaiA->addListener([this] { TaiAClick(); });
    if (btnTaiB) btnTaiB->addListener([this] { TaiBClick(); });
    if (btnTaiC) btnTaiC->addListener([this] { TaiCClick(); });
}

// A and C are reached only from B.
void level23::TaiAClick() {
    if (playerPos == 1) standOn(0);
}
void level23::TaiBClick() { standOn(1); }
void level23::TaiCClick() {
    if (playerPos == 1) standOn(2);
}

void level23::standOn(int platform) {
    playerPos = platform;
    Object* spot = entry(posDown, platform).object();
    if (Object* p = player.object(); p && spot) p->setPosition(spot->position());
}

// Goes on under the result dialog too: the controller clears its flags
// there, so later strikes still fall and the win step comes and is ignored.
void level23::onUpdate() {
    if (resultRaised()) return;
    if (timer < 5) {
        timer += engine().time().deltaTime;
        return;
    }
    if (index < kStrikeCount) {
        strike(kStrikes[index].first);
        strike(kStrikes[index].second);
    } else if (index == kStrikeCount) {
        raiseWin();
    }
    index += 1;
    timer = 0;
}

void level23::strike(int column) {
    Object* from = entry(posUp, column).object();
    if (!lightPre || !from) return;
    engine().instantiate(*lightPre, &object(), from->position(), Vec3{});
}

void level23_light::onContactBegin(Object& other) {
    if (other.tag == tags::NoTri) {
        raiseFail();
        object().scene().destroy(&object());
    } else if (other.tag == tags::Tri) {
        object().scene().destroy(&object());
    }
}

void addLevel23(ComponentTable& t) { t.add<level23>().add<level23_light>(); }

}  // namespace tk
