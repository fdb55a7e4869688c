// Box2D behind a small interface that knows nothing of scene objects: bodies
// are numbered, and the scene syncs transforms in and out around each step.
// Positions, sizes, velocities, forces and gravity are in canvas pixels
// (y up); Box2D runs in metres at kPixelsPerMetre.
//
// Kinds of body:
//  - Dynamic: has mass and gravity scale, moved by the simulation.
//  - Driven:  follows a transform set by code (setTransform before every
//             step); never moved by gravity or collisions. A trigger
//             collider of this kind still gets contacts with any collider,
//             a driven one included; a solid one blocks dynamic bodies.
//
// Contacts (begin/end) are queued during the step, also those that Box2D
// reports from inside setEnabled/destroyBody, and handed out by
// takeContacts(), never from inside a Box2D callback.
#pragma once
#include <memory>
#include <vector>

#include "platform/body_settings.h"
#include "platform/math.h"

namespace tk {

// A dynamic body's settings come from its object's body part unchanged.
struct BodyDef : BodySettings {
    enum class Shape { Box, Circle } shape = Shape::Box;
    float w = 10, h = 10;  // box size; circle diameter is w
    bool trigger = false;
    bool dynamic = false;  // false: driven by the transform
    float angularDamping = 0.05f;
    Vec3 position;    // centre
    float angle = 0;  // degrees, counter-clockwise
};

struct ContactEvent {
    int a = -1, b = -1;  // body ids
    bool begin = true;   // false: the contact ended
};

class PhysicsWorld {
public:
    static constexpr float kPixelsPerMetre = 100.0f;
    static constexpr float kStep = 1.0f / 50.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int createBody(const BodyDef& def);  // returns an id >= 0
    void destroyBody(int id);
    bool exists(int id) const;
    void setEnabled(int id, bool enabled);

    // Driven bodies: place them; dynamic bodies: teleport them.
    void setTransform(int id, Vec3 position, float angleDegrees);
    Vec3 position(int id) const;
    float angle(int id) const;
    Vec3 velocity(int id) const;
    void setVelocity(int id, Vec3 v);
    // Applied during the next step only: velocity change = force * step / mass.
    void addForce(int id, Vec3 force);
    // Reached at the next step, unless a solid collider is in the way.
    void movePosition(int id, Vec3 target);
    void setGravityScale(int id, float scale);
    // Keeps the velocity: only what a later push or collision does changes.
    void setMass(int id, float mass);
    float mass(int id) const;

    void step();  // one fixed step of kStep seconds
    std::vector<ContactEvent> takeContacts();

    // Gravity is (0, -9.81) canvas units per second squared.
    Vec3 gravity() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tk
