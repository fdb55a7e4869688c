/*
 * Runs the physics world in fixed steps and carries state between it and the scene. Every step
 * pushes the scene's changes into the bodies, simulates, pulls the dynamic bodies' motion back and
 * then reports contacts, so handlers see objects where the step left them. The collider remembers
 * the transform of the last exchange, which is how a move made by code is told from one made by
 * the simulation. `bodies_` leads from a body id back to its object until that object leaves.
 */
#include "platform/physics_sync.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/scene/scene.h"

namespace tk {

namespace {
// Measures where the turned x axis points in the canvas plane, in degrees from -180 to 180. An
// object turned by 180 about y therefore gives 180, even with Euler z at 0.
float zAngle(const Object& o) {
    Vec3 ax = o.rotation().rotate({1, 0, 0});
    return std::atan2(ax.y, ax.x) * 180.0f / 3.14159265358979f;
}
}  // namespace

void PhysicsSync::syncBodies() {
    scene_.forEachObject([&](Object& o) {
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
            // A mirrored object has a negative scale, hence the absolute value: size 100 at scale
            // -0.5 makes 50.
            d.w = std::max(1.0f, std::fabs(size.x * s.x));
            d.h = std::max(1.0f, std::fabs(size.y * s.y));
            d.trigger = c->trigger;
            if (Body* b = o.body()) {
                d.dynamic = true;
                static_cast<BodySettings&>(d) = *b;
            }
            d.position = pos;
            d.angle = angle;
            c->bodyId = physics_.createBody(d);
            // Without this the comparison further down would take the new body for one that code
            // has moved.
            c->lastSynced = pos;
            c->lastSyncedAngle = angle;
            c->bodyEnabled = true;
            bodies_[c->bodyId] = o.handle();
        }
        if (c->bodyEnabled != active) {
            physics_.setEnabled(c->bodyId, active);
            c->bodyEnabled = active;
        }
        // Requests on a hidden body keep their flags and go out once it is shown again.
        if (!active) return;
        Body* b = o.body();
        if (!b) {
            physics_.setTransform(c->bodyId, pos, angle);
            return;
        }
        // Code moved a physics body: it jumps there.
        if ((pos - c->lastSynced).sqrMagnitude() > 1e-6f ||
            std::fabs(std::remainder(angle - c->lastSyncedAngle, 360.0f)) > 1e-3f) {
            // The limits are 0.001 pixel (squared above) and 0.001 degree. The remainder treats
            // -180 and 180 as the same angle.
            physics_.setTransform(c->bodyId, pos, angle);
            c->lastSynced = pos;
            c->lastSyncedAngle = angle;
        }
        if (b->setVelocityRequested) physics_.setVelocity(c->bodyId, b->velocity);
        if (b->gravityScaleDirty) physics_.setGravityScale(c->bodyId, b->gravityScale);
        if (b->massDirty) physics_.setMass(c->bodyId, b->mass);
        if (b->hasForce) physics_.addForce(c->bodyId, b->force);
        if (b->hasTarget) physics_.movePosition(c->bodyId, b->target);
        // Cleared at every step, so a force counts once even when one frame runs several steps.
        b->setVelocityRequested = b->gravityScaleDirty = b->massDirty = b->hasForce = b->hasTarget = false;
        b->force = {};
    });
}

void PhysicsSync::pullDynamicBodies() {
    scene_.forEachObject([&](Object& o) {
        Collider* c = o.collider();
        Body* b = o.body();
        if (!c || !b || c->bodyId < 0 || !c->bodyEnabled) return;
        Vec3 p = physics_.position(c->bodyId);
        p.z = o.position().z;
        o.setPosition(p);
        if (!b->fixedRotation) {
            // Only the turn the simulation made, about the canvas normal:
            // writing its angle into Euler z would flip a mirrored object.
            float turn = physics_.angle(c->bodyId) - c->lastSyncedAngle;
            turn = std::remainder(turn, 360.0f);
            // Multiplying from the left turns the object about the world's z axis, whatever its
            // own tilt.
            if (std::fabs(turn) > 1e-4f) o.setRotation(Quat::fromEuler({0, 0, turn}) * o.rotation());
        }
        b->velocity = physics_.velocity(c->bodyId);
        // Read back instead of storing `p`: rounding on the way through the parents' transforms
        // would otherwise look like a move by code at the next step.
        c->lastSynced = o.position();
        c->lastSyncedAngle = zAngle(o);
    });
}

void PhysicsSync::deliverContacts() {
    for (auto& ev : physics_.takeContacts()) {
        auto ia = bodies_.find(ev.a), ib = bodies_.find(ev.b);
        if (ia == bodies_.end() || ib == bodies_.end()) continue;
        // Handles, not places in the map: a handler that destroys an object
        // takes its body, and its entry, away at once.
        const ObjectHandle pair[2] = {ia->second, ib->second};
        // Resolved afresh for each side, since the first side's handlers may destroy either
        // object. Only the receiver has to be shown, so the end of a contact still reaches the
        // partner of an object just hidden.
        for (int side = 0; side < 2; ++side) {
            Object* self = pair[side].get();
            Object* other = pair[1 - side].get();
            // A dying object takes part in no report, to or from it.
            if (!self || !other || !self->activeInHierarchy() || self->destroyRequested() || other->destroyRequested())
                continue;
            for (auto* c : self->componentSnapshot()) {
                if (ev.begin) c->onContactBegin(*other);
                else c->onContactEnd(*other);
            }
        }
    }
}

void PhysicsSync::advance(float scaledDeltaTime) {
    // The rest carries over: a frame of 0.05 s runs two steps of 0.02 and leaves about 0.01 for
    // the next.
    clock_ += scaledDeltaTime;
    // Reports from hiding objects since the last step wait for the next one.
    while (clock_ >= PhysicsWorld::kStep) {
        clock_ -= PhysicsWorld::kStep;
        syncBodies();
        physics_.step();
        ++steps_;
        pullDynamicBodies();
        deliverContacts();
    }
}

// The contact ends that destroyBody queues name an id no longer in `bodies_`, so deliverContacts
// drops them. Resetting the id to -1 makes a second call do nothing.
void PhysicsSync::objectLeaving(Object& o) {
    if (Collider* c = o.collider(); c && c->bodyId >= 0) {
        physics_.destroyBody(c->bodyId);
        bodies_.erase(c->bodyId);
        c->bodyId = -1;
    }
}

}  // namespace tk
