// Texture-coordinate generation: per face corner of the visible faces, for two stages.
#include "geometry/unreached/MeshPipeline.h"

#include "geometry/NodeScale.h"

#include "foundation/FastSqrt.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t RejectedMesh = 63;
constexpr float PlanarScale = 0.004f;
constexpr float SmallTangent = 0.001f;

C3DVector Rotated(const CMatrix3& r, const CVector4& n)
{
    const float* m = r.m;
    return {m[0] * n.x + m[1] * n.y + m[2] * n.z, m[3] * n.x + m[4] * n.y + m[5] * n.z,
            m[6] * n.x + m[7] * n.y + m[8] * n.z};
}

// Maps a normal's x and y from -1..1 to 0..1: (0, 0) lands in the middle of the picture at (0.5,
// 0.5), and x = -1 gives u = 0.
CDbTexCoord SphereCoord(float x, float y) { return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f}; }

// corner(c) for the three corners of each face below faces that codes leaves visible.
template <typename Corner>
void ForVisibleCorners(const std::uint8_t* codes, std::uint32_t faces, Corner corner)
{
    for (std::uint32_t f = 0; f < faces; ++f) {
        if ((codes[f] & FaceCode::Culled) != 0)
            continue;
        for (std::uint32_t c = 3 * f; c < 3 * f + 3; ++c)
            corner(c);
    }
}

// The faces whose corners the mesh's per-corner array of size corners holds.
std::uint32_t FacesHeld(const CMesh& mesh, std::size_t corners)
{
    // Whole faces only: an array of 10 corners holds 3 faces, and the tenth corner is left out.
    return std::uint32_t(std::min<std::size_t>(mesh.faceCount, corners / 3));
}

} // namespace

// Sets effectiveTexCoords for both stages and returns the draw-key bits of those that got
// coordinates. Stage 0 runs first: the faces it culls as a light projection are also skipped by
// whatever stage 1 generates, since both read effectiveFaceCodes. Corners of skipped faces keep
// what the arrays held before.
std::uint32_t CMeshPipeline::GenerateTexCoords(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key)
{
    StartTimer(TimerTexCoords);
    // An array chosen before the call is kept. Otherwise the pipeline's own face codes serve, and
    // a light projection then writes its culled faces into them.
    if (effectiveFaceCodes == nullptr)
        effectiveFaceCodes = faceCodes.data();
    std::uint32_t result = 0;
    for (int stage = 0; stage < 2; ++stage) {
        effectiveTexCoords[stage] = GenerateStage(stage, camera, node, mesh, key);
        if (effectiveTexCoords[stage] != nullptr)
            result |= stage == 0 ? DrawKeyTexStage0 : DrawKeyTexStage1;
    }
    StopTimer(TimerTexCoords);
    return result;
}

const CDbTexCoord* CMeshPipeline::GenerateStage(int stage, CCamera& camera, CTransform& node, const CMesh& mesh,
                                                std::uint32_t key)
{
    // Coordinates set for the stage take precedence over the mesh's own. Their length is not known
    // here, so they must hold three entries per face; the mesh's own are bounded by their real
    // size.
    const bool ownCoords = texSources[stage] == nullptr && (mesh.flags & MeshFlag::TexCoords) != 0;
    const CDbTexCoord* source = texSources[stage];
    std::size_t sourceCorners = std::size_t(3) * mesh.faceCount;
    if (ownCoords) {
        source = mesh.texCoords.empty() ? nullptr : mesh.texCoords.data();
        sourceCorners = mesh.texCoords.size();
    }
    switch (texGenModes[stage]) {
    case TexGenSource:
        return source;
    case TexGenSphereMap:
        return GenerateSphereMap(stage, camera, node, mesh, key);
    case TexGenScaleOffset: {
        if (source == nullptr)
            return nullptr;
        const CDbTexCoord offset = texOffsets[stage];
        const CDbTexCoord scale = texScales[stage];
        CDbTexCoord* out = texCoords[stage].data();
        const std::uint32_t faces = FacesHeld(mesh, std::min(sourceCorners, texCoords[stage].size()));
        ForVisibleCorners(effectiveFaceCodes, faces, [&](std::uint32_t c) {
            out[c] = {offset.u + scale.u * source[c].u, offset.v + scale.v * source[c].v};
        });
        return out;
    }
    case TexGenLightProjection:
        return GenerateLightProjection(stage, node, mesh);
    case TexGenPlanar:
        return GeneratePlanar(stage, mesh);
    default:
        return nullptr;
    }
}

const CDbTexCoord* CMeshPipeline::GenerateSphereMap(int stage, CCamera& camera, CTransform& node, const CMesh& mesh,
                                                    std::uint32_t key)
{
    CDbTexCoord* out = texCoords[stage].data();
    const std::size_t corners = texCoords[stage].size();
    // A deformed mesh gets its normals computed anew into vertexNormals, looked up through
    // cornerNormals. Otherwise the stored normals are only turned into camera space and looked up
    // through cornerRenderVertices.
    if ((key & DrawKeyDeformed) != 0) {
        if (mesh.renderVertexCount == 0)
            return nullptr;
        StartTimer(TimerVertexNormals);
        ComputeVertexNormals(mesh);
        StopTimer(TimerVertexNormals);
        const std::uint32_t faces = FacesHeld(mesh, std::min(mesh.cornerNormals.size(), corners));
        const std::size_t normals = NormalsHeld(mesh);
        ForVisibleCorners(effectiveFaceCodes, faces, [&](std::uint32_t c) {
            const std::uint16_t index = mesh.cornerNormals[c];
            if (index < normals)
                out[c] = SphereCoord(vertexNormals[index].x, vertexNormals[index].y);
        });
        return out;
    }
    const std::size_t renderVertices = std::min<std::size_t>(mesh.renderVertexCount, mesh.normals.size());
    if (renderVertices == 0 || mesh.cornerRenderVertices.empty())
        return nullptr;
    CRelativeTransform toCamera;
    ComputeRelativeTransform(toCamera, camera.GetTransform(), node, RelativeRotationOnly);
    sphereNormals.clear();
    // Turned once per render vertex and then looked up per corner, because several corners can
    // share a vertex. Normals are directions, so the relative rotation is enough and no position
    // is added.
    for (std::size_t k = 0; k < renderVertices; ++k)
        sphereNormals.push_back(Rotated(toCamera.rotation, mesh.normals[k]));
    const std::uint32_t faces = FacesHeld(mesh, std::min(mesh.cornerRenderVertices.size(), corners));
    ForVisibleCorners(effectiveFaceCodes, faces, [&](std::uint32_t c) {
        const std::uint16_t k = mesh.cornerRenderVertices[c];
        if (k < renderVertices)
            out[c] = SphereCoord(sphereNormals[k].x, sphereNormals[k].y);
    });
    return out;
}

// Maps the circle that a sphere around the first light cuts out of each face's plane. The radius
// is texScales[stage].u, in the mesh's own units. Faces out of its reach become Culled. A mesh out
// of reach, or a pipeline without lights, sets clipAnd to RejectedMesh, yet the pointer returned
// is still the stage's array.
const CDbTexCoord* CMeshPipeline::GenerateLightProjection(int stage, CTransform& node, const CMesh& mesh)
{
    CDbTexCoord* out = texCoords[stage].data();
    if (lights.empty()) {
        clipAnd = RejectedMesh;
        return out;
    }
    // Undoing the node's position, rotation and scale, in that order, brings the light into the
    // mesh's space, so planes and positions below are used untransformed.
    const C3DVector local =
        InverseRotateVector(node.GetRotation(CTransform::Root),
                            lights[0]->transform.GetPosition(CTransform::Root) - node.GetPosition(CTransform::Root));
    const C3DVector light = local * (1.0f / WorldScale(node));
    const float r = texScales[stage].u;
    const float reach = 2.0f * r + mesh.box.radius;
    // Comparing squares spares a root. With r = 10 and a box radius of 5 the reach is 25: a light
    // 24 from the box centre gives 625 - 576 = 49 and passes. The negated form also rejects NaN.
    if (!(reach * reach - (mesh.box.centre - light).LengthSquared() > 0.0f)) {
        clipAnd = RejectedMesh;
        return out;
    }
    const CDbTexCoord offset = texOffsets[stage];
    const std::uint32_t faces = FacesHeld(mesh, std::min(mesh.faceIndices.size(), texCoords[stage].size()));
    for (std::uint32_t f = 0; f < faces && f < mesh.facePlanes.size(); ++f) {
        if ((effectiveFaceCodes[f] & FaceCode::Culled) != 0)
            continue;
        const CPlane& plane = mesh.facePlanes[f];
        const float delta = Dot(plane.normal, light) - plane.d;
        if (!(std::abs(delta) < r)) {
            effectiveFaceCodes[f] = FaceCode::Culled;
            continue;
        }
        // With r = 5 and delta = 3 the circle's radius is 4 and k is 0.125, so a corner 4 units
        // from the foot along e gets offset.u + 0.5. An offset of 0.5 therefore spreads the circle
        // over 0 to 1.
        const float rho = FastSqrt(r * r - delta * delta);
        // Where the sphere only touches the plane the circle has no size to map.
        if (!(rho > 0.0f))
            continue;
        const float k = 0.5f / rho;
        const C3DVector foot = light - plane.normal * delta;
        const C3DVector& p0 = mesh.positions[mesh.faceIndices[3 * f]];
        const C3DVector edge = mesh.positions[mesh.faceIndices[3 * f + 1]] - p0;
        const C3DVector e = edge * FastInvSqrt(edge.LengthSquared());
        const C3DVector b = Cross(e, plane.normal);
        for (std::uint32_t c = 3 * f; c < 3 * f + 3; ++c) {
            const C3DVector d = mesh.positions[mesh.faceIndices[c]] - foot;
            out[c] = {offset.u + Dot(d, e) * k, offset.v + Dot(d, b) * k};
        }
    }
    return out;
}

const CDbTexCoord* CMeshPipeline::GeneratePlanar(int stage, const CMesh& mesh)
{
    CDbTexCoord* out = texCoords[stage].data();
    const std::uint32_t faces = FacesHeld(mesh, std::min(mesh.faceIndices.size(), texCoords[stage].size()));
    for (std::uint32_t f = 0; f < faces && f < mesh.facePlanes.size(); ++f) {
        if ((effectiveFaceCodes[f] & FaceCode::Culled) != 0)
            continue;
        const C3DVector& n = mesh.facePlanes[f].normal;
        // A tangent perpendicular to n, which vanishes for a normal along z, hence the fallbacks.
        // For n = (0, 0, 1) the second try gives t = (-1, 0, 0) and b = (0, -1, 0), so a corner at
        // (250, 0, 0) gets u = -1 and v = 0.
        C3DVector t(n.y, -n.x, 0.0f);
        if (t.LengthSquared() < SmallTangent)
            t = C3DVector(-n.z, 0.0f, n.x);
        if (t.LengthSquared() < SmallTangent)
            t = C3DVector(0.0f, n.z, -n.y);
        const C3DVector b = Cross(n, t);
        for (std::uint32_t c = 3 * f; c < 3 * f + 3; ++c) {
            const C3DVector& p = mesh.positions[mesh.faceIndices[c]];
            out[c] = {PlanarScale * Dot(p, t), PlanarScale * Dot(p, b)};
        }
    }
    return out;
}
