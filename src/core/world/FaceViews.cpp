#include "core/world/FaceViews.h"

#include "foundation/Camera.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"
#include "geometry/ViewTable.h"

#include <algorithm>
#include <cmath>

namespace {

// The reciprocal depth of an unprojected screen point: far enough that its direction is exact.
constexpr float RayDepth = 0.0001f;

// A face square cut by four planes keeps at most eight corners.
struct Polygon {
    std::array<C3DVector, 8> points;
    int count = 0;
};

// The part of the polygon on the positive side of the plane through the origin with normal n.
Polygon Clip(const Polygon& in, const C3DVector& n)
{
    Polygon out;
    for (int i = 0; i < in.count; ++i) {
        const C3DVector& a = in.points[std::size_t(i)];
        const C3DVector& b = in.points[std::size_t((i + 1) % in.count)];
        const float da = Dot(n, a);
        const float db = Dot(n, b);
        if (da >= 0 && out.count < 8)
            out.points[std::size_t(out.count++)] = a;
        if ((da >= 0) != (db >= 0) && out.count < 8)
            out.points[std::size_t(out.count++)] = a + (b - a) * (da / (da - db));
    }
    return out;
}

C3DVector Sight(const CCamera& camera, const CQuaternion& rotation, float x, float y)
{
    return RotateVector(rotation, camera.Unproject(C3DVector(x, y, RayDepth)));
}

} // namespace

void FillFaceViews(CCamera& camera, CViewTable& table, std::array<CFaceView, 6>& views)
{
    // The four planes of the screen's edges through the eye, facing inwards; only directions
    // count, since the faces lie at the camera's position and infinitely far.
    const CQuaternion& eye = camera.GetTransform().GetRotation(CTransform::Root);
    const float left = float(camera.GetClipLeft()), right = float(camera.GetClipRight() + 1);
    const float top = float(camera.GetClipTop()), bottom = float(camera.GetClipBottom() + 1);
    const std::array<C3DVector, 4> screen = {Sight(camera, eye, left, top), Sight(camera, eye, right, top),
                                             Sight(camera, eye, right, bottom), Sight(camera, eye, left, bottom)};
    const C3DVector ahead = Sight(camera, eye, (left + right) * 0.5f, (top + bottom) * 0.5f);
    std::array<C3DVector, 4> edges;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges[i] = Cross(screen[i], screen[(i + 1) % screen.size()]);
        if (Dot(edges[i], ahead) < 0)
            edges[i] = edges[i] * -1.0f;
    }

    // The face camera's projection is the same for every face; only its turn differs, and
    // the face's rotation is applied here.
    const CCamera& faceCamera = table.GetCamera();
    for (int k = 0; k < int(views.size()); ++k) {
        CFaceView& view = views[std::size_t(k)];
        view = CFaceView{};
        const CQuaternion& face = table.GetFaceRotation(k);
        const float side = float(faceCamera.GetClipRight() + 1);
        Polygon seen;
        seen.count = 4;
        seen.points = {Sight(faceCamera, face, 0, 0), Sight(faceCamera, face, side, 0),
                       Sight(faceCamera, face, side, side), Sight(faceCamera, face, 0, side)};
        for (const C3DVector& edge : edges)
            seen = Clip(seen, edge);
        if (seen.count < 3)
            continue;
        float minX = side, minY = side, maxX = 0, maxY = 0;
        for (int i = 0; i < seen.count; ++i) {
            const C3DVector pixel = faceCamera.Project(InverseRotateVector(face, seen.points[std::size_t(i)]));
            minX = std::min(minX, pixel.x);
            maxX = std::max(maxX, pixel.x);
            minY = std::min(minY, pixel.y);
            maxY = std::max(maxY, pixel.y);
        }
        const int last = faceCamera.GetClipRight();
        view.left = std::clamp(int(std::floor(minX)), 0, last);
        view.right = std::clamp(int(std::ceil(maxX)), 0, last);
        view.top = std::clamp(int(std::floor(minY)), 0, last);
        view.bottom = std::clamp(int(std::ceil(maxY)), 0, last);
        view.visible = true;
    }
}
