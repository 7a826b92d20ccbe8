/*
 * Finds which cube face, and which pixel on it, lies under a screen point. The constructor works
 * out six face rotations and sets up one square camera; from then on Turn changes only that
 * camera's rotation and records the face. ScreenPointToRay pushes the screen point out to a
 * distant world point, then turns the shared camera through the faces until one sees it.
 */
#include "geometry/ViewTable.h"

#include "geometry/NodeScale.h"

#include "foundation/Transform.h"

#include <cmath>

namespace {

// Slightly more than 90 degrees, so neighbouring faces overlap by a pixel.
constexpr float FaceFieldOfView = 3.1415927f * 0.50124586f;
// The reciprocal depth of the unprojected point: 10,000 units ahead.
constexpr float RayDepth = 0.0001f;

struct FaceDirection {
    C3DVector direction;
    C3DVector up;
};

// The index is the face number used by Select, Turn and CFacePoint, so reordering the entries
// renumbers the faces.
constexpr FaceDirection FaceDirections[CViewTable::FaceCount] = {
    {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}}, {{0, -1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}},
};

C3DVector ToWorld(CTransform& node, const C3DVector& point)
{
    return RotateVector(node.GetRotation(CTransform::Root), point * WorldScale(node)) +
           node.GetPosition(CTransform::Root);
}

// Undoes ToWorld in reverse order: position, then rotation, then scale. The scale must not be 0.
C3DVector FromWorld(CTransform& node, const C3DVector& point)
{
    return InverseRotateVector(node.GetRotation(CTransform::Root), point - node.GetPosition(CTransform::Root)) *
           (1.0f / WorldScale(node));
}

} // namespace

CViewTable::CViewTable(std::uint32_t faceSize)
{
    for (int face = 0; face < FaceCount; ++face)
        m_faces[std::size_t(face)] = CQuaternion(FaceDirections[face].direction, FaceDirections[face].up);
    const float size = float(faceSize);
    const int pixels = int(faceSize);
    m_camera.SetScreenCenter(size * 0.5f, size * 0.5f);
    // The bounds are inclusive: a face of 256 pixels runs from 0 to 255.
    m_camera.SetClipRect(0, pixels - 1, pixels - 1, 0);
    m_camera.SetProjection(FaceFieldOfView, pixels, pixels, pixels, pixels);
    m_camera.SetNear(1.0f);
}

CCamera& CViewTable::Select(int face)
{
    // Skipping the selected face is right only while nothing but Turn rotates the camera.
    if (face < 0 || face >= FaceCount || face == m_selected)
        return m_camera;
    Turn(face);
    return m_camera;
}

void CViewTable::Turn(int face)
{
    m_camera.GetTransform().SetRotation(CTransform::Root, m_faces[std::size_t(face)]);
    m_selected = face;
}

void ScreenPointToRay(CViewTable& table, CFacePoint& out, CCamera& camera, const CScreenPoint& point)
{
    const C3DVector inCamera = camera.Unproject(C3DVector(float(point.x), float(point.y), RayDepth));
    // The root is the world frame, so the world point is already in the root's space.
    const C3DVector world = ToWorld(camera.GetTransform(), inCamera);
    CCamera& faceCamera = table.GetCamera();
    for (int face = 0; face < CViewTable::FaceCount; ++face) {
        // Turn, not Select, so the rotation is set even if the camera was moved by other means.
        table.Turn(face);
        const C3DVector inFace = FromWorld(faceCamera.GetTransform(), world);
        // Points behind the face camera must go before projecting; the negated test also drops a
        // depth that is not a number.
        if (!(inFace.z > faceCamera.GetNear()))
            continue;
        const C3DVector screen = faceCamera.Project(inFace);
        // Far outside any face; also keeps the conversion to integers defined.
        if (!(std::fabs(screen.x) < 1.0e9f && std::fabs(screen.y) < 1.0e9f))
            continue;
        // Truncation is toward 0, so -0.4 becomes pixel 0.
        const std::int32_t x = std::int32_t(std::trunc(screen.x));
        const std::int32_t y = std::int32_t(std::trunc(screen.y));
        if (x < faceCamera.GetClipLeft() || x > faceCamera.GetClipRight() || y < faceCamera.GetClipTop() ||
            y > faceCamera.GetClipBottom())
            continue;
        out = {x, y, face};
        return;
    }
    out = {point.x, point.y, -1};
}
