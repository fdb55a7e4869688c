// Small value types shared by the whole engine layer.
#pragma once
#include <cmath>
#include <cstdint>

namespace tk {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    static Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
};

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A rotation as a unit quaternion; Euler angles are in degrees and are
// applied in the order z, x, y (roll first), so a 2D rotation is plain z.
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    static Quat fromEuler(const Vec3& degrees);
    Vec3 toEuler() const;  // degrees, each in [0, 360)
    Quat operator*(const Quat& o) const;
    Vec3 rotate(const Vec3& v) const;
    Quat inverse() const { return {w, -x, -y, -z}; }
};

// A linear map of space, rows first.
struct Mat3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    static Mat3 rotation(const Quat& q);
    static Mat3 diagonal(const Vec3& d);
    Mat3 operator*(const Mat3& o) const;
    Vec3 operator*(const Vec3& v) const;
    Mat3 transposed() const;
};

}  // namespace tk
