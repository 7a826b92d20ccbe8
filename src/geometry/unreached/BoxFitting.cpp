/*
 * Fits a box around a point set by building two candidates and keeping the one of smaller volume:
 * one along the coordinate axes, one along axes taken from a covariance. For the second, the
 * points are jittered and tetrahedralized, triangles are read off the tetrahedra, their
 * area-weighted covariance is formed, and the Jacobi solver's rows become the box axes. Jitter
 * affects only the choice of triangles; covariance and extents are measured on the original
 * points. When no usable triangles come out, the second candidate falls back to the coordinate
 * axes.
 */
#include "geometry/unreached/BoxFitting.h"

#include "geometry/AABB.h"
#include "geometry/Bounds.h"
#include "geometry/LineTests.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr float LargestFloat = 3.4028235e+38f;

// ---------------------------------------------------------------------------------------
// Delaunay tetrahedralization
// ---------------------------------------------------------------------------------------

// More boundary faces than this at one insertion abandon the construction.
constexpr std::size_t MaxBoundaryFaces = 451;
// The enclosing tetrahedron's sphere holds everything.
constexpr double EnclosingSquaredRadius = 3.4028234663852886e+38;

// The construction runs in double, so that the small jitter and the products of squared
// coordinates keep digits a float would drop.
struct DPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

DPoint Minus(const DPoint& a, const DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double DotD(const DPoint& a, const DPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DPoint CrossD(const DPoint& a, const DPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Vertex numbers in insertion order (the enclosing vertices n to n + 3 first), so that the
// faces two tetrahedra share list the same numbers in the same order.
using Face = std::array<std::int32_t, 3>;

// One pool slot. The first vertex doubles as the free mark, so freeing a slot overwrites that
// vertex number.
struct Tetrahedron {
    std::int32_t vertices[4] = {-1, -1, -1, -1}; // the first is -1 while the slot is free
    DPoint centre;
    double squaredRadius = 0.0;

    bool IsLive() const { return vertices[0] >= 0; }
    // r^2 - |p - centre|^2 >= 0, by a running difference.
    bool SphereContains(const DPoint& p) const
    {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        const double dz = p.z - centre.z;
        // Most far points leave after one axis: a squared radius of 4 and dx = 3 give -5. A
        // squared radius of -1 fails here for every point, and a point exactly on the sphere
        // counts as inside.
        double rest = squaredRadius - dx * dx;
        if (rest < 0.0)
            return false;
        rest -= dy * dy;
        if (rest < 0.0)
            return false;
        return rest - dz * dz >= 0.0;
    }
};

// The sphere through the face's three vertices and p. Four coplanar points have none; that
// tetrahedron's sphere then holds no point, so it is never replaced.
void Circumscribe(Tetrahedron& tetrahedron, const std::vector<DPoint>& vertices, const Face& face, const DPoint& p)
{
    DPoint rows[3];
    double right[3];
    // A centre x equally far from q and p satisfies (q - p) . x = (|q|^2 - |p|^2) / 2, one linear
    // equation per face vertex. With p at the origin and q = (2, 0, 0) that is 2x = 2, so x = 1.
    for (int k = 0; k < 3; ++k) {
        const DPoint& q = vertices[face[k]];
        rows[k] = Minus(q, p);
        right[k] = 0.5 * (DotD(q, q) - DotD(p, p));
    }
    // Cramer's rule: these cross products, weighted by the right-hand sides and divided by the
    // determinant, solve the three equations.
    const DPoint c0 = CrossD(rows[1], rows[2]);
    const DPoint c1 = CrossD(rows[2], rows[0]);
    const DPoint c2 = CrossD(rows[0], rows[1]);
    const double det = DotD(rows[0], c0);
    if (det == 0.0) {
        tetrahedron.centre = p;
        tetrahedron.squaredRadius = -1.0;
        return;
    }
    const double inverse = 1.0 / det;
    tetrahedron.centre = {(right[0] * c0.x + right[1] * c1.x + right[2] * c2.x) * inverse,
                          (right[0] * c0.y + right[1] * c1.y + right[2] * c2.y) * inverse,
                          (right[0] * c0.z + right[1] * c1.z + right[2] * c2.z) * inverse};
    const DPoint off = Minus(p, tetrahedron.centre);
    tetrahedron.squaredRadius = DotD(off, off);
}

// The C run time's generator from its own seed: the jitter is the same on every call and
// leaves the program's random sequence alone.
class JitterSequence {
public:
    // 0.5 - R / 32767 for the next draw R of 0 to 32767.
    double Next()
    {
        // The unsigned product wraps modulo 2^32, which the sequence depends on; a signed state
        // would overflow.
        m_state = m_state * 214013u + 2531011u;
        // Bits 16 to 30 form the draw. The first state is 81073782, the draw 1237 and the result
        // about 0.462.
        return 0.5 - double((m_state >> 16) & 32767u) * (1.0 / 32767.0);
    }

private:
    std::uint32_t m_state = 367;
};

// The jittered points, then the four vertices of a tetrahedron far around them.
std::vector<DPoint> MakeVertexRecords(std::span<const C3DVector> points)
{
    const CAABB bounds = GetPointSetBounds(points);
    const DPoint low{bounds.min.x, bounds.min.y, bounds.min.z};
    const DPoint size = Minus(DPoint{bounds.max.x, bounds.max.y, bounds.max.z}, low);
    // The jitter breaks ties such as the eight corners of a cube, which share one sphere. It
    // scales with the largest extent: at 100 units the factor is 0.001, and no coordinate moves by
    // more than 0.0005.
    const double jitter = std::max({size.x, size.y, size.z}) * 1e-05;
    JitterSequence sequence;
    std::vector<DPoint> vertices;
    vertices.reserve(points.size() + 4);
    for (const C3DVector& p : points) {
        DPoint v{p.x, p.y, p.z};
        // Each point takes three draws in x, y, z order; changing the order changes the jitter of
        // all that follow.
        v.x += sequence.Next() * jitter;
        v.y += sequence.Next() * jitter;
        v.z += sequence.Next() * jitter;
        vertices.push_back(v);
    }
    // Measured in box sizes from the low corner, the slanted face lies where the coordinates sum
    // to 60, while the box's far corner sums to only 3.
    vertices.push_back({low.x + 80.0 * size.x, low.y - 10.0 * size.y, low.z - 10.0 * size.z});
    vertices.push_back({low.x - 10.0 * size.x, low.y + 80.0 * size.y, low.z - 10.0 * size.z});
    vertices.push_back({low.x - 10.0 * size.x, low.y - 10.0 * size.y, low.z + 80.0 * size.z});
    vertices.push_back({low.x - 10.0 * size.x, low.y - 10.0 * size.y, low.z - 10.0 * size.z});
    return vertices;
}

// The tetrahedra by Bowyer-Watson insertion: its scratch is the only memory the geometry
// library takes.
class DelaunayBuilder {
public:
    explicit DelaunayBuilder(std::span<const C3DVector> points)
        : m_inputCount(std::int32_t(points.size())), m_vertices(MakeVertexRecords(points)),
          m_pool(6 * points.size() + 36)
    {
        m_free.reserve(m_pool.size());
        // Pushed from the highest down, so slot 0 is taken first and the used slots stay packed at
        // the front, where the scans stop at m_used. The pool never grows: 10 points get 96 slots,
        // and running out abandons the construction.
        for (std::size_t slot = m_pool.size(); slot-- > 0;)
            m_free.push_back(std::int32_t(slot));
        m_boundary.reserve(MaxBoundaryFaces);
        const std::int32_t n = m_inputCount;
        Tetrahedron& enclosing = m_pool[PopFreeSlot()];
        enclosing = {{n, n + 1, n + 2, n + 3}, DPoint{}, EnclosingSquaredRadius};
    }

    // False when the construction had to be abandoned.
    bool InsertAll()
    {
        for (std::int32_t i = 0; i < m_inputCount; ++i)
            if (!Insert(i))
                return false;
        return true;
    }

    // Takes the face opposite the first vertex. Enclosing vertices come before inputs in each
    // tetrahedron, so an input in second place means at most one enclosing vertex, and all three
    // numbers given are valid indices into the caller's points.
    std::vector<CIndexTriangle> Triangles() const
    {
        std::vector<CIndexTriangle> triangles;
        for (std::size_t slot = 0; slot < m_used; ++slot) {
            const Tetrahedron& tetrahedron = m_pool[slot];
            if (tetrahedron.IsLive() && tetrahedron.vertices[1] < m_inputCount)
                triangles.push_back({std::uint32_t(tetrahedron.vertices[1]), std::uint32_t(tetrahedron.vertices[2]),
                                     std::uint32_t(tetrahedron.vertices[3])});
        }
        return triangles;
    }

private:
    // The free list must not be empty. m_used only rises, so a scan up to it covers every slot
    // ever taken.
    std::int32_t PopFreeSlot()
    {
        const std::int32_t slot = m_free.back();
        m_free.pop_back();
        m_used = std::max(m_used, std::size_t(slot) + 1);
        return slot;
    }

    // A face met twice belongs to two deleted tetrahedra and leaves the boundary. The first
    // deleted tetrahedron's four faces cannot meet each other, so they skip the search.
    bool OfferFace(const Face& face)
    {
        if (m_boundary.size() >= 4) {
            const auto same = std::find(m_boundary.begin(), m_boundary.end(), face);
            // Filling the gap with the last face avoids shifting the rest but reorders the
            // boundary, and that order decides which slot each new tetrahedron takes.
            if (same != m_boundary.end()) {
                *same = m_boundary.back();
                m_boundary.pop_back();
                return true;
            }
        }
        if (m_boundary.size() == MaxBoundaryFaces)
            return false;
        m_boundary.push_back(face);
        return true;
    }

    // Deletes each tetrahedron whose sphere holds the point, which leaves a cavity, then joins
    // every face of the cavity's boundary to the point. A false return leaves the cavity
    // unfinished, so the builder must then be dropped, as BuildDelaunayTriangles does.
    bool Insert(std::int32_t i)
    {
        const DPoint& p = m_vertices[i];
        m_boundary.clear();
        for (std::size_t slot = 0; slot < m_used; ++slot) {
            Tetrahedron& tetrahedron = m_pool[slot];
            if (!tetrahedron.IsLive() || !tetrahedron.SphereContains(p))
                continue;
            const std::int32_t(&v)[4] = tetrahedron.vertices;
            // Each face leaves out one vertex and keeps the order of the rest: {n, 0, 2, 5} gives
            // {0, 2, 5}, {n, 2, 5}, {n, 0, 5} and {n, 0, 2}. The copy must come before the slot is
            // marked free, because v refers to the slot itself.
            const Face faces[4] = {{v[1], v[2], v[3]}, {v[0], v[2], v[3]}, {v[0], v[1], v[3]}, {v[0], v[1], v[2]}};
            tetrahedron.vertices[0] = -1;
            m_free.push_back(std::int32_t(slot));
            for (const Face& face : faces)
                if (!OfferFace(face))
                    return false;
        }
        for (const Face& face : m_boundary) {
            if (m_free.empty())
                return false;
            Tetrahedron& tetrahedron = m_pool[PopFreeSlot()];
            tetrahedron.vertices[0] = face[0];
            tetrahedron.vertices[1] = face[1];
            tetrahedron.vertices[2] = face[2];
            // The point inserted last goes last, which keeps the vertex order that OfferFace and
            // Triangles rely on.
            tetrahedron.vertices[3] = i;
            Circumscribe(tetrahedron, m_vertices, face, p);
        }
        return true;
    }

    std::int32_t m_inputCount;
    std::vector<DPoint> m_vertices;
    std::vector<Tetrahedron> m_pool;
    std::vector<std::int32_t> m_free; // the most recently freed slot last
    std::vector<Face> m_boundary;
    std::size_t m_used = 0; // slots from here on were never taken
};

// ---------------------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------------------

const C3DVector UnitAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// The box of no points: zero size at the origin, along the coordinate axes.
COrientedBox ZeroBox() { return {C3DVector(), UnitAxes[0], UnitAxes[1], UnitAxes[2], 0.0f, 0.0f, 0.0f}; }

// Half lengths give an eighth of the true volume, which is enough to compare two boxes: 1, 2 and 3
// give 6, not 48.
float Volume(const COrientedBox& box) { return box.halfLengths[0] * box.halfLengths[1] * box.halfLengths[2]; }

// The covariance of the triangles' surface: the area-weighted second moments about the
// origin, less the mean term. The mean is the plain sum of the centroids over the total
// area; only the box's orientation depends on it, never whether it encloses the points.
// False when the triangles have no area.
bool SurfaceCovariance(std::span<const C3DVector> points, const std::vector<CIndexTriangle>& triangles,
                       float (&covariance)[9])
{
    float total = 0.0f;
    C3DVector centroids;
    std::fill(std::begin(covariance), std::end(covariance), 0.0f);
    for (const CIndexTriangle& triangle : triangles) {
        const C3DVector& p0 = points[triangle[0]];
        const C3DVector& p1 = points[triangle[1]];
        const C3DVector& p2 = points[triangle[2]];
        const float area = 0.5f * Cross(p0 - p2, p0 - p1).Length();
        const C3DVector centroid = (p1 + p0 + p2) * 0.33333334f;
        total += area;
        centroids = centroids + centroid;
        const float c[3] = {centroid.x, centroid.y, centroid.z};
        const float q0[3] = {p0.x, p0.y, p0.z};
        const float q1[3] = {p1.x, p1.y, p1.z};
        const float q2[3] = {p2.x, p2.y, p2.z};
        // The weight is a twelfth of the area, to match the 9 + 3 terms below. With all three
        // vertices at x = 2 the xx sum is 9 * 4 + 3 * 4 = 48, and a twelfth of it is 4, the square
        // of 2.
        const float weight = area * 0.083333336f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                covariance[3 * i + j] += weight * (9.0f * c[i] * c[j] + q0[i] * q0[j] + q1[i] * q1[j] + q2[i] * q2[j]);
    }
    // Also catches an empty list and a total that is not a number, before the division.
    if (!(total > 0.0f))
        return false;
    const C3DVector mean = centroids * (1.0f / total);
    const float m[3] = {mean.x, mean.y, mean.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            covariance[3 * i + j] -= m[i] * m[j] * total;
    return true;
}

} // namespace

COrientedBox FitOrientedBox(std::span<const C3DVector> points)
{
    // Equal volumes go to the covariance box.
    const COrientedBox covariance = FitOrientedBoxByCovariance(points);
    const COrientedBox aligned = GetAxisAlignedOrientedBox(points);
    // An unordered comparison (a product that is not a number) keeps the aligned box.
    if (Volume(aligned) >= Volume(covariance))
        return covariance;
    return aligned;
}

COrientedBox GetAxisAlignedOrientedBox(std::span<const C3DVector> points)
{
    if (points.empty())
        return ZeroBox();
    const CAABB bounds = GetPointSetBounds(points);
    const C3DVector half = (bounds.max - bounds.min) * 0.5f;
    return {(bounds.min + bounds.max) * 0.5f, UnitAxes[0], UnitAxes[1], UnitAxes[2], half.x, half.y, half.z};
}

COrientedBox FitOrientedBoxByCovariance(std::span<const C3DVector> points)
{
    if (points.empty())
        return ZeroBox();
    float covariance[9];
    // These axes stay in use when there is no covariance, so the result still encloses the points.
    C3DVector rows[3] = {UnitAxes[0], UnitAxes[1], UnitAxes[2]};
    if (SurfaceCovariance(points, BuildDelaunayTriangles(points), covariance)) {
        const CEigenSystem eigen = ComputeJacobiEigenSystem(covariance);
        std::copy(std::begin(eigen.rows), std::end(eigen.rows), rows);
    }
    C3DVector axes[3];
    float half[3];
    C3DVector centre;
    for (int k = 0; k < 3; ++k) {
        axes[k] = Normalize(rows[k]);
        // Reversed limits, so the first point replaces both; the empty set has already returned.
        float low = LargestFloat;
        float high = -LargestFloat;
        for (const C3DVector& p : points) {
            // The foot on the axis through the origin, dotted with the axis, is a signed distance:
            // (3, 4, 0) on the x axis gives 3.
            const float along = Dot(axes[k], GetClosestPointOnLine(p, C3DVector(), rows[k]));
            low = std::min(low, along);
            high = std::max(high, along);
        }
        // The axes are perpendicular, so the midpoints add up to the centre. Distances from -1 to
        // 5 give a midpoint of 2 and a half length of 3.
        centre = centre + axes[k] * ((low + high) * 0.5f);
        half[k] = (high - low) * 0.5f;
    }
    return {centre, axes[0], axes[1], axes[2], half[0], half[1], half[2]};
}

std::vector<CIndexTriangle> BuildDelaunayTriangles(std::span<const C3DVector> points)
{
    if (points.empty())
        return {};
    DelaunayBuilder builder(points);
    // An abandoned construction gives no triangles rather than a partial set, and the covariance
    // fit then uses the coordinate axes.
    if (!builder.InsertAll())
        return {};
    return builder.Triangles();
}

// Cyclic Jacobi: each step rotates one pair of axes to bring one off-diagonal entry to 0. The
// matrix must be symmetric, since only the diagonal and the entries above it are used.
CEigenSystem ComputeJacobiEigenSystem(const float (&matrix)[9])
{
    float a[3][3];
    float v[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // b holds the diagonal as of the start of the sweep, z the changes made during it and d the
    // running values.
    float b[3];
    float d[3];
    float z[3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            a[i][j] = matrix[3 * i + j];
        b[i] = d[i] = a[i][i];
    }
    CEigenSystem result;
    // Stays 50 when the loop runs out; the values reached by then are still returned.
    result.sweeps = 50;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        const float sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum == 0.0f) {
            result.sweeps = sweep - 1;
            break;
        }
        // The first three sweeps rotate only the larger entries: a sum of 0.9 sets the bar at
        // 0.02. Later ones take any entry that is not 0.
        const float threshold = sweep < 4 ? sum * 0.022222223f : 0.0f;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const float g = 100.0f * std::fabs(a[p][q]);
                // Once an entry is too small to alter either diagonal value even at 100 times its
                // size, it is set to exactly 0, which lets the sum test above end the loop. Beside
                // diagonals of 1, an entry of 1e-10 qualifies.
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0f;
                    continue;
                }
                // Skips zero entries as well, so the division by a[p][q] below never meets 0.
                if (!(std::fabs(a[p][q]) > threshold))
                    continue;
                float h = d[q] - d[p];
                float t = 0.0f;
                // Here theta would be huge, and the tangent is a[p][q] / h to within rounding,
                // with no need to square theta.
                if (std::fabs(h) + g == std::fabs(h)) {
                    t = a[p][q] / h;
                } else {
                    // Takes the smaller root of t^2 + 2 theta t - 1 = 0, so the turn is at most 45
                    // degrees. Diagonals 1 and 4 with entry 2 give theta = 0.75 and t = 0.5; the
                    // diagonals then move by 1, to 0 and 5.
                    const float theta = 0.5f * h / a[p][q];
                    t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                    if (theta < 0.0f)
                        t = -t;
                }
                const float c = 1.0f / std::sqrt(1.0f + t * t);
                const float s = t * c;
                const float tau = s / (1.0f + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0f;
                // Equals c x - s y and s x + c y, written as small corrections to the old values
                // to lose less to rounding. Both old values are saved because each result needs
                // both.
                const auto rotate = [s, tau](float& x, float& y) {
                    const float x0 = x;
                    const float y0 = y;
                    x = x0 - s * (y0 + x0 * tau);
                    y = y0 + s * (x0 - y0 * tau);
                };
                // The three loops cover the remaining entries while staying above the diagonal; in
                // a 3 by 3 matrix just one of them runs, once, for each pair.
                for (int j = 0; j < p; ++j)
                    rotate(a[j][p], a[j][q]);
                for (int j = p + 1; j < q; ++j)
                    rotate(a[p][j], a[j][q]);
                for (int j = q + 1; j < 3; ++j)
                    rotate(a[p][j], a[q][j]);
                // Applies the same turn to v, which gathers the product of all rotations.
                for (int j = 0; j < 3; ++j)
                    rotate(v[j][p], v[j][q]);
            }
        }
        // Rebuilding the diagonal from the sweep's summed changes keeps rounding errors from
        // piling up in d.
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        result.values[i] = d[i];
        result.rows[i] = C3DVector(v[i][0], v[i][1], v[i][2]);
    }
    return result;
}
