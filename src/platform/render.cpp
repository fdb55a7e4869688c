#include "platform/render.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/text_layout.h"

namespace tk {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

// The object's graphic as a screen quad: its world axes projected on the
// canvas give the angle, the size and any mirroring.
DrawQuad quadOf(const Object& o) {
    Vec3 c = o.position();
    Quat r = o.rotation();
    Vec3 s = o.lossyScale();
    Vec3 ax = r.rotate({s.x, 0, 0});
    Vec3 ay = r.rotate({0, s.y, 0});
    float lx = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    float ly = std::sqrt(ay.x * ay.x + ay.y * ay.y);
    float det = ax.x * ay.y - ax.y * ay.x;
    DrawQuad q;
    q.cx = c.x;
    q.cy = static_cast<float>(Graphics::kCanvasH) - c.y;
    q.w = o.size.x * lx;
    q.h = o.size.y * ly * (det < 0 ? -1.0f : 1.0f);
    q.angle = -std::atan2(ax.y, ax.x) * kRadToDeg;
    return q;
}

Color darker(Color c) {
    return {static_cast<uint8_t>(c.r * 0.8f), static_cast<uint8_t>(c.g * 0.8f), static_cast<uint8_t>(c.b * 0.8f), c.a};
}

void drawObject(const Object& o, Graphics& g, const Object* skip) {
    if (!o.activeSelf() || &o == skip) return;
    if (o.size.x != 0 && o.size.y != 0) {
        DrawQuad q = quadOf(o);
        if (const Image* im = o.image(); im && im->drawn) {
            Color tint = (o.button() && o.button()->pressed) ? darker(im->color) : im->color;
            if (im->picture.empty()) g.fillQuad(q, tint);
            else g.drawPicture(im->picture.path, q, tint, im->uvOffset, im->uvScale);
        }
        if (const Text* t = o.text(); t && !t->text.empty()) {
            // Most labels have no "\r": spare them a copy every frame.
            if (t->text.find('\r') == std::string::npos) g.drawText(t->text, q, t->style);
            else g.drawText(normaliseLineBreaks(t->text), q, t->style);
        }
    }
    for (auto* c : o.children()) drawObject(*c, g, skip);
}

}  // namespace

void drawScene(Scene& scene, Graphics& g) {
    g.beginFrame({250, 240, 220, 255});
    Object* overlay = scene.overlay();
    for (auto* r : scene.roots()) drawObject(*r, g, overlay);
    if (overlay) drawObject(*overlay, g, nullptr);
    g.endFrame();
}

}  // namespace tk
