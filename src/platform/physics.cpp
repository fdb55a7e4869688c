#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace tk {

namespace {

constexpr float kPpm = PhysicsWorld::kPixelsPerMetre;
constexpr float kDegToRad = b2_pi / 180.0f;
constexpr float kGravity = 9.81f;  // canvas px / s^2, downwards

// Box2D asserts on shapes with (almost) no area, and Debian keeps asserts:
// a zero-sized collider must not take the game down.
constexpr float kMinHalfExtent = 0.5f / kPpm;
constexpr float kMinCore = 0.1f / kPpm;

b2Vec2 toWorld(Vec3 v) { return {v.x / kPpm, v.y / kPpm}; }

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
    struct Entry {
        b2Body* body = nullptr;
        bool dynamic = false;  // as asked for, not Box2D's type
        float z = 0;           // Box2D is flat; keep the caller's depth
        b2Vec2 force{0, 0};    // metres, for the next step only
        bool moving = false;
        b2Vec2 moveTarget{0, 0};
        bool pending = false;  // listed in `pending`
    };

    b2World world{b2Vec2(0, -kGravity / kPpm)};
    std::unordered_map<int, Entry> bodies;
    std::vector<int> pending;  // ids with a force or a move for the next step
    std::vector<ContactEvent> events;
    int nextId = 0;
    b2Body* ground = nullptr;  // the fixed end of held axes, made when first needed

    Impl() {
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
    }

    Entry* find(int id) {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : &it->second;
    }
    const Entry* find(int id) const {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : &it->second;
    }

    void markPending(int id, Entry& e) {
        if (!e.pending) {
            e.pending = true;
            pending.push_back(id);
        }
    }

    // Called by Box2D inside Step, SetEnabled and DestroyBody: only record.
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }

    void record(b2Contact* c, bool begin) {
        const uintptr_t a = c->GetFixtureA()->GetBody()->GetUserData().pointer;
        const uintptr_t b = c->GetFixtureB()->GetBody()->GetUserData().pointer;
        if (a == 0 || b == 0) return;
        events.push_back({static_cast<int>(a - 1), static_cast<int>(b - 1), begin});
    }

    // A prismatic joint to the ground along the free axis; with both axes
    // held, its limit pins the body where it is.
    void holdAxes(b2Body* body, bool freezeX, bool freezeY) {
        if (!freezeX && !freezeY) return;
        if (!ground) {
            b2BodyDef gd;
            ground = world.CreateBody(&gd);
        }
        b2PrismaticJointDef jd;
        const b2Vec2 axis = freezeX && !freezeY ? b2Vec2(0, 1) : b2Vec2(1, 0);
        jd.Initialize(ground, body, body->GetPosition(), axis);
        jd.enableLimit = freezeX && freezeY;
        jd.lowerTranslation = jd.upperTranslation = 0;
        world.CreateJoint(&jd);
    }

    static void setExactMass(b2Body* body, float mass) {
        b2MassData md;
        body->GetMassData(&md);
        if (md.mass > 0) md.I *= mass / md.mass;
        md.mass = mass;
        md.center.SetZero();
        body->SetMassData(&md);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

int PhysicsWorld::createBody(const BodyDef& def) {
    Impl& m = *impl_;
    const int id = m.nextId++;
    const Vec3 pos = isFinite(def.position) ? def.position : Vec3();

    // Box2D only reports contacts when one of the pair is dynamic, so a
    // driven trigger is a weightless dynamic body with a sensor: it then
    // meets driven colliders too, and a sensor never pushes anything.
    // A driven solid is kinematic, so it blocks dynamic bodies.
    b2BodyDef bd;
    bd.type = (def.dynamic || def.trigger) ? b2_dynamicBody : b2_kinematicBody;
    bd.position = toWorld(pos);
    bd.angle = finiteOr(def.angle, 0) * kDegToRad;
    // A sleeping body moved by SetTransform gets no contacts.
    bd.allowSleep = false;
    bd.awake = true;
    if (def.dynamic) {
        bd.gravityScale = finiteOr(def.gravityScale, 1);
        bd.linearDamping = std::max(0.0f, finiteOr(def.linearDamping, 0));
        bd.angularDamping = std::max(0.0f, finiteOr(def.angularDamping, 0));
        bd.fixedRotation = def.fixedRotation;
    } else {
        bd.gravityScale = 0;
        bd.fixedRotation = true;
    }
    bd.userData.pointer = static_cast<uintptr_t>(id) + 1;  // 0 means "not ours"
    b2Body* body = m.world.CreateBody(&bd);

    b2FixtureDef fd;
    fd.isSensor = def.trigger;
    fd.friction = std::max(0.0f, finiteOr(def.friction, 0.2f));
    b2PolygonShape box;
    b2CircleShape circle;
    float area = 0;
    if (def.shape == BodyDef::Shape::Circle) {
        const float r = std::max(std::fabs(finiteOr(def.w, 0)) / 2 / kPpm, kMinHalfExtent);
        circle.m_radius = r;
        fd.shape = &circle;
        area = b2_pi * r * r;
    } else {
        const float hx = std::max(std::fabs(finiteOr(def.w, 0)) / 2 / kPpm, kMinHalfExtent);
        const float hy = std::max(std::fabs(finiteOr(def.h, 0)) / 2 / kPpm, kMinHalfExtent);
        // Polygons carry a skin of b2_polygonRadius around their core;
        // shrink the core so the outer edge is where the caller drew it.
        box.SetAsBox(std::max(hx - b2_polygonRadius, kMinCore), std::max(hy - b2_polygonRadius, kMinCore));
        fd.shape = &box;
        area = 4 * hx * hy;
    }
    const float mass = def.dynamic && std::isfinite(def.mass) && def.mass > 0 ? def.mass : 1.0f;
    fd.density = mass / area;
    body->CreateFixture(&fd);

    if (def.dynamic) {
        // The density above only approximates the mass (the core is smaller
        // than the outline); make it exact, so force / mass is what the
        // caller expects.
        Impl::setExactMass(body, mass);
        m.holdAxes(body, def.freezeX, def.freezeY);
    }

    Impl::Entry e;
    e.body = body;
    e.dynamic = def.dynamic;
    e.z = pos.z;
    m.bodies.emplace(id, e);
    return id;
}

void PhysicsWorld::destroyBody(int id) {
    Impl& m = *impl_;
    Impl::Entry* e = m.find(id);
    if (!e) return;
    // Box2D reports the ending contacts from inside DestroyBody; the
    // listener queues them for takeContacts().
    m.world.DestroyBody(e->body);
    m.bodies.erase(id);
    // `pending` may still list the id; step() skips unknown ids.
}

bool PhysicsWorld::exists(int id) const { return impl_->find(id) != nullptr; }

void PhysicsWorld::setEnabled(int id, bool enabled) {
    Impl::Entry* e = impl_->find(id);
    if (!e || e->body->IsEnabled() == enabled) return;
    e->body->SetEnabled(enabled);  // ends its contacts at once, queued
}

void PhysicsWorld::setTransform(int id, Vec3 position, float angleDegrees) {
    Impl::Entry* e = impl_->find(id);
    if (!e || !isFinite(position) || !std::isfinite(angleDegrees)) return;
    b2Body* b = e->body;
    b->SetTransform(toWorld(position), angleDegrees * kDegToRad);
    e->z = position.z;
    if (!e->dynamic) {
        // A driven trigger is a dynamic body underneath: keep it still.
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0);
    }
    b->SetAwake(true);
}

Vec3 PhysicsWorld::position(int id) const {
    const Impl::Entry* e = impl_->find(id);
    if (!e) return {};
    const b2Vec2 p = e->body->GetPosition();
    return {p.x * kPpm, p.y * kPpm, e->z};
}

float PhysicsWorld::angle(int id) const {
    const Impl::Entry* e = impl_->find(id);
    return e ? e->body->GetAngle() / kDegToRad : 0.0f;
}

Vec3 PhysicsWorld::velocity(int id) const {
    const Impl::Entry* e = impl_->find(id);
    if (!e || !e->dynamic) return {};
    const b2Vec2 v = e->body->GetLinearVelocity();
    return {v.x * kPpm, v.y * kPpm, 0};
}

void PhysicsWorld::setVelocity(int id, Vec3 v) {
    Impl::Entry* e = impl_->find(id);
    if (!e || !e->dynamic || !isFinite(v)) return;
    e->body->SetLinearVelocity(toWorld(v));
}

void PhysicsWorld::addForce(int id, Vec3 force) {
    Impl& m = *impl_;
    Impl::Entry* e = m.find(id);
    if (!e || !e->dynamic || !isFinite(force)) return;
    e->force += toWorld(force);
    m.markPending(id, *e);
}

void PhysicsWorld::movePosition(int id, Vec3 target) {
    Impl& m = *impl_;
    Impl::Entry* e = m.find(id);
    if (!e || !isFinite(target)) return;
    if (!e->dynamic) {
        setTransform(id, target, angle(id));
        return;
    }
    e->moving = true;
    e->moveTarget = toWorld(target);
    e->z = target.z;
    m.markPending(id, *e);
}

void PhysicsWorld::setGravityScale(int id, float scale) {
    Impl::Entry* e = impl_->find(id);
    if (!e || !e->dynamic || !std::isfinite(scale)) return;
    e->body->SetGravityScale(scale);
}

void PhysicsWorld::setMass(int id, float mass) {
    Impl::Entry* e = impl_->find(id);
    if (!e || !e->dynamic || !std::isfinite(mass) || mass <= 0) return;
    Impl::setExactMass(e->body, mass);
}

float PhysicsWorld::mass(int id) const {
    const Impl::Entry* e = impl_->find(id);
    return e && e->dynamic ? e->body->GetMass() : 0.0f;
}

void PhysicsWorld::step() {
    Impl& m = *impl_;
    const float h = kStep;

    // A requested position is reached by flying there in one step, so the
    // solver (and its continuous collision) stops the body at any solid in
    // the way. Afterwards the body gets the velocity it would have had
    // without the move, so it does not keep flying.
    struct Restore {
        b2Body* body;
        b2Vec2 velocity;
    };
    std::vector<Restore> restores;

    for (int id : m.pending) {
        Impl::Entry* e = m.find(id);
        if (!e) continue;  // destroyed since
        b2Body* b = e->body;
        if (b->IsEnabled()) {
            if (e->moving) {
                // Undo what Box2D does to the velocity before it moves the
                // body (gravity, force, then damping), so the target is hit.
                const b2Vec2 accel = b->GetGravityScale() * m.world.GetGravity() + (1.0f / b->GetMass()) * e->force;
                const float damping = 1.0f + h * b->GetLinearDamping();
                const b2Vec2 wanted = (1.0f / h) * (e->moveTarget - b->GetPosition());
                const b2Vec2 before = b->GetLinearVelocity();
                b->SetLinearVelocity(damping * wanted - h * accel);
                restores.push_back({b, (1.0f / damping) * (before + h * accel)});
            }
            if (e->force.x != 0 || e->force.y != 0) b->ApplyForceToCenter(e->force, true);
        }
        e->force.SetZero();
        e->moving = false;
        e->pending = false;
    }
    m.pending.clear();

    // Box2D clears applied forces after the step: they last one step.
    m.world.Step(h, 8, 3);

    for (const Restore& r : restores) r.body->SetLinearVelocity(r.velocity);
}

std::vector<ContactEvent> PhysicsWorld::takeContacts() {
    std::vector<ContactEvent> out;
    out.swap(impl_->events);
    return out;
}

Vec3 PhysicsWorld::gravity() const { return {0, -kGravity, 0}; }

}  // namespace tk
