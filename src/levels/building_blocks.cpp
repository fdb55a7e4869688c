/*
 * Implements the shared drag and number logging; the object follows the pointer only while its own
 * flag and the controller's are both set, so without a controller it stays put.
 */
#include "levels/building_blocks.h"

#include <cstdio>

#include "platform/log.h"

namespace tk {

void DragComponent::onCreate() {
    isMoved = false;
    startPos = object().position();
}

void DragComponent::onUpdate() {
    gameController* gc = controller();
    if (gc && gc->isCatch && isMoved) object().setPosition(engine().input().primaryPosition());
}

void DragComponent::onPointerDown(const PointerEvent&) {
    isMoved = true;
    if (gameController* gc = controller()) gc->isCatch = true;
}

void DragComponent::onPointerUp(const PointerEvent&) {
    isMoved = false;
    if (gameController* gc = controller()) gc->isCatch = false;
    object().setPosition(startPos);
}

void logNumber(float v) {
    // The longest finite results, such as -1.17549e-38, take 12 characters plus the terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    logDebug(buf);
}

}  // namespace tk
