#pragma once

#include "foundation/Vector.h"

#include <cstdint>

// The answers of the geometry queries, returned by value. A query that finds nothing puts
// its first input point in the point fields with found false or flags 0: callers test
// found or flags, never the point.

// Contact flags: a side (front, back) or-ed with a kind (edge, face, vertex), or a state.
constexpr std::uint32_t HIT_FRONT = 1; // on the side the face normal points to
constexpr std::uint32_t HIT_BACK = 2;
constexpr std::uint32_t HIT_EDGE = 4;
constexpr std::uint32_t HIT_FACE = 8;
constexpr std::uint32_t HIT_VERTEX = 16;
constexpr std::uint32_t HIT_INSIDE = 32;   // the moving body starts inside the other one
constexpr std::uint32_t HIT_OVERLAP = 128; // a moving sphere already overlaps at its start

// Accept bits of the face and box queries: the sides, and the kinds of contact, allowed.
constexpr std::uint32_t AcceptFront = 1;
constexpr std::uint32_t AcceptBack = 2;
constexpr std::uint32_t AcceptEdges = 4;
constexpr std::uint32_t AcceptFaces = 8;

// One point and whether it exists.
struct CPointResult {
    C3DVector point;
    bool found = false;

    constexpr CPointResult() = default;
    constexpr CPointResult(const C3DVector& point_, bool found_) : point(point_), found(found_) {}
};

// One contact point and its kind.
struct CPointHit {
    C3DVector point;
    std::uint32_t flags = 0;

    constexpr CPointHit() = default;
    constexpr CPointHit(const C3DVector& point_, std::uint32_t flags_) : point(point_), flags(flags_) {}
};

// Two points and whether they exist.
struct CSegmentResult {
    C3DVector first;
    C3DVector second;
    bool found = false;

    constexpr CSegmentResult() = default;
    constexpr CSegmentResult(const C3DVector& first_, const C3DVector& second_, bool found_)
        : first(first_), second(second_), found(found_)
    {
    }
};

// Two points (a sphere centre and its contact point) and the contact kind.
struct CSegmentHit {
    C3DVector first;
    C3DVector second;
    std::uint32_t flags = 0;

    constexpr CSegmentHit() = default;
    constexpr CSegmentHit(const C3DVector& first_, const C3DVector& second_, std::uint32_t flags_)
        : first(first_), second(second_), flags(flags_)
    {
    }
};

// Vertices origin, origin + edge0 and origin + edge1; its points are
// origin + s edge0 + t edge1 with s, t >= 0 and s + t <= 1.
struct CTriangle {
    C3DVector origin;
    C3DVector edge0;
    C3DVector edge1;

    constexpr CTriangle() = default;
    constexpr CTriangle(const C3DVector& origin_, const C3DVector& edge0_, const C3DVector& edge1_)
        : origin(origin_), edge0(edge0_), edge1(edge1_)
    {
    }
};

// A value and whether it counts.
struct CFloatResult {
    float value = 0.0f;
    bool found = false;

    constexpr CFloatResult() = default;
    constexpr CFloatResult(float value_, bool found_) : value(value_), found(found_) {}
};
