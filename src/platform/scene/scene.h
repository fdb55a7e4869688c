// The scene: every live object, the order of components, and the deferred
// structural changes of a frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/scene_host.h"

namespace tk {

class GameServices;

class Scene {
public:
    // The services are what components reach; the host is what the scene
    // itself needs of whoever runs the frame.
    Scene(GameServices& services, SceneHost& host);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameServices& services() const { return services_; }
    SceneHost& host() const { return host_; }

    // A new object at the top level (parent null) or under a parent.
    Object& createObject(const std::string& name, Object* parent = nullptr);
    // Deferred to the end of the frame, with all descendants.
    void destroy(Object* o);
    // Objects whose destroy was asked leave now (the end of the frame).
    void flushDestroyed();

    Object* get(const ObjectHandle& h) const;
    const std::vector<Object*>& roots() const { return roots_; }
    // Objects drawn above everything else (the video screen).
    void setOverlay(Object* root) { overlay_ = root ? root->handle() : ObjectHandle{}; }
    Object* overlay() const { return get(overlay_); }

    // Every live component, in creation order.
    std::vector<Component*> componentsInOrder() const;
    Component* firstComponent(const std::string& className, int k = 0) const;

    // Runs pending creation hooks for objects that are now shown.
    void runCreateHooks(Object& root);
    // Per-frame steps in creation order; components created during the
    // walk join from the next frame on.
    void updateComponents();
    void joinNewComponents();

    // Object placement of a new component: creation order and hooks.
    void registerComponent(Component& c);
    uint64_t objectCount() const { return liveCount_; }
    template <class F> void forEachObject(F&& f) const {
        for (auto& slot : slots_)
            if (slot) f(*slot);
    }

private:
    friend class Object;
    void detach(Object* o);
    void markDestroyRequested(Object& o);
    void destroyNow(Object* o);

    GameServices& services_;
    SceneHost& host_;
    std::vector<std::unique_ptr<Object>> slots_;
    std::vector<uint32_t> generations_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Object*> roots_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Component*> order_;
    uint64_t nextOrder_ = 1;
    uint64_t liveCount_ = 0;
    std::vector<Component*> walk_;  // updateComponents' snapshot, kept to spare an allocation a frame
    ObjectHandle overlay_;
};

}  // namespace tk
