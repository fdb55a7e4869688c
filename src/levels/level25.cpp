#include "levels/level25.h"

#include <algorithm>
#include <cmath>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
const char* const kBeatenText = "你被侍卫暴揍了一顿！";
const char* const kCaughtText = "你不好好上班，想要什么去？！";

float distance(const Vec3& a, const Vec3& b) { return std::sqrt((a - b).sqrMagnitude()); }

constexpr float kWalkStep = 1;  // per 60th of a second

// A step that would pass the target stops on it: a long frame must not
// leave a walker swinging round a door it can never come within 1 of.
void stepToward(Object& walker, const Vec3& target, float step) {
    const Vec3 from = walker.position();
    const float d = distance(from, target);
    const Vec3 unit = d > 0.00001f ? (target - from) * (1 / d) : Vec3{};
    walker.setPosition(from + unit * std::min(step, d));
}

// The level says which of its two losses it was.
void failWith(const char* text) {
    if (controller()) controller()->raiseFail(text);
}
}  // namespace

void level25::describe(Fields<level25>& f) {
    f.pub("imgOpen", &level25::imgOpen)
        .pub("imgClose", &level25::imgClose)
        .pub("imgQ", &level25::imgQ)
        .pub("imgP", &level25::imgP)
        .pub("isWin", &level25::isWin)
        .pub("isOne", &level25::isOne)
        .priv("qIndex", &level25::qIndex)
        .priv("pIndex", &level25::pIndex);
}

void level25::onCreate() {
    qIndex = 0;
    pIndex = 0;
    isWin = false;
    isOne = false;
}

// Wei goes first; the physician sets off once Wei is gone for good.
void level25::onUpdate() {
    if (!isOne) return;
    if (Object* q = imgQ.object()) {
        walkLured(*q);
    } else if (Object* p = imgP.object()) {
        walkPlayer(*p);
    }
}

// Through open door 0, which opens door 1 ahead of him, and out by door 1.
void level25::walkLured(Object& q) {
    Object* door = entry(imgOpen, qIndex).object();
    if (door && distance(q.position(), door->position()) <= 1) {
        if (qIndex == 0) {
            qIndex = 1;
            hide(entry(imgClose, 1));
            show(entry(imgOpen, 1));
        } else {
            q.scene().destroy(&q);
        }
    }
    if (Object* next = entry(imgOpen, qIndex).object()) stepToward(q, next->position(), tunedStep(engine(), kWalkStep));
}

// Through door 0, which opens the gate, to the gate: out with the guard
// paid, or waiting there for ever without.
void level25::walkPlayer(Object& p) {
    Object* door = entry(imgClose, pIndex).object();
    if (!door) return;
    if (distance(p.position(), door->position()) < 1) {
        if (pIndex == 0) {
            pIndex = 2;
            hide(entry(imgClose, 2));
        } else if (isWin) {
            p.scene().destroy(&p);
            raiseWin();
        }
        return;
    }
    stepToward(p, door->position(), tunedStep(engine(), kWalkStep));
}

void level25_Tri::describe(Fields<level25_Tri>& f) {
    f.pub("isGood", &level25_Tri::isGood).pub("level", &level25_Tri::level);
}

// Items count only when let go over the zone; the physician whenever he
// walks out of it.
void level25_Tri::onContactEnd(Object& other) {
    if (other.tag == tags::Tri) {
        if (!isCatching()) takeBribe(other);
    } else if (other.tag == tags::NoTri) {
        if (!isCatching()) takeLure(other);
    } else if (other.tag == tags::Player) {
        logDebug("421");
        if (isGood) judgePlayer();
    }
}

// Wei pockets the silver as readily as the guard, but only the guard's
// pocket does any good.
void level25_Tri::takeBribe(Object& bribe) {
    if (isGood) {
        if (level25* lv = level.get()) lv->isWin = true;
    }
    bribe.setActive(false);
}

void level25_Tri::takeLure(Object& lure) {
    if (isGood) {
        lure.setActive(false);
        failWith(kBeatenText);
        return;
    }
    if (level25* lv = level.get()) {
        lv->isOne = true;
        hide(entry(lv->imgClose, 0));
        show(entry(lv->imgOpen, 0));
    }
    lure.setActive(false);
}

void level25_Tri::judgePlayer() {
    level25* lv = level.get();
    if (lv && !lv->isWin) failWith(kCaughtText);
}

void addLevel25(ComponentTable& t) { t.add<level25>().add<level25_Catch>().add<level25_Tri>(); }

}  // namespace tk
