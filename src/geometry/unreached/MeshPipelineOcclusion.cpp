// The pipeline's questions to its occlusion buffer: a whole mesh by its box, and single
// faces after the projection.
#include "geometry/unreached/MeshPipeline.h"
#include "geometry/unreached/OcclusionBuffer.h"

#include "foundation/Matrix3.h"

#include <algorithm>

namespace {

constexpr float Largest = 3.4028235e38f;

struct ScreenRect {
    float minX, minY, maxX, maxY;
};

// Touching counts as inside: a rectangle whose maxX equals the left clip edge is kept. Expects min
// not above max on either axis.
bool IsOutsideClip(const CCamera& camera, const ScreenRect& r)
{
    return r.maxX < float(camera.GetClipLeft()) || float(camera.GetClipRight()) < r.minX ||
           r.maxY < float(camera.GetClipTop()) || float(camera.GetClipBottom()) < r.minY;
}

} // namespace

// True means hidden behind nearer depths or wholly outside the clip rectangle. Without an
// occlusion buffer the answer is false even for a box off the screen, since the clip comparison
// comes later.
bool CMeshPipeline::IsOccluded(const CCamera& camera, const CRelativeTransform& toCamera, const COrientedBox& box) const
{
    if (occlusionBuffer == nullptr)
        return false;
    C3DVector centre;
    toCamera.rotation.TransformVector(centre, box.centre);
    centre = centre + toCamera.position;
    C3DVector half[3];
    for (int k = 0; k < 3; ++k)
        toCamera.rotation.TransformVector(half[k], box.axes[k] * box.halfLengths[k]);
    float minX = Largest, minY = Largest;
    float maxX = -Largest, maxY = -Largest, maxR = -Largest;
    for (int corner = 0; corner < 8; ++corner) {
        C3DVector p = centre;
        // Each bit of corner picks the side along one axis: corner 5, binary 101, subtracts
        // half[0] and half[2] and adds half[1], so 0 to 7 visit all eight corners.
        for (int k = 0; k < 3; ++k)
            p = (corner & (1 << k)) != 0 ? p - half[k] : p + half[k];
        // A box reaching before near may cover the whole view.
        if (!(p.z > camera.GetNear()))
            return false;
        const float r = 1.0f / p.z;
        const float x = p.x * r;
        const float y = p.y * r;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        maxR = std::max(maxR, r);
    }
    const float sx = camera.GetFocalX();
    const float sy = camera.GetFocalY();
    const float cx = camera.GetScreenCenterX();
    const float cy = camera.GetScreenCenterY();
    const ScreenRect rect{sx * minX + cx, sy * minY + cy, sx * maxX + cx, sy * maxY + cy};
    if (IsOutsideClip(camera, rect))
        return true;
    // The largest 1 / z is that of the nearest corner, so the whole box is tested at that depth
    // and its farther parts cannot make it look hidden.
    return !occlusionBuffer->TestRect(rect.minX, rect.minY, rect.maxX, rect.maxY, maxR);
}

// Needs faceCodes and screenVertices filled for this mesh. Hidden faces become Culled, which
// texture-coordinate generation then skips. Faces with a near or far code keep it and are not
// tested.
void CMeshPipeline::OccludeFaces(const CCamera& camera, const CMesh& mesh)
{
    if (occlusionBuffer == nullptr)
        return;
    const std::uint8_t skipped = ClipCode::Near | ClipCode::Far | FaceCode::Culled;
    const std::uint16_t* corners = mesh.faceIndices.data();
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        if ((faceCodes[f] & skipped) != 0)
            continue;
        const CScreenVertex& a = screenVertices[corners[3 * f]];
        const CScreenVertex& b = screenVertices[corners[3 * f + 1]];
        const CScreenVertex& c = screenVertices[corners[3 * f + 2]];
        const ScreenRect rect{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                              std::max({a.y, b.y, c.y})};
        if (clipOr != 0 && IsOutsideClip(camera, rect)) {
            // An assignment, not an OR: the face's other code bits are dropped.
            faceCodes[f] = FaceCode::Culled;
            continue;
        }
        if (!occlusionBuffer->TestRect(rect.minX, rect.minY, rect.maxX, rect.maxY, std::max({a.rhw, b.rhw, c.rhw})))
            faceCodes[f] = FaceCode::Culled;
    }
}
