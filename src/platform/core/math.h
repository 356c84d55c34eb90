#pragma once
// Small value types for positions, rotations and colours. Single precision,
// like the physics engines and the stored scene data; y is up; angles at this
// surface are degrees.

#include <cmath>
#include <numbers>

namespace engine {

// Degrees to radians and back, in single precision: the one conversion of the engine, so a
// rotation written in degrees reads back the same wherever it is turned into radians.
inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float sqrLength() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    // Component-wise product and quotient; a zero divisor leaves that component at 0.
    static Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vec3 divide(Vec3 a, Vec3 b) {
        return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0, b.z != 0 ? a.z / b.z : 0};
    }
    static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    Vec2 xy() const { return {x, y}; }
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
};

// A unit quaternion. Euler angles follow the z, then x, then y convention used
// by the scene data, so a 2D rotation is the z angle alone.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat identity() { return {}; }
    // From Euler angles in degrees, applied z first, then x, then y.
    static Quat euler(Vec3 degrees);
    static Quat euler(float xDeg, float yDeg, float zDeg) { return euler({xDeg, yDeg, zDeg}); }
    // Rotation by angleDeg degrees about a unit axis.
    static Quat angleAxis(float angleDeg, Vec3 axis);
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    friend Quat operator*(Quat a, Quat b);
    friend Vec3 operator*(Quat q, Vec3 v);
    friend bool operator==(Quat a, Quat b) = default;
};

// A 4×4 affine matrix, column-major (m[col * 4 + row]); points are columns, so a * b applies b
// first.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Mat4 trs(Vec3 translation, Quat rotation, Vec3 scale);
    float at(int row, int col) const { return m[col * 4 + row]; }
    Vec3 transformPoint(Vec3 p) const;
    // Rotates and scales a direction, without the translation.
    Vec3 transformVector(Vec3 v) const;
    // The inverse of an affine matrix; a singular one gives the identity.
    Mat4 inverseAffine() const;
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    friend bool operator==(const Mat4& a, const Mat4& b) = default;
};

}  // namespace engine
