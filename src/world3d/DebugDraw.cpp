/*
 * Turns debug shapes into points, lines and triangles for the render-state stack's immediate mode.
 * Each shape is first worked out as corner points and then sent between Begin and End. The two box
 * functions share DrawCorners and must agree with its corner and face numbering, while circles and
 * ellipsoids share one wire routine. A function that calls DrawDebugLine has to close its own
 * Begin first, since the line opens another.
 */
#include "world3d/DebugDraw.h"

#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/Color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace RenderStateValues;

// A shade under two pi; the extra step taken by the wire strips covers the shortfall.
constexpr float FullTurn = 6.283184f;
constexpr float PlaneHalfSide = 20.0f;

using Corners = std::array<C3DVector, 8>;

// Corner pairs of the twelve edges and the corners of the six faces, in fan order.
constexpr int Edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
// The order of the faces fixes the order of the normals handed to DrawCorners. Corners 0 to 3 ring
// one face, 4 to 7 the opposite one, and corner i + 4 lies across from corner i.
constexpr int Faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}, {3, 2, 6, 7}, {6, 2, 1, 5}, {5, 1, 0, 4}};

void DrawCorners(const Corners& k, const std::array<C3DVector, 6>& normals, bool filled)
{
    if (!filled) {
        CRenderState::Begin(LineList);
        for (int corner : Edges)
            CRenderState::Vertex3(k[std::size_t(corner)]);
        CRenderState::End();
        return;
    }
    // Each face needs its own fan, as the triangles of a fan share their first corner. The normal
    // is set once before the corners and holds for all four.
    for (std::size_t f = 0; f < 6; ++f) {
        CRenderState::Begin(TriangleFan);
        CRenderState::Normal3(normals[f]);
        for (int corner : Faces[f])
            CRenderState::Vertex3(k[std::size_t(corner)]);
        CRenderState::End();
    }
}

// Three strips round the circles of the axes' planes and the three diameters; the angle
// runs in single precision up to one step past the full turn, so each strip closes.
void DrawWireEllipsoid(const C3DVector& c, const C3DVector& r, int segments)
{
    // Zero or a negative count would make the step infinite or negative, and the angle would then
    // never pass the limit that ends the loop.
    if (segments < 1)
        return;
    // With 4 segments the step is about 1.57 and the points fall near 0, 1.57, 3.14, 4.71 and
    // 6.28, the last closing the circle. A further point near 7.85 may follow, depending on
    // rounding, and only draws over the first segment.
    const float step = FullTurn / float(std::min(segments, MaxDebugSegments));
    const float limit = step + FullTurn;
    const auto strip = [&](auto point) {
        CRenderState::Begin(LineStrip);
        for (float a = 0.0f; !(a > limit); a += step)
            CRenderState::Vertex3(point(std::cos(a), std::sin(a)));
        CRenderState::End();
    };
    // The circles lie in the xy, yz and xz planes in turn.
    strip([&](float cs, float sn) { return C3DVector(c.x + r.x * cs, c.y + r.y * sn, c.z); });
    strip([&](float cs, float sn) { return C3DVector(c.x, c.y + r.y * cs, c.z + r.z * sn); });
    strip([&](float cs, float sn) { return C3DVector(c.x + r.x * cs, c.y, c.z + r.z * sn); });
    CRenderState::Begin(LineList);
    CRenderState::Vertex3(C3DVector(c.x - r.x, c.y, c.z));
    CRenderState::Vertex3(C3DVector(c.x + r.x, c.y, c.z));
    CRenderState::Vertex3(C3DVector(c.x, c.y - r.y, c.z));
    CRenderState::Vertex3(C3DVector(c.x, c.y + r.y, c.z));
    CRenderState::Vertex3(c + C3DVector(0.0f, 0.0f, -r.z));
    CRenderState::Vertex3(c + C3DVector(0.0f, 0.0f, r.z));
    CRenderState::End();
}

void Triangle(const C3DVector& a, const C3DVector& b, const C3DVector& c)
{
    CRenderState::Vertex3(a);
    CRenderState::Vertex3(b);
    CRenderState::Vertex3(c);
}

// Two triangles over the quad a, b, c, d.
void Quad(const C3DVector& a, const C3DVector& b, const C3DVector& c, const C3DVector& d)
{
    Triangle(a, b, c);
    Triangle(a, c, d);
}

} // namespace

void DrawDebugPoint(const C3DVector& point)
{
    CRenderState::Begin(Points);
    CRenderState::Vertex3(point);
    CRenderState::End();
}

void DrawDebugLine(const C3DVector& a, const C3DVector& b)
{
    CRenderState::Begin(LineList);
    CRenderState::Vertex3(a);
    CRenderState::Vertex3(b);
    CRenderState::End();
}

void DrawDebugCircle(const C3DVector& centre, float radius, int segments, int)
{
    DrawWireEllipsoid(centre, C3DVector(radius, radius, radius), segments);
}

void DrawDebugEllipsoid(const C3DVector& centre, const C3DVector& radii, int segments)
{
    DrawWireEllipsoid(centre, radii, segments);
}

void DrawDebugBox(const COrientedBox& box, bool filled)
{
    // Half-edges from the centre; each corner is the centre plus or minus all three.
    const C3DVector a0 = box.axes[0] * box.halfLengths[0];
    const C3DVector a1 = box.axes[1] * box.halfLengths[1];
    const C3DVector a2 = box.axes[2] * box.halfLengths[2];
    const C3DVector& c = box.centre;
    const Corners k = {c - a0 - a1 + a2, c + a0 - a1 + a2, c + a0 + a1 + a2, c - a0 + a1 + a2,
                       c - a0 - a1 - a2, c + a0 - a1 - a2, c + a0 + a1 - a2, c - a0 + a1 - a2};
    const C3DVector* axes = box.axes;
    // In the order of Faces: the +a2, -a2, -a0, +a1, +a0 and -a1 sides. The axes serve as normals
    // unscaled, so they are expected to be of unit length.
    DrawCorners(k, {axes[2], axes[2] * -1.0f, axes[0] * -1.0f, axes[1], axes[0], axes[1] * -1.0f}, filled);
}

void DrawDebugBounds(const float b[6], bool filled)
{
    // The first ring here is the top, at b[4], and the second the bottom, at b[1]. Going from
    // corner 0 to 1 runs along z and from 0 to 3 along x, which is why the normals below come as
    // +y, -y, -z, +x, +z and -x.
    const Corners k = {C3DVector(b[0], b[4], b[2]), C3DVector(b[0], b[4], b[5]), C3DVector(b[3], b[4], b[5]),
                       C3DVector(b[3], b[4], b[2]), C3DVector(b[0], b[1], b[2]), C3DVector(b[0], b[1], b[5]),
                       C3DVector(b[3], b[1], b[5]), C3DVector(b[3], b[1], b[2])};
    DrawCorners(k,
                {C3DVector(0, 1, 0), C3DVector(0, -1, 0), C3DVector(0, 0, -1), C3DVector(1, 0, 0), C3DVector(0, 0, 1),
                 C3DVector(-1, 0, 0)},
                filled);
}

void DrawDebugAxes(float length)
{
    // The push and the pop below must stay paired, or the axis colours would leak into the
    // caller's drawing.
    CRenderState::Push(false);
    CRenderState::EnableColor(false);
    CRenderState::Color(CColor(0xFFFF0000));
    DrawDebugLine(C3DVector(), C3DVector(length, 0.0f, 0.0f));
    CRenderState::Color(CColor(0xFF00FF00));
    DrawDebugLine(C3DVector(), C3DVector(0.0f, length, 0.0f));
    CRenderState::Color(CColor(0xFF0000FF));
    DrawDebugLine(C3DVector(), C3DVector(0.0f, 0.0f, length));
    CRenderState::Pop();
}

void DrawDebugPlane(const CPlane& plane, bool filled)
{
    const C3DVector& n = plane.normal;
    // The plane is taken as all points whose dot product with the unit normal is d: normal (0, 1,
    // 0) with d 5 gives the foot point (0, 5, 0).
    const C3DVector o = n * plane.d;
    // The general tangent (n.y, -n.x, 0) is at right angles to the normal but vanishes when the
    // normal runs along z. Those two normals take another one: (0, 0, 1) gives (-1, 0, 0).
    const bool alongZ = n == C3DVector(0.0f, 0.0f, 1.0f) || n == C3DVector(0.0f, 0.0f, -1.0f);
    const C3DVector t = alongZ ? C3DVector(-n.z, 0.0f, n.x) : C3DVector(n.y, -n.x, 0.0f);
    const C3DVector u = t * PlaneHalfSide;
    // At right angles to both the normal and t, so it lies in the plane as the square's second
    // direction.
    const C3DVector v = Cross(n, t) * PlaneHalfSide;
    const C3DVector w = n * PlaneHalfSide;
    const CColor white(255, 255, 255, 255);
    CRenderState::Color(white);
    CRenderState::Begin(filled ? TriangleFan : LineLoop);
    CRenderState::Normal3(n);
    const C3DVector square[4] = {o - u + v, o - u - v, o + u - v, o + u + v};
    for (const C3DVector& corner : square)
        CRenderState::Vertex3(corner);
    if (filled) {
        // The same square seen from behind.
        CRenderState::Normal3(n * -1.0f);
        // These corners continue the same fan, whose triangles all start at corner 0. After 0, 1,
        // 2, 3 come 3, 2, 1, 0, which adds the triangles 0-3-2 and 0-2-1 with reversed winding;
        // the two at the joins repeat a corner and cover no area.
        for (int i = 3; i >= 0; --i)
            CRenderState::Vertex3(square[i]);
    }
    CRenderState::End();
    CRenderState::Color(CColor(0, 0, 255, 255));
    DrawDebugLine(o, o + w);
    CRenderState::Color(white);
}

void DrawDebugPlanes(const CPlane* planes, std::uint32_t count, bool filled)
{
    for (std::uint32_t i = 0; i < count; ++i)
        DrawDebugPlane(planes[i], filled);
}

void DrawDebugFrustum(const CCamera& camera, float depth, bool filled)
{
    const float nearZ = camera.GetNear();
    // Exactly 0.0 stands for the far distance, so a volume of no depth cannot be asked for.
    const float d = depth == 0.0f ? camera.GetFar() : depth;
    const float x0 = camera.GetProjectionLeft();
    const float x1 = camera.GetProjectionRight();
    const float y0 = camera.GetProjectionTop();
    const float y1 = camera.GetProjectionBottom();
    const bool perspective = (camera.GetMode() & 1u) != 0;
    const C3DVector n[4] = {{x0, y0, nearZ}, {x1, y0, nearZ}, {x1, y1, nearZ}, {x0, y1, nearZ}};
    C3DVector f[4];
    // In perspective the corners spread in proportion to distance: near 1 and depth 100 turn (0.5,
    // 0.4, 1) into (50, 40, 100). The near distance must therefore not be zero. Otherwise x and y
    // stay and only z moves to the depth.
    for (int i = 0; i < 4; ++i)
        f[i] = perspective ? n[i] * (d / nearZ) : C3DVector(n[i].x, n[i].y, d);
    const C3DVector origin;
    if (!filled) {
        CRenderState::Begin(LineList);
        for (const C3DVector& corner : n) {
            CRenderState::Vertex3(origin);
            CRenderState::Vertex3(corner);
        }
        // One array is const and the other is not, so the casts give the list a single pointer
        // type. The remainder in the loop joins corner 3 back to corner 0.
        for (const C3DVector* rect : {static_cast<const C3DVector*>(n), static_cast<const C3DVector*>(f)})
            for (int i = 0; i < 4; ++i) {
                CRenderState::Vertex3(rect[i]);
                CRenderState::Vertex3(rect[(i + 1) % 4]);
            }
        for (int i = 0; i < 4; ++i) {
            CRenderState::Vertex3(f[i]);
            CRenderState::Vertex3(n[i]);
        }
        CRenderState::End();
        return;
    }
    CRenderState::Begin(TriangleList);
    // The sides from the eye to the near rectangle, which exist only where the view lines meet in
    // a point.
    if (perspective)
        for (int i = 0; i < 4; ++i)
            Triangle(origin, n[i], n[(i + 1) % 4]);
    // The x0, y0, x1 and y1 faces: near corners 3-0, 0-1, 1-2 and 2-3.
    for (int i = 3; i < 7; ++i)
        Quad(n[i % 4], n[(i + 1) % 4], f[(i + 1) % 4], f[i % 4]);
    Quad(f[0], f[1], f[2], f[3]);
    CRenderState::End();
}

// The count is of indices, three to a triangle, and not of triangles. The indices are not checked
// against the vertex array.
void DrawDebugLines(std::uint32_t count, const C3DVector* vertices, const std::uint16_t* indices)
{
    CRenderState::Begin(TriangleList);
    for (std::uint32_t i = 0; i < count; ++i)
        CRenderState::Vertex3(vertices[indices[i]]);
    CRenderState::End();
}

// Both arrays must hold count entries. The line's length is the direction's own times scale, as
// nothing is normalised here.
void DrawDebugNormals(std::uint32_t count, const C3DVector* points, const C3DVector* directions, float scale)
{
    CRenderState::Begin(LineList);
    for (std::uint32_t i = 0; i < count; ++i) {
        CRenderState::Vertex3(points[i]);
        CRenderState::Vertex3(points[i] + directions[i] * scale);
    }
    CRenderState::End();
}
