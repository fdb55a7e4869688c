#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/motion.h"
#include "platform/scene/scene.h"
#include "platform/template_def.h"
#include "platform/text_layout.h"
#include "platform/texts.h"

namespace tk {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

// The object's graphic as a screen quad: its world axes projected on the
// canvas give the angle, the size and any mirroring.
DrawQuad quadOf(const Object& o) {
    const Vec3 c = o.position();
    const Quat r = o.rotation();
    const Vec3 s = o.lossyScale();
    Vec3 ax = r.rotate({s.x, 0, 0});
    Vec3 ay = r.rotate({0, s.y, 0});
    float lx = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    float ly = std::sqrt(ay.x * ay.x + ay.y * ay.y);
    float det = ax.x * ay.y - ax.y * ay.x;
    DrawQuad q;
    q.cx = c.x;
    // Scene y runs up and canvas y runs down, hence the flip here and the negated angle below.
    q.cy = static_cast<float>(Graphics::kCanvasH) - c.y;
    q.w = o.size.x * lx;
    // Mirroring is carried by a negative height alone. A scale of (-1, 1) gives a half turn plus a
    // vertical flip, which together make a horizontal mirror.
    q.h = o.size.y * ly * (det < 0 ? -1.0f : 1.0f);
    q.angle = -std::atan2(ax.y, ax.x) * kRadToDeg;
    return q;
}

Color darker(Color c) {
    return {static_cast<uint8_t>(c.r * 0.8f), static_cast<uint8_t>(c.g * 0.8f), static_cast<uint8_t>(c.b * 0.8f), c.a};
}

// The presentation of an object and of everything above it, as one map of
// screen points (p -> scale * p + shift) and an opacity.
struct Look {
    float scale = 1;
    float shiftX = 0, shiftY = 0;
    float alpha = 1;
    bool identity() const { return scale == 1 && shiftX == 0 && shiftY == 0 && alpha == 1; }

    Look then(const Object& o) const {
        const Presentation& p = o.presentation;
        if (p.identity()) return *this;
        // About the object's own centre on the screen, moved by its offset
        // (y up in the world, down on the screen).
        const Vec3 c = o.position();
        const float px = c.x, py = static_cast<float>(Graphics::kCanvasH) - c.y;
        const float ownX = px * (1 - p.scale) + p.offset.x, ownY = py * (1 - p.scale) - p.offset.y;
        return {scale * p.scale, scale * ownX + shiftX, scale * ownY + shiftY, alpha * p.alpha};
    }
};

bool coversCanvas(const DrawQuad& q) {
    return q.angle == 0 && q.w >= static_cast<float>(Graphics::kCanvasW) &&
           std::fabs(q.h) >= static_cast<float>(Graphics::kCanvasH);
}

// A graphic that covers the whole canvas (a dialog's blocker, a panel's
// backdrop) keeps its place under a pop and only takes the opacity.
DrawQuad presented(DrawQuad q, const Look& look) {
    if (coversCanvas(q)) return q;
    q.cx = look.scale * q.cx + look.shiftX;
    q.cy = look.scale * q.cy + look.shiftY;
    q.w *= look.scale;
    q.h *= look.scale;
    return q;
}

Color faded(Color c, float alpha) {
    if (alpha >= 1) return c;
    return {c.r, c.g, c.b, static_cast<uint8_t>(std::lround(c.a * alpha))};
}

// What a frame draws with: the drawer, the overlay drawn last, the
// player's language.
struct Frame {
    Graphics& g;
    const Object* skip;
    const TextTable& texts;
};

void drawText(const Text& t, const DrawQuad& q, bool plain, const Look& look, const Frame& f) {
    const TextStyle* style = &t.style;
    TextStyle shown;
    if (!plain) {
        shown = t.style;
        shown.size = std::max(1, static_cast<int>(std::lround(shown.size * look.scale)));
        shown.color = faded(shown.color, look.alpha);
        style = &shown;
    }
    const std::string& text = f.texts.shown(t.text);
    // Most labels have no "\r": spare them a copy every frame.
    if (text.find('\r') == std::string::npos) f.g.drawText(text, q, *style);
    else f.g.drawText(normaliseLineBreaks(text), q, *style);
}

void drawObject(const Object& o, const Frame& f, const Look& above) {
    if (!o.activeSelf() || &o == f.skip) return;
    const Look look = above.then(o);
    if (look.alpha <= 0) return;  // nothing of it shows (a dialog's beat)
    if (o.size.x != 0 && o.size.y != 0) {
        DrawQuad q = quadOf(o);
        const bool plain = look.identity();
        if (!plain) q = presented(q, look);
        if (const Image* im = o.image(); im && im->drawn) {
            Color tint = (o.button() && o.button()->pressed) ? darker(im->color) : im->color;
            if (!plain) tint = faded(tint, look.alpha);
            if (im->picture.empty()) f.g.fillQuad(q, tint);
            else f.g.drawPicture(f.texts.picture(im->picture.path), q, tint, im->uvOffset, im->uvScale);
        }
        if (const Text* t = o.text(); t && !t->text.empty()) drawText(*t, q, plain, look, f);
    }
    for (auto* c : o.children()) drawObject(*c, f, look);
}

// Where the object's picture would be drawn were it shown: as placed,
// without any presentation, which is what a panel settles to.
bool foreseeObject(const Object& o, Graphics& g, const TextTable& texts, bool hidden) {
    hidden = hidden || !o.activeSelf();
    if (hidden && o.size.x != 0 && o.size.y != 0)
        if (const Image* im = o.image(); im && im->drawn && !im->picture.empty())
            if (g.foresee(texts.picture(im->picture.path), quadOf(o), im->uvScale)) return true;
    for (auto* c : o.children())
        if (foreseeObject(*c, g, texts, hidden)) return true;
    return false;
}

bool foreseeNode(const NodeDef& n, Vec3 scale, Graphics& g, const TextTable& texts) {
    scale = {scale.x * n.scale.x, scale.y * n.scale.y, scale.z * n.scale.z};
    if (n.image && n.image->drawn && !n.image->picture.empty() && n.size.x != 0 && n.size.y != 0) {
        DrawQuad q;
        q.w = std::fabs(n.size.x * scale.x);
        q.h = std::fabs(n.size.y * scale.y);
        if (g.foresee(texts.picture(n.image->picture), q, n.image->uvScale)) return true;
    }
    for (const NodeDef& c : n.children)
        if (foreseeNode(c, scale, g, texts)) return true;
    return false;
}

// A ring grows a little as it fades.
void drawTouchRings(const Motion& motion, Graphics& g) {
    constexpr float kSize = 52, kGrowth = 28;
    for (const TouchRing& r : motion.rings()) {
        const float u = std::min(r.age / Motion::kRingSeconds, 1.0f);
        DrawQuad q;
        q.cx = r.at.x;
        q.cy = static_cast<float>(Graphics::kCanvasH) - r.at.y;
        q.w = q.h = kSize + kGrowth * u;
        const Color c{255, 255, 255, static_cast<uint8_t>(std::lround(235 * (1 - u)))};
        g.drawPicture("art/ui/touch_ring", q, c, {0, 0}, {1, 1});
    }
}

// Draws nothing: folds every call drawScene makes, with all its arguments,
// into one FNV-1a hash.
class SignatureGraphics : public Graphics {
public:
    uint64_t hash = 14695981039346656037ull;

    void beginFrame(Color clear) override { add(clear); }
    void endFrame() override {}
    bool drawPicture(const std::string& path, const DrawQuad& q, Color tint, Vec2 uvOffset, Vec2 uvScale) override {
        // The leading letter keeps the kinds of call apart in the hash.
        add('p');
        add(path);
        add(q);
        add(tint);
        add(uvOffset);
        add(uvScale);
        return true;
    }
    void fillQuad(const DrawQuad& q, Color color) override {
        add('f');
        add(q);
        add(color);
    }
    void drawText(const std::string& utf8, const DrawQuad& box, const TextStyle& style) override {
        add('t');
        add(utf8);
        add(box);
        // Style fields are listed by hand: one that affects drawing but is not added here would
        // change the picture and not the signature.
        add(style.size);
        add(style.color);
        add(style.align);
        add(style.wrap);
        add(style.lineSpacing);
    }
    int measureText(const std::string& utf8, int size) override { return static_cast<int>(utf8.size()) * size; }
    bool savePng(const std::string&) override { return false; }

private:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    }
    // Hashes raw memory, so it suits plain scalars. The structs have overloads that go member by
    // member, which keeps padding bytes, whose values are not fixed, out of the hash.
    template <class T> void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        // The length goes first to mark where a string ends and the next argument begins.
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const DrawQuad& q) {
        for (float f : {q.cx, q.cy, q.w, q.h, q.angle}) add(f);
    }
    void add(Color c) {
        for (uint8_t v : {c.r, c.g, c.b, c.a}) add(v);
    }
    void add(Vec2 v) {
        add(v.x);
        add(v.y);
    }
};

const TextTable& orChinese(const TextTable* texts) {
    static const TextTable chinese;
    return texts ? *texts : chinese;
}

}  // namespace

uint64_t sceneSignature(Scene& scene, const Motion* motion, const TextTable* texts) {
    SignatureGraphics g;
    drawScene(scene, g, motion, texts);
    return g.hash;
}

bool foreseeHidden(Scene& scene, Graphics& g, const TextTable* texts) {
    for (auto* r : scene.roots())
        if (foreseeObject(*r, g, orChinese(texts), false)) return true;
    return false;
}

bool foreseeTemplate(const TemplateDef& def, Vec3 parentScale, Graphics& g, const TextTable* texts) {
    return foreseeNode(def.root, parentScale, g, orChinese(texts));
}

void drawScene(Scene& scene, Graphics& g, const Motion* motion, const TextTable* texts) {
    g.beginFrame({250, 240, 220, 255});
    Object* overlay = scene.overlay();
    const Look rest;
    const TextTable& shown = orChinese(texts);
    for (auto* r : scene.roots()) drawObject(*r, {g, overlay, shown}, rest);
    if (overlay) drawObject(*overlay, {g, nullptr, shown}, rest);
    if (motion) drawTouchRings(*motion, g);
    g.endFrame();
}

}  // namespace tk
