/*
 * Rotation and transform arithmetic for the scene: quaternions built from degrees and turned back
 * into angles, and column-major 4×4 matrices built from them. Products apply their right-hand
 * operand first, for quaternions and matrices alike, so swapping operands changes the result. The
 * matrix code treats transforms as affine and never divides by w.
 */
#include "platform/core/math.h"

namespace engine {

namespace {

float wrapDegrees(float d) {
    // fmod keeps the sign of d, so -90 stays -90 here and becomes 270 below.
    float r = std::fmod(d, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this brings it back
    // to 0.
    if (r >= 360.0f) {
        r -= 360.0f;
    }
    return r;
}
}  // namespace

// The axis must have unit length, or the result is not a unit quaternion and rotating with it
// distorts lengths.
Quat Quat::angleAxis(float angleDeg, Vec3 axis) {
    float half = angleDeg * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 d) {
    // Pure z rotations are the common case; keep them exact.
    if (d.x == 0 && d.y == 0) {
        return angleAxis(d.z, {0, 0, 1});
    }
    // Applied to a vector, this turns about z first, then x, then y; eulerAngles relies on the
    // same order.
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 Quat::eulerAngles() const {
    // Inverse of y * x * z composition.
    float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    // Near x = ±90 the y and z turns share one axis and can't be told apart, so z becomes 0 and y
    // takes the whole turn: euler (90, 30, 10) comes back as about (90, 20, 0). The branch also
    // keeps a sine rounded past 1 away from asin.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ey = -ey;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q * v * conjugate(q) into two cross products, which holds only for a unit q.
Vec3 operator*(Quat q, Vec3 v) {
    if (q.x == 0 && q.y == 0 && q.z == 0) {
        return v;
    }
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * q.w + Vec3::cross(u, t);
}

// Scales first, then rotates, then moves: the columns are the rotated, scaled axes, with the
// translation in m[12] to m[14].
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    const Vec3 x = q * Vec3{s.x, 0, 0};
    const Vec3 y = q * Vec3{0, s.y, 0};
    const Vec3 z = q * Vec3{0, 0, s.z};
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves the translation out, as suits directions and offsets.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            }
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

Mat4 Mat4::inverseAffine() const {
    // Inverse of the 3×3 part by cofactors, then the translation carried through it.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A zero scale on one axis flattens space and has no inverse, so the caller gets a default
    // Mat4.
    if (det == 0 || !std::isfinite(det)) {
        return {};
    }
    const float k = 1.0f / det;
    Mat4 r;
    r.m[0] = (e * i - f * h) * k;
    r.m[4] = (c * h - b * i) * k;
    r.m[8] = (b * f - c * e) * k;
    r.m[1] = (f * g - d * i) * k;
    r.m[5] = (a * i - c * g) * k;
    r.m[9] = (c * d - a * f) * k;
    r.m[2] = (d * h - e * g) * k;
    r.m[6] = (b * g - a * h) * k;
    r.m[10] = (a * e - b * d) * k;
    // Undoing p → A·p + t gives A⁻¹·p − A⁻¹·t: with scale 2 and offset 6, the inverse scales by
    // 0.5 and moves by -3.
    const Vec3 t = r.transformVector({m[12], m[13], m[14]});
    r.m[12] = -t.x, r.m[13] = -t.y, r.m[14] = -t.z;
    return r;
}

}  // namespace engine
