/*
 * Hands over the events queued since the last frame and keeps the single-pointer state the game
 * polls: beginFrame() clears the one-frame flags, then notePrimary() sets them again from the
 * events passed to it.
 */
#include "platform/input.h"

namespace tk {

std::vector<PointerInput> Input::beginFrame() {
    primaryDown_ = primaryUp_ = false;
    backThisFrame_ = backQueued_;
    backQueued_ = false;
    std::vector<PointerInput> out;
    out.swap(queued_);
    return out;
}

// The first finger down is the primary pointer until it lifts.
void Input::notePrimary(const PointerInput& ev) {
    switch (ev.kind) {
        case PointerInput::Kind::Down:
            // A second finger is ignored here, and does not inherit the role when the first lifts:
            // only a new Down claims it.
            if (primaryFinger_ < 0) {
                primaryFinger_ = ev.finger;
                primaryDown_ = primaryHeld_ = true;
                primaryPos_ = ev.pos;
            }
            break;
        case PointerInput::Kind::Move:
            if (ev.finger == primaryFinger_) primaryPos_ = ev.pos;
            break;
        case PointerInput::Kind::Up:
            if (ev.finger == primaryFinger_) {
                primaryFinger_ = -1;
                primaryHeld_ = false;
                primaryUp_ = true;
                primaryPos_ = ev.pos;
            }
            break;
    }
}

}  // namespace tk
