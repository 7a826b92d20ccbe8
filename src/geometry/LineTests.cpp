#include "geometry/LineTests.h"

#include "geometry/Clamp.h"

#include <algorithm>
#include <cmath>

namespace {

// The closest pair found so far among the end-point candidates of two segments.
struct ClosestPair {
    C3DVector onA;
    C3DVector onB;
    float squared = -1.0f;

    // Only a strictly nearer pair replaces the current one.
    void Offer(const C3DVector& a, const C3DVector& b)
    {
        const float candidate = (b - a).LengthSquared();
        if (squared >= 0.0f && !(candidate < squared))
            return;
        onA = a;
        onB = b;
        squared = candidate;
    }
};

// The point of the segment from start along the unit direction, clamped to [0, length].
C3DVector AlongSegment(const C3DVector& start, const C3DVector& unit, float length, const C3DVector& p)
{
    return start + unit * Clamp(Dot(p - start, unit), 0.0f, length);
}

// Which parameter of one segment the projections of the other's ends (p0, p1) fix: 0 or
// length when both lie beyond the same end, the middle when they straddle it, else open.
bool FixParameter(float& parameter, float p0, float p1, float length)
{
    if (p0 <= 0.0f && p1 <= 0.0f) {
        parameter = 0.0f;
        return true;
    }
    if (p0 >= length && p1 >= length) {
        parameter = length;
        return true;
    }
    if ((p0 <= 0.0f && p1 >= length) || (p1 <= 0.0f && p0 >= length)) {
        parameter = length / 2.0f;
        return true;
    }
    return false;
}

// The point at parameter of a segment, snapped to its ends outside [0, length].
C3DVector OnSegment(const C3DVector& start, const C3DVector& end, const C3DVector& unit, float length, float parameter)
{
    if (parameter <= 0.0f)
        return start;
    if (parameter >= length)
        return end;
    return start + unit * parameter;
}

// Segments whose unit directions rounded to |c| > 1: one is projected on the other.
void ClosestPointsOfParallelSegments(C3DVector& onA, C3DVector& onB, const C3DVector& a0, const C3DVector& a1,
                                     const C3DVector& u1, float len1, const C3DVector& b0, const C3DVector& b1,
                                     const C3DVector& u2, float len2, float c)
{
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    const float p0 = Dot(a0 - b0, u2);
    const float p1 = p0 + sign * len1;
    const float q0 = Dot(b0 - a0, u1);
    const float q1 = q0 + sign * len2;
    float s = 0.0f;
    float t = 0.0f;
    const bool tKnown = FixParameter(t, p0, p1, len2);
    const bool sKnown = FixParameter(s, q0, q1, len1);
    if (sKnown && !tKnown) {
        t = sign * s + p0;
    } else if (tKnown && !sKnown) {
        s = sign * t + q0;
    } else if (!sKnown && !tKnown) {
        // A partial overlap: the middle of the overlap on segment A.
        if (q0 < 0.0f)
            s = q1 / 2.0f;
        else if (q0 > len1)
            s = (q1 + len1) / 2.0f;
        else if (q1 < 0.0f)
            s = q0 / 2.0f;
        else
            s = (q0 + len1) / 2.0f;
        t = sign * s + p0;
    }
    onA = OnSegment(a0, a1, u1, len1, s);
    onB = OnSegment(b0, b1, u2, len2, t);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Closest points and distances
// ---------------------------------------------------------------------------------------

C3DVector GetClosestPointOnLine(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    const C3DVector direction = b - a;
    const float squaredLength = direction.LengthSquared();
    // Two equal points make no line; the point itself keeps the distances finite.
    if (squaredLength == 0.0f)
        return a;
    return a + direction * (Dot(p - a, direction) / squaredLength);
}

C3DVector GetClosestPointOnLineDir(const C3DVector& l, const C3DVector& n, const C3DVector& p)
{
    const float squaredLength = Dot(n, n);
    if (squaredLength == 0.0f)
        return l;
    return l + n * (Dot(p - l, n) / squaredLength);
}

CSegmentPoint ClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    const C3DVector direction = b - a;
    const float length = direction.Length();
    if (length == 0.0f)
        return {a, 0.0f};
    const C3DVector unit = C3DVector::DivideByScalar(length, direction);
    const float along = Dot(p - a, unit);
    return {a + unit * std::clamp(along, 0.0f, length), along / length};
}

C3DVector GetClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return ClosestPointOnSegment(p, a, b).point;
}

C3DVector GetClosestPointOnPlane(const C3DVector& p, const C3DVector& n, float d)
{
    const float squaredLength = Dot(n, n);
    if (squaredLength == 0.0f)
        return p;
    // Through a point of the plane on the first axis the normal is not parallel to.
    C3DVector onPlane;
    if (n.x != 0.0f)
        onPlane = C3DVector(d / n.x, 0.0f, 0.0f);
    else if (n.y != 0.0f)
        onPlane = C3DVector(0.0f, d / n.y, 0.0f);
    else
        onPlane = C3DVector(0.0f, 0.0f, d / n.z);
    return p - n * (Dot(p - onPlane, n) / squaredLength);
}

float GetPointLineDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (GetClosestPointOnLine(p, a, b) - p).Length();
}

float GetPointLineDistanceSquared(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (GetClosestPointOnLine(p, a, b) - p).LengthSquared();
}

float GetPointSegmentDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (GetClosestPointOnSegment(p, a, b) - p).Length();
}

float GetPointSegmentDistanceSquared(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (GetClosestPointOnSegment(p, a, b) - p).LengthSquared();
}

void GetClosestPointsOfLines(C3DVector& onA, C3DVector& onB, const C3DVector& a0, const C3DVector& a1,
                             const C3DVector& b0, const C3DVector& b1)
{
    const C3DVector dA = a0 - a1;
    const C3DVector dB = b0 - b1;
    const C3DVector n = Cross(dA, dB);
    if (n.LengthSquared() <= 1.1920928955078125e-07f) {
        onA = a0;
        onB = a0;
        return;
    }
    // Each line crosses the plane that holds the other line and the common perpendicular.
    onB = IntersectLinePlane(b0, b1, Cross(dA, n), a0).point;
    onA = IntersectLinePlane(a0, a1, Cross(dB, n), b0).point;
}

void GetClosestPointsOfSegments(C3DVector& onA, C3DVector& onB, const C3DVector& a0, const C3DVector& a1,
                                const C3DVector& b0, const C3DVector& b1)
{
    const float len1 = (a1 - a0).Length();
    const float len2 = (b1 - b0).Length();
    // A zero-length segment is its point.
    if (len1 == 0.0f) {
        onA = a0;
        onB = GetClosestPointOnSegment(a0, b0, b1);
        return;
    }
    if (len2 == 0.0f) {
        onA = GetClosestPointOnSegment(b0, a0, a1);
        onB = b0;
        return;
    }
    const C3DVector u1 = C3DVector::DivideByScalar(len1, a1 - a0);
    const C3DVector u2 = C3DVector::DivideByScalar(len2, b1 - b0);
    const C3DVector w = b0 - a0;
    const float c = Dot(u1, u2);
    if (std::fabs(c) > 1.0f) {
        ClosestPointsOfParallelSegments(onA, onB, a0, a1, u1, len1, b0, b1, u2, len2, c);
        return;
    }

    ClosestPair best;
    const float denominator = 1.0f - c * c;
    if (denominator == 0.0f) {
        // Exactly parallel: the lines have no single closest pair, so every end is a candidate.
        best.Offer(a0, AlongSegment(b0, u2, len2, a0));
        best.Offer(a1, AlongSegment(b0, u2, len2, a1));
        best.Offer(AlongSegment(a0, u1, len1, b0), b0);
        best.Offer(AlongSegment(a0, u1, len1, b1), b1);
        onA = best.onA;
        onB = best.onB;
        return;
    }
    const float s = Dot(w, u1 - u2 * c) / denominator;
    const float t = -Dot(w, u2 - u1 * c) / denominator;
    if (s >= 0.0f && s <= len1 && t >= 0.0f && t <= len2) {
        onA = a0 + u1 * s;
        onB = b0 + u2 * t;
        return;
    }
    if (s < 0.0f)
        best.Offer(a0, AlongSegment(b0, u2, len2, a0));
    else if (s > len1)
        best.Offer(a1, AlongSegment(b0, u2, len2, a1));
    if (t < 0.0f)
        best.Offer(AlongSegment(a0, u1, len1, b0), b0);
    else if (t > len2)
        best.Offer(AlongSegment(a0, u1, len1, b1), b1);
    onA = best.onA;
    onB = best.onB;
}

// ---------------------------------------------------------------------------------------
// Crossings of planes
// ---------------------------------------------------------------------------------------

CPointResult IntersectLinePlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, const C3DVector& q)
{
    const C3DVector d = p0 - p1;
    const float along = Dot(n, d);
    if (along == 0.0f)
        return {p0, false};
    return {p0 + d * (Dot(n, q - p0) / along), true};
}

CPointResult IntersectLinePlaneEq(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d)
{
    const C3DVector direction = p1 - p0;
    const float along = Dot(n, direction);
    if (std::fabs(along) <= 0.001f)
        return {p0, false};
    return {p0 + direction * ((d - Dot(n, p0)) / along), true};
}

CPointResult IntersectSegmentPlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, const C3DVector& q)
{
    const float s0 = Dot(n, p0 - q);
    const float s1 = Dot(n, p1 - q);
    if (s0 * s1 >= 0.0f)
        return {p0, false};
    return IntersectLinePlane(p0, p1, n, q);
}

CPointResult IntersectSegmentPlaneEq(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d)
{
    const float s0 = Dot(n, p0) - d;
    const float s1 = Dot(n, p1) - d;
    if (s0 * s1 >= 0.0f)
        return {p0, false};
    return IntersectLinePlaneEq(p0, p1, n, d);
}
