/*
 * Checks how an oriented box is fitted round a cloud of points, from the eigenvectors of a
 * symmetric matrix and the Delaunay triangles up to the finished box. FitOrientedBox is compared
 * with its two candidates, the covariance box and the axis-aligned one, and must return the
 * smaller. When the triangles are abandoned, the list comes back empty and the fit must equal the
 * axis-aligned box. Random clouds use fixed seeds, so a failure can be repeated.
 */
#include "geometry/unreached/BoxFitting.h"

#include "foundation/MathExpect.h"
#include "foundation/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The product of the half extents is an eighth of the real volume, which is enough for comparing
// two boxes.
float Volume(const COrientedBox& box) { return box.halfLengths[0] * box.halfLengths[1] * box.halfLengths[2]; }

// Points spread evenly over a sphere (a golden-angle spiral).
std::vector<C3DVector> SpherePoints(int count, float radius, const C3DVector& centre = {})
{
    std::vector<C3DVector> points;
    for (int i = 0; i < count; ++i) {
        // The half step keeps the points off the poles: with 200 points z runs from 0.995 down to
        // -0.995, so ring is never zero and no two points meet at a pole.
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / float(count);
        const float ring = std::sqrt(1.0f - z * z);
        const float angle = 2.39996323f * float(i);
        points.push_back(centre + C3DVector(ring * std::cos(angle), ring * std::sin(angle), z) * radius);
    }
    return points;
}

// Every point within the box, up to rounding; the axes orthonormal.
void ExpectEncloses(const COrientedBox& box, const std::vector<C3DVector>& points)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.axes[k].Length(), 1, 1e-5f);
        // The index wraps round, so the pairs tested are 0 and 1, 1 and 2, 2 and 0.
        EXPECT_NEAR(Dot(box.axes[k], box.axes[(k + 1) % 3]), 0, 1e-5f);
    }
    // The distance from the centre is measured along each box axis. The assertion leaves this
    // helper at the first point outside, and the calling test goes on.
    for (const C3DVector& p : points)
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(std::fabs(Dot(p - box.centre, box.axes[k])), box.halfLengths[k] + 1e-4f);
}

// Compares exactly, without a tolerance, because both boxes should come from the same calculation;
// a tolerance could hide that the other candidate was returned.
void ExpectSameBox(const COrientedBox& a, const COrientedBox& b)
{
    EXPECT_EQ(a.centre, b.centre);
    EXPECT_EQ(a.radius, b.radius);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.axes[k], b.axes[k]);
        EXPECT_EQ(a.halfLengths[k], b.halfLengths[k]);
    }
}

} // namespace

TEST(BoxFitting, JacobiOfADiagonalMatrixTakesNoSweep)
{
    // The values are neither in ascending nor descending order, so the checks also show that the
    // solver leaves them in the order of the diagonal.
    const float diagonal[9] = {3, 0, 0, 0, -1, 0, 0, 0, 7};
    const CEigenSystem eigen = ComputeJacobiEigenSystem(diagonal);
    EXPECT_EQ(eigen.sweeps, 0);
    EXPECT_EQ(eigen.values[0], 3);
    EXPECT_EQ(eigen.values[1], -1);
    EXPECT_EQ(eigen.values[2], 7);
    EXPECT_EQ(eigen.rows[0], C3DVector(1, 0, 0));
    EXPECT_EQ(eigen.rows[1], C3DVector(0, 1, 0));
    EXPECT_EQ(eigen.rows[2], C3DVector(0, 0, 1));
}

TEST(BoxFitting, JacobiFindsTheEigenvectorsInTheColumns)
{
    // The second matrix is almost diagonal but still needs a sweep. The third has the eigenvalues
    // 5, -1 and -4, so signs matter, and the last has 3 and a double 0, where the eigenvectors of
    // the double value are not unique.
    const float matrices[][9] = {
        {4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5},
        {1, 0.001f, 0, 0.001f, 1, 0, 0, 0, 1},
        {2, -3, 0, -3, 2, 0, 0, 0, -4},
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& m : matrices) {
        const CEigenSystem eigen = ComputeJacobiEigenSystem(m);
        EXPECT_GT(eigen.sweeps, 0);
        EXPECT_LT(eigen.sweeps, 50);
        for (int k = 0; k < 3; ++k) {
            // The eigenvectors are the columns of the matrix kept in rows, so vector k is made of
            // component k of each row. Reading rows[k] as the vector would give the transpose.
            const auto component = [k](const C3DVector& row) { return k == 0 ? row.x : (k == 1 ? row.y : row.z); };
            const C3DVector column(component(eigen.rows[0]), component(eigen.rows[1]), component(eigen.rows[2]));
            EXPECT_NEAR(column.Length(), 1, 1e-5f);
            const C3DVector image(m[0] * column.x + m[1] * column.y + m[2] * column.z,
                                  m[3] * column.x + m[4] * column.y + m[5] * column.z,
                                  m[6] * column.x + m[7] * column.y + m[8] * column.z);
            // The definition itself is tested, matrix times vector equals value times vector, so
            // neither the sign of a vector nor the order of the values matters.
            ExpectNear(image, column * eigen.values[k], 1e-4f);
        }
    }
}

TEST(BoxFitting, TheCornersOfATetrahedron)
{
    // Its four faces (each with one enclosing vertex), and the face of the inner tetrahedron
    // opposite its oldest vertex.
    const std::vector<C3DVector> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<CIndexTriangle> triangles = BuildDelaunayTriangles(corners);
    // Sorting makes the test independent of the order in which triangles are found. It does not
    // reorder the indices inside a triangle, so the builder must give those in ascending order.
    std::sort(triangles.begin(), triangles.end());
    const std::vector<CIndexTriangle> expected = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(triangles, expected);
}

TEST(BoxFitting, TheSamePointsGiveTheSameTrianglesAndBox)
{
    std::mt19937 random(8109);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::vector<C3DVector> points;
    for (int i = 0; i < 60; ++i)
        points.push_back({coordinate(random), coordinate(random), 0.3f * coordinate(random)});
    const std::vector<CIndexTriangle> first = BuildDelaunayTriangles(points);
    // An empty list would let the comparison and the index loop below pass without testing
    // anything.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(BuildDelaunayTriangles(points), first);
    for (const CIndexTriangle& triangle : first)
        for (const std::uint32_t index : triangle)
            EXPECT_LT(index, points.size());
    ExpectSameBox(FitOrientedBox(points), FitOrientedBox(points));
}

TEST(BoxFitting, FittedBoxesHoldEveryPoint)
{
    std::mt19937 random(8110);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const CQuaternion turn(C3DVector(0.3f, 0.2f, 1), 0.6f);
    std::vector<std::vector<C3DVector>> clouds;
    clouds.push_back(SpherePoints(300, 2, {5, -1, 2}));
    std::vector<C3DVector> slab;
    // Long, narrow and thin, then turned away from the axes, so that the axis-aligned box fits it
    // loosely.
    for (int i = 0; i < 80; ++i)
        slab.push_back(RotateVector(turn, C3DVector(4 * unit(random), unit(random), 0.2f * unit(random))));
    clouds.push_back(slab);
    std::vector<C3DVector> boxSurface;
    // i % 6 picks the face: 0 and 1 put x at 2 or -2, 2 and 3 put y at 1 or -1, 4 and 5 put z at
    // 0.5 or -0.5. With i = 3 the point lies on y = -1, and 150 points give 25 to each face.
    const float sides[6] = {2, -2, 1, -1, 0.5f, -0.5f};
    for (int i = 0; i < 150; ++i) {
        C3DVector p(2 * unit(random), unit(random), 0.5f * unit(random));
        (i % 6 < 2 ? p.x : i % 6 < 4 ? p.y : p.z) = sides[i % 6];
        boxSurface.push_back(RotateVector(turn, p) + C3DVector(1, 2, 3));
    }
    clouds.push_back(boxSurface);
    std::vector<C3DVector> flat;
    // A grid in the plane z = 0 has no spread along one axis, so a box has to be found for points
    // without volume.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            flat.push_back({float(i), float(j), 0});
    clouds.push_back(flat);

    for (std::size_t c = 0; c < clouds.size(); ++c) {
        SCOPED_TRACE(c);
        const COrientedBox covariance = FitOrientedBoxByCovariance(clouds[c]);
        const COrientedBox aligned = GetAxisAlignedOrientedBox(clouds[c]);
        const COrientedBox fitted = FitOrientedBox(clouds[c]);
        ExpectEncloses(covariance, clouds[c]);
        ExpectEncloses(aligned, clouds[c]);
        ExpectEncloses(fitted, clouds[c]);
        // The smaller box, the covariance one on a tie.
        ExpectSameBox(fitted, Volume(aligned) >= Volume(covariance) ? covariance : aligned);
    }
}

TEST(BoxFitting, ACubeCloudKeepsTheAxisAlignedBox)
{
    std::vector<C3DVector> cube;
    // The digits of i in base 3 give the grid place, so the coordinates are 1, 3 and 5. That makes
    // the centre 3 and the half extent 2 on each axis.
    for (int i = 0; i < 27; ++i)
        cube.push_back(C3DVector(float(i % 3), float(i / 3 % 3), float(i / 9)) * 2.0f + C3DVector(1, 1, 1));
    const COrientedBox fitted = FitOrientedBox(cube);
    ExpectNear(fitted.centre, {3, 3, 3});
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(fitted.halfLengths[k], 2);
    EXPECT_FLOAT_EQ(Volume(fitted), Volume(GetAxisAlignedOrientedBox(cube)));
    ExpectEncloses(fitted, cube);
}

TEST(BoxFitting, TooManyBoundaryFacesAbandonTheTriangles)
{
    // The centre of a sphere of points replaces every tetrahedron inside it at once: its
    // boundary is the whole hull, about two faces a point.
    std::vector<C3DVector> small = SpherePoints(200, 1);
    // A closed hull of triangles over n points has 2n - 4 faces: 396 for 200 points and 476 for
    // 240. The limit on boundary faces must lie between the two.
    std::vector<C3DVector> large = SpherePoints(240, 1);
    // Without the centre the larger cloud still works, which shows that it is the added point that
    // makes the builder give up.
    ASSERT_FALSE(BuildDelaunayTriangles(large).empty());
    small.push_back({});
    large.push_back({});
    EXPECT_FALSE(BuildDelaunayTriangles(small).empty());
    EXPECT_TRUE(BuildDelaunayTriangles(large).empty());
    // The fit falls back to the coordinate axes.
    const COrientedBox fitted = FitOrientedBox(large);
    ExpectSameBox(fitted, GetAxisAlignedOrientedBox(large));
    ExpectEncloses(fitted, large);
}

TEST(BoxFitting, AnExhaustedPoolAbandonsTheTriangles)
{
    // Points on two skew lines: every pair of segments, one from each line, makes a
    // tetrahedron, far more than 6n + 36.
    std::vector<C3DVector> lines;
    // 20 points on each line make 19 segments, so 19 x 19 = 361 tetrahedra, while 40 points allow
    // 6 x 40 + 36 = 276.
    for (int i = 0; i < 20; ++i) {
        lines.push_back({float(i), 0, 0});
        lines.push_back({0, float(i), 1});
    }
    EXPECT_TRUE(BuildDelaunayTriangles(lines).empty());
    const COrientedBox fitted = FitOrientedBox(lines);
    ExpectSameBox(fitted, GetAxisAlignedOrientedBox(lines));
    ExpectEncloses(fitted, lines);
}

TEST(BoxFitting, NoPointsAndCoincidentPoints)
{
    EXPECT_TRUE(BuildDelaunayTriangles({}).empty());
    // With no points the three functions agree on a box of zero size at the origin, which still
    // has the coordinate axes as valid unit axes.
    for (const COrientedBox& box :
         {FitOrientedBox({}), FitOrientedBoxByCovariance({}), GetAxisAlignedOrientedBox({})}) {
        EXPECT_EQ(box.centre, C3DVector());
        EXPECT_EQ(box.radius, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(box.halfLengths[k], 0);
        EXPECT_EQ(box.axes[0], C3DVector(1, 0, 0));
        EXPECT_EQ(box.axes[1], C3DVector(0, 1, 0));
        EXPECT_EQ(box.axes[2], C3DVector(0, 0, 1));
    }

    // Without any spread there is nothing to jitter: a box of zero size at the point.
    const std::vector<C3DVector> same(12, C3DVector(1, -2, 3));
    const COrientedBox box = FitOrientedBox(same);
    ExpectNear(box.centre, {1, -2, 3});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.halfLengths[k], 0);
        // With zero spread a division by a length or a variance could give NaN axes, which the
        // zero half extents alone would not reveal.
        EXPECT_TRUE(std::isfinite(box.axes[k].x) && std::isfinite(box.axes[k].y) && std::isfinite(box.axes[k].z));
    }
}
