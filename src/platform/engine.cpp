#include "platform/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"

namespace tk {

namespace {
class NullDevice : public Device {
public:
    void openUrl(const std::string&) override {}
    void quit() override {}
    void keepAwake(bool) override {}
};
NullDevice gNullDevice;
}  // namespace

Engine::Engine(EngineDrivers drivers, const ComponentTable& table)
    : drivers_(std::move(drivers)), table_(table), adverts_(*this), stats_(*this) {
    scene_ = std::make_unique<Scene>(this);
    physics_ = std::make_unique<PhysicsWorld>();
    store_ = std::make_unique<SettingsStore>(drivers_.storeFile, [](const std::string& l) { logLine(l); });
    if (!drivers_.reader) drivers_.reader = std::make_shared<StdFileReader>();
    resources_ = std::make_unique<Resources>(drivers_.reader, drivers_.contentDir);
    audio_ = drivers_.audio ? std::move(drivers_.audio) : std::make_unique<SilentAudio>();
    graphics_ = std::move(drivers_.graphics);
    device_ = drivers_.device ? drivers_.device : &gNullDevice;
    screenWidth_ = drivers_.screenWidth;
}

Engine::~Engine() {
    // Objects go before the physics world and the audio they use.
    scene_.reset();
}

// ---- device ----

void Engine::openUrl(const std::string& url) {
    opened_.push_back(url);
    device_->openUrl(url);
}

void Engine::quit() {
    quit_ = true;
    device_->quit();
}

void Engine::keepAwake(bool on) {
    keepAwake_ = on;
    device_->keepAwake(on);
}

void Engine::noteSoundStarted(Object& o) {
    if (drivers_.keepSoundRecord) soundsStarted_.push(o.handle());
}

void Engine::enterBackground() {
    // Every store write is already on disk; only the sound needs stopping.
    audio_->pauseAll(true);
}

void Engine::enterForeground() {
    audio_->pauseAll(false);
}

// ---- the frame ----

void Engine::runFrame(float realDeltaSeconds) {
    inFrame_ = true;
    float real = std::min(std::max(realDeltaSeconds, 0.0f), 0.1f);
    time_.unscaledDeltaTime = real;
    time_.deltaTime = real * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    adverts_.deliverRewards();
    dispatchPointers();
    // While the video screen is up it is the only thing the player sees,
    // so the back key is its own and no panel beneath answers it.
    if (adverts_.showing() && input_.backPressed()) {
        adverts_.closeByBackKey();
        input_.consumeBack();
    }
    stepPhysics();
    scene_->updateComponents();
    scene_->forEachObject([&](Object& o) {
        if (o.animator() && o.activeInHierarchy()) o.animator()->update(o, time_.deltaTime);
    });
    adverts_.update(real);
    audio_->update(real);
    scene_->flushDestroyed();
    scene_->joinNewComponents();
    inFrame_ = false;
}

void Engine::draw() {
    if (graphics_) drawScene(*scene_, *graphics_);
}

// ---- pointer input ----

namespace {

bool takesPresses(const Object& o) {
    if (o.image() && o.image()->drawn && o.image()->takesPresses) return true;
    return o.text() && o.text()->takesPresses;
}

bool contains(const Object& o, Vec3 p) {
    if (o.size.x <= 0 || o.size.y <= 0) return false;
    Vec3 c = o.position();
    Quat r = o.rotation();
    Vec3 s = o.lossyScale();
    Vec3 ax = r.rotate({s.x, 0, 0});
    Vec3 ay = r.rotate({0, s.y, 0});
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-9f) return false;
    float dx = p.x - c.x, dy = p.y - c.y;
    float u = (dx * ay.y - dy * ay.x) / det;
    float v = (ax.x * dy - ax.y * dx) / det;
    return std::fabs(u) <= o.size.x * 0.5f && std::fabs(v) <= o.size.y * 0.5f;
}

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
        if (ot || overlay->activeSelf()) top = ot;
    }
    return top;
}

bool handles(const Object& o, unsigned hooks) {
    for (auto& c : o.components())
        if ((c->type().pointerHooks & hooks) && c->isActiveAndEnabled()) return true;
    return false;
}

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

// Handlers may add components; they walk a snapshot of the list.
std::vector<Component*> componentsOf(const Object& o) {
    std::vector<Component*> list;
    list.reserve(o.components().size());
    for (auto& c : o.components()) list.push_back(c.get());
    return list;
}

void deliver(Object* o, unsigned hook, const PointerEvent& ev) {
    if (!o || !o->activeInHierarchy()) return;
    for (auto* c : componentsOf(*o)) {
        if (!(c->type().pointerHooks & hook) || !c->isActiveAndEnabled()) continue;
        switch (hook) {
        case kHookDown: c->onPointerDown(ev); break;
        case kHookUp: c->onPointerUp(ev); break;
        case kHookEnter: c->onPointerEnter(ev); break;
        case kHookExit: c->onPointerExit(ev); break;
        }
    }
}

std::vector<ObjectHandle> chainOf(Object* hit) {
    std::vector<ObjectHandle> out;
    for (Object* o = hit; o; o = o->parent()) out.push_back(o->handle());
    return out;
}

bool inChain(const std::vector<ObjectHandle>& chain, const ObjectHandle& h) {
    return std::find(chain.begin(), chain.end(), h) != chain.end();
}

}  // namespace

void Engine::dispatchPointers() {
    auto events = input_.beginFrame();
    for (auto& ev : events) {
        input_.notePrimary(ev);
        Vec3 p{ev.pos.x, ev.pos.y, 0};
        PointerEvent pe{ev.finger, p};
        // A touch screen has no hover: a finger that is not down says nothing.
        if (ev.kind != PointerInput::Kind::Down && !fingers_.count(ev.finger)) continue;
        FingerState& f = fingers_[ev.finger];
        f.pos = p;

        auto updateHover = [&](std::vector<ObjectHandle> next) {
            for (auto& h : f.hover)
                if (!inChain(next, h)) deliver(h.get(), kHookExit, pe);
            for (auto it = next.rbegin(); it != next.rend(); ++it)
                if (!inChain(f.hover, *it)) deliver(it->get(), kHookEnter, pe);
            f.hover = std::move(next);
        };

        Object* hit = hitTest(*scene_, p);
        switch (ev.kind) {
        case PointerInput::Kind::Down: {
            updateHover(chainOf(hit));
            Object* target = pressTargetOf(hit);
            Object* btn = buttonOf(hit);
            f.pressTarget = target ? target->handle() : ObjectHandle{};
            f.pressButton = btn ? btn->handle() : ObjectHandle{};
            if (btn) btn->button()->pressed = true;
            deliver(target, kHookDown, pe);
            break;
        }
        case PointerInput::Kind::Move:
            updateHover(chainOf(hit));
            break;
        case PointerInput::Kind::Up: {
            deliver(f.pressTarget.get(), kHookUp, pe);
            Object* btn = f.pressButton.get();
            if (btn && btn->button()) {
                btn->button()->pressed = false;
                if (btn->activeInHierarchy() && inChain(chainOf(hit), btn->handle())) btn->button()->click();
            }
            updateHover({});
            fingers_.erase(ev.finger);
            break;
        }
        }
    }
}

// ---- physics ----

namespace {
float zAngle(const Object& o) {
    Vec3 ax = o.rotation().rotate({1, 0, 0});
    return std::atan2(ax.y, ax.x) * 180.0f / 3.14159265358979f;
}
}  // namespace

void Engine::syncBodies() {
    scene_->forEachObject([&](Object& o) {
        Collider* c = o.collider();
        if (!c || o.destroyRequested()) return;
        bool active = o.activeInHierarchy();
        Vec3 pos = o.position();
        float angle = zAngle(o);
        if (c->bodyId < 0) {
            if (!active) return;  // bodies are made when first shown
            BodyDef d;
            d.shape = c->shape == Collider::Shape::Circle ? BodyDef::Shape::Circle : BodyDef::Shape::Box;
            Vec3 s = o.lossyScale();
            Vec2 size = (c->size.x > 0 || c->size.y > 0) ? c->size : o.size;
            d.w = std::max(1.0f, std::fabs(size.x * s.x));
            d.h = std::max(1.0f, std::fabs(size.y * s.y));
            d.trigger = c->trigger;
            if (Body* b = o.body()) {
                d.dynamic = true;
                d.mass = b->mass;
                d.gravityScale = b->gravityScale;
                d.linearDamping = b->linearDamping;
                d.fixedRotation = b->fixedRotation;
                d.friction = b->friction;
                d.freezeX = b->freezeX;
                d.freezeY = b->freezeY;
            }
            d.position = pos;
            d.angle = angle;
            c->bodyId = physics_->createBody(d);
            c->lastSynced = pos;
            c->lastSyncedAngle = angle;
            c->bodyEnabled = true;
            bodies_[c->bodyId] = o.handle();
        }
        if (c->bodyEnabled != active) {
            physics_->setEnabled(c->bodyId, active);
            c->bodyEnabled = active;
        }
        if (!active) return;
        Body* b = o.body();
        if (!b) {
            physics_->setTransform(c->bodyId, pos, angle);
            return;
        }
        // Code moved a physics body: it jumps there.
        if ((pos - c->lastSynced).sqrMagnitude() > 1e-6f ||
            std::fabs(std::remainder(angle - c->lastSyncedAngle, 360.0f)) > 1e-3f) {
            physics_->setTransform(c->bodyId, pos, angle);
            c->lastSynced = pos;
            c->lastSyncedAngle = angle;
        }
        if (b->setVelocityRequested) physics_->setVelocity(c->bodyId, b->velocity);
        if (b->gravityScaleDirty) physics_->setGravityScale(c->bodyId, b->gravityScale);
        if (b->massDirty) physics_->setMass(c->bodyId, b->mass);
        if (b->hasForce) physics_->addForce(c->bodyId, b->force);
        if (b->hasTarget) physics_->movePosition(c->bodyId, b->target);
        b->setVelocityRequested = b->gravityScaleDirty = b->massDirty = b->hasForce = b->hasTarget = false;
        b->force = {};
    });
}

void Engine::pullDynamicBodies() {
    scene_->forEachObject([&](Object& o) {
        Collider* c = o.collider();
        Body* b = o.body();
        if (!c || !b || c->bodyId < 0 || !c->bodyEnabled) return;
        Vec3 p = physics_->position(c->bodyId);
        p.z = o.position().z;
        o.setPosition(p);
        if (!b->fixedRotation) {
            // Only the turn the simulation made, about the canvas normal:
            // writing its angle into Euler z would flip a mirrored object.
            float turn = physics_->angle(c->bodyId) - c->lastSyncedAngle;
            turn = std::remainder(turn, 360.0f);
            if (std::fabs(turn) > 1e-4f) o.setRotation(Quat::fromEuler({0, 0, turn}) * o.rotation());
        }
        b->velocity = physics_->velocity(c->bodyId);
        c->lastSynced = o.position();
        c->lastSyncedAngle = zAngle(o);
    });
}

void Engine::deliverContacts() {
    for (auto& ev : physics_->takeContacts()) {
        auto ia = bodies_.find(ev.a), ib = bodies_.find(ev.b);
        if (ia == bodies_.end() || ib == bodies_.end()) continue;
        // Copies: a handler that destroys an object takes its entry out of
        // bodies_, and the handles still say that it is dying.
        const ObjectHandle a = ia->second, b = ib->second;
        for (int side = 0; side < 2; ++side) {
            Object* self = (side == 0 ? a : b).get();
            Object* other = (side == 0 ? b : a).get();
            // A dying object takes part in no report, to or from it.
            if (!self || !other || !self->activeInHierarchy() || self->destroyRequested() ||
                other->destroyRequested())
                continue;
            for (auto* c : componentsOf(*self)) {
                if (ev.begin) c->onContactBegin(*other);
                else c->onContactEnd(*other);
            }
        }
    }
}

void Engine::stepPhysics() {
    physicsClock_ += time_.deltaTime;
    // Reports from hiding objects since the last step wait for the next one.
    while (physicsClock_ >= PhysicsWorld::kStep) {
        physicsClock_ -= PhysicsWorld::kStep;
        syncBodies();
        physics_->step();
        ++physicsSteps_;
        pullDynamicBodies();
        deliverContacts();
    }
}

void Engine::objectLeavingPhysics(Object& o) {
    if (Collider* c = o.collider(); c && c->bodyId >= 0) {
        physics_->destroyBody(c->bodyId);
        bodies_.erase(c->bodyId);
        c->bodyId = -1;
    }
}

}  // namespace tk
