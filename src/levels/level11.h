// Level 11: the road to the capital ends at a gorge. Of the two bridges on
// offer, the rainbow carries the traveller across; the plank bridge looks
// sound but breaks under him, and with no bridge he walks over the edge.
// Meanwhile a bird keeps crossing the sky, and a tap on it drops a dropping.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level11 : public Component {
public:
    static constexpr const char* kName = "level11";
    static void describe(Fields<level11>& f);

    int index = 0;                    // number of the bridge in the gorge; 0: none
    Ref<Button> btnBrid;              // the bird
    Ref<Button> btnWalk;              // sets the traveller off
    Ref<Object> player;               // the traveller, with a physics body
    bool isWalk = false;              // he is on his way
    std::vector<Ref<Object>> wooden;  // the two planks of the plank bridge
    std::vector<Ref<Object>> pos;     // the rainbow's top, then its far foot
    bool isT = false;                 // the outcome is fixed; the closing delay runs
    float t = 0;                      // seconds of closing delay so far
    float walkT = 0;                  // how far the glide along the rainbow has come
    int playerIndex = 0;              // the waypoint he glides to: 0, then 1

    void onCreate() override;
    void onUpdate() override;
    void WalkClick();
    void BirdClick();

private:
    void walk(Object& walker);
    void glideAlongRainbow(Object& walker);
    void flyBird();
    void testOutcome(Object& walker);
    void breakPlanks();
    void closingDelay();
};

// A bridge in the tray: the standard drag.
class level11_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level11_Catch";
    static void describe(Fields<level11_Catch>& f);

    int index = 0;  // the bridge's number: 1 the rainbow, 2 the planks
};

// A dropping: it falls by itself and goes once it is well below the sky.
class level11_Faeces : public Component {
public:
    static constexpr const char* kName = "level11_Faeces";
    static void describe(Fields<level11_Faeces>&) {}

    void onUpdate() override;
};

// The gorge: a bridge let go over it is laid across, and its number counts.
class level11_Tri : public Component {
public:
    static constexpr const char* kName = "level11_Tri";
    static void describe(Fields<level11_Tri>& f) { f.pub("level", &level11_Tri::level); }

    Ref<level11> level;

    void onContactEnd(Object& other) override;
};

}  // namespace tk
