/*
 * Checks a mesh record as a whole, then fills a CMesh from it. The fault functions return a phrase
 * for the log at the first mismatch, and the build steps rely on what they proved when they index
 * the lists. Positions and face indices come first, then the face planes, which the edge planes
 * read. Drawing modes go on to batch counts, render vertices and expanded normals, and end with
 * display buffers made from the record's parts or from the merged corners. Checks and build choose
 * between ready and computed render vertices by the same conditions, so the two have to change
 * together.
 */
#include "geometry/MeshBuilder.h"

#include "foundation/DebugLog.h"
#include "geometry/RenderVertexGrouping.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <span>

namespace {

// Squared lengths of face normals at or below this give the face the plane z = z0.
constexpr float DegenerateNormalLength = 1.1920929e-07f;
// The computed render vertices number corners, positions and normals in 16 bits.
constexpr std::size_t Limit16 = 65536;

// Both lists are needed; a record with only one of them falls back to computing render vertices
// from its corner normals, if it has those.
bool HasPrebuiltRenderVertices(const CDbMesh& record)
{
    return !record.cornerRenderVertices.empty() && !record.distinctNormals.empty();
}

bool ComputesRenderVertices(const CDbMesh& record)
{
    return !HasPrebuiltRenderVertices(record) && !record.cornerNormals.empty();
}

// An optional per-element list: absent, or holding an entry for every element.
template <typename List>
bool Covers(const List& list, std::size_t count)
{
    return list.empty() || list.size() >= count;
}

// An empty list passes. A negative value converts to a huge std::size_t and fails like any other
// index beyond the limit.
template <typename List>
bool AllBelow(const List& list, std::size_t limit)
{
    return std::all_of(list.begin(), list.end(), [limit](auto value) { return std::size_t(value) < limit; });
}

std::size_t FacesPerMaterialSum(const CDbMesh& record)
{
    return std::accumulate(record.facesPerMaterial.begin(), record.facesPerMaterial.end(), std::size_t(0));
}

std::string GeometryFault(const CDbMesh& record)
{
    // The ull keeps the product in 64 bits. In 32 bits 1,431,655,766 faces would give
    // 4,294,967,298 and wrap to 2, letting a tiny corner count match.
    if (record.cornerCount != 3ull * record.faceCount)
        return "its corner count is not three per face";
    if (record.positions.size() != record.vertexCount)
        return "its positions do not match its vertex count";
    if (record.faceIndices.size() != record.cornerCount)
        return "its face indices do not match its corner count";
    // The position count was matched to vertexCount above, so an index that passes here lies
    // inside positions as well.
    if (!AllBelow(record.faceIndices, record.vertexCount))
        return "a face names a vertex beyond its positions";
    if (!Covers(record.facePlanes, record.faceCount))
        return "its face planes do not cover its faces";
    return {};
}

std::string SkinFault(const CDbMesh& record)
{
    if (record.skinWeights.empty())
        return {};
    if (record.skinBoneNames.empty())
        return "it has skin weights without skin bone names";
    if (record.skinWeights.size() < record.vertexCount)
        return "its skin weights do not cover its vertices";
    for (const CDbSkinWeight& weight : record.skinWeights)
        for (std::int32_t bone : weight.bones) {
            // Slots after the first -1 are not examined, in step with MakeKey, which stops reading
            // a weight at the same mark.
            if (bone == -1)
                break;
            if (bone < 0 || std::size_t(bone) >= record.skinBoneNames.size())
                return "a skin weight names a bone beyond its skin bones";
        }
    return {};
}

// The values in renderVertexNormals are not a reason to refuse the record:
// CopyPrebuiltRenderVertices reports those out of range and ExpandNormals gives them a zero
// normal. Only the length of that list is checked, since it is read once per render vertex.
std::string PrebuiltRenderVertexFault(const CDbMesh& record)
{
    if (record.cornerRenderVertices.size() < record.cornerCount)
        return "its corner render vertices do not cover its corners";
    if (record.renderVertexPositions.size() > Limit16 || record.distinctNormals.size() > Limit16)
        return "more than 65,536 render vertices or normals";
    // With no render vertices the limit is 0, so the corner list, not empty on this path, fails
    // here.
    if (!AllBelow(record.cornerRenderVertices, record.renderVertexPositions.size()))
        return "a corner names a render vertex beyond its render vertices";
    if (!AllBelow(record.renderVertexPositions, record.vertexCount))
        return "a render vertex names a position beyond its positions";
    if (record.renderVertexNormals.size() < record.renderVertexPositions.size())
        return "its render-vertex normals do not cover its render vertices";
    return {};
}

std::string ComputedRenderVertexFault(const CDbMesh& record)
{
    if (record.cornerNormals.size() < record.cornerCount)
        return "its corner normals do not cover its corners";
    if (record.cornerCount > Limit16 || record.vertexCount > Limit16)
        return "more than 65,536 corners or positions";
    // Grouping needs a batch for each face. Without face materials the batches come from the
    // per-material counts, whose sum SurfaceFault has already capped at the face count, so passing
    // here means the sum equals it exactly.
    const std::size_t faceBatches =
        record.faceMaterials.empty() ? FacesPerMaterialSum(record) : record.faceMaterials.size();
    if (faceBatches < record.faceCount)
        return "its face materials do not cover its faces";
    return {};
}

std::string PartsFault(const CDbMesh& record)
{
    for (const std::vector<CDbMeshPart>& list : record.parts)
        for (const CDbMeshPart& part : list) {
            if (part.vertices.size() > Limit16)
                return "a part holds more than 65,536 vertices";
            // Triangle indices count from the start of their own part's vertices, not from the
            // mesh's positions.
            for (const TriangleList& triangles : part.triangleLists)
                if (!AllBelow(triangles.indices, part.vertices.size()))
                    return "a part names a vertex beyond its vertices";
        }
    return {};
}

std::string SurfaceFault(const CDbMesh& record)
{
    // A record with parts skips the remaining checks, because BuildMeshFromDb returns after
    // BuildMeshParts and does not reach BuildSurfaceData, which would read those lists.
    if (!record.parts.empty())
        return PartsFault(record);
    if (!Covers(record.texCoords[0], record.cornerCount))
        return "its texture coordinates do not cover its corners";
    if (!Covers(record.vertexBones, record.vertexCount))
        return "its vertex bones do not cover its vertices";
    if (!AllBelow(record.vertexBones, record.boneNames.size()))
        return "a vertex names a bone beyond its bone names";
    if (std::string fault = SkinFault(record); !fault.empty())
        return fault;
    if (!Covers(record.faceMaterials, record.faceCount))
        return "its face materials do not cover its faces";
    // BuildMeshBuffers cuts three corners per counted face out of one list, so a larger sum would
    // run past its end. A smaller sum is allowed and leaves the last faces out of the index
    // buffers.
    if (FacesPerMaterialSum(record) > record.faceCount)
        return "its faces per material add up to more than its faces";
    if (HasPrebuiltRenderVertices(record))
        return PrebuiltRenderVertexFault(record);
    if (ComputesRenderVertices(record))
        return ComputedRenderVertexFault(record);
    return {};
}

// ---------------------------------------------------------------------------------------
// Steps of the build
// ---------------------------------------------------------------------------------------

// Cleared, reserved to the list's length, then filled in order.
template <typename T, typename List>
void CopyList(AlignedVector<T>& to, const List& from)
{
    to.assign(from.begin(), from.end());
}

// The corner order decides the front: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1) and
// distance 0, and swapping two corners turns the normal round.
CPlane ComputeFacePlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& p2)
{
    C3DVector n = Cross(p1 - p0, p2 - p0);
    // The cross product's length is twice the face's area, so small faces are caught as well as
    // collapsed ones: legs of 0.01 at a right angle give a length of 0.0001, squared 1e-8, which
    // is below the limit. The replacement keeps Normalize from dividing by a length near zero.
    if (n.LengthSquared() <= DegenerateNormalLength)
        n = C3DVector(0, 0, 1);
    n = Normalize(n);
    return CPlane(n, Dot(n, p0));
}

// Reads the mesh's own positions and face indices, so both have to be copied before this runs.
void BuildFacePlanes(CMesh& mesh, const CDbMesh& record)
{
    if (!record.facePlanes.empty()) {
        CopyList(mesh.facePlanes, record.facePlanes);
        return;
    }
    mesh.facePlanes.reserve(mesh.faceCount);
    for (std::size_t f = 0; f < mesh.faceCount; ++f) {
        const std::uint16_t* corner = &mesh.faceIndices[3 * f];
        mesh.facePlanes.push_back(
            ComputeFacePlane(mesh.positions[corner[0]], mesh.positions[corner[1]], mesh.positions[corner[2]]));
    }
}

// Marks belong to positions, not corners: a single corner of the matching colour marks its
// position for all faces that share it. Without corner colours the list is not touched.
void BuildVertexMarks(CMesh& mesh, const CDbMesh& record)
{
    if (record.cornerColors.empty())
        return;
    mesh.vertexMarks.assign(mesh.vertexCount, 0);
    for (std::size_t c = 0; c < mesh.cornerCount; ++c)
        if (record.cornerColors[c] == 0x00FF0000)
            mesh.vertexMarks[mesh.faceIndices[c]] = 1;
}

void BuildFaceBatches(CMesh& mesh, const CDbMesh& record)
{
    if (!record.faceMaterials.empty()) {
        CopyList(mesh.faceBatches, record.faceMaterials);
        return;
    }
    // The counts are unrolled into one batch number per face, in face order: counts 2 and 1 become
    // 0, 0, 1.
    mesh.faceBatches.reserve(FacesPerMaterialSum(record));
    for (std::size_t b = 0; b < record.facesPerMaterial.size(); ++b)
        for (std::uint16_t i = 0; i < record.facesPerMaterial[b]; ++i)
            mesh.faceBatches.push_back(std::uint16_t(b));
}

// The plane through from and to, perpendicular to the face of normal n, on the face's side;
// an edge of no length takes the face's own plane, so that no plane is NaN.
CPlane ComputeEdgePlane(const CPlane& face, const C3DVector& from, const C3DVector& to)
{
    // Crossing the face normal with the edge direction points into the face: normal (0,0,1) and an
    // edge from (0,0,0) to (1,0,0) give (0,1,0), the side of a third corner at (0,1,0). The face
    // tests count on this, taking a negative value as outside the edge.
    const C3DVector m = Normalize(Cross(face.normal, to - from));
    const float d = Dot(m, from);
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z) || !std::isfinite(d))
        return face;
    return CPlane(m, d);
}

// Needs the face planes built first. Plane k of a face runs from corner k to corner (k + 1) % 3,
// the pairing with vertices that the face tests use, so the order of the three additions matters.
void BuildEdgePlanes(CMesh& mesh, const CDbMesh& record)
{
    mesh.flags |= MeshFlag::EdgePlanes;
    if (!record.edgePlanes.empty()) {
        CopyList(mesh.edgePlanes, record.edgePlanes);
        return;
    }
    mesh.edgePlanes.reserve(mesh.cornerCount);
    for (std::size_t f = 0; f < mesh.faceCount; ++f) {
        const std::uint16_t* corner = &mesh.faceIndices[3 * f];
        const C3DVector& p0 = mesh.positions[corner[0]];
        const C3DVector& p1 = mesh.positions[corner[1]];
        const C3DVector& p2 = mesh.positions[corner[2]];
        const CPlane& face = mesh.facePlanes[f];
        mesh.edgePlanes.push_back(ComputeEdgePlane(face, p0, p1));
        mesh.edgePlanes.push_back(ComputeEdgePlane(face, p1, p2));
        mesh.edgePlanes.push_back(ComputeEdgePlane(face, p2, p0));
    }
}

// Counts given by the record win over counting. The length of the result becomes the mesh's batch
// count, so a material without faces still has a batch, with count 0.
void CountBatchFaces(CMesh& mesh, const CDbMesh& record)
{
    if (!record.facesPerMaterial.empty()) {
        CopyList(mesh.batchFaceCounts, record.facesPerMaterial);
        return;
    }
    // One pass over the faces gives every material's count; faces of a batch beyond the
    // material names are not counted.
    mesh.batchFaceCounts.assign(record.materialNames.size(), 0);
    // faceBatches is empty when the record has neither face materials nor per-material counts; the
    // minimum then gives no pass and all counts stay 0.
    const std::size_t faces = std::min<std::size_t>(mesh.faceCount, mesh.faceBatches.size());
    for (std::size_t f = 0; f < faces; ++f)
        if (mesh.faceBatches[f] < mesh.batchFaceCounts.size())
            ++mesh.batchFaceCounts[mesh.faceBatches[f]];
}

void CopyPrebuiltRenderVertices(CMesh& mesh, const CDbMesh& record)
{
    CopyList(mesh.cornerRenderVertices, record.cornerRenderVertices);
    CopyList(mesh.batchRenderVertexCounts, record.renderVerticesPerMaterial);
    CopyList(mesh.renderVertexPositions, record.renderVertexPositions);
    CopyList(mesh.renderVertexNormals, record.renderVertexNormals);
    mesh.normals.reserve(record.distinctNormals.size());
    for (const C3DVector& n : record.distinctNormals)
        mesh.normals.push_back(CVector4(n.x, n.y, n.z, 0.0f));
    mesh.renderVertexCount = std::uint32_t(mesh.renderVertexPositions.size());
    // A bad normal number is only reported, one line for each render vertex that has it, and the
    // build goes on.
    for (std::uint16_t normal : mesh.renderVertexNormals)
        if (normal >= mesh.normals.size())
            DebugStream << "Error" << std::endl;
}

// CountBatchFaces has to run first, because the grouping is told the number of batches from
// batchFaceCounts. The spans are cut to cornerCount, as the record's corner normals may be longer
// than that.
void ComputeRenderVertices(CMesh& mesh, const CDbMesh& record)
{
    const CRenderVertexGrouping grouping =
        GroupRenderVertices(std::span(mesh.faceIndices.data(), mesh.cornerCount), mesh.vertexCount,
                            std::span(record.cornerNormals.data(), mesh.cornerCount),
                            std::span(mesh.faceBatches.data(), mesh.faceBatches.size()), mesh.batchFaceCounts.size());
    CopyList(mesh.cornerRenderVertices, grouping.cornerRenderVertices);
    CopyList(mesh.batchRenderVertexCounts, grouping.batchRenderVertexCounts);
    CopyList(mesh.renderVertexPositions, grouping.renderVertexPositions);
    CopyList(mesh.renderVertexNormals, grouping.renderVertexNormals);
    mesh.normals.reserve(grouping.distinctNormals.size());
    for (const C3DVector& n : grouping.distinctNormals)
        mesh.normals.push_back(CVector4(n.x, n.y, n.z, 0.0f));
    mesh.renderVertexCount = std::uint32_t(mesh.renderVertexPositions.size());
}

// The distinct normals become one normal per render vertex; a normal number beyond them
// (reported while copying) gives a zero normal.
void ExpandNormals(CMesh& mesh)
{
    mesh.flags |= MeshFlag::RenderVertices;
    mesh.cornerNormals.reserve(mesh.cornerCount);
    // These are numbers into the distinct normals, not into the expanded list that replaces them
    // below.
    for (std::size_t c = 0; c < mesh.cornerCount; ++c)
        mesh.cornerNormals.push_back(mesh.renderVertexNormals[mesh.cornerRenderVertices[c]]);
    AlignedVector<CVector4> perRenderVertex;
    perRenderVertex.reserve(mesh.renderVertexCount);
    for (std::size_t r = 0; r < mesh.renderVertexCount; ++r) {
        const std::uint16_t normal = mesh.renderVertexNormals[r];
        perRenderVertex.push_back(normal < mesh.normals.size() ? mesh.normals[normal] : CVector4());
    }
    // From here on normals is indexed by render vertex. Normal numbers 1, 0, 1 over distinct
    // normals A, B become B, A, B with normalCount 3, while renderVertexNormals still holds 1, 0,
    // 1 and no longer matches this list.
    mesh.normals = std::move(perRenderVertex);
    mesh.normalCount = std::uint32_t(mesh.normals.size());
    mesh.cornerNormalVectors.assign(mesh.cornerCount, C3DVector());
    for (std::size_t c = 0; c < mesh.cornerCount; ++c) {
        const CVector4& n = mesh.normals[mesh.cornerRenderVertices[c]];
        mesh.cornerNormalVectors[c] = C3DVector(n.x, n.y, n.z);
    }
}

void BuildSurfaceData(CMesh& mesh, const CDbMesh& record)
{
    mesh.flags |= MeshFlag::SurfaceData;
    CopyList(mesh.texCoords, record.texCoords[0]);
    if (!mesh.texCoords.empty())
        mesh.flags |= MeshFlag::TexCoords;
    mesh.boneNames = record.boneNames;
    CopyList(mesh.vertexBones, record.vertexBones);
    CountBatchFaces(mesh, record);
    if (HasPrebuiltRenderVertices(record))
        CopyPrebuiltRenderVertices(mesh, record);
    else if (!record.cornerNormals.empty())
        ComputeRenderVertices(mesh, record);
    // A record with neither ready render vertices nor corner normals leaves the count at 0, and
    // the mesh goes on without normals.
    if (mesh.renderVertexCount != 0)
        ExpandNormals(mesh);
    mesh.batchCount = std::uint32_t(mesh.batchFaceCounts.size());
}

} // namespace

// The geometry comes first because the later checks measure their lists against the face, corner
// and vertex counts it confirms.
std::string FindDbMeshFault(const CDbMesh& record)
{
    if (std::string fault = GeometryFault(record); !fault.empty())
        return fault;
    if (!Covers(record.edgePlanes, record.cornerCount))
        return "its edge planes do not cover its corners";
    if (!Covers(record.cornerColors, record.cornerCount))
        return "its corner colours do not cover its corners";
    return SurfaceFault(record);
}

bool ValidateDbMesh(const CDbMesh& record)
{
    const std::string fault = FindDbMeshFault(record);
    if (fault.empty())
        return true;
    DebugLog("BuildCollisionMesh, .db mesh %s: %s, built empty", record.name.c_str(), fault.c_str());
    return false;
}

void CMesh::BuildMeshFromDb(const CDbMesh& record, std::uint32_t mode)
{
    name = record.name;
    box = record.bounds;
    flags = 0;
    userWord = 0;
    // The counts are zeroed before the check, so a refused record leaves a mesh with its name and
    // bounds but no faces to draw or hit.
    vertexCount = faceCount = cornerCount = 0;
    renderVertexCount = normalCount = batchCount = 0;
    if (!ValidateDbMesh(record))
        return;
    vertexCount = record.vertexCount;
    faceCount = record.faceCount;
    cornerCount = record.cornerCount;
    // Without the flag the mesh's matrix is left as it was, and OwnMatrix stays clear.
    if ((record.flags & CDbMesh::HasMatrix) != 0) {
        matrix = record.matrix;
        flags |= MeshFlag::OwnMatrix;
    }
    skinBoneNames = record.skinBoneNames;
    skinWeights = record.skinWeights;
    CopyList(positions, record.positions);
    CopyList(faceIndices, record.faceIndices);
    recordWords = record.recordWords;
    BuildFacePlanes(*this, record);
    if ((mode & MeshBuildMode::VertexMarks) != 0)
        BuildVertexMarks(*this, record);
    BuildFaceBatches(*this, record);
    if ((mode & MeshBuildMode::EdgePlanes) != 0)
        BuildEdgePlanes(*this, record);
    // Mode 3 stops here with positions, faces and planes. Mode 0x13 contains the same two bits but
    // is not equal to 3, so it goes on, as does mode 2.
    if (!BuildsSurfaceData(mode))
        return;
    if (!record.parts.empty()) {
        BuildMeshParts(record);
        return;
    }
    BuildSurfaceData(*this, record);
    // A mesh with bone names gets no buffers here and keeps its skin lists, since BuildMeshBuffers
    // is what empties them; it takes a separate call, once skinBoneRemap can be filled for a skin.
    if (boneNames.empty())
        BuildMeshBuffers();
}

void BuildCollisionMesh(const CDbMesh& record, CMesh& mesh, std::uint32_t mode) { mesh.BuildMeshFromDb(record, mode); }
