/*
 * Keeps the tree of scene objects, with their transforms, parts and components. Setters change
 * only local values and mark the object and its descendants stale; world() rebuilds the cached
 * world values when next asked, parents first. Whether an object is shown or about to be destroyed
 * is found by walking up its parents. An object that becomes shown, through setActive or
 * setParent, has its creation hooks run by the scene.
 */
#include "platform/scene/object.h"

#include <algorithm>

#include "platform/scene/component.h"
#include "platform/scene/scene.h"

namespace tk {

Object* ObjectHandle::get() const { return scene ? scene->get(*this) : nullptr; }

std::string objectNameOf(Object* o) { return o ? o->name : ""; }

GameServices& Component::engine() const { return object_->services(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && !object_->destroyRequested() && object_->activeInHierarchy();
}

Object::~Object() = default;

GameServices& Object::services() const { return scene_->services(); }

// One hidden ancestor hides the whole branch, while each object keeps its own flag for when that
// ancestor is shown again.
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

void Object::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    // Switching on under a hidden ancestor only records the flag; no hook runs here until the
    // branch is really shown.
    if (!on || !activeInHierarchy()) return;
    scene_->runCreateHooks(*this);
    // The entrance is read after the creation hooks, so one that a hook has just set counts.
    if (entrance.kind != Entrance::Kind::none) scene_->host().objectEntering(*this);
}

Object* Object::findChild(const std::string& childName) const {
    for (auto* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

// Searches depth first, starting with the object itself; among equal names the first one met wins.
Object* Object::findDescendant(const std::string& nodeName) {
    if (name == nodeName) return this;
    for (auto* c : children_)
        if (auto* f = c->findDescendant(nodeName)) return f;
    return nullptr;
}

// The local transform is kept, so the object may jump in the world: at local x 1, moved under an
// unturned, unscaled parent at x 10, it lands at x 11. A null parent makes it a root.
void Object::setParent(Object* newParent) {
    if (newParent == parent_) return;
    for (const Object* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    // Detached while parent_ still names the old parent; afterwards it joins the end of its new
    // siblings.
    scene_->detach(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    else scene_->roots_.push_back(this);
    markWorldStale();
    // Moved from under a hidden parent to a shown one: its components meet
    // their creation hook now, as on any first showing.
    if (!scene_->host().building() && activeInHierarchy()) scene_->runCreateHooks(*this);
}

// ---- transform ----

void Object::setLocalPosition(const Vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    markWorldStale();
}

void Object::setLocalEuler(const Vec3& degrees) {
    if (degrees == localEuler_) return;
    localEuler_ = degrees;
    markWorldStale();
}

void Object::setLocalScale(const Vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    markWorldStale();
}

void Object::markWorldStale() {
    // Stopping here is right only because a stale object has no fresh descendants: world()
    // refreshes the parent before it clears the child's flag. Clearing the flag anywhere else
    // would break this.
    if (worldStale_) return;
    worldStale_ = true;
    for (auto* c : children_) c->markWorldStale();
}

// The reference points into the object's own cache, so a later rebuild changes what it shows.
const Object::WorldTransform& Object::world() const {
    if (!worldStale_) return world_;
    const Quat turn = Quat::fromEuler(localEuler_);
    const Mat3 r = Mat3::rotation(turn);
    // A zero scale flattens the axis; back from the world it reads as 0.
    auto inverse = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
    // Scale applies first, then the turn. The way back undoes them in reverse order, and a
    // rotation's transpose is its inverse.
    const Mat3 toParent = r * Mat3::diagonal(localScale_);
    const Mat3 fromParent =
        Mat3::diagonal({inverse(localScale_.x), inverse(localScale_.y), inverse(localScale_.z)}) * r.transposed();
    WorldTransform& w = world_;
    if (parent_) {
        const WorldTransform& p = parent_->world();
        w.toWorld = p.toWorld * toParent;
        // With an unturned parent at x 10 and scale 2, a child at local x 3 lands at 2 * 3 + 10 =
        // 16.
        w.origin = p.toWorld * localPosition_ + p.origin;
        w.toLocal = fromParent * p.toLocal;
        // For the same child at scale 1, the parent sees the world origin at -5, so the child sees
        // it at -8; world x 16 then reads as 0.5 * 16 - 8 = 0.
        w.localOfWorldOrigin = fromParent * (p.localOfWorldOrigin - localPosition_);
        w.rotation = p.rotation * turn;
        // Multiplied axis by axis without regard to turns, so under a turned parent of uneven
        // scale only toWorld holds the exact shape.
        w.lossyScale = {localScale_.x * p.lossyScale.x, localScale_.y * p.lossyScale.y, localScale_.z * p.lossyScale.z};
    } else {
        w.toWorld = toParent;
        w.origin = localPosition_;
        w.toLocal = fromParent;
        w.localOfWorldOrigin = fromParent * (Vec3{} - localPosition_);
        w.rotation = turn;
        w.lossyScale = localScale_;
    }
    worldStale_ = false;
    return w;
}

Vec3 Object::position() const { return world().origin; }
Quat Object::rotation() const { return world().rotation; }
Vec3 Object::lossyScale() const { return world().lossyScale; }

Vec3 Object::transformPoint(const Vec3& local) const {
    const WorldTransform& w = world();
    return w.toWorld * local + w.origin;
}

Vec3 Object::inverseTransformPoint(const Vec3& worldPoint) const {
    const WorldTransform& w = world();
    return w.toLocal * worldPoint + w.localOfWorldOrigin;
}

void Object::setPosition(const Vec3& worldPoint) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(worldPoint) : worldPoint);
}

void Object::setRotation(const Quat& worldTurn) {
    // A world turn is the parent's turn times the local one, so the parent's is taken off from the
    // left.
    const Quat local = parent_ ? parent_->rotation().inverse() * worldTurn : worldTurn;
    setLocalEuler(local.toEuler());
}

void Object::setEulerAngles(const Vec3& worldDegrees) {
    if (!parent_) {
        // A root stores the degrees as given; going through a quaternion could return other angles
        // for the same turn.
        setLocalEuler(worldDegrees);
        return;
    }
    setRotation(Quat::fromEuler(worldDegrees));
}

// The offset is turned but not scaled: under an unturned parent of scale 2, a step of 1 moves 1 in
// the world and 0.5 in local position.
void Object::translate(const Vec3& local) { setPosition(position() + rotation().rotate(local)); }

// ---- parts ----

Image& Object::addImage() {
    // As with the other parts below, a second call returns the existing one with its settings.
    if (!image_) image_ = std::make_unique<Image>();
    return *image_;
}
Text& Object::addText() {
    if (!text_) text_ = std::make_unique<Text>();
    return *text_;
}
Button& Object::addButton() {
    if (!button_) button_ = std::make_unique<Button>();
    return *button_;
}
Sound& Object::addSound() {
    if (!sound_) {
        sound_ = std::make_unique<Sound>();
        sound_->owner_ = this;
    }
    return *sound_;
}
Animator& Object::addAnimator() {
    if (!animator_) animator_ = std::make_unique<Animator>();
    return *animator_;
}
Collider& Object::addCollider() {
    if (!collider_) collider_ = std::make_unique<Collider>();
    return *collider_;
}
Body& Object::addBody() {
    if (!body_) body_ = std::make_unique<Body>();
    return *body_;
}

// ---- components ----

Component* Object::getComponent(const std::string& className) const {
    for (auto& c : components_)
        if (c->type().name == className) return c.get();
    return nullptr;
}

// The type record is kept by address, so it must outlive the component; those from componentType
// are static. The object and type are set before the scene hears of the component, and components_
// owns it.
Component& Object::addComponent(const ComponentType& type) {
    Component* c = type.make();
    c->object_ = this;
    c->type_ = &type;
    components_.emplace_back(c);
    scene_->registerComponent(*c);
    return *c;
}

}  // namespace tk
