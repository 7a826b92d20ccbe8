#pragma once

#include "foundation/Camera.h"
#include "foundation/Vector.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The fitting of an oriented box to a point set: along the principal directions of the
// points' triangulated surface, or along the coordinate axes, whichever box is smaller.

// Three indices into the point array.
using CIndexTriangle = std::array<std::uint32_t, 3>;

// The eigenvalues of a symmetric 3x3 matrix and the rotation V of the Jacobi sweeps: rows[j]
// holds row j of V, so eigenvector k is the k-th component of the three rows.
struct CEigenSystem {
    float values[3] = {};
    C3DVector rows[3];
    // The sweeps run before the off-diagonal sum reached 0 (50 when it never did).
    int sweeps = 0;
};

// The smaller, by the product of its half extents, of the covariance box and the axis-aligned
// box; the covariance box on a tie, the axis-aligned one when the products do not compare.
// No points give a box of zero size at the origin.
COrientedBox FitOrientedBox(std::span<const C3DVector> points);
// The box of the points' bounds, along the coordinate axes.
COrientedBox GetAxisAlignedOrientedBox(std::span<const C3DVector> points);
// The box along the eigenvectors of the covariance of the Delaunay triangles' surface. With
// no triangle (or no area) the covariance is undefined and the coordinate axes are taken.
COrientedBox FitOrientedBoxByCovariance(std::span<const C3DVector> points);
// The faces opposite the oldest vertex of the Delaunay tetrahedra (by point insertion into an
// enclosing tetrahedron) that have at most one enclosing vertex: the hull and one face of
// each inner tetrahedron. The points are jittered by a fixed sequence first, so a set always
// gives the same list. An empty list when an insertion needs more than 451 boundary faces or
// the pool of 6n + 36 tetrahedra runs out.
std::vector<CIndexTriangle> BuildDelaunayTriangles(std::span<const C3DVector> points);
// The cyclic Jacobi method on a symmetric matrix given by rows, at most 50 sweeps.
CEigenSystem ComputeJacobiEigenSystem(const float (&matrix)[9]);
