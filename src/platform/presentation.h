// How an object is drawn on top of where it is, and what it plays when it
// is shown (the motion itself: motion.h). Drawing only: nothing here moves
// the object, its collider or what a finger hits.
#pragma once
#include "platform/math.h"

namespace tk {

// Drawn on top of the object's transform, and inherited by what lies
// below it: a scale about the object's centre, an offset in canvas pixels
// (y up) and an opacity.
struct Presentation {
    float alpha = 1;
    float scale = 1;
    Vec2 offset{0, 0};
    bool identity() const { return alpha == 1 && scale == 1 && offset.x == 0 && offset.y == 0; }
};

// What an object plays each time it is shown: nothing, a pop (after a
// beat of `delay` seconds in which it is not drawn at all), or a fade.
struct Entrance {
    enum class Kind { none, pop, fade };
    Kind kind = Kind::none;
    float delay = 0;
    static Entrance pop(float beatSeconds = 0) { return {Kind::pop, beatSeconds}; }
    static Entrance fade() { return {Kind::fade, 0}; }
};

}  // namespace tk
