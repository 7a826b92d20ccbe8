/*
 * Checks a walkable triangle grid from construction to use: which triangles become neighbours,
 * which ground point is nearest, how a route is found and smoothed, and how a position moves on
 * along it. The grounds are small or regular, so links, triangle numbers and most points can be
 * worked out on paper. One FindPath call drops both ends onto the ground, searches a chain of
 * triangles and smooths the points. It leaves the chain as predecessors in the grid's cells, which
 * later searches on the same grid write again, so the tests read them straight after the call.
 */
#include "geometry/GroundGrid.h"
#include "geometry/LineTests.h"
#include "geometry/TriangleTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Neighbours = std::vector<std::vector<std::uint32_t>>;

// Three indices make a triangle. They are 16 bits wide, so a ground can address at most 65536
// vertices.
struct Ground {
    std::vector<C3DVector> vertices;
    std::vector<std::uint16_t> indices;
};

CGroundGrid Build(const Ground& ground)
{
    CGroundGrid grid;
    // Only pointers and counts go in, so the ground has to live until the call returns.
    // Temporaries such as Strip(2) do.
    grid.Build(ground.vertices.data(), std::uint32_t(ground.vertices.size()), ground.indices.data(),
               std::uint32_t(ground.indices.size()));
    return grid;
}

// A flat strip on y = 0 along x, one unit wide: quad i runs from x = i to i + 1 and is split
// into triangles 2i and 2i + 1, which share their diagonal.
Ground Strip(int quads)
{
    Ground ground;
    // One column more than quads, because neighbouring quads share the column between them: 2
    // quads need 3 columns, or 6 vertices.
    for (int i = 0; i <= quads; ++i) {
        ground.vertices.emplace_back(float(i), 0.0f, 0.0f);
        ground.vertices.emplace_back(float(i), 0.0f, 1.0f);
    }
    for (int i = 0; i < quads; ++i) {
        // Even numbers lie at z = 0, odd ones at z = 1. For i = 1 the triangles are {2, 4, 3} and
        // {3, 4, 5}, with the diagonal from 3 to 4. The next quad starts with vertices 4 and 5
        // again, and these reused numbers are what links quad to quad.
        const auto a = std::uint16_t(2 * i), b = std::uint16_t(2 * i + 1), c = std::uint16_t(2 * i + 2),
                   d = std::uint16_t(2 * i + 3);
        ground.indices.insert(ground.indices.end(), {a, c, b, b, c, d});
    }
    return ground;
}

Neighbours NeighboursOf(const CGroundGrid& grid)
{
    Neighbours out;
    for (const CGroundCell& cell : grid.GetCells())
        out.push_back(cell.neighbours);
    return out;
}

// Whether p lies on triangle k of the grid, within rounding.
bool OnTriangle(const CGroundGrid& grid, std::uint32_t k, const C3DVector& p)
{
    const std::vector<C3DVector>& v = grid.GetVertices();
    const std::vector<std::uint16_t>& i = grid.GetIndices();
    const C3DVector a = v[i[3 * k]], b = v[i[3 * k + 1]], c = v[i[3 * k + 2]];
    const C3DVector n = Cross(b - a, c - a);
    const float eps = 1e-4f;
    // With the unit normal, eps is a true distance from the plane. The triangle must have an area,
    // since n is zero otherwise.
    if (std::fabs(Dot(p - a, Normalize(n))) > eps)
        return false;
    // Reversing the winding flips both the edge's cross product and n, so the signs stay and
    // either winding works. These products grow with the triangle, so eps is no distance here.
    return Dot(Cross(b - a, p - a), n) >= -eps && Dot(Cross(c - b, p - b), n) >= -eps &&
           Dot(Cross(a - c, p - c), n) >= -eps;
}

bool OnGround(const CGroundGrid& grid, const C3DVector& p)
{
    for (std::uint32_t k = 0; k < grid.GetTriangleCount(); ++k)
        if (OnTriangle(grid, k, p))
            return true;
    return false;
}

// An eps of 0 demands equal components.
void ExpectNear(const C3DVector& a, const C3DVector& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

//-- Building

TEST(GroundGrid, BuildLinksTrianglesThatShareAnEdgeByVertexNumber)
{
    const std::vector<C3DVector> six = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}};
    struct Case {
        const char* what;
        Ground ground;
        Neighbours neighbours;
    };
    // Triangles link when two of their vertex numbers agree, whichever way the corners run. The
    // point triangle {1, 1, 1} links to {0, 1, 2} and {3, 1, 4} through the number 1, while those
    // two stay apart. In the last case index 9 drops the second triangle, the leftover pair 4, 5
    // forms none, and the third triangle moves up to number 1.
    const Case cases[] = {
        {"a strip", Strip(2), {{1}, {0, 2}, {1, 3}, {2}}},
        {"only a vertex shared", {six, {0, 1, 2, 1, 4, 3}}, {{}, {}}},
        {"a point triangle touches every triangle with its vertex",
         {six, {0, 1, 2, 1, 1, 1, 3, 1, 4, 5, 4, 0}},
         {{1}, {0, 2}, {1}, {}}},
        {"inconsistent winding", {six, {0, 1, 2, 1, 2, 3}}, {{1}, {0}}},
        {"two pieces", {six, {0, 1, 2, 3, 4, 5}}, {{}, {}}},
        {"equal positions under other numbers are apart",
         {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 3, 5, 4}},
         {{}, {}}},
        {"a fan comes out ascending", {six, {1, 2, 3, 0, 1, 2, 1, 3, 4, 3, 2, 5}}, {{1, 2, 3}, {0}, {0}, {0}}},
        {"an index past the vertices drops its triangle", {six, {0, 1, 2, 1, 9, 2, 1, 3, 2, 4, 5}}, {{1}, {0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGroundGrid grid = Build(c.ground);
        EXPECT_EQ(grid.GetTriangleCount(), c.neighbours.size());
        EXPECT_EQ(NeighboursOf(grid), c.neighbours);
    }
}

TEST(GroundGrid, DroppedTrianglesLeaveTheOthersInOrder)
{
    // Index 4 is the first one past the four vertices.
    const Ground ground = {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 4, 2, 1, 3, 2}};
    const CGroundGrid grid = Build(ground);
    EXPECT_EQ(grid.GetIndices(), (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}));
    // The query lies over the triangle given third, which must answer with its new number.
    EXPECT_EQ(grid.GetNearestPoint({0.9f, 1, 0.9f}).triangle, 1);
}

TEST(GroundGrid, ShareVertexAndLinks)
{
    // Triangles 0 and 1 meet in vertex 1 alone; triangle 2 repeats triangle 0.
    CGroundGrid grid = Build({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}}, {0, 1, 2, 1, 3, 4, 0, 1, 2}});
    EXPECT_TRUE(grid.ShareVertex(0, 1));
    EXPECT_FALSE(grid.ShareVertex(0, 0));
    EXPECT_FALSE(grid.ShareEdge(0, 1));
    // Triangles 0 and 2 are the same triangle: linked by Build, so neither test holds again.
    EXPECT_TRUE(grid.IsLinked(0, 2));
    EXPECT_TRUE(grid.IsLinked(2, 0));
    EXPECT_FALSE(grid.ShareEdge(0, 2));
    EXPECT_FALSE(grid.ShareVertex(2, 0));
    // Linking by hand works in both directions and turns ShareVertex to false, although the
    // corners are unchanged.
    grid.Link(0, 1);
    EXPECT_TRUE(grid.IsLinked(1, 0));
    EXPECT_FALSE(grid.ShareVertex(0, 1));
}

TEST(GroundGrid, CentroidIsTheCornerSumTimesAThird)
{
    const CGroundGrid grid = Build({{{0, 0, 0}, {3, 0, 0}, {0, 6, 3}, {0.1f, 0.2f, 0.7f}}, {0, 1, 2, 1, 3, 2}});
    // The corner sum (3, 6, 3) times 0.33333334 rounds to exactly (1, 2, 1), so no tolerance is
    // needed.
    ExpectNear(grid.GetCentroid(0), {1, 2, 1}, 0);
    // Added in the triangle's index order 1, 3, 2. Float sums depend on the order, and another one
    // could miss the exact comparison by a bit.
    const C3DVector sum = C3DVector(3, 0, 0) + C3DVector(0.1f, 0.2f, 0.7f) + C3DVector(0, 6, 3);
    EXPECT_EQ(grid.GetCentroid(1), sum * 0.33333334f);
}

//-- The nearest point

TEST(GroundGrid, NearestPointTakesTheLowestTriangleAmongEquals)
{
    const CGroundGrid strip = Build(Strip(2));
    struct Case {
        const char* what;
        C3DVector p;
        C3DVector point;
        std::int32_t triangle;
    };
    // The second quad splits where (x - 1) + z = 1. For (1.8, 0.9) the sum is 1.7, which puts the
    // point in the second half, triangle 3. A point over a shared edge or vertex is equally far
    // from several triangles, so the lowest number decides.
    const Case cases[] = {
        {"above the inside of triangle 3", {1.8f, 4, 0.9f}, {1.8f, 0, 0.9f}, 3},
        {"above the diagonal of 0 and 1", {0.5f, 2, 0.5f}, {0.5f, 0, 0.5f}, 0},
        {"above the vertex of four triangles", {1, -3, 0}, {1, 0, 0}, 0},
        {"beside the strip", {5, 0, 0.5f}, {2, 0, 0.5f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGroundPoint nearest = strip.GetNearestPoint(c.p);
        EXPECT_EQ(nearest.triangle, c.triangle);
        ExpectNear(nearest.point, c.point);
    }

    // Triangle 1 has all its corners on vertex 3. Without area or normal, it must still be found
    // as a point.
    const CGroundGrid point = Build({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}}, {0, 1, 2, 3, 3, 3}});
    EXPECT_EQ(point.GetNearestPoint({5, 6, 5}).triangle, 1);
    ExpectNear(point.GetNearestPoint({5, 6, 5}).point, {5, 5, 5});

    const CGroundPoint none = CGroundGrid().GetNearestPoint({1, 2, 3});
    EXPECT_EQ(none.triangle, -1);
    EXPECT_EQ(none.point, C3DVector());
}

//-- Paths

TEST(GroundGrid, PathCases)
{
    CGroundGrid strip = Build(Strip(6));
    struct Case {
        const char* what;
        C3DVector from, to;
        std::vector<C3DVector> points;
        bool offGround;
    };
    // Ends 0.01 apart give a single point, and there a height of 50 does not set offGround. The
    // last two cases bracket the height limit: 10 still counts as on the ground, 10.5 does not.
    const Case cases[] = {
        {"on one triangle", {0.1f, 1, 0.8f}, {0.3f, 1, 0.6f}, {{0.1f, 0, 0.8f}, {0.3f, 0, 0.6f}}, false},
        {"0.01 apart, high above", {3, 50, 0.5f}, {3.01f, 50, 0.5f}, {{3, 50, 0.5f}}, false},
        {"a target 10.5 above", {0.2f, 0, 0.2f}, {0.4f, 10.5f, 0.1f}, {{0.2f, 0, 0.2f}, {0.4f, 0, 0.1f}}, true},
        {"a target 10 above", {0.2f, 0, 0.2f}, {0.4f, 10, 0.1f}, {{0.2f, 0, 0.2f}, {0.4f, 0, 0.1f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGroundPath path = strip.FindPath(c.from, c.to);
        EXPECT_EQ(path.offGround, c.offGround);
        ASSERT_EQ(path.points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i)
            ExpectNear(path.points[i], c.points[i]);
    }
}

TEST(GroundGrid, PathAcrossTheStripIsSmoothedOnItsTriangles)
{
    CGroundGrid strip = Build(Strip(20));
    const C3DVector from(0.2f, 0.5f, 0.1f), to(19.7f, 0.5f, 0.9f);
    const CGroundPath path = strip.FindPath(from, to);
    EXPECT_FALSE(path.offGround);
    // Every triangle between the end triangles contributes a point.
    ASSERT_EQ(path.points.size(), 40u);
    ExpectNear(path.points.front(), {0.2f, 0, 0.1f});
    ExpectNear(path.points.back(), {19.7f, 0, 0.9f});
    // A strip offers only one chain from end to end, so inner point i belongs to triangle i.
    for (std::size_t i = 1; i + 1 < path.points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(OnTriangle(strip, std::uint32_t(i), path.points[i]));
    }
    // Smoothing shortens the zigzag through the centroids.
    float smoothed = 0.0f, centroids = 0.0f;
    for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
        smoothed += (path.points[i + 1] - path.points[i]).Length();
        // The comparison line has the same two ends and runs through the centroids between them,
        // so only the smoothing makes a difference.
        const C3DVector a = i == 0 ? path.points[0] : strip.GetCentroid(std::uint32_t(i));
        const C3DVector b = i + 2 == path.points.size() ? path.points.back() : strip.GetCentroid(std::uint32_t(i + 1));
        centroids += (b - a).Length();
    }
    EXPECT_LT(smoothed, centroids * 0.95f);
    EXPECT_EQ(strip.GetSearch(), 1u);
    // A second search over the stamps of the first finds the same path.
    EXPECT_EQ(strip.FindPath(from, to).points, path.points);
    EXPECT_EQ(strip.GetSearch(), 2u);
}

TEST(GroundGrid, PathOverAnUnevenGroundStaysOnIt)
{
    // A fan of triangles around a raised centre vertex.
    Ground ground;
    // Vertex 0 is the hub at height 2. The rim vertices follow at radius 4 in steps of 30 degrees,
    // their heights repeating 0, 0.3, 0.6, so the triangles tilt differently.
    ground.vertices.emplace_back(0.0f, 2.0f, 0.0f);
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * 0.5235988f;
        ground.vertices.emplace_back(4 * std::cos(a), 0.3f * float(i % 3), 4 * std::sin(a));
    }
    // The modulo closes the ring: for i = 11 the last corner is 1 + 12 % 12 = 1, the first rim
    // vertex.
    for (int i = 0; i < 12; ++i)
        ground.indices.insert(ground.indices.end(), {0, std::uint16_t(1 + i), std::uint16_t(1 + (i + 1) % 12)});
    CGroundGrid grid = Build(ground);
    // The ends lie nearly opposite each other and the path may go round the hub either way, so its
    // points are tested against the whole ground, not against fixed triangles.
    const CGroundPath path = grid.FindPath({3.5f, 1, 0.3f}, {-3.4f, 1, -0.4f});
    ASSERT_GE(path.points.size(), 3u);
    for (const C3DVector& p : path.points)
        EXPECT_TRUE(OnGround(grid, p)) << p.x << "," << p.y << "," << p.z;
}

// The smoothing of the path's inner points done plainly: 32 passes over every point.
std::vector<C3DVector> SmoothedPlainly(const CGroundGrid& grid, std::vector<C3DVector> points,
                                       const std::vector<std::uint32_t>& triangles)
{
    const std::vector<C3DVector>& v = grid.GetVertices();
    const std::vector<std::uint16_t>& index = grid.GetIndices();
    // Points are replaced in place, so points[i - 1] already has its value from this pass while
    // points[i + 1] still has the old one. The order is part of the result. The two end points
    // never move.
    for (int pass = 0; pass < 32; ++pass)
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const std::uint32_t k = triangles[i];
            const C3DVector v0 = v[index[3 * k]], v1 = v[index[3 * k + 1]], v2 = v[index[3 * k + 2]];
            const C3DVector middle = (points[i - 1] + points[i] + points[i + 1]) * 0.33333334f;
            float a = 0.0f, b = 0.0f;
            GetPlanarBarycentric(a, b, middle, v0, v1, v2);
            // The weights are clamped one by one, so their sum can still exceed 1 and leave q
            // beyond the edge from v1 to v2.
            const C3DVector q = GetTrianglePoint(v0, v1, v2, std::clamp(a, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f));
            // Measured from v1, the first weight belongs to v0, and clamping it pulls q back onto
            // that edge. With a = 0.8 and b = 0.6 the weight of v0 is -0.4 and becomes 0, and the
            // point ends at v1 + 0.6 * (v2 - v1).
            GetPlanarBarycentric(a, b, q, v1, v0, v2);
            points[i] = GetTrianglePoint(v1, v0, v2, std::clamp(a, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f));
        }
    return points;
}

TEST(GroundGrid, SmoothingGivesExactlyThePlainPasses)
{
    // A wavy strip: most points settle against the triangle edges within a few passes, a
    // few keep moving to the last pass.
    Ground ground = Strip(60);
    // i / 2 is the column and i % 2 the side: both vertices of a column ride the same wave, the
    // one at z = 1 lying 0.1 higher.
    for (std::size_t i = 0; i < ground.vertices.size(); ++i)
        ground.vertices[i].y = 0.5f * std::sin(float(i / 2) * 0.3f) + 0.1f * float(i % 2);
    CGroundGrid grid = Build(ground);
    for (const C3DVector& to : {C3DVector(59.7f, 0, 0.9f), C3DVector(30.5f, 2, 0.1f), C3DVector(2.2f, 0, 0.6f)}) {
        const CGroundPoint start = grid.GetNearestPoint({0.2f, 0, 0.1f});
        const CGroundPoint goal = grid.GetNearestPoint(to);
        const CGroundPath path = grid.FindPath({0.2f, 0, 0.1f}, to);
        std::vector<std::uint32_t> chain;
        // Predecessors lead from the goal back to the start, where -1 ends the walk. Inserting at
        // the front turns the chain round.
        for (std::int32_t k = goal.triangle; k != -1; k = grid.GetCells()[std::size_t(k)].predecessor)
            chain.insert(chain.begin(), std::uint32_t(k));
        // Rebuilds the unsmoothed path with one point per triangle of the chain, as
        // SmoothedPlainly pairs them by index.
        std::vector<C3DVector> plain{start.point};
        for (std::size_t i = 1; i + 1 < chain.size(); ++i)
            plain.push_back(grid.GetCentroid(chain[i]));
        plain.push_back(goal.point);
        // The comparison is exact, so FindPath may skip only work that would not change a bit.
        EXPECT_EQ(path.points, SmoothedPlainly(grid, plain, chain));
    }
}

TEST(GroundGrid, NoChainOfTrianglesGivesAnEmptyPath)
{
    const std::vector<C3DVector> six = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}};
    CGroundGrid apart = Build({six, {0, 1, 2, 3, 4, 5}});
    // The goal hangs 20 above the ground, and offGround reports this even though there is no path.
    const CGroundPath far = apart.FindPath({0.1f, 0, 0.1f}, {5.2f, 20, 0.2f});
    EXPECT_TRUE(far.points.empty());
    EXPECT_TRUE(far.offGround);
    EXPECT_FALSE(apart.FindTrianglePath(-1, 0, 1));
    EXPECT_FALSE(apart.FindTrianglePath(-1, 0, 7));

    CGroundGrid empty;
    EXPECT_TRUE(empty.FindPath({0, 0, 0}, {4, 0, 0}).points.empty());
    // Ends at one place give that place as the path, even without a triangle.
    EXPECT_EQ(empty.FindPath({0, 0, 0}, {0, 0, 0}).points, std::vector<C3DVector>{C3DVector()});
    CGroundGrid dropped = Build({six, {0, 1, 7}});
    EXPECT_TRUE(dropped.FindPath({0, 0, 0}, {4, 0, 0}).points.empty());
}

TEST(GroundGrid, TrianglePathLeavesAChainOfPredecessors)
{
    CGroundGrid strip = Build(Strip(3));
    // The first argument is stored as the predecessor of the start triangle, even 7, which is no
    // triangle of this strip of 6.
    EXPECT_TRUE(strip.FindTrianglePath(7, 2, 2));
    EXPECT_EQ(strip.GetCells()[2].predecessor, 7);
    // This search passes triangle 2 again and must replace the 7 left there, or the walk below
    // would leave the chain.
    EXPECT_EQ(strip.FindPath({0.1f, 0, 0.1f}, {2.9f, 0, 0.9f}).points.size(), 6u);
    std::vector<std::int32_t> chain;
    for (std::int32_t k = 5; k != -1; k = strip.GetCells()[std::size_t(k)].predecessor)
        chain.push_back(k);
    EXPECT_EQ(chain, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0}));
}

TEST(GroundGrid, NonFiniteVerticesEndTheSearch)
{
    Ground ground = Strip(4);
    // Vertex 4 is a corner of triangles 2, 3 and 4, which lie between start and goal. Comparisons
    // with a NaN are false, so the search must end without relying on a smaller cost.
    ground.vertices[4].y = std::nanf("");
    CGroundGrid grid = Build(ground);
    // Whatever the costs come to, the search ends and the path stays within the triangles.
    EXPECT_LE(grid.FindPath({0.1f, 0, 0.1f}, {3.9f, 0, 0.9f}).points.size(), grid.GetTriangleCount() + 2);
}

//-- Following a path

TEST(GroundPath, AdvanceCases)
{
    const CGroundPath line{{{0, 0, 0}, {4, 0, 0}, {4, 0, 3}}, false};
    struct Case {
        const char* what;
        CGroundPath path;
        C3DVector position;
        float distance;
        C3DVector point;
        bool arrived;
    };
    // The walk starts at the place on the path nearest to the position: from (3, 0, 0) a step of 2
    // takes 1 to the corner and 1 beyond it, to (4, 0, 1). Arrived means that distance was left
    // over at the end, so 3 + 3 = 6 stops on the last point without arriving and 6.5 arrives. An
    // empty path hands back the position as arrived.
    const Case cases[] = {
        {"an empty path", {}, {1, 2, 3}, 5, {1, 2, 3}, true},
        {"one point", {{{7, 0, 7}}, false}, {1, 2, 3}, 5, {7, 0, 7}, false},
        {"distance 0 on the path", line, {2, 0, 0}, 0, {2, 0, 0}, false},
        {"distance 0 beside the path", line, {2, 5, -1}, 0, {2, 0, 0}, false},
        {"on along the first segment", line, {1, 0, 0}, 2, {3, 0, 0}, false},
        {"round the corner", line, {3, 0, 0}, 2, {4, 0, 1}, false},
        {"exactly onto the inner point", line, {1, 0, 0}, 3, {4, 0, 0}, false},
        {"exactly onto the last point", line, {1, 0, 0}, 6, {4, 0, 3}, false},
        {"past the end", line, {1, 0, 0}, 6.5f, {4, 0, 3}, true},
        {"before the start", line, {-2, 0, 0}, 1, {1, 0, 0}, false},
        {"zero-length segments are passed over",
         {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 2}}, false},
         {1, 0, 0},
         2,
         {2, 0, 1},
         false},
        {"a zero-length last segment", {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, false}, {3, 0, 0}, 0, {2, 0, 0}, false},
        {"a path of one place repeated", {{{2, 0, 2}, {2, 0, 2}}, false}, {0, 0, 0}, 0, {2, 0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointResult result = c.path.Advance(c.position, c.distance);
        ExpectNear(result.point, c.point);
        EXPECT_EQ(result.found, c.arrived);
    }
}

TEST(GroundPath, AmongSegmentsAtEqualDistanceTheLaterOneWins)
{
    // A U: the position lies 1 from the first and the last segment; taken on the first, a
    // step of 1 would stay on it.
    const CGroundPath u{{{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}}, false};
    // On the last segment the nearest place is (2, 0, 2), and the segment runs towards x = 0,
    // hence (1, 0, 2). The first segment would give (3, 0, 0).
    const CPointResult result = u.Advance({2, 0, 1}, 1);
    ExpectNear(result.point, {1, 0, 2});
    EXPECT_FALSE(result.found);
}

TEST(GroundPath, ClosestPointOnSegmentKeepsTOutsideTheSegment)
{
    struct Case {
        C3DVector p, a, b;
        C3DVector point;
        float t;
    };
    // The point is held to the segment, t is not: x = 6 on a length of 4 gives t = 1.5 with the
    // point at (4, 0, 0). A caller can thus tell a position before or past the segment. Equal ends
    // give t = 0.
    const Case cases[] = {
        {{1, 3, 0}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0}, 0.25f},
        {{-2, 0, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, -0.5f},
        {{6, 1, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, 1.5f},
        {{6, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        const CSegmentPoint on = ClosestPointOnSegment(c.p, c.a, c.b);
        ExpectNear(on.point, c.point);
        EXPECT_FLOAT_EQ(on.t, c.t);
    }
    // The weights belong to the second and third corner: (1, 0, 0) + 0.5 * (2, 0, 0) + 0.25 * (0,
    // 0, 4) = (2, 0, 1).
    ExpectNear(GetTrianglePoint({1, 0, 0}, {3, 0, 0}, {1, 0, 4}, 0.5f, 0.25f), {2, 0, 1});
}
