// Level 10: the boy plays with his cricket when he should be studying, and
// his father is on his way in. A book put on the desk in time hides the
// game; only the classic passes for study, and only the first book counts.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The father's walk: half a second of waiting, then half a pixel per 60th
// of a second to the left; the door opens as he reaches it, and where he stops
// the book on the desk decides.
class level10 : public Component {
public:
    static constexpr const char* kName = "level10";
    static void describe(Fields<level10>& f);

    int index = 0;                  // number of the book on the desk; 0: none
    Ref<Object> player;             // the father
    std::vector<Ref<Object>> door;  // closed, then open
    float timer = 0;                // waiting time before he sets off

    void onCreate() override;
    void onUpdate() override;
};

// A book: the standard drag, but none can be picked up once a book lies on
// the desk.
class level10_catch : public DragComponent {
public:
    static constexpr const char* kName = "level10_catch";
    static void describe(Fields<level10_catch>& f);

    Ref<level10> level;
    int index = 0;  // the book's number; the classic is 1

    void onPointerDown(const PointerEvent& e) override;
};

// The desk: a book dropped on it lies there as its own picture.
class level10_Tri : public Component {
public:
    static constexpr const char* kName = "level10_Tri";
    static void describe(Fields<level10_Tri>& f);

    Ref<level10> level;
    std::vector<Ref<Object>> imgBook;  // imgBook[i - 1]: book i lying on the desk

    void onContactEnd(Object& other) override;
};

}  // namespace tk
