#include "platform/render.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene.h"
#include "platform/text_layout.h"

namespace tk {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

// The world transform of the objects on the way down the tree, so that
// each drawn object costs one rotation from Euler angles instead of two
// walks up its parent chain. The sums are the very ones Object's own
// position(), rotation() and lossyScale() do, in the same order, so a frame
// looks the same to the bit.
struct ChainLink {
    const Object* object;
    Quat local;     // from its Euler angles
    Quat world;     // rotation()
    Vec3 lossy;     // lossyScale()
};

class TransformChain {
public:
    void clear() { links_.clear(); }
    void push(const Object& o) {
        const Quat local = Quat::fromEuler(o.localEuler);
        if (links_.empty()) {
            links_.push_back({&o, local, local, o.localScale});
            return;
        }
        const ChainLink& p = links_.back();
        const Vec3 s = o.localScale;
        links_.push_back({&o, local, p.world * local, {s.x * p.lossy.x, s.y * p.lossy.y, s.z * p.lossy.z}});
    }
    void pop() { links_.pop_back(); }
    const ChainLink& top() const { return links_.back(); }
    // position() of the object on top: its parents' transformPoint, innermost first.
    Vec3 topPosition() const {
        Vec3 p = links_.back().object->localPosition;
        for (size_t i = links_.size() - 1; i-- > 0;) {
            const Object& a = *links_[i].object;
            const Vec3 scaled{p.x * a.localScale.x, p.y * a.localScale.y, p.z * a.localScale.z};
            p = a.localPosition + links_[i].local.rotate(scaled);
        }
        return p;
    }

private:
    std::vector<ChainLink> links_;
};

// The object's graphic as a screen quad: its world axes projected on the
// canvas give the angle, the size and any mirroring.
DrawQuad quadOf(const Object& o, const TransformChain& chain) {
    Vec3 c = chain.topPosition();
    Quat r = chain.top().world;
    Vec3 s = chain.top().lossy;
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

// The chain of the object's parents, root first, as it stands above it.
void pushParents(const Object& o, TransformChain& chain) {
    if (!o.parent()) return;
    pushParents(*o.parent(), chain);
    chain.push(*o.parent());
}

Color darker(Color c) {
    return {static_cast<uint8_t>(c.r * 0.8f), static_cast<uint8_t>(c.g * 0.8f), static_cast<uint8_t>(c.b * 0.8f), c.a};
}

void drawObject(const Object& o, Graphics& g, const Object* skip, TransformChain& chain) {
    if (!o.activeSelf() || &o == skip) return;
    chain.push(o);
    if (o.size.x != 0 && o.size.y != 0) {
        DrawQuad q = quadOf(o, chain);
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
    for (auto* c : o.children()) drawObject(*c, g, skip, chain);
    chain.pop();
}

// Draws nothing: folds every call drawScene makes, with all its arguments,
// into one FNV-1a hash.
class SignatureGraphics : public Graphics {
public:
    uint64_t hash = 14695981039346656037ull;

    void beginFrame(Color clear) override { add(clear); }
    void endFrame() override {}
    bool drawPicture(const std::string& path, const DrawQuad& q, Color tint, Vec2 uvOffset, Vec2 uvScale) override {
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
    template <class T> void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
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

}  // namespace

uint64_t sceneSignature(Scene& scene) {
    SignatureGraphics g;
    drawScene(scene, g);
    return g.hash;
}

void drawScene(Scene& scene, Graphics& g) {
    g.beginFrame({250, 240, 220, 255});
    // Kept from frame to frame: a drawn frame allocates nothing.
    static thread_local TransformChain chain;
    chain.clear();
    Object* overlay = scene.overlay();
    for (auto* r : scene.roots()) drawObject(*r, g, overlay, chain);
    if (overlay) {
        pushParents(*overlay, chain);
        drawObject(*overlay, g, nullptr, chain);
    }
    g.endFrame();
}

}  // namespace tk
