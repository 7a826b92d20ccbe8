// The geometry stages: transform and clip codes, face culling, screen projection and the
// face mask.
#include "geometry/unreached/MeshPipeline.h"

#include "geometry/NodeScale.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <cstring>

namespace {

// The projection mask also covers 0x800, so a key with that bit, or with both named projection
// bits, matches no case of the switches below.
constexpr std::uint32_t TransformBits = DrawKeyTwoBone | DrawKeyProjection;
constexpr std::uint32_t FaceStageBits = DrawKeyDeformed | DrawKeyUnclipped | DrawKeyProjection;
constexpr std::uint32_t CameraSpaceFaces = DrawKeyDeformed;
constexpr std::uint32_t CameraSpaceDepthFaces = DrawKeyDeformed | DrawKeyParallel;

// A camera of another kind gets no positions or clip codes from TransformAndClassify.
bool IsClassifiedKind(unsigned kind)
{
    return kind == CCamera::ModePerspective || kind == CCamera::ModeOrthographic || kind == CCamera::ModeEyePointFar;
}

// M p + t, in the order the camera's own box placement uses.
C3DVector Place(const CRelativeTransform& r, const C3DVector& p)
{
    // The matrix is stored row by row, and the translation is added after the rotation.
    const float* m = r.rotation.m;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + r.position.x, m[3] * p.x + m[4] * p.y + m[5] * p.z + r.position.y,
            m[6] * p.x + m[7] * p.y + m[8] * p.z + r.position.z};
}

std::uint8_t DepthCode(float z, float nearDistance, float farDistance)
{
    // A depth equal to either distance counts as inside. The two codes exclude each other, with
    // Near tested first.
    if (z < nearDistance)
        return ClipCode::Near;
    return z > farDistance ? ClipCode::Far : 0;
}

// The side slopes of the perspective volume, x or y over z, one pixel outside the clip
// rectangle as the camera draws its planes.
struct FrustumSlopes {
    // With a clip left of 0, a screen centre of 320 and a focal length of 500, left is (0 - 320 -
    // 1) / 500 = -0.642, so at z = 100 a point is outside once x is below -64.2.
    explicit FrustumSlopes(const CCamera& c)
        : left((float(c.GetClipLeft()) - c.GetScreenCenterX() - 1.0f) / c.GetFocalX()),
          top((float(c.GetClipTop()) - c.GetScreenCenterY() - 1.0f) / c.GetFocalY()),
          right((float(c.GetClipRight()) - c.GetScreenCenterX() + 1.0f) / c.GetFocalX()),
          bottom((float(c.GetClipBottom()) - c.GetScreenCenterY() + 1.0f) / c.GetFocalY())
    {
    }
    float left, top, right, bottom;
};

std::uint8_t PerspectiveCode(const C3DVector& p, const FrustumSlopes& s, float nearDistance, float farDistance)
{
    std::uint8_t code = DepthCode(p.z, nearDistance, farDistance);
    // Multiplying by z instead of dividing x by it keeps the test a half-space through the eye,
    // valid for zero and negative z too. Behind the eye a point can be outside left and right at
    // once: with slopes of -0.642 and 0.642, x = 0 at z = -10 is below 6.42 and above -6.42. Only
    // Left is recorded then, which can miss a rejection but cannot cause a wrong one.
    if (p.x < p.z * s.left)
        code |= ClipCode::Left;
    else if (p.x > p.z * s.right)
        code |= ClipCode::Right;
    if (p.y < p.z * s.top)
        code |= ClipCode::Top;
    else if (p.y > p.z * s.bottom)
        code |= ClipCode::Bottom;
    return code;
}

// The parallel and off-centre kinds compare the projected point with the clip rectangle.
std::uint8_t ScreenCode(const CCamera& camera, const C3DVector& p)
{
    // Depth is tested in camera space and the sides in pixels, here without the extra pixel that
    // FrustumSlopes allows.
    std::uint8_t code = DepthCode(p.z, camera.GetNear(), camera.GetFar());
    const C3DVector s = camera.Project(p);
    if (s.x < float(camera.GetClipLeft()))
        code |= ClipCode::Left;
    else if (s.x > float(camera.GetClipRight()))
        code |= ClipCode::Right;
    if (s.y < float(camera.GetClipTop()))
        code |= ClipCode::Top;
    else if (s.y > float(camera.GetClipBottom()))
        code |= ClipCode::Bottom;
    return code;
}

void SetXyz(CVector4& out, const C3DVector& p)
{
    // The fourth component is left as it was.
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
}

C3DVector Xyz(const CVector4& v) { return {v.x, v.y, v.z}; }

bool IsCameraSpaceFaceStage(std::uint32_t faceBits)
{
    // The unclipped bit says whether clip codes need looking at, not which visibility test
    // applies, so it is dropped before the comparison.
    faceBits &= ~std::uint32_t(DrawKeyUnclipped);
    return faceBits == CameraSpaceFaces || faceBits == CameraSpaceDepthFaces;
}

} // namespace

//-- The whole pass

void CMeshPipeline::Process(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key)
{
    EnsureCapacity(mesh);
    ++meshesProcessed;
    // Without this bit the clip state, positions and face codes of the previous mesh stay in place
    // and only the face mask is applied anew.
    if ((key & DrawKeyGeometry) != 0) {
        switch (key & TransformBits) {
        case 0:
        case DrawKeyParallel:
        case DrawKeyOffCentre:
            TransformAndClip(camera, node, mesh, key);
            break;
        case DrawKeyTwoBone:
        case DrawKeyTwoBone | DrawKeyParallel:
        case DrawKeyTwoBone | DrawKeyOffCentre:
            TransformAndClipTwoBone(camera, node, mesh);
            break;
        default:
            break;
        }
        // A bit survives the AND only if all vertices are outside the same plane. Codes 0x01, 0x05
        // and 0x11 leave 0x01 and reject the mesh; codes 0x01 and 0x04 leave 0, so the mesh goes
        // on although no vertex is inside.
        if ((clipAnd & ClipCode::Planes) == 0) {
            ++meshesVisible;
            // The key is a local copy, so the caller does not see this bit.
            if (clipOr == 0)
                key |= DrawKeyUnclipped;
            // The face stage must come before the projection, which handles only vertices whose
            // clip code the face stage has marked Used.
            if ((key & DrawKeyNoFaceStage) == 0) {
                StartTimer(TimerFaceStage);
                RunFaceStage(camera, node, mesh, key);
                StopTimer(TimerFaceStage);
            }
            if ((key & DrawKeyNoProjection) == 0) {
                StartTimer(TimerProjection);
                Project(camera, mesh, key);
                StopTimer(TimerProjection);
            }
        }
    }
    // Runs for rejected meshes too, so that a mask meant for this mesh is used up and cannot reach
    // the next one.
    ApplyFaceMask(mesh);
}

void CMeshPipeline::ProcessBoneGroups(CCamera& camera, std::span<CTransform> skeleton, const CMesh& mesh,
                                      std::uint32_t key)
{
    EnsureCapacity(mesh);
    // Unlike Process, this pass leaves the mesh counters alone and does not consult
    // DrawKeyNoFaceStage or DrawKeyNoProjection.
    if ((key & DrawKeyGeometry) != 0) {
        const std::uint32_t transform = key & TransformBits;
        if (transform == 0 || transform == DrawKeyParallel || transform == DrawKeyOffCentre)
            TransformAndClipBoneGroups(camera, skeleton, mesh);
        if ((clipAnd & ClipCode::Planes) == 0) {
            if (clipOr == 0)
                key |= DrawKeyUnclipped;
            // Only the camera-space face stages: the groups share no single object space.
            const std::uint32_t faceBits = key & FaceStageBits;
            StartTimer(TimerFaceStage);
            if (IsCameraSpaceFaceStage(faceBits))
                CullFacesInCameraSpace(mesh, (key & DrawKeyUnclipped) != 0, (faceBits & DrawKeyParallel) != 0);
            StopTimer(TimerFaceStage);
            StartTimer(TimerProjection);
            Project(camera, mesh, key);
            StopTimer(TimerProjection);
        }
    }
    ApplyFaceMask(mesh);
}

//-- Transform and clip codes

bool CMeshPipeline::TransformAndClassify(const CCamera& camera, const CRelativeTransform& toCamera, const CMesh& mesh,
                                         std::uint32_t first, std::uint32_t count)
{
    const unsigned kind = camera.GetMode() & 0xF;
    if (!IsClassifiedKind(kind))
        return false;
    // Source, positions and codes are all shifted by first, so each result lands under its
    // vertex's own number whichever run it belongs to.
    const C3DVector* source = mesh.positions.data() + first;
    CVector4* out = positions.data() + first;
    std::uint8_t* codes = clipCodes.data() + first;
    // The totals continue from the members, which lets several runs with different transforms add
    // up to one AND and OR for the mesh. The caller must set the starting values before the first
    // run.
    std::uint32_t all = clipAnd;
    std::uint32_t any = clipOr;
    if (kind == CCamera::ModePerspective) {
        // The slopes depend on the camera alone, so they are worked out once per run rather than
        // per vertex.
        const FrustumSlopes slopes(camera);
        const float nearDistance = camera.GetNear();
        const float farDistance = camera.GetFar();
        for (std::uint32_t i = 0; i < count; ++i) {
            const C3DVector p = Place(toCamera, source[i]);
            SetXyz(out[i], p);
            const std::uint8_t code = PerspectiveCode(p, slopes, nearDistance, farDistance);
            codes[i] = code;
            all &= code;
            any |= code;
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const C3DVector p = Place(toCamera, source[i]);
            SetXyz(out[i], p);
            const std::uint8_t code = ScreenCode(camera, p);
            codes[i] = code;
            all &= code;
            any |= code;
        }
    }
    clipAnd = all;
    clipOr = any;
    return true;
}

void CMeshPipeline::TransformInside(const CRelativeTransform& toCamera, const CMesh& mesh)
{
    const C3DVector* source = mesh.positions.data();
    CVector4* out = positions.data();
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i)
        SetXyz(out[i], Place(toCamera, source[i]));
    // An empty array may have a null data pointer, which memset does not accept even for a length
    // of zero.
    if (mesh.vertexCount != 0)
        std::memset(clipCodes.data(), 0, mesh.vertexCount);
}

void CMeshPipeline::TransformAndClip(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key)
{
    CRelativeTransform toCamera;
    ComputeRelativeTransform(toCamera, camera.GetTransform(), node, RelativeFull);
    // No box test counts as touching the boundary: every vertex is classified.
    clipOr = ClipCode::Planes;
    const bool deformed = (key & DrawKeyDeformed) != 0;
    // Process comes here only with DrawKeyGeometry set, so each mesh that is not deformed gets the
    // box test. A deformed one keeps all plane bits in the OR and goes to the vertex tests.
    if ((key & (DrawKeyGeometry | DrawKeyBoxTest)) != 0 && !deformed) {
        StartTimer(TimerBoxTest);
        clipOr = camera.ClassifyBox(toCamera, mesh.box);
        StopTimer(TimerBoxTest);
    }
    if ((clipOr & CCamera::Outside) != 0) {
        // No vertex is placed for a box outside the view; the plane bits in the AND alone tell
        // Process to stop.
        clipAnd = ClipCode::Planes;
        return;
    }
    if (occlusionBuffer != nullptr && (key & DrawKeyOcclusion) != 0 && !deformed) {
        StartTimer(TimerOcclusion);
        if (IsOccluded(camera, toCamera, mesh.box)) {
            clipAnd = ClipCode::Planes;
            return;
        }
        StopTimer(TimerOcclusion);
    }
    StartTimer(TimerTransform);
    if (clipOr != 0) {
        // All ones and 0 are the neutral starting values of AND and OR. If the camera kind cannot
        // be classified, or the mesh has no vertices, the AND stays all ones and the mesh counts
        // as rejected.
        clipAnd = ~std::uint32_t(0);
        clipOr = 0;
        TransformAndClassify(camera, toCamera, mesh, 0, mesh.vertexCount);
    } else {
        // The box is wholly inside, so no vertex needs a test. The OR is already 0, which makes
        // Process take the unclipped path.
        clipAnd = 0;
        TransformInside(toCamera, mesh);
    }
    StopTimer(TimerTransform);
}

void CMeshPipeline::TransformAndClipTwoBone(CCamera& camera, CTransform& node, const CMesh& mesh)
{
    CRelativeTransform own;
    CRelativeTransform parent;
    ComputeRelativeTransform(own, camera.GetTransform(), node, RelativeFull);
    // A node without a parent stands in for it, so marked vertices then follow the node itself.
    CTransform* parentNode = node.GetParent() != nullptr ? node.GetParent() : &node;
    ComputeRelativeTransform(parent, camera.GetTransform(), *parentNode, RelativeFull);
    clipAnd = ~std::uint32_t(0);
    clipOr = 0;
    StartTimer(TimerTransform);
    // Bit 0 of a vertex mark selects the parent; a vertex beyond the end of the marks follows the
    // node's own transform.
    const auto followsParent = [&mesh](std::uint32_t i) {
        return i < mesh.vertexMarks.size() && (mesh.vertexMarks[i] & 1) != 0;
    };
    // Runs of vertices that follow one transform are classified together.
    std::uint32_t first = 0;
    while (first < mesh.vertexCount) {
        const bool follows = followsParent(first);
        // Marks 0, 0, 1, 1, 1, 0 give the runs [0, 2) by the node, [2, 5) by its parent and [5, 6)
        // by the node again.
        std::uint32_t end = first + 1;
        while (end < mesh.vertexCount && followsParent(end) == follows)
            ++end;
        // Failure depends on the camera kind alone, so the later runs would fail as well.
        if (!TransformAndClassify(camera, follows ? parent : own, mesh, first, end - first))
            break;
        first = end;
    }
    StopTimer(TimerTransform);
}

void CMeshPipeline::TransformAndClipBoneGroups(CCamera& camera, std::span<CTransform> skeleton, const CMesh& mesh)
{
    clipAnd = ~std::uint32_t(0);
    clipOr = 0;
    StartTimer(TimerTransform);
    const std::size_t groups = std::min(skeleton.size(), mesh.boneUsage.size());
    std::uint32_t first = 0;
    for (std::size_t n = 0; n < groups && first < mesh.vertexCount; ++n) {
        // Entry n tells how many consecutive vertices follow skeleton node n, cut to what the mesh
        // has left. Usage 10, 0, 5 with 12 vertices places vertices 0 to 9 by node 0, skips node 1
        // and places 10 and 11 by node 2.
        const std::uint32_t count = std::min<std::uint32_t>(mesh.boneUsage[n], mesh.vertexCount - first);
        if (count == 0)
            continue;
        CRelativeTransform toCamera;
        ComputeRelativeTransform(toCamera, camera.GetTransform(), skeleton[n], RelativeFull);
        if (!TransformAndClassify(camera, toCamera, mesh, first, count))
            break;
        first += count;
    }
    StopTimer(TimerTransform);
}

//-- Face stage

template <typename Visible>
void CMeshPipeline::CullFaces(const CMesh& mesh, bool unclipped, Visible visible)
{
    const std::uint16_t* corners = mesh.faceIndices.data();
    std::uint8_t* codes = clipCodes.data();
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        const std::uint16_t i0 = corners[3 * f];
        const std::uint16_t i1 = corners[3 * f + 1];
        const std::uint16_t i2 = corners[3 * f + 2];
        // The visibility test runs first and for each face, so whatever it writes, such as a face
        // normal, is there for culled faces too.
        if (!visible(f, i0, i1, i2)) {
            faceCodes[f] = FaceCode::Culled;
            continue;
        }
        if (unclipped) {
            faceCodes[f] = 0;
            // When the clip OR is 0 the codes hold no plane bits to preserve, so Used is stored
            // outright.
            codes[i0] = codes[i1] = codes[i2] = ClipCode::Used;
            continue;
        }
        // The mask keeps Used out of the decision. Corners shared with earlier visible faces may
        // all carry it: 0x81, 0x84 and 0x80 AND to 0x80, which without the mask would cull the
        // face.
        if ((codes[i0] & codes[i1] & codes[i2] & ClipCode::Planes) != 0) {
            faceCodes[f] = FaceCode::Culled;
            continue;
        }
        faceCodes[f] = codes[i0] | codes[i1] | codes[i2];
        // Used is added to the plane bits, which later faces sharing the corner still need.
        codes[i0] |= ClipCode::Used;
        codes[i1] |= ClipCode::Used;
        codes[i2] |= ClipCode::Used;
    }
}

void CMeshPipeline::CullFacesInCameraSpace(const CMesh& mesh, bool unclipped, bool byDepthAxis)
{
    CullFaces(mesh, unclipped, [&](std::uint32_t f, std::uint16_t i0, std::uint16_t i1, std::uint16_t i2) {
        const C3DVector p0 = Xyz(positions[i0]);
        // The normal is not unit length; only its direction matters to the test. Corners (0, 0,
        // 10), (0, 1, 10) and (1, 0, 10) give (0, 0, -1).
        const C3DVector n = Cross(Xyz(positions[i1]) - p0, Xyz(positions[i2]) - p0);
        faceNormals[f] = CVector4(n.x, n.y, n.z, 0.0f);
        // The eye is the origin here, so p0 is also the line of sight to the face, and a negative
        // product means the face looks back at it: the corners above give -10. In a parallel view
        // the line of sight is the z axis for all faces, so the sign of n.z is enough. A face of
        // no area gives 0 and is culled.
        return byDepthAxis ? n.z < 0.0f : Dot(n, p0) < 0.0f;
    });
}

void CMeshPipeline::RunFaceStage(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key)
{
    const bool unclipped = (key & DrawKeyUnclipped) != 0;
    const std::uint32_t faceBits = key & FaceStageBits & ~std::uint32_t(DrawKeyUnclipped);
    // These stages work from the placed positions and do not read the mesh's stored face planes.
    if (IsCameraSpaceFaceStage(faceBits)) {
        CullFacesInCameraSpace(mesh, unclipped, faceBits == CameraSpaceDepthFaces);
        return;
    }
    // Other combinations have no face stage and leave the face codes and Used marks as they are.
    if (faceBits != 0 && faceBits != DrawKeyParallel && faceBits != DrawKeyOffCentre)
        return;

    CTransform& view = camera.GetTransform();
    const C3DVector cameraPosition = view.GetPosition(CTransform::Root);
    // Moving the eye into object space once lets the stored planes be used directly, instead of
    // transforming each of them.
    eyePosition = ToObjectSpace(node, cameraPosition);
    const CPlane* planes = mesh.facePlanes.data();
    if (faceBits == DrawKeyParallel) {
        // The forward axis goes from the camera to the root and then into the node's frame. Only
        // rotations are applied, as the test needs just the sign of a product.
        const C3DVector forward = RotateVector(view.GetRotation(CTransform::Root), C3DVector(0.0f, 0.0f, 1.0f));
        viewDirection = InverseRotateVector(node.GetRotation(CTransform::Root), forward);
        const C3DVector v = viewDirection;
        CullFaces(mesh, unclipped, [planes, v](std::uint32_t f, std::uint16_t, std::uint16_t, std::uint16_t) {
            return Dot(planes[f].normal, v) < 0.0f;
        });
        return;
    }
    C3DVector eye = eyePosition;
    if (faceBits == DrawKeyOffCentre) {
        // The eye point is an offset in the camera's own frame, so it is scaled and rotated to the
        // root before it is added to the camera position.
        const C3DVector offset = camera.GetEyePoint() * WorldScale(view);
        eye = ToObjectSpace(node, cameraPosition + RotateVector(view.GetRotation(CTransform::Root), offset));
    }
    CullFaces(mesh, unclipped, [planes, eye](std::uint32_t f, std::uint16_t, std::uint16_t, std::uint16_t) {
        // Points of a plane satisfy normal . x = d, so the face is seen from the side its normal
        // points to. With normal (0, 0, 1) and d = 5, an eye at z = 8 sees it; an eye at z = 5 is
        // edge-on and the face is culled.
        return Dot(planes[f].normal, eye) > planes[f].d;
    });
}

//-- Projection

namespace {

// The vertices that a visible face uses and that lie beyond near.
bool IsProjected(std::uint8_t code) { return (code & (ClipCode::Used | ClipCode::Near)) == ClipCode::Used; }

// screen(p, r, record) writes x and y of each projected vertex; the depths are common.
template <typename Screen>
std::uint32_t ProjectVertices(const CCamera& camera, std::uint32_t count, const CVector4* positions,
                              const std::uint8_t* codes, CScreenVertex* out, Screen screen)
{
    const float a = camera.GetDepthScale();
    const float b = camera.GetDepthOffset();
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A code of 0x82 is projected although it lies outside the top plane; 0x90 is not, because
        // it is nearer than the near distance. While that distance is above 0, this also keeps the
        // division below away from z = 0. A skipped vertex keeps its old screen record, so its
        // code must be checked before that record is read.
        if (!IsProjected(codes[i]))
            continue;
        const CVector4& p = positions[i];
        const float r = 1.0f / p.z;
        CScreenVertex& s = out[i];
        screen(p, r, s);
        // Depth is linear in 1 / z, so it can be interpolated linearly across the screen. With a =
        // 1.25 and b = 2.5, z = 2 gives 0 and z = 10 gives 1.
        s.depth = a - r * b;
        s.rhw = r;
        ++written;
    }
    return written;
}

} // namespace

void CMeshPipeline::Project(const CCamera& camera, const CMesh& mesh, std::uint32_t key)
{
    // Any other projection value leaves the screen vertices untouched.
    switch (key & DrawKeyProjection) {
    case 0:
        ProjectPerspective(camera, mesh);
        break;
    case DrawKeyParallel:
        ProjectParallel(camera, mesh);
        break;
    case DrawKeyOffCentre:
        ProjectOffCentre(camera, mesh);
        break;
    default:
        break;
    }
}

void CMeshPipeline::ProjectPerspective(const CCamera& camera, const CMesh& mesh)
{
    const float sx = camera.GetFocalX();
    const float sy = camera.GetFocalY();
    const float cx = camera.GetScreenCenterX();
    const float cy = camera.GetScreenCenterY();
    // The count adds up from mesh to mesh; nothing here sets it back.
    projectedVertices += ProjectVertices(camera, mesh.vertexCount, positions.data(), clipCodes.data(),
                                         screenVertices.data(), [=](const CVector4& p, float r, CScreenVertex& s) {
                                             // With a focal length of 500 and a centre of 320, x =
                                             // 2 at z = 10 lands on pixel 500 * 2 * 0.1 + 320 =
                                             // 420.
                                             s.x = sx * p.x * r + cx;
                                             s.y = sy * p.y * r + cy;
                                         });
}

void CMeshPipeline::ProjectParallel(const CCamera& camera, const CMesh& mesh)
{
    const float sx = camera.GetFocalX();
    const float sy = camera.GetFocalY();
    const float cx = camera.GetScreenCenterX();
    const float cy = camera.GetScreenCenterY();
    projectedVertices += ProjectVertices(camera, mesh.vertexCount, positions.data(), clipCodes.data(),
                                         screenVertices.data(), [=](const CVector4& p, float, CScreenVertex& s) {
                                             // Position on screen does not depend on z, yet the
                                             // record still gets its depth and 1 / z from
                                             // ProjectVertices.
                                             s.x = sx * p.x + cx;
                                             s.y = sy * p.y + cy;
                                         });
}

void CMeshPipeline::ProjectOffCentre(const CCamera& camera, const CMesh& mesh)
{
    const float sx = camera.GetFocalX();
    const float sy = camera.GetFocalY();
    const float cx = camera.GetScreenCenterX();
    const float cy = camera.GetScreenCenterY();
    const C3DVector eye = camera.GetEyePoint();
    projectedVertices += ProjectVertices(camera, mesh.vertexCount, positions.data(), clipCodes.data(),
                                         screenVertices.data(), [=](const CVector4& p, float, CScreenVertex& s) {
                                             // Finds where the line from the eye to p crosses the
                                             // plane z = 0, with t as the eye's share and u as the
                                             // point's. An eye at z = -10 and a point at z = 10
                                             // give t = 0.5, the midpoint; a point already at z =
                                             // 0 gives t = 0 and stays put. The point must not
                                             // share the eye's z.
                                             const float t = p.z / (p.z - eye.z);
                                             const float u = 1.0f - t;
                                             s.x = (eye.x * t + p.x * u) * sx + cx;
                                             s.y = (eye.y * t + p.y * u) * sy + cy;
                                         });
}

//-- Face mask

void CMeshPipeline::ApplyFaceMask(const CMesh& mesh)
{
    if (faceMask == nullptr) {
        // Without a mask the face codes are read in place, with no copy. The pointer holds until
        // the face arrays are next replaced.
        effectiveFaceCodes = faceCodes.data();
        return;
    }
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f)
        maskedFaceCodes[f] = faceMask[f] != 0 ? faceCodes[f] : FaceCode::Culled;
    effectiveFaceCodes = maskedFaceCodes.data();
    // The mask array is not owned here; only the pointer is dropped, so that the next mesh starts
    // unmasked.
    faceMask = nullptr;
}
