#include "levels/level8.h"

#include "levels/levels.h"

namespace tk {

void level8::describe(Fields<level8>& f) { f.pub("count", &level8::count); }

void level8::onCreate() { count = 0; }

void level8::onUpdate() {
    if (count == 7) raiseWin();
}

void level8_Tri::describe(Fields<level8_Tri>& f) {
    f.pub("index", &level8_Tri::index).pub("level", &level8_Tri::level);
}

// A placed piece takes the slot's turn; the number on it stays upright to be read.
static void keepNumberUpright(Object& piece) {
    for (Object* child : piece.children())
        if (child->text()) child->setEulerAngles({0, 0, 0});
}

// Runs once the released piece is back at its start: its contact with the
// slot it was dropped on ends then, while nothing is held any more.
void level8_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri) return;
    auto* piece = other.getComponent<level8_Catch>();
    if (!piece || piece->index != index) return;
    if (isCatching()) return;
    other.setPosition(object().position());
    other.setEulerAngles(object().eulerAngles());
    keepNumberUpright(other);
    if (level) level->count += 1;
    piece->setEnabled(false);
    setEnabled(false);
}

void level8_Window::describe(Fields<level8_Window>& f) {
    f.priv("isMoved", &level8_Window::isMoved)
        .pub("winPos", &level8_Window::winPos)
        .priv("tempX", &level8_Window::tempX);
}

void level8_Window::onCreate() { isMoved = false; }

void level8_Window::onPointerDown(const PointerEvent& e) {
    isMoved = true;
    tempX = e.position.x;
}

void level8_Window::onPointerUp(const PointerEvent& e) { endSwipe(e); }
void level8_Window::onPointerExit(const PointerEvent& e) { endSwipe(e); }

// Judged at the release or when the finger leaves the curtain, whichever
// comes first; only the direction counts, and open stays open.
void level8_Window::endSwipe(const PointerEvent& e) {
    if (!isMoved) return;
    if (e.position.x > tempX)
        if (Object* open = winPos.object()) object().setPosition(open->position());
    isMoved = false;
}

void addLevel8(ComponentTable& t) { t.add<level8>().add<level8_Catch>().add<level8_Tri>().add<level8_Window>(); }

}  // namespace tk
