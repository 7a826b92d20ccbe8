#pragma once

#include <cmath>

// A 3D vector of floats; the value type of every 3D computation of the engine.
class C3DVector {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr C3DVector() = default;
    constexpr C3DVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr C3DVector operator+(const C3DVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr C3DVector operator-(const C3DVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr C3DVector operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr C3DVector& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const C3DVector&) const = default;

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // v times (1 / s): the reciprocal is rounded to a float before the products.
    static C3DVector DivideByScalar(float s, const C3DVector& v)
    {
        const float inverse = 1.0f / s;
        return v * inverse;
    }
};

constexpr float Dot(const C3DVector& a, const C3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr C3DVector Cross(const C3DVector& a, const C3DVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Not guarded against the zero vector.
inline C3DVector Normalize(const C3DVector& v) { return C3DVector::DivideByScalar(v.Length(), v); }
