/*
 * Draws wireframe figures of the 3D world onto a surface by reducing them to projected points,
 * lines and text. Every figure goes through ProjectToScreen, which takes a point from its frame to
 * world space, into the camera's space and onto the screen, or gives nothing when the point is too
 * near. The pixels themselves come from the 2D routines, which do the clipping to the rectangle.
 * Boxes of both kinds share one edge table, so their corners must be listed in the order it
 * expects. Projection may refresh the world values of the transforms, so frames and cameras are
 * passed as non-const.
 */
#include "display/surface/SurfaceDraw3D.h"

#include "foundation/Quaternion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using Tarnwel::CSurface;

namespace {

// Screen coordinates far beyond any surface are held where the conversion stays defined; the
// clip drops them all the same.
LONG ScreenCoordinate(float value)
{
    // Two coordinates held to this limit differ by at most 2000000000, which still fits a 32-bit
    // LONG, so the line code can subtract them without overflow.
    constexpr float limit = 1.0e9f;
    // Written as a negated comparison so that NaN is caught here as well and never reaches the
    // cast.
    if (!(value > -limit))
        return LONG(-limit);
    if (!(value < limit))
        return LONG(limit);
    return LONG(value);
}

void DrawEdges(CSurface& surface, CCamera& camera, CTransform& frame, const std::array<C3DVector, 8>& corners,
               const CClipRect& clip, const CColor& color)
{
    // Corners 0 to 3 go round one face and 4 to 7 round the opposite one, with corner i + 4 across
    // from corner i. The first four pairs are the one face, the next four the other, and the last
    // four join them.
    static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges)
        SurfaceDrawLine3D(surface, camera, frame, corners[edge[0]], corners[edge[1]], clip, color);
}

// The edges of a quadrilateral, in order.
void DrawLoop(CSurface& surface, CCamera& camera, CTransform& frame, const std::array<C3DVector, 4>& points,
              const CClipRect& clip, const CColor& color)
{
    // The remainder takes the last point back to the first: i = 3 joins points 3 and 0.
    for (int i = 0; i < 4; ++i)
        SurfaceDrawLine3D(surface, camera, frame, points[i], points[(i + 1) % 4], clip, color);
}

} // namespace

std::optional<POINT> ProjectToScreen(CCamera& camera, CTransform& frame, const C3DVector& p)
{
    // The world rotation, scale and position read below are only as good as the last update, so
    // both transforms are brought up to date first.
    if (!frame.IsWorldValid())
        frame.UpdateWorld();
    CTransform& eye = camera.GetTransform();
    if (!eye.IsWorldValid())
        eye.UpdateWorld();
    CTransform* world = CTransform::Root;
    // Scale first, then rotation, then translation. A frame of scale 2 at (5, 0, 0) without
    // rotation takes (1, 0, 0) to (7, 0, 0).
    const C3DVector inWorld =
        RotateVector(frame.GetRotation(world), p * frame.GetScale(world)) + frame.GetPosition(world);
    // The same steps undone in reverse order for the camera: subtract its position, rotate back,
    // divide by its scale. An unrotated camera of scale 1 at (0, 0, -10) sees (7, 0, 0) at (7, 0,
    // 10).
    const C3DVector inCamera =
        InverseRotateVector(eye.GetRotation(world), inWorld - eye.GetPosition(world)) * (1.0f / eye.GetScale(world));
    // Only the near plane rejects a point. One beyond the sides is still projected, so a line
    // leading off the screen keeps its direction and is cut later in 2D.
    if ((camera.ClassifyPoint(inCamera) & CCamera::OutNear) != 0)
        return std::nullopt;
    const C3DVector screen = camera.Project(inCamera);
    return POINT{ScreenCoordinate(screen.x), ScreenCoordinate(screen.y)};
}

void SurfaceDrawPoint3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p,
                        const CClipRect& clip, const CColor& color)
{
    if (const auto screen = ProjectToScreen(camera, frame, p))
        SurfacePutPixel(surface, *screen, clip, color);
}

void SurfaceDrawLine3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p0, const C3DVector& p1,
                       const CClipRect& clip, const CColor& color)
{
    SurfaceDrawLine3D2(surface, camera, frame, p0, frame, p1, clip, color);
}

void SurfaceDrawLine3D2(CSurface& surface, CCamera& camera, CTransform& frameA, const C3DVector& pA, CTransform& frameB,
                        const C3DVector& pB, const CClipRect& clip, const CColor& color)
{
    // Each end is projected through its own frame, so the two may belong to objects that move
    // independently. Losing either end drops the whole segment.
    const auto a = ProjectToScreen(camera, frameA, pA);
    if (!a)
        return;
    const auto b = ProjectToScreen(camera, frameB, pB);
    if (!b)
        return;
    SurfaceDrawLine(surface, *a, *b, clip, color);
}

void SurfaceDrawText3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p, const char* text,
                       const CClipRect& clip, const CColor& color)
{
    // The projected point becomes the left edge of the first character cell and the top row of the
    // text, so the text is not centred on it.
    if (const auto screen = ProjectToScreen(camera, frame, p))
        SurfaceDrawText(surface, *screen, text, clip, color);
}

void SurfaceDrawAxes3D(CSurface& surface, CCamera& camera, CTransform& frame, const char* label, const CClipRect& clip)
{
    // All four points are projected before anything is drawn, so one point too near the camera
    // suppresses the axes and the label together and no partial cross appears.
    const auto origin = ProjectToScreen(camera, frame, {0.0f, 0.0f, 0.0f});
    const auto x = ProjectToScreen(camera, frame, {10.0f, 0.0f, 0.0f});
    const auto y = ProjectToScreen(camera, frame, {0.0f, 10.0f, 0.0f});
    const auto z = ProjectToScreen(camera, frame, {0.0f, 0.0f, 10.0f});
    if (!origin || !x || !y || !z)
        return;
    SurfaceDrawLine(surface, *origin, *x, clip, CColor(0xFFFF0000));
    SurfaceDrawLine(surface, *origin, *y, clip, CColor(0xFF00FF00));
    SurfaceDrawLine(surface, *origin, *z, clip, CColor(0, 0, 255, 255));
    SurfaceDrawText(surface, *origin, label, clip, CColor(255, 255, 255, 255));
}

void SurfaceDrawOrientedBox3D(CSurface& surface, CCamera& camera, CTransform& frame, const COrientedBox& box,
                              const CClipRect& clip, const CColor& color)
{
    // Half-edges of the box: each axis scaled by its half length, so every corner is the centre
    // plus or minus these three vectors.
    const C3DVector a = box.axes[0] * box.halfLengths[0];
    const C3DVector b = box.axes[1] * box.halfLengths[1];
    const C3DVector c = box.axes[2] * box.halfLengths[2];
    const C3DVector& m = box.centre;
    // Ordered for the edge table of DrawEdges: four corners round the +c face, then the same four
    // on the -c face. With the coordinate axes, half lengths 1, 2, 3 and centre 0, the first
    // corner is (-1, -2, 3). Changing the order would draw diagonals.
    const std::array<C3DVector, 8> corners = {m - a - b + c, m + a - b + c, m + a + b + c, m - a + b + c,
                                              m - a - b - c, m + a - b - c, m + a + b - c, m - a + b - c};
    DrawEdges(surface, camera, frame, corners, clip, color);
}

void SurfaceDrawBox3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& min, const C3DVector& max,
                      const CClipRect& clip, const CColor& color)
{
    // The same order again: round the max.y face first, then the corners with min.y, each four
    // places after its partner.
    const std::array<C3DVector, 8> corners = {C3DVector(min.x, max.y, min.z), C3DVector(min.x, max.y, max.z),
                                              C3DVector(max.x, max.y, max.z), C3DVector(max.x, max.y, min.z),
                                              C3DVector(min.x, min.y, min.z), C3DVector(min.x, min.y, max.z),
                                              C3DVector(max.x, min.y, max.z), C3DVector(max.x, min.y, min.z)};
    DrawEdges(surface, camera, frame, corners, clip, color);
}

void SurfaceDrawPolygons3D(CSurface& surface, CCamera& camera, CTransform& frame, std::span<const C3DVector> vertices,
                           std::span<const std::vector<DWORD>> faces, const CClipRect& clip, const CColor& color)
{
    for (const std::vector<DWORD>& face : faces) {
        if (face.empty())
            continue;
        // Indices come from geometry files: one past the vertices draws nothing of its face.
        const bool valid = std::all_of(face.begin(), face.end(), [&](DWORD i) { return i < vertices.size(); });
        // The whole face is checked before its first line, so a bad index neither reads outside
        // vertices nor leaves half an outline.
        if (!valid)
            continue;
        // Written as k + 1 < size so that nothing is subtracted from an unsigned size. A face of
        // one index skips this loop, and the closing line below then draws a single point.
        for (std::size_t k = 0; k + 1 < face.size(); ++k)
            SurfaceDrawLine3D(surface, camera, frame, vertices[face[k]], vertices[face[k + 1]], clip, color);
        SurfaceDrawLine3D(surface, camera, frame, vertices[face.front()], vertices[face.back()], clip, color);
    }
}

void SurfaceDrawSphere3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& centre, float radius,
                         const CColor& color)
{
    SurfaceDrawPoint3D(surface, camera, frame, centre, CColor(0xFFFFFFFF));
    constexpr float degree = std::numbers::pi_v<float> / 180.0f;
    // 18 steps of a times 9 steps of b. The direction built from the two angles has length 1, so
    // multiplying by radius puts each point on the sphere; a = 0 and b = 0 give the centre plus
    // (radius, 0, 0).
    for (int a = 0; a < 360; a += 20) {
        for (int b = 0; b < 180; b += 20) {
            const float ca = std::cos(float(a) * degree), sa = std::sin(float(a) * degree);
            const float cb = std::cos(float(b) * degree), sb = std::sin(float(b) * degree);
            SurfaceDrawPoint3D(surface, camera, frame, centre + C3DVector(ca * cb, sa * cb, sb) * radius, color);
        }
    }
}

void SurfaceDrawPlane3D(CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& n, const C3DVector& q,
                        const CClipRect& clip, const CColor& color)
{
    SurfaceDrawLine3D(surface, camera, frame, q, q + n * 15.0f, clip, color);
    // Crossing n with the y axis gives a vector lying in the plane. For n = (0, 0, 1) u is (1, 0,
    // 0) and v becomes (0, -1, 0), so the cross spans 5 units to each side of q along x and y.
    C3DVector u = Cross(C3DVector(0.0f, 1.0f, 0.0f), n);
    // When n runs along the y axis that product vanishes and the cross would shrink to a point, so
    // the x axis takes its place: n = (0, 1, 0) then gives u = (0, 0, 1).
    if (u.Length() < 0.00001f)
        u = Cross(C3DVector(1.0f, 0.0f, 0.0f), n);
    const C3DVector v = Cross(u, n);
    SurfaceDrawLine3D(surface, camera, frame, q - u * 5.0f, q + u * 5.0f, clip, color);
    SurfaceDrawLine3D(surface, camera, frame, q - v * 5.0f, q + v * 5.0f, clip, color);
}

void SurfaceDrawCamera3D(CSurface& surface, CCamera& camera, CCamera& observed, const CClipRect& clip,
                         const CColor& color)
{
    CTransform& frame = observed.GetTransform();
    SurfaceDrawAxes3D(surface, camera, frame, observed.GetName().c_str());
    const float left = float(observed.GetClipLeft()), right = float(observed.GetClipRight());
    const float top = float(observed.GetClipTop()), bottom = float(observed.GetClipBottom());
    // The corners go round the clip area in order, and the arrays derived from them keep that
    // order, so DrawLoop traces an outline and not a bow tie.
    const std::array<C3DVector, 4> screen = {C3DVector(left, top, 0.0f), C3DVector(right, top, 0.0f),
                                             C3DVector(right, bottom, 0.0f), C3DVector(left, bottom, 0.0f)};
    // Only the low four bits select the projection; other bits of the mode are masked off so that
    // they cannot spoil the comparisons. For a mode not handled below, just the axes and the name
    // are drawn.
    const unsigned mode = observed.GetMode() & 0xF;
    if (mode == CCamera::ModePerspective || mode == CCamera::ModeOrthographic) {
        std::array<C3DVector, 4> far{};
        for (int i = 0; i < 4; ++i)
            far[i] = observed.Unproject(C3DVector(screen[i].x, screen[i].y, 1.0f / observed.GetFar()));
        DrawLoop(surface, camera, frame, far, clip, color);
        // In perspective the volume is a pyramid: four lines from its apex to the far corners
        // complete it, and no near outline is drawn.
        if (mode == CCamera::ModePerspective) {
            for (const C3DVector& corner : far)
                SurfaceDrawLine3D(surface, camera, frame, C3DVector(), corner, clip, color);
            return;
        }
        std::array<C3DVector, 4> near{};
        // An orthographic volume keeps its cross-section, so the far corners are reused at z = 0.
        // The outline thus starts at the camera's own plane and not at its near distance.
        for (int i = 0; i < 4; ++i)
            near[i] = C3DVector(far[i].x, far[i].y, 0.0f);
        DrawLoop(surface, camera, frame, near, clip, color);
        for (int i = 0; i < 4; ++i)
            SurfaceDrawLine3D(surface, camera, frame, near[i], far[i], clip, color);
        return;
    }
    if (mode == CCamera::ModeEyePointFar || mode == CCamera::ModeEyePoint) {
        std::array<C3DVector, 4> plane{};
        // Turns screen positions back into points on the plane z = 0: subtract the screen centre,
        // divide by the focal value. With centre 320 and focal value 2, screen x = 0 gives -160.
        // The focal values must not be zero.
        for (int i = 0; i < 4; ++i)
            plane[i] = C3DVector((screen[i].x - observed.GetScreenCenterX()) / observed.GetFocalX(),
                                 (screen[i].y - observed.GetScreenCenterY()) / observed.GetFocalY(), 0.0f);
        DrawLoop(surface, camera, frame, plane, clip, color);
        // The pyramid stands on that plane, with its tip at the observed camera's eye point.
        for (const C3DVector& corner : plane)
            SurfaceDrawLine3D(surface, camera, frame, corner, observed.GetEyePoint(), clip, color);
    }
}
