#include "geometry/GroundGrid.h"

#include "geometry/LineTests.h"
#include "geometry/TriangleTests.h"

#include "foundation/DebugLog.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace {

constexpr float OneThird = 0.33333334f;
// Farther than this from the target's ground point, the target counts as off the ground.
constexpr float OffGroundDistance = 10.0f;
// Closer than this (squared), from and to are one place.
constexpr double SamePlaceSquared = 0.0001;
constexpr int SmoothingPasses = 32;

float DistanceSquared(const C3DVector& a, const C3DVector& b) { return (a - b).LengthSquared(); }

} // namespace

//-- Building

void CGroundGrid::Build(const C3DVector* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                        std::uint32_t indexCount)
{
    m_vertices.assign(vertices, vertices + vertexCount);
    m_indices.clear();
    std::uint32_t dropped = 0;
    for (std::uint32_t k = 0; k + 3 <= indexCount; k += 3) {
        const std::uint16_t* triangle = indices + k;
        if (triangle[0] >= vertexCount || triangle[1] >= vertexCount || triangle[2] >= vertexCount) {
            ++dropped;
            continue;
        }
        m_indices.insert(m_indices.end(), triangle, triangle + 3);
    }
    if (dropped != 0)
        DebugLog("Erreur( CGroundGrid \\ Build ) : %u triangle(s) hors des %u sommets ignore(s) !\n", dropped,
                 vertexCount);

    // Fresh cells: neighbour lists of an earlier ground could name triangles that are gone.
    const std::uint32_t count = GetTriangleCount();
    m_cells.assign(count, CGroundCell{});
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t j = i; j < count; ++j)
            if (ShareEdge(i, j))
                Link(i, j);
}

bool CGroundGrid::IsPoint(std::uint32_t triangle) const
{
    const std::uint16_t* v = &m_indices[3 * triangle];
    return v[0] == v[1] && v[1] == v[2];
}

bool CGroundGrid::UsesVertex(std::uint32_t triangle, std::uint16_t vertex) const
{
    const std::uint16_t* v = &m_indices[3 * triangle];
    return v[0] == vertex || v[1] == vertex || v[2] == vertex;
}

bool CGroundGrid::ShareEdge(std::uint32_t a, std::uint32_t b) const
{
    if (a == b || IsLinked(a, b))
        return false;
    const std::uint16_t* va = &m_indices[3 * a];
    const std::uint16_t* vb = &m_indices[3 * b];
    for (int p = 0; p < 3; ++p) {
        const std::uint16_t p0 = va[p], p1 = va[(p + 1) % 3];
        for (int r = 0; r < 3; ++r) {
            const std::uint16_t r0 = vb[r], r1 = vb[(r + 1) % 3];
            if ((p0 == r0 && p1 == r1) || (p0 == r1 && p1 == r0))
                return true;
        }
    }
    return (IsPoint(a) && UsesVertex(b, va[0])) || (IsPoint(b) && UsesVertex(a, vb[0]));
}

bool CGroundGrid::ShareVertex(std::uint32_t a, std::uint32_t b) const
{
    if (a == b || IsLinked(a, b))
        return false;
    const std::uint16_t* va = &m_indices[3 * a];
    return UsesVertex(b, va[0]) || UsesVertex(b, va[1]) || UsesVertex(b, va[2]);
}

bool CGroundGrid::IsLinked(std::uint32_t a, std::uint32_t b) const
{
    const std::vector<std::uint32_t>& neighbours = m_cells[a].neighbours;
    return std::find(neighbours.begin(), neighbours.end(), b) != neighbours.end();
}

void CGroundGrid::Link(std::uint32_t a, std::uint32_t b)
{
    m_cells[a].neighbours.push_back(b);
    m_cells[b].neighbours.push_back(a);
}

C3DVector CGroundGrid::GetCentroid(std::uint32_t triangle) const
{
    return (Corner(triangle, 0) + Corner(triangle, 1) + Corner(triangle, 2)) * OneThird;
}

//-- Queries

CGroundPoint CGroundGrid::GetNearestPoint(const C3DVector& p) const
{
    CGroundPoint best;
    float bestDistance = FLT_MAX;
    for (std::uint32_t k = 0; k < GetTriangleCount(); ++k) {
        const C3DVector& v0 = Corner(k, 0);
        C3DVector candidate = v0;
        float distance = 0.0f;
        if (IsPoint(k)) {
            distance = DistanceSquared(v0, p);
        } else {
            const CTriangle triangle(v0, Corner(k, 1) - v0, Corner(k, 2) - v0);
            float s = 0.0f, t = 0.0f;
            distance = GetPointTriangleDistanceSquared(p, triangle, s, t);
            candidate = v0 + triangle.edge0 * s + triangle.edge1 * t;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = {candidate, std::int32_t(k)};
        }
    }
    return best;
}

bool CGroundGrid::FindTrianglePath(std::int32_t startPredecessor, std::uint32_t start, std::uint32_t goal)
{
    if (start >= m_cells.size() || goal >= m_cells.size())
        return false;
    CGroundCell& first = m_cells[start];
    first.predecessor = startPredecessor;
    if (start == goal)
        return true;
    const C3DVector goalCentre = GetCentroid(goal);
    first.openStamp = m_search;
    first.g = 0.0f;
    first.h = DistanceSquared(goalCentre, GetCentroid(start));
    first.f = first.h + first.g;

    std::vector<std::uint32_t> open{start};
    while (!open.empty()) {
        // The first smallest f; the front when none is below the largest float (non-finite
        // costs), so that every turn takes a cell off the list.
        std::size_t chosen = 0;
        float smallest = FLT_MAX;
        for (std::size_t i = 0; i < open.size(); ++i)
            if (m_cells[open[i]].f < smallest) {
                smallest = m_cells[open[i]].f;
                chosen = i;
            }
        const std::uint32_t current = open[chosen];
        open.erase(open.begin() + std::ptrdiff_t(chosen));
        if (current == goal)
            return true;

        CGroundCell& cell = m_cells[current];
        const C3DVector centre = GetCentroid(current);
        for (const std::uint32_t n : cell.neighbours) {
            CGroundCell& next = m_cells[n];
            const C3DVector nextCentre = GetCentroid(n);
            const float g = cell.g + DistanceSquared(nextCentre, centre);
            const float h = DistanceSquared(goalCentre, nextCentre);
            const float f = h + g;
            const bool reached = next.openStamp == m_search || next.closedStamp == m_search;
            if (reached && next.f <= f)
                continue;
            next.g = g;
            next.h = h;
            next.f = f;
            next.predecessor = std::int32_t(current);
            if (next.closedStamp == m_search)
                next.closedStamp = m_search - 1;
            if (next.openStamp != m_search) {
                open.push_back(n);
                next.openStamp = m_search;
            }
        }
        cell.closedStamp = m_search;
    }
    return false;
}

std::vector<std::uint32_t> CGroundGrid::Chain(std::uint32_t goal) const
{
    std::vector<std::uint32_t> chain{goal};
    // Non-finite vertices can make the predecessors loop: a chain longer than the ground
    // has triangles is no chain.
    for (std::int32_t k = m_cells[goal].predecessor; k != -1; k = m_cells[std::size_t(k)].predecessor) {
        if (chain.size() >= m_cells.size())
            return {};
        chain.push_back(std::uint32_t(k));
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

CGroundPath CGroundGrid::FindPath(const C3DVector& from, const C3DVector& to)
{
    CGroundPath path;
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y, dz = double(to.z) - from.z;
    if (dx * dx + dy * dy + dz * dz <= SamePlaceSquared) {
        path.points.push_back(from);
        return path;
    }
    if (m_cells.empty())
        return path;
    const CGroundPoint start = GetNearestPoint(from);
    const CGroundPoint goal = GetNearestPoint(to);
    ++m_search;
    path.offGround = (goal.point - to).Length() > OffGroundDistance;
    if (!FindTrianglePath(-1, std::uint32_t(start.triangle), std::uint32_t(goal.triangle)))
        return path;
    const std::vector<std::uint32_t> chain = Chain(std::uint32_t(goal.triangle));
    if (chain.empty())
        return path;

    // The ground points at both ends, the centroids of the triangles between.
    std::vector<std::int32_t> triangles{start.triangle};
    path.points.push_back(start.point);
    for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
        triangles.push_back(std::int32_t(chain[i]));
        path.points.push_back(GetCentroid(chain[i]));
    }
    triangles.push_back(goal.triangle);
    path.points.push_back(goal.point);
    Smooth(path.points, triangles);
    return path;
}

// Each inner point moves towards the middle of its neighbours, kept on its own triangle by
// two clamped projections, one from the corner V0 and one from V1.
C3DVector CGroundGrid::SmoothedPoint(const C3DVector& previous, const C3DVector& point, const C3DVector& next,
                                     std::uint32_t triangle) const
{
    const C3DVector& v0 = Corner(triangle, 0);
    const C3DVector& v1 = Corner(triangle, 1);
    const C3DVector& v2 = Corner(triangle, 2);
    const C3DVector middle = (previous + point + next) * OneThird;
    float u = 0.0f, v = 0.0f;
    GetPlanarBarycentric(u, v, middle, v0, v1, v2);
    const C3DVector inside = GetTrianglePoint(v0, v1, v2, std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
    GetPlanarBarycentric(u, v, inside, v1, v0, v2);
    return GetTrianglePoint(v1, v0, v2, std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
}

// The passes run in place, ascending, the ends fixed. A point whose three inputs are what
// they were at its last update comes out the same again, so a pass after the first works out
// only the points beside one that moved: those that moved in the pass before and the points
// before them, and the point after one that moves in this pass. The passes stop once none
// moves: the result of all the passes, exactly, for the work of the points still moving.
void CGroundGrid::Smooth(std::vector<C3DVector>& points, const std::vector<std::int32_t>& triangles) const
{
    if (points.size() < 3)
        return;
    const std::size_t last = points.size() - 2;
    const auto update = [&](std::size_t i) {
        const C3DVector next = SmoothedPoint(points[i - 1], points[i], points[i + 1], std::uint32_t(triangles[i]));
        const bool moved = !(next == points[i]);
        points[i] = next;
        return moved;
    };
    std::vector<std::size_t> moved;
    for (std::size_t i = 1; i <= last; ++i)
        if (update(i))
            moved.push_back(i);
    std::vector<std::size_t> movedNow;
    for (int pass = 1; pass < SmoothingPasses && !moved.empty(); ++pass) {
        movedNow.clear();
        std::size_t k = 0;
        std::size_t from = 1;
        std::size_t after = 0; // the point after one moved in this pass, 0 for none
        for (;;) {
            while (k < moved.size() && moved[k] < from)
                ++k;
            std::size_t i = k < moved.size() ? std::max(moved[k] - 1, from) : SIZE_MAX;
            if (after != 0)
                i = std::min(i, after);
            if (i > last)
                break;
            after = update(i) ? i + 1 : 0;
            if (after != 0)
                movedNow.push_back(i);
            from = i + 1;
        }
        moved.swap(movedNow);
    }
}

//-- Following a path

CPointResult CGroundPath::Advance(const C3DVector& position, float distance) const
{
    if (points.empty())
        return {position, true};
    if (points.size() == 1)
        return {points.front(), false};

    // The nearest segment; the later one among equals.
    const std::size_t last = points.size() - 2;
    std::size_t k = 0;
    float t = 0.0f;
    float best = FLT_MAX;
    for (std::size_t i = 0; i <= last; ++i) {
        const CSegmentPoint on = ClosestPointOnSegment(position, points[i], points[i + 1]);
        const float d = DistanceSquared(on.point, position);
        if (d <= best) {
            best = d;
            k = i;
            t = on.t;
        }
    }

    float length = (points[k + 1] - points[k]).Length();
    float r = std::clamp(t, 0.0f, 1.0f) * length + distance;
    // A segment of zero length is passed over, never divided by.
    while (r > length || (length == 0.0f && k < last)) {
        if (k == last)
            return {points.back(), true};
        r -= length;
        ++k;
        length = (points[k + 1] - points[k]).Length();
    }
    if (length == 0.0f)
        return {points[k], false};
    const C3DVector direction = (points[k + 1] - points[k]) * (1.0f / length);
    return {points[k] + direction * r, false};
}

C3DVector GetTrianglePoint(const C3DVector& a, const C3DVector& b, const C3DVector& c, float u, float v)
{
    return a + (b - a) * u + (c - a) * v;
}
