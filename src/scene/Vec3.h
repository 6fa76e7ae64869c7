#pragma once
// Vec3: three floats used for points, directions, normals and RGB colours (x = red,
// y = green, z = blue, each 0..1), and the few operations every other part builds on.
// Matrices elsewhere are 16 floats in column-major order: element (row r, column c)
// is at index c * 4 + r.

#include <cmath>

namespace vistrel {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    constexpr Vec3& operator+=(Vec3 other) { x += other.x; y += other.y; z += other.z; return *this; }
    constexpr Vec3& operator-=(Vec3 other) { x -= other.x; y -= other.y; z -= other.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // No guard against s == 0: callers guarantee a non-zero divisor where it matters.
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
constexpr Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vec3 operator/(Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }

// Componentwise product (colour modulation).
constexpr Vec3 Multiply(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(Vec3 v) { return std::sqrt(v.x * v.x + (v.y * v.y + v.z * v.z)); }

// Makes v unit length and returns true; leaves v unchanged and returns false only when
// its length is exactly 0 (no epsilon: a tiny vector is still normalised).
// The length is taken in double precision, so even (0, 0, 1e-30), whose squares
// underflow in float, normalises.
inline bool Normalize(Vec3& v) {
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + (y * y + z * z));
    if (length == 0.0) return false;
    v.x = static_cast<float>(x / length);
    v.y = static_cast<float>(y / length);
    v.z = static_cast<float>(z / length);
    return true;
}

// The point m * (v, 1) for a column-major 4 x 4 matrix.
inline Vec3 TransformPoint(const float m[16], Vec3 v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

inline constexpr double kDegreesToRadians = 0.0174532925199433; // pi / 180
inline constexpr double kRadiansToDegrees = 57.2957795130823;   // 180 / pi

} // namespace vistrel
