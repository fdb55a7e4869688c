// Level 25: the physician wants out to see Banyue, but the guard watches
// him at his work and Wei Lanzhou stands in the doorway. The rat sends Wei
// running through two doors; the silver buys the guard's blind eye. Two
// ways to lose, each with its own fail text written by the level.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level25 : public Component {
public:
    static constexpr const char* kName = "level25";
    static void describe(Fields<level25>& f);

    std::vector<Ref<Object>> imgOpen;   // open doors 0 and 1: Wei's way out
    std::vector<Ref<Object>> imgClose;  // closed doors 0 to 2; 0 and 2 are the physician's way
    Ref<Object> imgQ;                   // Wei, who is lured away
    Ref<Object> imgP;                   // the physician
    bool isWin = false;                 // the guard has taken the silver
    bool isOne = false;                 // Wei has gone for the lure
    int qIndex = 0;
    int pIndex = 0;

    void onCreate() override;
    void onUpdate() override;

private:
    void walkLured(Object& q);
    void walkPlayer(Object& p);
};

// The silver and the rat: the standard drag.
class level25_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level25_Catch";
    static void describe(Fields<level25_Catch>& f) { describeDrag(f); }
};

// The guard's zone (isGood) or Wei's: judges what leaves it.
class level25_Tri : public Component {
public:
    static constexpr const char* kName = "level25_Tri";
    static void describe(Fields<level25_Tri>& f);

    bool isGood = false;
    Ref<level25> level;

    void onContactEnd(Object& other) override;

private:
    void takeBribe(Object& bribe);
    void takeLure(Object& lure);
    void judgePlayer();
};

}  // namespace tk
