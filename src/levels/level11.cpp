#include "levels/level11.h"

#include <cmath>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
const char* const kFaecesTemplate = "other/imgFaeces";
constexpr int kRainbow = 1;
constexpr int kPlanks = 2;
// The traveller's walk and the bird's flight, per 60th of a second.
const Vec3 kStep{2, 0, 0};
constexpr float kBirdTurnX = 796;    // local x where the bird leaves the sky...
constexpr float kBirdEntryX = -554;  // ...and where it comes in again
constexpr float kPlanksBreakX = 23;
constexpr float kRainbowEndX = 116;
constexpr float kEdgeX = -30;
constexpr float kFallingGravity = 9.8f;
const Vec3 kPlankTilt{0, 0, 20};  // degrees; the two planks tip apart
constexpr float kClosingDelay = 1.5f;
constexpr float kFaecesGoneY = -236;

void setGravity(Object* o, float scale) {
    if (o && o->body()) o->body()->setGravityScale(scale);
}

float distance(const Vec3& a, const Vec3& b) { return std::sqrt((a - b).sqrMagnitude()); }
}  // namespace

void level11::describe(Fields<level11>& f) {
    f.pubByCode("index", &level11::index)
        .pub("btnBrid", &level11::btnBrid)
        .pub("btnWalk", &level11::btnWalk)
        .pub("player", &level11::player)
        .priv("isWalk", &level11::isWalk)
        .pub("wooden", &level11::wooden)
        .pub("pos", &level11::pos)
        .priv("isT", &level11::isT)
        .priv("t", &level11::t)
        .priv("walkT", &level11::walkT)
        .pubByCode("playerIndex", &level11::playerIndex);
}

void level11::onCreate() {
    walkT = 0;
    playerIndex = 0;
    isT = false;
    t = 0;
    isWalk = false;
    index = 0;
    if (btnWalk) btnWalk->addListener([this] { WalkClick(); });
    if (btnBrid) btnBrid->addListener([this] { BirdClick(); });
}

void level11::WalkClick() { isWalk = true; }

// No limit on purpose: every tap drops one more; each goes by itself once low
// enough, and all go with the level.
void level11::BirdClick() {
    const TemplateDef* faeces = engine().loadTemplate(kFaecesTemplate);
    Object* bird = btnBrid.object();
    if (!faeces || !bird) return;
    engine().instantiate(*faeces, &object(), bird->position(), Vec3{});
}

// No common guard: the walk, the bird and the outcome carry on after the
// result, which the controller takes only once.
void level11::onUpdate() {
    Object* walker = player.object();
    if (walker && isWalk) walk(*walker);
    flyBird();
    if (walker) testOutcome(*walker);
    closingDelay();
}

void level11::walk(Object& walker) {
    if (index == kRainbow) glideAlongRainbow(walker);
    else walker.translate(tunedStep(engine(), kStep));
}

// Each frame closes the share walkT of what is left, and walkT grows with
// time: slow off the mark, then quicker, and exactly on the waypoint from
// walkT 1 on.
void level11::glideAlongRainbow(Object& walker) {
    Object* top = entry(pos, 0).object();
    if (top && playerIndex != 1) {
        const float d = distance(walker.position(), top->position());
        if (d <= 1) {
            logNumber(d);
            walkT = 0;
            playerIndex = 1;
        } else {
            walkT += engine().time().deltaTime;
        }
    } else {
        walkT += engine().time().deltaTime;
    }
    if (Object* next = entry(pos, playerIndex).object())
        walker.setPosition(Vec3::lerp(walker.position(), next->position(), walkT));
}

void level11::flyBird() {
    Object* bird = btnBrid.object();
    if (!bird) return;
    if (bird->localPosition().x < kBirdTurnX) bird->translate(tunedStep(engine(), kStep));
    else bird->setLocalPosition({kBirdEntryX, bird->localPosition().y, bird->localPosition().z});
}

// Runs every frame, before the walk button too, and again after it fired:
// the values it sets are the same each time.
void level11::testOutcome(Object& walker) {
    const float x = walker.localPosition().x;
    if (index == kPlanks) {
        if (x >= kPlanksBreakX) {
            setGravity(&walker, kFallingGravity);
            isT = true;
            breakPlanks();
            isWalk = false;
        }
    } else if (index == kRainbow) {
        if (x >= kRainbowEndX) {
            isT = true;
            isWalk = false;
        }
    } else if (index == 0) {
        if (x >= kEdgeX) {
            setGravity(&walker, kFallingGravity);
            isWalk = false;
            isT = true;
        }
    }
}

void level11::breakPlanks() {
    Object* left = entry(wooden, 0).object();
    Object* right = entry(wooden, 1).object();
    if (left) left->setEulerAngles(kPlankTilt * -1);
    if (right) right->setEulerAngles(kPlankTilt);
    setGravity(left, kFallingGravity);
    setGravity(right, kFallingGravity);
}

// The flag follows the bridge in the gorge when the delay ends, not when
// the outcome was fixed.
void level11::closingDelay() {
    if (!isT) return;
    t += engine().time().deltaTime;
    if (t < kClosingDelay) return;
    if (index == kRainbow) raiseWin();
    else raiseFail();
}

void level11_Catch::describe(Fields<level11_Catch>& f) {
    // The drag's members live in its base; a field needs a member of this class.
    f.pub("index", &level11_Catch::index)
        .priv("isMoved", static_cast<bool level11_Catch::*>(&level11_Catch::isMoved))
        .priv("startPos", static_cast<Vec3 level11_Catch::*>(&level11_Catch::startPos));
}

void level11_Faeces::onUpdate() {
    if (object().localPosition().y < kFaecesGoneY) object().scene().destroy(&object());
}

// Runs once the released bridge is back in the tray: its contact with the
// gorge ends then, while nothing is held any more. The bridge then goes
// back into the gorge. Disabled, this still reacts: a bridge can be taken
// up and laid again, and another one replaces its number.
void level11_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri || isCatching()) return;
    other.setPosition(object().position());
    auto* bridge = other.getComponent<level11_Catch>();
    if (level) level->index = bridge ? bridge->index : 0;
    setEnabled(false);
}

void addLevel11(ComponentTable& t) { t.add<level11>().add<level11_Catch>().add<level11_Faeces>().add<level11_Tri>(); }

}  // namespace tk
