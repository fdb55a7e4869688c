#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"

namespace tk {

Object* ObjectHandle::get() const { return scene ? scene->get(*this) : nullptr; }

std::string objectNameOf(Object* o) { return o ? o->name : ""; }

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

Object::~Object() = default;

Engine& Object::engine() const { return scene_->engine(); }

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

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

Object* Object::findDescendant(const std::string& nodeName) {
    if (name == nodeName) return this;
    for (auto* c : children_)
        if (auto* f = c->findDescendant(nodeName)) return f;
    return nullptr;
}

void Object::setParent(Object* newParent) {
    if (newParent == parent_) return;
    scene_->detach(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    else scene_->roots_.push_back(this);
}

// ---- transform ----

Quat Object::rotation() const {
    Quat local = Quat::fromEuler(localEuler);
    return parent_ ? parent_->rotation() * local : local;
}

Vec3 Object::lossyScale() const {
    Vec3 s = localScale;
    if (parent_) {
        Vec3 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

Vec3 Object::transformPoint(const Vec3& local) const {
    Vec3 s = lossyScale();
    Vec3 scaled{local.x * s.x, local.y * s.y, local.z * s.z};
    return position() + rotation().rotate(scaled);
}

Vec3 Object::position() const {
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

void Object::setPosition(const Vec3& world) {
    if (!parent_) { localPosition = world; return; }
    Vec3 d = parent_->rotation().inverse().rotate(world - parent_->position());
    Vec3 s = parent_->lossyScale();
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Object::setRotation(const Quat& world) {
    Quat local = parent_ ? parent_->rotation().inverse() * world : world;
    localEuler = local.toEuler();
}

void Object::setEulerAngles(const Vec3& worldDegrees) {
    if (!parent_) { localEuler = worldDegrees; return; }
    setRotation(Quat::fromEuler(worldDegrees));
}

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
