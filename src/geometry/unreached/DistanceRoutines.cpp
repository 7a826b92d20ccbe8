/*
 * Finds the distance between pairs of points, lines, rays, segments and triangles by minimising
 * the squared distance as a quadratic in the parameters of the two closest points. Two linear
 * components go through Solve, which builds the quadratic, deals with components of no length,
 * applies the case rule for that pair of kinds and measures the result. A point against a triangle
 * is settled by the region its projection falls in. A segment against a triangle solves for all
 * three parameters at once and, outside the domain, compares edge and end candidates from the
 * other two queries. Parameters come back through pointers that must be valid.
 */
#include "geometry/unreached/DistanceRoutines.h"

#include <cmath>
#include <limits>

namespace {

// Compared with a c - b^2, which for unit directions is the squared sine of the angle between
// them, so those count as parallel below a sine of about 0.003.
constexpr double ParallelDeterminant = 1e-05f;
// Squared lengths and determinants below this are taken as zero: dividing by them would give
// no finite parameter.
constexpr double Vanishing = std::numeric_limits<float>::min();

// One factor is widened before each multiplication, so the product of two floats is exact and
// rounding enters with the additions alone.
double DotD(const C3DVector& p, const C3DVector& q)
{
    return double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z;
}

double Square(double v) { return v * v; }

// The distance between two points given as origin + factor times directions, in double.
double Distance(const C3DVector& p0, const C3DVector& d0, float u0, const C3DVector& p1, const C3DVector& d1, float u1)
{
    return std::sqrt(Square(double(p0.x) + u0 * double(d0.x) - p1.x - u1 * double(d1.x)) +
                     Square(double(p0.y) + u0 * double(d0.y) - p1.y - u1 * double(d1.y)) +
                     Square(double(p0.z) + u0 * double(d0.z) - p1.z - u1 * double(d1.z)));
}

double Distance(const C3DVector& p, const CTriangle& tri, float s, float t)
{
    const C3DVector zero;
    const C3DVector q = tri.origin + tri.edge0 * s;
    return Distance(p, zero, 0, q, tri.edge1, t);
}

enum class Range { Line, Ray, Segment };

// The quadratic form of the squared distance between P0 + u0 D0 and P1 + u1 D1.
struct Pair {
    // With b the negated dot product of the directions, b > 0 means they point opposite ways. Both
    // derivatives vanish at u0 = S / det, u1 = T / det; S and T stay undivided so that the rules
    // can compare them with 0 and det before any division. Example: P0 = (0,0,0), D0 = (1,0,0), P1
    // = (3,-2,0), D1 = (0,1,0) give d = -3, e = -2, det = 1, S = 3, T = 2, and both points are
    // (3,0,0).
    double a, b, c, d, e, det, S, T;

    Pair(const CLinearComponent& k0, const CLinearComponent& k1)
    {
        const C3DVector diff = k0.origin - k1.origin;
        a = DotD(k0.direction, k0.direction);
        b = -DotD(k0.direction, k1.direction);
        c = DotD(k1.direction, k1.direction);
        d = DotD(diff, k0.direction);
        e = -DotD(diff, k1.direction);
        det = std::fabs(a * c - b * b);
        S = b * e - c * d;
        T = b * d - a * e;
    }
};

// The minimum of one parameter with the other fixed at k: m is d + b k or e + b k and
// length a or c.
double Clamped(double m, double length, Range range)
{
    // With length 4, m = -2 gives 0.5 and m = -6 gives 1 on a segment but 1.5 on a ray; m = 3
    // gives 0 on both and -0.75 on a line.
    if (m >= 0 && range != Range::Line)
        return 0;
    if (range == Range::Segment && -m >= length)
        return 1;
    return -m / length;
}

struct Parameters {
    double u0, u1;
};

// A component of no length is its origin: the other's parameter is that of the point nearest
// to it, its own 0.
bool Degenerate(const Pair& q, Range range0, Range range1, Parameters& out)
{
    if (q.a >= Vanishing && q.c >= Vanishing)
        return false;
    out = {0, 0};
    // The degenerate side stays at 0, so the b term drops out and e or d alone is the m of the
    // other side. When both have no length, (0, 0) stands.
    if (q.c >= Vanishing)
        out.u1 = Clamped(q.e, q.c, range1);
    else if (q.a >= Vanishing)
        out.u0 = Clamped(q.d, q.a, range0);
    return true;
}

// The distance is measured at the parameters already rounded to float, so it belongs to exactly
// the points the caller can rebuild from them.
double Finish(const CLinearComponent& k0, const CLinearComponent& k1, const Parameters& p, float* u0, float* u1)
{
    *u0 = float(p.u0);
    *u1 = float(p.u1);
    return Distance(k0.origin, k0.direction, *u0, k1.origin, k1.direction, *u1);
}

// Divides by det, so callers first rule out the parallel case.
Parameters Interior(const Pair& q) { return {q.S / q.det, q.T / q.det}; }

Parameters LineLine(const Pair& q)
{
    // Parallel lines are equally far apart everywhere, so u1 is fixed at 0 and P1 is projected
    // onto the first line.
    if (q.det < ParallelDeterminant)
        return {-q.d / q.a, 0};
    return Interior(q);
}

Parameters LineRay(const Pair& q)
{
    // T < 0 puts the free minimum behind the ray's origin; the quadratic is convex, so the best
    // allowed point is then that origin.
    if (q.det < ParallelDeterminant || q.T < 0)
        return {-q.d / q.a, 0};
    return Interior(q);
}

Parameters LineSegment(const Pair& q)
{
    if (q.det < ParallelDeterminant || q.T < 0)
        return {-q.d / q.a, 0};
    // Past the segment's end u1 is held at 1, which turns the linear term of u0 from d into d + b.
    if (q.T > q.det)
        return {-(q.d + q.b) / q.a, 1};
    return Interior(q);
}

Parameters RayRay(const Pair& q)
{
    if (q.det < ParallelDeterminant) {
        // Rays running opposite ways: the second one's origin is its point furthest along the
        // first, so it is the one to project, held at the first's origin when it lies behind.
        if (q.b > 0)
            return {q.d >= 0 ? 0 : -q.d / q.a, 0};
        // Same direction: whichever origin lies further along is projected onto the other ray. d
        // >= 0 means that is the first ray's origin.
        if (q.d >= 0)
            return {0, -q.e / q.c};
        return {-q.d / q.a, 0};
    }
    if (q.S >= 0 && q.T >= 0)
        return Interior(q);
    if (q.S >= 0)
        return {q.d >= 0 ? 0 : -q.d / q.a, 0};
    // Both parameters are negative here. If the quadratic still falls along the first ray from its
    // origin (d < 0), the minimum is on the edge u1 = 0; otherwise it is on u0 = 0.
    if (q.T < 0 && q.d < 0)
        return {-q.d / q.a, 0};
    return {0, q.e >= 0 ? 0 : -q.e / q.c};
}

Parameters RaySegment(const Pair& q)
{
    if (q.det < ParallelDeterminant) {
        // The segment's end that lies furthest along the ray is projected: its start when the
        // directions oppose, its end (u1 = 1) otherwise.
        if (q.b > 0)
            return {q.d >= 0 ? 0 : -q.d / q.a, 0};
        return {q.d + q.b >= 0 ? 0 : -(q.d + q.b) / q.a, 1};
    }
    // The ray's origin against the segment, used when the minimum lies on the edge u0 = 0.
    const auto rule6 = [&]() -> Parameters { return {0, Clamped(q.e, q.c, Range::Segment)}; };
    if (q.S >= 0) {
        if (q.T > q.det)
            return {q.d + q.b < 0 ? -(q.d + q.b) / q.a : 0, 1};
        if (q.T < 0)
            return {q.d < 0 ? -q.d / q.a : 0, 0};
        return Interior(q);
    }
    if (q.T <= 0)
        return q.d < 0 ? Parameters{-q.d / q.a, 0} : rule6();
    if (q.T > q.det)
        return q.d + q.b < 0 ? Parameters{-(q.d + q.b) / q.a, 1} : rule6();
    return rule6();
}

Parameters SegmentSegmentParallel(const Pair& q)
{
    if (q.b > 0) {
        if (q.d >= 0)
            return {0, 0};
        if (-q.d <= q.a)
            return {-q.d / q.a, 0};
        // The first segment stops short of the second's start, so its end is projected onto the
        // second. Example: P0 = (0,0,0), D0 = (4,0,0), P1 = (5,1,0), D1 = (-2,0,0) give a = 16, b
        // = 8, d = -20, so m = -4 and u1 = 0.5, the point (4,1,0) right above the end (4,0,0).
        const double m = q.a + q.d;
        return {1, -m >= q.b ? 1 : -m / q.b};
    }
    if (-q.d >= q.a)
        return {1, 0};
    if (q.d <= 0)
        return {-q.d / q.a, 0};
    // The second segment starts behind the first, so the first's start is projected onto it. The
    // comparison comes before the division, and since d > 0 here a zero b yields 1 without being
    // divided by.
    return {0, q.d >= -q.b ? 1 : -q.d / q.b};
}

Parameters SegmentSegment(const Pair& q)
{
    if (q.det < ParallelDeterminant)
        return SegmentSegmentParallel(q);
    // along0 holds u1 at k and minimises over u0; along1 holds u0 at k and minimises over u1.
    const auto along0 = [&](double k) -> Parameters { return {Clamped(q.d + q.b * k, q.a, Range::Segment), k}; };
    const auto along1 = [&](double k) -> Parameters { return {k, Clamped(q.e + q.b * k, q.c, Range::Segment)}; };
    const bool sInside = q.S >= 0 && q.S <= q.det;
    const bool tInside = q.T >= 0 && q.T <= q.det;
    if (sInside && tInside)
        return Interior(q);
    if (sInside)
        return along0(q.T < 0 ? 0 : 1);
    if (tInside)
        return along1(q.S < 0 ? 0 : 1);
    // From here both parameters are out of range, so the free minimum lies beyond a corner and
    // either adjoining edge may hold the answer. Each case first tries the edge of fixed u1 and
    // moves to the edge of fixed u0 when the minimum there would fall at or beyond the shared
    // corner.
    if (q.S > q.det) {
        if (q.T > q.det) {
            const double m = q.d + q.b;
            if (-m <= q.a)
                return {m >= 0 ? 0 : -m / q.a, 1};
            return along1(1);
        }
        if (-q.d < q.a)
            return {q.d >= 0 ? 0 : -q.d / q.a, 0};
        return along1(1);
    }
    if (q.T > q.det) {
        const double m = q.d + q.b;
        if (m < 0)
            return {-m >= q.a ? 1 : -m / q.a, 1};
        return along1(0);
    }
    if (q.d < 0)
        return {-q.d >= q.a ? 1 : -q.d / q.a, 0};
    return along1(0);
}

// The rules divide by a and c, so Degenerate has to run first and the rule is skipped when it has
// already supplied the parameters.
template <typename Rule>
double Solve(const CLinearComponent& k0, Range range0, const CLinearComponent& k1, Range range1, float* u0, float* u1,
             const Rule& rule)
{
    const Pair q(k0, k1);
    Parameters p;
    if (!Degenerate(q, range0, range1, p))
        p = rule(q);
    return Finish(k0, k1, p, u0, u1);
}

// ---------------------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------------------

// The triangle's region of (s, t) scaled by det, as the point-triangle rules number them.
int Region(double s, double t, double det)
{
    // The arguments are compared with det undivided. With det = 1, (0.25, 0.5) is region 0, (-0.5,
    // 2) is region 2 and (2, -0.5) is region 6.
    if (s + t <= det) {
        if (s >= 0)
            return t >= 0 ? 0 : 5;
        return t >= 0 ? 3 : 4;
    }
    if (s < 0)
        return 2;
    return t >= 0 ? 1 : 6;
}

// The three edges of a triangle as segments, and the triangle parameters of a point of each.
CLinearComponent Edge(const CTriangle& tri, int edge)
{
    switch (edge) {
    case 0:
        return {tri.origin, tri.edge0};
    case 1:
        return {tri.origin, tri.edge1};
    default:
        return {tri.origin + tri.edge0, tri.edge1 - tri.edge0};
    }
}

// On edge 2, u = 0 is the end of edge0, (s, t) = (1, 0), and u = 1 is the end of edge1, (0, 1).
// The numbering must match Edge.
void EdgeParameters(int edge, float u, float* s, float* t)
{
    *s = edge == 0 ? u : edge == 1 ? 0.0f : 1.0f - u;
    *t = edge == 0 ? 0.0f : u;
}

// The nearest of a point to the edges of a triangle whose edges are parallel.
double PointFlatTriangle(const C3DVector& point, const CTriangle& tri, float* s, float* t)
{
    // The point is passed as a segment of zero direction, which Degenerate reduces to its origin;
    // edges of no length are handled the same way.
    const CLinearComponent at{point, C3DVector()};
    double best = std::numeric_limits<double>::infinity();
    for (int edge = 0; edge < 3; ++edge) {
        float unused = 0;
        float u = 0;
        const double distance = DistanceSegmentSegment(at, Edge(tri, edge), &unused, &u);
        if (distance < best) {
            best = distance;
            EdgeParameters(edge, u, s, t);
        }
    }
    return best;
}

struct TriangleSolution {
    double s, t;
};

// The region rules of the point-triangle distance, as a function of the form's coefficients.
TriangleSolution ClosestInTriangle(double a, double b, double c, double d, double e, double det)
{
    const double S = b * e - c * d;
    const double T = b * d - a * e;
    // m is the squared length of the edge joining the ends of edge0 and edge1. On it t = 1 - s,
    // and the minimum is at s = n / m, clamped to the two corners.
    const double m = a - 2 * b + c;
    const auto onFarEdge = [&](double n) -> TriangleSolution {
        if (n <= 0)
            return {0, 1};
        if (n >= m)
            return {1, 0};
        return {n / m, 1 - n / m};
    };
    const auto alongT = [&]() -> TriangleSolution { return {0, e >= 0 ? 0 : -e >= c ? 1 : -e / c}; };
    const auto alongS = [&]() -> TriangleSolution { return {d >= 0 ? 0 : -d >= a ? 1 : -d / a, 0}; };
    switch (Region(S, T, det)) {
    case 0:
        return {S / det, T / det};
    case 1:
        // Example: edges (1,0,0) and (0,1,0) from the origin and the point (1,1,0) give a = c = 1,
        // b = 0, d = e = -1, hence S = T = 1 and region 1; n = 1 and m = 2 yield (0.5, 0.5).
        return onFarEdge(c + e - b - d);
    case 2: {
        // Beyond the corner (0, 1) two edges compete: q > p means the quadratic falls from that
        // corner along the far edge, otherwise the edge s = 0 holds the minimum.
        const double p = b + d;
        const double q = c + e;
        if (q > p)
            return onFarEdge(q - p);
        return {0, q <= 0 ? 1 : e >= 0 ? 0 : -e / c};
    }
    case 3:
        return alongT();
    case 4:
        // Beyond the triangle's origin, d < 0 means the distance shrinks along edge0, so the
        // minimum is there; otherwise it is on edge1, possibly at the origin itself.
        return d < 0 ? alongS() : alongT();
    case 5:
        return alongS();
    default: {
        const double p = b + e;
        const double q = a + d;
        if (q > p) {
            const TriangleSolution far = onFarEdge(q - p);
            // The far edge from the t side: the roles of s and t swap.
            return {far.t, far.s};
        }
        return {q <= 0 ? 1 : d >= 0 ? 0 : -d / a, 0};
    }
    }
}

// A candidate of the segment-triangle distance, kept when strictly nearer.
struct Nearest {
    double distance = std::numeric_limits<double>::infinity();
    float r = 0, s = 0, t = 0;

    void Offer(double candidate, float r_, float s_, float t_)
    {
        // On equal distances the earlier candidate stays, so the order of the offers decides which
        // parameters are returned.
        if (candidate >= distance)
            return;
        distance = candidate;
        r = r_;
        s = s_;
        t = t_;
    }
};

void OfferEdge(Nearest& nearest, const CLinearComponent& segment, const CTriangle& tri, int edge)
{
    float r = 0;
    float u = 0;
    float s = 0;
    float t = 0;
    const double distance = DistanceSegmentSegment(segment, Edge(tri, edge), &r, &u);
    EdgeParameters(edge, u, &s, &t);
    nearest.Offer(distance, r, s, t);
}

void OfferEnd(Nearest& nearest, const CLinearComponent& segment, const CTriangle& tri, float r)
{
    float s = 0;
    float t = 0;
    const double distance = DistancePointTriangle(segment.origin + segment.direction * r, tri, &s, &t);
    nearest.Offer(distance, r, s, t);
}

} // namespace

double DistancePointTriangle(const C3DVector& point, const CTriangle& tri, float* s, float* t)
{
    const C3DVector diff = tri.origin - point;
    const double a = DotD(tri.edge0, tri.edge0);
    const double b = DotD(tri.edge0, tri.edge1);
    const double c = DotD(tri.edge1, tri.edge1);
    const double det = std::fabs(a * c - b * b);
    // Parallel or zero edges span no area, and the region rules would divide by this determinant,
    // so the edges are measured one by one instead.
    if (det < Vanishing)
        return PointFlatTriangle(point, tri, s, t);
    const TriangleSolution at = ClosestInTriangle(a, b, c, DotD(tri.edge0, diff), DotD(tri.edge1, diff), det);
    *s = float(at.s);
    *t = float(at.t);
    return Distance(point, tri, *s, *t);
}

double DistanceLineLine(const CLinearComponent& line0, const CLinearComponent& line1, float* u0, float* u1)
{
    return Solve(line0, Range::Line, line1, Range::Line, u0, u1, LineLine);
}

double DistanceLineRay(const CLinearComponent& line, const CLinearComponent& ray, float* u0, float* u1)
{
    return Solve(line, Range::Line, ray, Range::Ray, u0, u1, LineRay);
}

double DistanceLineSegment(const CLinearComponent& line, const CLinearComponent& segment, float* u0, float* u1)
{
    return Solve(line, Range::Line, segment, Range::Segment, u0, u1, LineSegment);
}

double DistanceRayRay(const CLinearComponent& ray0, const CLinearComponent& ray1, float* u0, float* u1)
{
    return Solve(ray0, Range::Ray, ray1, Range::Ray, u0, u1, RayRay);
}

double DistanceRaySegment(const CLinearComponent& ray, const CLinearComponent& segment, float* u0, float* u1)
{
    return Solve(ray, Range::Ray, segment, Range::Segment, u0, u1, RaySegment);
}

double DistanceSegmentSegment(const CLinearComponent& segment0, const CLinearComponent& segment1, float* u0, float* u1)
{
    return Solve(segment0, Range::Segment, segment1, Range::Segment, u0, u1, SegmentSegment);
}

double DistanceSegmentTriangle(const CLinearComponent& segment, const CTriangle& tri, float* r, float* s, float* t)
{
    const C3DVector& D = segment.direction;
    const C3DVector diff = tri.origin - segment.origin;
    const double a00 = DotD(D, D);
    const double a01 = -DotD(D, tri.edge0);
    const double a02 = -DotD(D, tri.edge1);
    const double a11 = DotD(tri.edge0, tri.edge0);
    const double a12 = DotD(tri.edge0, tri.edge1);
    const double a22 = DotD(tri.edge1, tri.edge1);
    // The unknowns are r on the segment and (s, t) on the triangle; the a terms form the symmetric
    // matrix of the quadratic, the b terms its linear part, and the c terms the cofactors that
    // invert it.
    const double b0 = -DotD(diff, D);
    const double b1 = DotD(diff, tri.edge0);
    const double b2 = DotD(diff, tri.edge1);
    const double c00 = a11 * a22 - a12 * a12;
    const double c01 = a02 * a12 - a01 * a22;
    const double c02 = a01 * a12 - a02 * a11;
    const double det = a00 * c00 + a01 * c01 + a02 * c02;

    Nearest nearest;
    // The segment is nearly parallel to the triangle's plane, or one of the two is degenerate, so
    // the system gives no usable solution and all three edges and both ends are tried.
    if (std::fabs(det) < ParallelDeterminant) {
        for (int edge = 0; edge < 3; ++edge)
            OfferEdge(nearest, segment, tri, edge);
        OfferEnd(nearest, segment, tri, 0.0f);
        OfferEnd(nearest, segment, tri, 1.0f);
    } else {
        const double c11 = a00 * a22 - a02 * a02;
        const double c12 = a02 * a01 - a12 * a00;
        const double c22 = a00 * a11 - a01 * a01;
        const double r0 = -b0 / det;
        const double r1 = -b1 / det;
        const double r2 = -b2 / det;
        const double rr = c00 * r0 + c01 * r1 + c02 * r2;
        const double ss = c01 * r0 + c11 * r1 + c12 * r2;
        const double tt = c02 * r0 + c12 * r1 + c22 * r2;
        const int region = Region(ss, tt, 1);
        // With an invertible system the three directions are independent, so the free minimum is
        // where the segment's line crosses the triangle's plane. Inside both ranges the segment
        // pierces the triangle, and the distance returned is zero up to rounding.
        if (rr >= 0 && rr <= 1 && region == 0) {
            *r = float(rr);
            *s = float(ss);
            *t = float(tt);
            return Distance(segment.origin, D, *r, tri.origin + tri.edge0 * *s, tri.edge1, *t);
        }
        // The edges bordering each region, first to last; -1 for none.
        static constexpr int Borders[7][2] = {{-1, -1}, {2, -1}, {1, 2}, {1, -1}, {1, 0}, {0, -1}, {0, 2}};
        // The quadratic is convex, so the constrained minimum lies on a boundary whose limit the
        // free solution breaks; other edges need no test. Example: ss = -0.5, tt = 2 is region 2,
        // breaking s >= 0 and s + t <= 1, hence edges 1 and 2.
        for (int edge : Borders[region])
            if (edge >= 0)
                OfferEdge(nearest, segment, tri, edge);
        // The same holds for the segment's ends. Region 0 offers no edge, but it gets here with rr
        // outside 0 to 1, so one of these ends supplies the candidate.
        if (rr < 0)
            OfferEnd(nearest, segment, tri, 0.0f);
        if (rr > 1)
            OfferEnd(nearest, segment, tri, 1.0f);
    }
    *r = nearest.r;
    *s = nearest.s;
    *t = nearest.t;
    return nearest.distance;
}
