/*
 * Keeps a tree of objects, each with a transform relative to its parent; world values are worked
 * out on request by walking up the parents, and nothing is cached. Being shown and being marked
 * for destruction are inherited along the same walk. Showing an object or moving it to another
 * parent may call the scene's creation hooks, which depend on the whole chain above. Parts are
 * made on first request, one of each kind, while components are linked to their object and type
 * before the scene registers them.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/scene.h"

namespace tk {

Object* ObjectHandle::get() const { return scene ? scene->get(*this) : nullptr; }

std::string objectNameOf(Object* o) { return o ? o->name : ""; }

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && !object_->destroyRequested() && object_->activeInHierarchy();
}

Object::~Object() = default;

Engine& Object::engine() const { return scene_->engine(); }

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

bool Object::destroyRequested() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->destroyRequested_) return true;
    return false;
}

// Switched on under a hidden parent, only the flag is recorded: the object still isn't shown, so
// no hook runs here.
void Object::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (on && activeInHierarchy()) scene_->runCreateHooks(*this);
}

Object* Object::findChild(const std::string& childName) const {
    for (auto* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

// Depth first and starting with the object itself, so among equal names a parent wins over its
// descendants, and an earlier branch over a later one.
Object* Object::findDescendant(const std::string& nodeName) {
    if (name == nodeName) return this;
    for (auto* c : children_)
        if (auto* f = c->findDescendant(nodeName)) return f;
    return nullptr;
}

void Object::setParent(Object* newParent) {
    if (newParent == parent_) return;
    for (const Object* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    // The local transform isn't converted here, so under a parent placed elsewhere the object
    // shows up elsewhere too.
    scene_->detach(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    else scene_->roots_.push_back(this);
    // Moved from under a hidden parent to a shown one: its components meet
    // their creation hook now, as on any first showing.
    if (!scene_->host().building() && activeInHierarchy()) scene_->runCreateHooks(*this);
}

// ---- transform ----

Quat Object::rotation() const {
    Quat local = Quat::fromEuler(localEuler);
    return parent_ ? parent_->rotation() * local : local;
}

// Multiplies axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), a child turned by
// 90 degrees still reports x = 2, though its own x axis lies along the parent's unscaled y.
Vec3 Object::lossyScale() const {
    Vec3 s = localScale;
    if (parent_) {
        Vec3 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

// Each level applies its own scale, rotation and offset in turn, so a scaled
// grandparent stretches along its own axes even under a rotated parent (a
// single lossy scale would stretch along the wrong axis).
Vec3 Object::transformPoint(const Vec3& local) const {
    Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vec3 inParent = localPosition + Quat::fromEuler(localEuler).rotate(scaled);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint from the root down, and at each level in reverse order: offset, rotation,
// scale. With offset 10 and scale 2, local 3 goes out as 16 and comes back as (16 - 10) / 2 = 3.
// An axis of scale 0 can't be undone and gives 0.
Vec3 Object::inverseTransformPoint(const Vec3& world) const {
    Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 d = Quat::fromEuler(localEuler).inverse().rotate(inParent - localPosition);
    auto div = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {div(d.x, localScale.x), div(d.y, localScale.y), div(d.z, localScale.z)};
}

Vec3 Object::position() const {
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

void Object::setPosition(const Vec3& world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

void Object::setRotation(const Quat& world) {
    // Cancels the parent's turn, so that rotation(), which multiplies it back in from the left,
    // yields `world`.
    Quat local = parent_ ? parent_->rotation().inverse() * world : world;
    localEuler = local.toEuler();
}

void Object::setEulerAngles(const Vec3& worldDegrees) {
    // A root keeps the degrees just as given; through a quaternion, 370 would not come back as
    // 370.
    if (!parent_) { localEuler = worldDegrees; return; }
    setRotation(Quat::fromEuler(worldDegrees));
}

// The offset follows the object's rotation but no scale: its length is in world units.
void Object::translate(const Vec3& local) { setPosition(position() + rotation().rotate(local)); }

// ---- parts ----

Image& Object::addImage() { if (!image_) image_ = std::make_unique<Image>(); return *image_; }
Text& Object::addText() { if (!text_) text_ = std::make_unique<Text>(); return *text_; }
Button& Object::addButton() { if (!button_) button_ = std::make_unique<Button>(); return *button_; }
Sound& Object::addSound() {
    if (!sound_) { sound_ = std::make_unique<Sound>(); sound_->owner_ = this; }
    return *sound_;
}
Animator& Object::addAnimator() { if (!animator_) animator_ = std::make_unique<Animator>(); return *animator_; }
Collider& Object::addCollider() { if (!collider_) collider_ = std::make_unique<Collider>(); return *collider_; }
Body& Object::addBody() { if (!body_) body_ = std::make_unique<Body>(); return *body_; }

// ---- components ----

Component* Object::getComponent(const std::string& className) const {
    for (auto& c : components_)
        if (c->type().name == className) return c.get();
    return nullptr;
}

Component& Object::addComponent(const ComponentType& type) {
    Component* c = type.make();
    c->object_ = this;
    c->type_ = &type;
    components_.emplace_back(c);
    scene_->registerComponent(*c);
    return *c;
}

}  // namespace tk
