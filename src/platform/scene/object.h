// Scene objects and the handles that refer to them. A handle never
// dangles: once its object has been destroyed (at the end of the frame in
// which destroy was asked) it reads as empty.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/presentation.h"
#include "platform/scene/widgets.h"

namespace tk {

class Scene;
class GameServices;
class Component;
class Object;

struct ObjectHandle {
    Scene* scene = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
    Object* get() const;
    bool operator==(const ObjectHandle& o) const {
        return scene == o.scene && index == o.index && generation == o.generation;
    }
};

template <class T> T* partOf(Object* o);

// A reference field: to an object (Ref<Object>), to one of its parts
// (Ref<Image>, Ref<Text>, Ref<Button>, Ref<Sound>, Ref<Animator>) or to a
// component of a class (Ref<level7>).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(Object* o);  // NOLINT: a reference is made from an object
    Object* object() const { return handle_.get(); }
    T* get() const { return partOf<T>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    const ObjectHandle& handle() const { return handle_; }

private:
    ObjectHandle handle_;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    // ---- identity ----
    std::string name;
    std::string tag;
    ObjectHandle handle() const { return handle_; }
    Scene& scene() const { return *scene_; }
    GameServices& services() const;

    // ---- shown state ----
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    void setActiveQuiet(bool on) { active_ = on; }  // no creation hooks (building)

    // ---- hierarchy ----
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Object* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    Object* findChild(const std::string& childName) const;  // direct children
    Object* findDescendant(const std::string& nodeName);    // self included
    // Keeps the local transform. Refused when newParent is this object or
    // one of its descendants.
    void setParent(Object* newParent);

    // ---- transform (world = canvas pixels, y up; angles in degrees) ----
    // The local transform changes only through its setters, so that the
    // world transform kept for this object and everything below it is
    // worked out again when, and only when, something above it moved.
    const Vec3& localPosition() const { return localPosition_; }
    const Vec3& localEuler() const { return localEuler_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalEuler(const Vec3& degrees);
    void setLocalScale(const Vec3& s);
    Vec2 size{0, 0};  // of the graphic and collider, before scale

    // ---- presentation (drawing only; motion.h) ----
    Presentation presentation;
    Entrance entrance;  // played each time it is shown

    Vec3 position() const;
    void setPosition(const Vec3& worldPoint);
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(const Vec3& worldDegrees);
    void setRotation(const Quat& worldTurn);
    Vec3 lossyScale() const;
    // Moves along the object's own axes (Translate in self space).
    void translate(const Vec3& local);
    // A point in this object's space to the world and back.
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& worldPoint) const;

    // ---- parts ----
    Image* image() const { return image_.get(); }
    Text* text() const { return text_.get(); }
    Button* button() const { return button_.get(); }
    Sound* sound() const { return sound_.get(); }
    Animator* animator() const { return animator_.get(); }
    Collider* collider() const { return collider_.get(); }
    Body* body() const { return body_.get(); }
    Image& addImage();
    Text& addText();
    Button& addButton();
    Sound& addSound();
    Animator& addAnimator();
    Collider& addCollider();
    Body& addBody();

    // ---- components ----
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // A copy of the list, for handlers that may add components while it is walked.
    std::vector<Component*> componentSnapshot() const {
        std::vector<Component*> list;
        list.reserve(components_.size());
        for (auto& c : components_) list.push_back(c.get());
        return list;
    }
    template <class T> T* getComponent() const;
    Component* getComponent(const std::string& className) const;
    template <class T> T& addComponent();
    Component& addComponent(const struct ComponentType& type);

    // Destroy was asked for this object or one of its ancestors: it goes
    // at the end of the frame.
    bool destroyRequested() const;

private:
    friend class Scene;
    Object(Scene* scene, ObjectHandle h) : scene_(scene), handle_(h) {}
    void activationChanged();

    // Local space to the world and back, as one affine map each way: each
    // level of the chain scales, turns and moves in turn, so a scaled
    // grandparent stretches along its own axes even under a turned parent,
    // which no single rotation and scale could say.
    struct WorldTransform {
        Mat3 toWorld;
        Vec3 origin;  // position()
        Mat3 toLocal;
        Vec3 localOfWorldOrigin;
        Quat rotation;
        Vec3 lossyScale;
    };
    const WorldTransform& world() const;
    // Everything below a stale object is stale too, so marking stops at
    // the first object that already is.
    void markWorldStale();

    Scene* scene_;
    ObjectHandle handle_;
    bool active_ = true;
    bool destroyRequested_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_{1, 1, 1};
    mutable WorldTransform world_;
    mutable bool worldStale_ = true;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Text> text_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<Collider> collider_;
    std::unique_ptr<Body> body_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tk

#include "platform/scene/component.h"

namespace tk {

template <class T> Ref<T>::Ref(Object* o) {
    if (o) handle_ = o->handle();
}

template <class T> T* partOf(Object* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, Object>) return o;
    else if constexpr (std::is_same_v<T, Image>) return o->image();
    else if constexpr (std::is_same_v<T, Text>) return o->text();
    else if constexpr (std::is_same_v<T, Button>) return o->button();
    else if constexpr (std::is_same_v<T, Sound>) return o->sound();
    else if constexpr (std::is_same_v<T, Animator>) return o->animator();
    else if constexpr (std::is_same_v<T, Collider>) return o->collider();
    else if constexpr (std::is_same_v<T, Body>) return o->body();
    else return o->getComponent<T>();
}

template <class T> T* Object::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> T& Object::addComponent() { return static_cast<T&>(addComponent(componentType<T>())); }

}  // namespace tk
