// Pointer events to objects: each finger's press goes to the topmost
// graphic that takes presses, its release to what it pressed, and enter and
// exit follow the finger while it is down (a touch screen has no hover).
#include "platform/pointer_dispatch.h"

#include <algorithm>

#include "platform/scene/scene.h"

namespace tk {

namespace {

// An image must have both drawn and takesPresses set, while a text needs just its own flag.
// Neither colour nor presentation is consulted, so an image faded to nothing still takes a press.
bool takesPresses(const Object& o) {
    if (o.image() && o.image()->drawn && o.image()->takesPresses) return true;
    return o.text() && o.text()->takesPresses;
}

// Solves for the point in the object's own units by inverting its two world axes as projected on
// the canvas, so rotation, scale and mirroring are all covered. With size 100 x 50, scale 2 and no
// rotation, a point 90 to the right of the centre gives det 4 and u = 90 * 2 / 4 = 45, inside the
// half width of 50; at 110, u is 55 and misses.
bool contains(const Object& o, Vec3 p) {
    if (o.size.x <= 0 || o.size.y <= 0) return false;
    Vec3 c = o.position();
    Quat r = o.rotation();
    Vec3 s = o.lossyScale();
    Vec3 ax = r.rotate({s.x, 0, 0});
    Vec3 ay = r.rotate({0, s.y, 0});
    float det = ax.x * ay.y - ax.y * ay.x;
    // A zero scale or an object turned edge-on projects to a line or a point, and the divisions
    // below need a non-zero det.
    if (std::fabs(det) < 1e-9f) return false;
    float dx = p.x - c.x, dy = p.y - c.y;
    float u = (dx * ay.y - dy * ay.x) / det;
    float v = (ax.x * dy - ax.y * dx) / det;
    return std::fabs(u) <= o.size.x * 0.5f && std::fabs(v) <= o.size.y * 0.5f;
}

// Parents are visited before children and siblings in order, as drawObject draws them, so the last
// match is the topmost. An inactive object hides its whole subtree, but a child lying outside its
// parent's rectangle can still be hit.
void hitWalk(Object& o, Vec3 p, Object*& top, Object* skip) {
    if (!o.activeSelf() || &o == skip || o.destroyRequested()) return;
    if (takesPresses(o) && contains(o, p)) top = &o;
    for (auto* c : o.children()) hitWalk(*c, p, top, skip);
}

Object* hitTest(Scene& scene, Vec3 p) {
    Object* top = nullptr;
    Object* overlay = scene.overlay();
    for (auto* r : scene.roots()) hitWalk(*r, p, top, overlay);
    if (overlay) {
        Object* ot = nullptr;
        hitWalk(*overlay, p, ot, nullptr);
        // An active overlay blocks the roots even where nothing in it is hit: top becomes null. An
        // inactive one leaves the roots' hit standing.
        if (ot || overlay->activeSelf()) top = ot;
    }
    return top;
}

bool handles(const Object& o, unsigned hooks) {
    for (auto& c : o.components())
        if ((c->type().pointerHooks & hooks) && c->isActiveAndEnabled()) return true;
    return false;
}

// The nearest ancestor wins, so a component with a down or up hook inside a button gets the press
// events, while buttonOf still finds the button for the click.
Object* pressTargetOf(Object* hit) {
    for (Object* o = hit; o; o = o->parent())
        if (o->button() || handles(*o, kHookDown | kHookUp)) return o;
    return nullptr;
}

Object* buttonOf(Object* hit) {
    for (Object* o = hit; o; o = o->parent())
        if (o->button()) return o;
    return nullptr;
}

void deliver(Object* o, unsigned hook, const PointerEvent& ev) {
    if (!o || !o->activeInHierarchy()) return;
    // Handlers may change the component list, hence the snapshot; the enabled test is repeated per
    // component because an earlier handler may have switched a later one off.
    for (auto* c : o->componentSnapshot()) {
        if (!(c->type().pointerHooks & hook) || !c->isActiveAndEnabled()) continue;
        switch (hook) {
            case kHookDown:
                c->onPointerDown(ev);
                break;
            case kHookUp:
                c->onPointerUp(ev);
                break;
            case kHookEnter:
                c->onPointerEnter(ev);
                break;
            case kHookExit:
                c->onPointerExit(ev);
                break;
        }
    }
}

// Ordered from the hit object up to its root. Handles are stored because the chain outlives this
// event.
std::vector<ObjectHandle> chainOf(Object* hit) {
    std::vector<ObjectHandle> out;
    for (Object* o = hit; o; o = o->parent()) out.push_back(o->handle());
    return out;
}

bool inChain(const std::vector<ObjectHandle>& chain, const ObjectHandle& h) {
    return std::find(chain.begin(), chain.end(), h) != chain.end();
}

// A button's own click sound starts before its listeners run: they may
// hide or destroy the button, and the player still hears the press.
void clickButton(Object& btn) {
    if (Sound* s = btn.sound(); s && s->playOnClick) s->play();
    btn.button()->click();
}

}  // namespace

void PointerDispatch::dispatch() {
    auto events = input_.beginFrame();
    for (auto& ev : events) {
        input_.notePrimary(ev);
        Vec3 p{ev.pos.x, ev.pos.y, 0};
        PointerEvent pe{ev.finger, p};
        // A touch screen has no hover: a finger that is not down says nothing.
        if (ev.kind != PointerInput::Kind::Down && !fingers_.count(ev.finger)) continue;
        FingerState& f = fingers_[ev.finger];
        f.pos = p;

        // Shared ancestors hear nothing: going from [A, P, R] to [B, P, R] sends exit to A and
        // enter to B. Exits run innermost first, enters outermost first.
        auto updateHover = [&](std::vector<ObjectHandle> next) {
            for (auto& h : f.hover)
                if (!inChain(next, h)) deliver(h.get(), kHookExit, pe);
            for (auto it = next.rbegin(); it != next.rend(); ++it)
                if (!inChain(f.hover, *it)) deliver(it->get(), kHookEnter, pe);
            f.hover = std::move(next);
        };

        // Tested anew for each event, since handlers of the previous one may have changed the
        // scene.
        Object* hit = hitTest(scene_, p);
        switch (ev.kind) {
            case PointerInput::Kind::Down: {
                updateHover(chainOf(hit));
                Object* target = pressTargetOf(hit);
                Object* btn = buttonOf(hit);
                f.pressTarget = target ? target->handle() : ObjectHandle{};
                f.pressButton = btn ? btn->handle() : ObjectHandle{};
                if (btn) {
                    btn->button()->pressed = true;
                    motion_.press(*btn);
                }
                motion_.touch({p.x, p.y});
                deliver(target, kHookDown, pe);
                break;
            }
            case PointerInput::Kind::Move:
                updateHover(chainOf(hit));
                break;
            case PointerInput::Kind::Up: {
                // The release goes to what was pressed, wherever the finger is now.
                deliver(f.pressTarget.get(), kHookUp, pe);
                Object* btn = f.pressButton.get();
                if (btn && btn->button()) {
                    btn->button()->pressed = false;
                    motion_.release(*btn);
                    // The pressed state is cleared even when the finger slid off; the click also
                    // needs the release to hit the button or a descendant.
                    if (btn->activeInHierarchy() && inChain(chainOf(hit), btn->handle())) clickButton(*btn);
                }
                // Sends the remaining exits, and must precede the erase, which destroys the state
                // f refers to.
                updateHover({});
                fingers_.erase(ev.finger);
                break;
            }
        }
    }
}

}  // namespace tk
