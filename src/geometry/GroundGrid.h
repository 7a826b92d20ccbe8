#pragma once

// The walkable ground of a fixed 3D view: a triangle mesh with the edge adjacency of its
// triangles, the point of the ground nearest to a point, and paths of points over it that
// walking characters follow by distance.

#include "geometry/GeometryResults.h"

#include "foundation/Vector.h"

#include <cstdint>
#include <vector>

// One triangle's place in the searches. The search fields count only while a stamp names
// the current search: nothing clears them between searches.
struct CGroundCell {
    // The triangles that share an edge with this one, ascending.
    std::vector<std::uint32_t> neighbours;
    std::int32_t predecessor = -1;
    std::uint32_t openStamp = 0;
    std::uint32_t closedStamp = 0;
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
};

// A point of the ground and its triangle (-1 for none).
struct CGroundPoint {
    C3DVector point;
    std::int32_t triangle = -1;
};

// The points of a path from its start to its target.
struct CGroundPath {
    std::vector<C3DVector> points;
    // The target lies more than 10.0 from the ground point the path ends at.
    bool offGround = false;

    // Moves from the point of the path nearest to position on by distance along the path:
    // the point reached, found meaning arrived (carried past the last point).
    CPointResult Advance(const C3DVector& position, float distance) const;
};

class CGroundGrid {
public:
    // Copies the vertices and the triangles (three vertex numbers each) and links every
    // triangle to those sharing an edge with it. A triangle that names a vertex beyond the
    // vertices is dropped, with one line in the log.
    void Build(const C3DVector* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
               std::uint32_t indexCount);

    // The nearest point of the ground; among equal distances the lowest triangle. An empty
    // ground gives (0, 0, 0) and triangle -1.
    CGroundPoint GetNearestPoint(const C3DVector& p) const;
    // From the ground point nearest to from to the one nearest to to, through the centroids
    // of the triangles between, smoothed; empty when no chain of triangles joins them.
    CGroundPath FindPath(const C3DVector& from, const C3DVector& to);
    // A* over the triangles, costs the squared distances of their centroids. On success the
    // goal's predecessors lead back to start, whose predecessor is startPredecessor.
    bool FindTrianglePath(std::int32_t startPredecessor, std::uint32_t start, std::uint32_t goal);

    C3DVector GetCentroid(std::uint32_t triangle) const;
    // By vertex number, either direction; a triangle of three equal numbers is a point that
    // shares an edge with every triangle using its vertex. False once linked.
    bool ShareEdge(std::uint32_t a, std::uint32_t b) const;
    bool ShareVertex(std::uint32_t a, std::uint32_t b) const;
    bool IsLinked(std::uint32_t a, std::uint32_t b) const;
    void Link(std::uint32_t a, std::uint32_t b);

    std::uint32_t GetTriangleCount() const { return std::uint32_t(m_indices.size() / 3); }
    const std::vector<C3DVector>& GetVertices() const { return m_vertices; }
    const std::vector<std::uint16_t>& GetIndices() const { return m_indices; }
    const std::vector<CGroundCell>& GetCells() const { return m_cells; }
    std::uint32_t GetSearch() const { return m_search; }

private:
    const C3DVector& Corner(std::uint32_t triangle, int k) const { return m_vertices[m_indices[3 * triangle + k]]; }
    bool IsPoint(std::uint32_t triangle) const;
    bool UsesVertex(std::uint32_t triangle, std::uint16_t vertex) const;
    // The chain from the start to the goal as triangle numbers, start first; empty when the
    // predecessors do not lead back within the triangle count.
    std::vector<std::uint32_t> Chain(std::uint32_t goal) const;
    C3DVector SmoothedPoint(const C3DVector& previous, const C3DVector& point, const C3DVector& next,
                            std::uint32_t triangle) const;
    void Smooth(std::vector<C3DVector>& points, const std::vector<std::int32_t>& triangles) const;

    std::vector<C3DVector> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::vector<CGroundCell> m_cells;
    std::uint32_t m_search = 0;
};

// a + u (b - a) + v (c - a).
C3DVector GetTrianglePoint(const C3DVector& a, const C3DVector& b, const C3DVector& c, float u, float v);
