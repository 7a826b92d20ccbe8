#include "geometry/unreached/DistanceQueries.h"

#include "geometry/TriangleTests.h"
#include "geometry/unreached/DistanceRoutines.h"

#include <cmath>
#include <initializer_list>

namespace {

// Below this |a00 a11 - a01^2| two linear components count as parallel; below it in absolute
// value the segment-triangle system counts as singular.
constexpr double ParallelMeasure = 1e-08;

// A vector in double precision: the products of two floats are exact there.
struct DVector {
    double x;
    double y;
    double z;

    explicit DVector(const C3DVector& v) : x(v.x), y(v.y), z(v.z) {}
    DVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    DVector operator-(const DVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
};

double DotD(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

enum class Domain { Line, Ray, Segment };

// The parameter of the domain that minimises a x^2 + 2 m x (a >= 0). A zero a comes only
// with a zero direction, whose m is 0 too: that component is its origin, x = 0.
double Minimise(Domain domain, double m, double a)
{
    if (domain == Domain::Line)
        return a == 0.0 ? 0.0 : -m / a;
    if (m >= 0.0)
        return 0.0;
    if (domain == Domain::Segment && -m >= a)
        return 1.0;
    return -m / a;
}

// The squared distance of o0 + s d0 and o1 + t d1 as a quadratic in (s, t).
struct Quadratic {
    double a00;
    double a01;
    double a11;
    double b0;
    double b1;
    double c;
    double det;

    Quadratic(double a00_, double a01_, double a11_, double b0_, double b1_, double c_)
        : a00(a00_), a01(a01_), a11(a11_), b0(b0_), b1(b1_), c(c_), det(std::fabs(a00 * a11 - a01 * a01))
    {
    }

    static Quadratic Of(const C3DVector& o0, const C3DVector& d0, const C3DVector& o1, const C3DVector& d1)
    {
        const DVector u0(d0);
        const DVector u1(d1);
        const DVector k = DVector(o0) - DVector(o1);
        return {DotD(u0, u0), -DotD(u0, u1), DotD(u1, u1), DotD(u0, k), -DotD(u1, k), DotD(k, k)};
    }

    double At(double s, double t) const
    {
        return std::fabs(s * (a00 * s + a01 * t + 2.0 * b0) + t * (a01 * s + a11 * t + 2.0 * b1) + c);
    }
};

struct Parameters {
    double s;
    double t;
};

// The minimum on the edge t = t0 of the domain, s free in its own domain.
Parameters OnEdgeOfT(const Quadratic& q, Domain first, double t0)
{
    return {Minimise(first, q.a01 * t0 + q.b0, q.a00), t0};
}

// The minimum on the edge s = s0, t free in its own domain.
Parameters OnEdgeOfS(const Quadratic& q, Domain second, double s0)
{
    return {s0, Minimise(second, q.a01 * s0 + q.b1, q.a11)};
}

// Where an unconstrained parameter, not yet divided by det, lies against its domain.
enum class Place { Below, Inside, Above };

Place Locate(Domain domain, double value, double det)
{
    if (domain != Domain::Line && value < 0.0)
        return Place::Below;
    if (domain == Domain::Segment && value > det)
        return Place::Above;
    return Place::Inside;
}

// Not parallel: the unconstrained minimum when it lies in the domain, else the minimum on the
// edge it lies beyond; beyond a corner, the edge of t when the quadratic falls from the corner
// along it into the domain.
Parameters SolveCrossing(const Quadratic& q, Domain first, Domain second)
{
    const double sNumerator = q.a01 * q.b1 - q.a11 * q.b0;
    const double tNumerator = q.a01 * q.b0 - q.a00 * q.b1;
    const Place sPlace = Locate(first, sNumerator, q.det);
    const Place tPlace = Locate(second, tNumerator, q.det);
    if (sPlace == Place::Inside && tPlace == Place::Inside) {
        const double inverse = 1.0 / q.det;
        return {sNumerator * inverse, tNumerator * inverse};
    }
    const double sEdge = sPlace == Place::Above ? 1.0 : 0.0;
    const double tEdge = tPlace == Place::Above ? 1.0 : 0.0;
    if (sPlace == Place::Inside)
        return OnEdgeOfT(q, first, tEdge);
    if (tPlace == Place::Inside)
        return OnEdgeOfS(q, second, sEdge);
    const double m = q.a01 * tEdge + q.b0;
    bool alongT = false;
    if (sPlace == Place::Below)
        alongT = m < 0.0;
    else if (tPlace == Place::Above)
        alongT = -m <= q.a00;
    else
        alongT = -m < q.a00;
    return alongT ? OnEdgeOfT(q, first, tEdge) : OnEdgeOfS(q, second, sEdge);
}

// Parallel components: every point of one overlap is as near as any other, so one parameter
// is fixed at an end and the other follows. A component of zero direction is its origin.
Parameters SolveParallel(const Quadratic& q, Domain first, Domain second)
{
    if (q.a00 == 0.0)
        return OnEdgeOfS(q, second, 0.0);
    if (q.a11 == 0.0 || first == Domain::Line)
        return OnEdgeOfT(q, first, 0.0);
    const bool sameWay = q.a01 <= 0.0;
    if (second == Domain::Ray)
        return sameWay && q.b0 >= 0.0 ? OnEdgeOfS(q, second, 0.0) : OnEdgeOfT(q, first, 0.0);
    if (first == Domain::Ray)
        return OnEdgeOfT(q, first, sameWay ? 1.0 : 0.0);
    // Two segments: from the end of the first that the second's start, or end, lies beyond.
    if (!sameWay) {
        if (q.b0 >= 0.0 || -q.b0 <= q.a00)
            return OnEdgeOfT(q, first, 0.0);
        const double m = q.a00 + q.b0;
        return {1.0, -m >= q.a01 ? 1.0 : -m / q.a01};
    }
    if (-q.b0 >= q.a00 || q.b0 <= 0.0)
        return OnEdgeOfT(q, first, 0.0);
    return {0.0, q.b0 >= -q.a01 ? 1.0 : -q.b0 / q.a01};
}

// Inline: the segment-triangle query runs it three times a pair, a tenth of its time as a call.
inline double Minimum(const Quadratic& q, Domain first, Domain second, float& s, float& t)
{
    const Parameters p = q.det < ParallelMeasure ? SolveParallel(q, first, second) : SolveCrossing(q, first, second);
    s = float(p.s);
    t = float(p.t);
    return q.At(p.s, p.t);
}

double SquaredDistanceToComponent(const C3DVector& p, const C3DVector& origin, const C3DVector& direction,
                                  Domain domain, float& t)
{
    const DVector w = DVector(p) - DVector(origin);
    const DVector d(direction);
    const double along = Minimise(domain, -DotD(d, w), DotD(d, d));
    t = float(along);
    const DVector off(w.x - along * d.x, w.y - along * d.y, w.z - along * d.z);
    return DotD(off, off);
}

// Edge k of a triangle as a segment: edge0 and edge1 from the origin, then the edge joining
// their ends.
C3DVector EdgeOrigin(const CTriangle& triangle, int k)
{
    return k == 2 ? triangle.origin + triangle.edge0 : triangle.origin;
}

C3DVector EdgeDirection(const CTriangle& triangle, int k)
{
    if (k == 0)
        return triangle.edge0;
    if (k == 1)
        return triangle.edge1;
    return triangle.edge1 - triangle.edge0;
}

// The triangle's parameters of the point at u along its edge k.
void OnTriangleEdge(int k, float u, float& s, float& t)
{
    s = k == 0 ? u : (k == 1 ? 0.0f : 1.0f - u);
    t = k == 0 ? 0.0f : u;
}

// The nearest candidate so far; a later one replaces it only when strictly nearer.
struct Nearest {
    double squared = 0.0;
    bool found = false;

    bool Offers(double candidate) const { return !found || candidate < squared; }
    void Take(double candidate)
    {
        squared = candidate;
        found = true;
    }
};

// The segment o + r d against the triangle b + s e0 + t e1 (with k = o - b), by the dot
// products of their vectors: the 3x3 system and every boundary candidate are made of them.
struct SegmentTriangleSystem {
    double dd;
    double de0;
    double de1;
    double e0e0;
    double e0e1;
    double e1e1;
    double dk;
    double e0k;
    double e1k;
    double kk;

    SegmentTriangleSystem(const C3DVector& origin, const C3DVector& direction, const CTriangle& triangle)
    {
        const DVector d(direction);
        const DVector e0(triangle.edge0);
        const DVector e1(triangle.edge1);
        const DVector k = DVector(origin) - DVector(triangle.origin);
        dd = DotD(d, d);
        de0 = DotD(d, e0);
        de1 = DotD(d, e1);
        e0e0 = DotD(e0, e0);
        e0e1 = DotD(e0, e1);
        e1e1 = DotD(e1, e1);
        dk = DotD(d, k);
        e0k = DotD(e0, k);
        e1k = DotD(e1, k);
        kk = DotD(k, k);
    }

    // The minimum of the quadratic in (r, s, t) when the system is regular and its solution
    // lies in the domain.
    bool Solve(double& squared, float& r, float& s, float& t) const
    {
        const double a00 = dd, a01 = -de0, a02 = -de1, a11 = e0e0, a12 = e0e1, a22 = e1e1;
        const double b0 = dk, b1 = -e0k, b2 = -e1k;
        const double c00 = a11 * a22 - a12 * a12;
        const double c01 = a02 * a12 - a01 * a22;
        const double c02 = a01 * a12 - a02 * a11;
        const double det = a00 * c00 + a01 * c01 + a02 * c02;
        if (std::fabs(det) < ParallelMeasure)
            return false;
        const double inverse = -1.0 / det;
        const double rr = (c00 * b0 + c01 * b1 + c02 * b2) * inverse;
        if (!(rr >= 0.0 && rr <= 1.0))
            return false;
        const double c11 = a00 * a22 - a02 * a02;
        const double c12 = a01 * a02 - a00 * a12;
        const double c22 = a00 * a11 - a01 * a01;
        const double ss = (c01 * b0 + c11 * b1 + c12 * b2) * inverse;
        const double tt = (c02 * b0 + c12 * b1 + c22 * b2) * inverse;
        if (!(ss >= 0.0 && tt >= 0.0 && ss + tt <= 1.0))
            return false;
        squared = std::fabs(rr * (a00 * rr + a01 * ss + a02 * tt + 2.0 * b0) +
                            ss * (a01 * rr + a11 * ss + a12 * tt + 2.0 * b1) +
                            tt * (a02 * rr + a12 * ss + a22 * tt + 2.0 * b2) + kk);
        r = float(rr);
        s = float(ss);
        t = float(tt);
        return true;
    }

    // The segment against edge k of the triangle (see EdgeOrigin), as two segments.
    Quadratic Edge(int k) const
    {
        if (k == 0)
            return {dd, -de0, e0e0, dk, -e0k, kk};
        if (k == 1)
            return {dd, -de1, e1e1, dk, -e1k, kk};
        // Along e1 - e0 from b + e0, where k becomes k - e0.
        return {dd, de0 - de1, e1e1 - 2.0 * e0e1 + e0e0, dk - de0, e0k - e1k + e0e1 - e0e0, kk - 2.0 * e0k + e0e0};
    }

    // Whether the segment's point at r falls inside the triangle seen along its normal. When
    // it falls outside, the triangle's nearest point to it lies on an edge, which the edge
    // candidates have measured already.
    bool IsOverTriangle(double r) const
    {
        const double d = -(e0k + r * de0);
        const double e = -(e1k + r * de1);
        const double det = e0e0 * e1e1 - e0e1 * e0e1;
        const double s = e0e1 * e - e1e1 * d;
        const double t = e0e1 * d - e0e0 * e;
        return det > 0.0 && s >= 0.0 && t >= 0.0 && s + t <= det;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// A point against a linear component
// ---------------------------------------------------------------------------------------

double GetSquaredDistancePointLine(const C3DVector& p, const C3DVector& origin, const C3DVector& direction, float& t)
{
    return SquaredDistanceToComponent(p, origin, direction, Domain::Line, t);
}

double GetSquaredDistancePointRay(const C3DVector& p, const C3DVector& origin, const C3DVector& direction, float& t)
{
    return SquaredDistanceToComponent(p, origin, direction, Domain::Ray, t);
}

double GetSquaredDistancePointSegment(const C3DVector& p, const C3DVector& origin, const C3DVector& direction, float& t)
{
    return SquaredDistanceToComponent(p, origin, direction, Domain::Segment, t);
}

// ---------------------------------------------------------------------------------------
// Two linear components
// ---------------------------------------------------------------------------------------

double GetSquaredDistanceLineLine(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                  const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Line, Domain::Line, s, t);
}

double GetSquaredDistanceLineRay(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                 const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Line, Domain::Ray, s, t);
}

double GetSquaredDistanceLineSegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                     const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Line, Domain::Segment, s, t);
}

double GetSquaredDistanceRayRay(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Ray, Domain::Ray, s, t);
}

double GetSquaredDistanceRaySegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                    const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Ray, Domain::Segment, s, t);
}

double GetSquaredDistanceSegmentSegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                        const C3DVector& direction1, float& s, float& t)
{
    return Minimum(Quadratic::Of(origin0, direction0, origin1, direction1), Domain::Segment, Domain::Segment, s, t);
}

// ---------------------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------------------

double GetSquaredDistanceSegmentTriangle(const C3DVector& origin, const C3DVector& direction, const CTriangle& triangle,
                                         float& r, float& s, float& t)
{
    const SegmentTriangleSystem system(origin, direction, triangle);
    double squared = 0.0;
    if (system.Solve(squared, r, s, t))
        return squared;

    // The minimum lies on the boundary: the triangle's edges against the segment, then the
    // segment's ends against the triangle.
    Nearest nearest;
    for (int k = 0; k < 3; ++k) {
        float onSegment = 0.0f;
        float onEdge = 0.0f;
        const double candidate = Minimum(system.Edge(k), Domain::Segment, Domain::Segment, onSegment, onEdge);
        if (!nearest.Offers(candidate))
            continue;
        nearest.Take(candidate);
        r = onSegment;
        OnTriangleEdge(k, onEdge, s, t);
    }
    for (const float end : {0.0f, 1.0f}) {
        if (!system.IsOverTriangle(end))
            continue;
        float endS = 0.0f;
        float endT = 0.0f;
        const double candidate = GetPointTriangleDistanceSquared(origin + direction * end, triangle, endS, endT);
        if (!nearest.Offers(candidate))
            continue;
        nearest.Take(candidate);
        r = end;
        s = endS;
        t = endT;
    }
    return nearest.squared;
}

double GetSquaredDistanceTriangleTriangle(const CTriangle& triangle0, const CTriangle& triangle1, float& s0, float& t0,
                                          float& s1, float& t1)
{
    Nearest nearest;
    // The edges of each triangle against the other: u on the edge, (s, t) on the other.
    for (int k = 0; k < 3; ++k) {
        float u = 0.0f;
        float s = 0.0f;
        float t = 0.0f;
        const double candidate = GetSquaredDistanceSegmentTriangle(EdgeOrigin(triangle0, k),
                                                                   EdgeDirection(triangle0, k), triangle1, u, s, t);
        if (!nearest.Offers(candidate))
            continue;
        nearest.Take(candidate);
        OnTriangleEdge(k, u, s0, t0);
        s1 = s;
        t1 = t;
    }
    for (int k = 0; k < 3; ++k) {
        float u = 0.0f;
        float s = 0.0f;
        float t = 0.0f;
        const double candidate = GetSquaredDistanceSegmentTriangle(EdgeOrigin(triangle1, k),
                                                                   EdgeDirection(triangle1, k), triangle0, u, s, t);
        if (!nearest.Offers(candidate))
            continue;
        nearest.Take(candidate);
        OnTriangleEdge(k, u, s1, t1);
        s0 = s;
        t0 = t;
    }
    return nearest.squared;
}

void GetClosestPointsSegmentTriangle(C3DVector& onSegment, C3DVector& onTriangle, const C3DVector& p0,
                                     const C3DVector& p1, const C3DVector& a, const C3DVector& b, const C3DVector& c)
{
    const CLinearComponent segment{p0, p1 - p0};
    const CTriangle triangle(a, b - a, c - a);
    float r = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
    DistanceSegmentTriangle(segment, triangle, &r, &s, &t);
    onSegment = p0 + segment.direction * r;
    onTriangle = a + triangle.edge0 * s + triangle.edge1 * t;
}

bool TestLineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                      const C3DVector& v2, std::uint32_t accept)
{
    return IntersectLineTriangle(p0, p1, v0, v1, v2, accept).flags != 0;
}

bool TestSegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                         const C3DVector& v2, std::uint32_t accept)
{
    return IntersectRayTriangle(p0, p1, v0, v1, v2, accept).flags != 0;
}
