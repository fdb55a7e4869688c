// Level 14: a cuju match in the capital. The ball will only roll the way the
// question on the board says, and the goal is on the right: the two words of
// the question can trade places.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level14 : public Component {
public:
    static constexpr const char* kName = "level14";
    static void describe(Fields<level14>& f);

    Ref<Body> body;        // the ball's, taken from btnBall at creation
    Ref<Button> btnBall;   // the ball
    bool isRight = false;  // the words are swapped: kicks go right
    float t = 0;           // seconds since the first kick

    void onCreate() override;
    void onUpdate() override;
    void BallClick();

private:
    bool isT = false;  // kicked: the closing delay runs
};

// A word of the question: the standard drag, with its number.
class level14_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level14_Catch";
    // The word's number first, then the drag's own two fields.
    static void describe(Fields<level14_Catch>& f) {
        f.pub("index", &level14_Catch::index)
            .priv("isMoved", static_cast<bool level14_Catch::*>(&level14_Catch::isMoved))
            .priv("startPos", static_cast<Vec3 level14_Catch::*>(&level14_Catch::startPos));
    }

    int index = 0;
};

// The place of one word: the other word dropped there swaps the two.
class level14_Tri : public Component {
public:
    static constexpr const char* kName = "level14_Tri";
    static void describe(Fields<level14_Tri>& f);

    Ref<level14> level;
    int index = 0;                  // the word this place takes
    std::vector<Ref<Object>> drag;  // the words as first written
    std::vector<Ref<Object>> img;   // the words swapped, not drawn until then

    void onContactEnd(Object& other) override;
};

}  // namespace tk
