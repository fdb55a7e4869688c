// Level 21: the written part of the imperial physicians' examination, three
// questions with answers A, B and C. The first asks the candidate's own
// name, which stands on the admission ticket beside the desk.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level21 : public Component {
public:
    static constexpr const char* kName = "level21";
    static void describe(Fields<level21>& f);

    Ref<Text> txtQue;                  // the question
    Ref<Button> btnA, btnB, btnC;      // the answers, each with its own label
    std::vector<Ref<Image>> imgTrue;   // ticks of A, B and C
    std::vector<Ref<Image>> imgWrong;  // crosses of A, B and C
    int index = 1;                     // the question being answered; 4 once all are right
    Ref<Object> panel;                 // the quiz paper
    Ref<Button> btnStart;

    void onCreate() override;
    void onUpdate() override;
    void AClick();
    void BClick();
    void CClick();
    void StartClick();

private:
    bool isOver = false;  // a right answer has started the question cycle
    float timer = 0;      // since the cycle last turned

    void showQuestion(int number);
    void answerBeforeLast(int button, int rightAt);
};

}  // namespace tk
