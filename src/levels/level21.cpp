#include "levels/level21.h"

#include "levels/levels.h"

namespace tk {

namespace {
// The cycle turns once this much time has passed since its last turn.
constexpr float kTurn = 1.5f;

struct Question {
    const char *text, *a, *b, *c;
};
// The first question is the template's own text.
const Question kQuestions[] = {
    {"2.针灸疗法最早见于哪本医书", "A.《黄帝内经》", "B.《帝王世纪》", "C.《灵枢经》"},
    {"3.哪种香料会导致孕妇流产", "A.丁香", "B.百合香", "C.麝香"},
};

void setLabel(const Ref<Button>& button, const char* text) {
    if (Object* o = button.object())
        if (Text* label = o->text()) label->text = text;
}
}  // namespace

void level21::describe(Fields<level21>& f) {
    f.pub("txtQue", &level21::txtQue)
        .pub("btnA", &level21::btnA)
        .pub("btnB", &level21::btnB)
        .pub("btnC", &level21::btnC)
        .pub("imgTrue", &level21::imgTrue)
        .pub("imgWrong", &level21::imgWrong)
        .pub("index", &level21::index)
        .priv("isOver", &level21::isOver)
        .priv("timer", &level21::timer)
        .pub("panel", &level21::panel)
        .pub("btnStart", &level21::btnStart);
}

void level21::onCreate() {
    isOver = false;
    index = 1;
    timer = 0;
    if (btnA) btnA->addListener([this] { AClick(); });
    if (btnB) btnB->addListener([this] { BClick(); });
    if (btnC) btnC->addListener([this] { CClick(); });
    if (btnStart) btnStart->addListener([this] { StartClick(); });
}

// Never stops once started: every turn writes the current question again and
// takes the ticks away, the winning one included.
void level21::onUpdate() {
    if (!isOver) return;
    if (timer <= kTurn) {
        timer += engine().time().deltaTime;
        return;
    }
    timer = 0;
    if (index == 2 || index == 3) showQuestion(index);
    for (auto& tick : imgTrue) hide(tick);
}

void level21::showQuestion(int number) {
    const Question& q = kQuestions[number - 2];
    if (txtQue) txtQue->text = q.text;
    setLabel(btnA, q.a);
    setLabel(btnB, q.b);
    setLabel(btnC, q.c);
}

// Judged against the question the index says, whether or not its text is
// on the paper yet.
void level21::BClick() { answerBeforeLast(1, 1); }
void level21::AClick() { answerBeforeLast(0, 2); }

// Button `button` is the right answer to question `rightAt`, not the last one:
// a right answer starts the cycle and moves on, a wrong one loses.
void level21::answerBeforeLast(int button, int rightAt) {
    if (resultRaised()) return;
    if (index == rightAt) {
        isOver = true;
        show(entry(imgTrue, button));
        index = rightAt + 1;
    } else {
        show(entry(imgWrong, button));
        raiseFail();
    }
}

void level21::CClick() {
    if (resultRaised()) return;
    if (index == 3) {
        raiseWin();
        show(entry(imgTrue, 2));
        index = 4;
    } else {
        raiseFail();
        show(entry(imgWrong, 2));
    }
}

void level21::StartClick() { show(panel); }

void addLevel21(ComponentTable& t) { t.add<level21>(); }

}  // namespace tk
