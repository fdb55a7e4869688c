#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/scene/component.h"

namespace tk {

Scene::Scene(GameServices& services, SceneHost& host) : services_(services), host_(host) {}

Scene::~Scene() {
    // Components may look at other objects while they go: drop components
    // first, then the objects.
    for (auto& slot : slots_)
        if (slot) slot->components_.clear();
    slots_.clear();
}

Object& Scene::createObject(const std::string& name, Object* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        generations_.push_back(1);
    }
    ObjectHandle h{this, index, generations_[index]};
    slots_[index].reset(new Object(this, h));
    Object* o = slots_[index].get();
    o->name = name;
    o->parent_ = parent;
    if (parent) parent->children_.push_back(o);
    else roots_.push_back(o);
    ++liveCount_;
    return *o;
}

Object* Scene::get(const ObjectHandle& h) const {
    if (h.scene != this || h.index >= slots_.size()) return nullptr;
    if (generations_[h.index] != h.generation) return nullptr;
    return slots_[h.index].get();
}

void Scene::destroy(Object* o) {
    if (!o || o->destroyRequested_) return;
    markDestroyRequested(*o);
    pendingDestroy_.push_back(o);
}

// A tree on its way out takes no further part in the frame: a level root
// destroyed by a restart must not raise its old result after the restart.
// Its collider leaves the physics world at once, so no step of this frame
// pairs it with what replaces it.
void Scene::markDestroyRequested(Object& o) {
    o.destroyRequested_ = true;
    host_.objectLeavingPhysics(o);
    for (auto* c : o.children_) markDestroyRequested(*c);
}

void Scene::detach(Object* o) {
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
    o->parent_ = nullptr;
}

void Scene::destroyNow(Object* o) {
    while (!o->children_.empty()) destroyNow(o->children_.back());
    host_.objectLeavingPhysics(*o);
    if (o->sound_) o->sound_->stop();
    for (auto& c : o->components_) order_.erase(std::remove(order_.begin(), order_.end(), c.get()), order_.end());
    detach(o);
    uint32_t index = o->handle_.index;
    o->components_.clear();
    slots_[index].reset();
    ++generations_[index];
    freeSlots_.push_back(index);
    --liveCount_;
}

void Scene::flushDestroyed() {
    // A destroy asked for during this flush (by a component's destructor)
    // waits for the next one.
    std::vector<ObjectHandle> pending;
    for (auto* o : pendingDestroy_) pending.push_back(o->handle());
    pendingDestroy_.clear();
    for (auto& h : pending)
        if (Object* o = get(h)) destroyNow(o);
}

std::vector<Component*> Scene::componentsInOrder() const { return order_; }

Component* Scene::firstComponent(const std::string& className, int k) const {
    int seen = 0;
    for (auto* c : order_) {
        if (c->type().name != className || c->object().destroyRequested()) continue;
        if (seen++ == k) return c;
    }
    return nullptr;
}

void Scene::registerComponent(Component& c) {
    c.order_ = nextOrder_++;
    order_.push_back(&c);
    c.joined_ = !host_.inFrame();
    if (!host_.building() && c.object().activeInHierarchy()) {
        c.created_ = true;
        c.onCreate();
    }
}

void Scene::runCreateHooks(Object& root) {
    // Parents are created before children. A hook may hide things as it
    // goes (a panel hiding the others): what is hidden by then waits.
    if (!root.activeInHierarchy()) return;
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component* c = root.components_[i].get();
        if (!c->created_) {
            c->created_ = true;
            c->onCreate();
        }
    }
    auto kids = root.children_;
    for (auto* k : kids) {
        ObjectHandle h = k->handle();
        if (get(h)) runCreateHooks(*k);
    }
}

void Scene::updateComponents() {
    // Destroys wait for the end of the frame, so the snapshot stays valid.
    walk_.assign(order_.begin(), order_.end());
    for (auto* c : walk_) {
        if (!c->joined_ || !c->isActiveAndEnabled() || !c->created_) continue;
        if (!c->started_) {
            c->started_ = true;
            c->onStart();
        }
        if (c->isActiveAndEnabled()) c->onUpdate();
    }
}

void Scene::joinNewComponents() {
    for (auto* c : order_) c->joined_ = true;
}

}  // namespace tk
