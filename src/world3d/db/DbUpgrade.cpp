/*
 * Converts a loaded scene to its compact form: meshes get faces per material, render vertices
 * where they can be computed, and no unreferenced vertices, while spline keys get tangents.
 * CDbScene::UpgradeDbScene drives it, passing each mesh to CompileDbMesh and only on success to
 * StripDbMesh, which drops lists a compiled mesh does without. The mesh tests sit in UpgradeFault
 * and run before the first change, so a refused mesh stays as it was loaded. Animations follow,
 * tangents first and the optional conversion to plain keys after.
 */
#include "world3d/db/DbUpgrade.h"

#include "foundation/DebugLog.h"
#include "geometry/MeshBuilder.h"
#include "geometry/RenderVertexGrouping.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The mark of a vertex that no corner names. At most 65,535 used vertices take the numbers 0 to
// 65,534, so no new number equals it.
constexpr std::uint16_t Unused = 0xFFFF;
// Used vertices are renumbered in 16 bits, Unused excluded.
constexpr std::size_t MaxUsedVertices = 65535;

// True when the mesh has no render vertices yet but has the normals to make them from. The answer
// turns false once CompileDbMesh clears the normals, so it must be asked before that.
bool ComputesRenderVertices(const CDbMesh& mesh)
{
    return mesh.cornerRenderVertices.empty() && !mesh.cornerNormals.empty();
}

// The batch of every face: its face material, or the faces per material counted out.
std::vector<std::uint16_t> FaceBatches(const CDbMesh& mesh)
{
    if (!mesh.faceMaterials.empty())
        return {mesh.faceMaterials.begin(), mesh.faceMaterials.end()};
    std::vector<std::uint16_t> batches;
    // Counts of 2 and 1 give the batches 0, 0, 1.
    for (std::size_t b = 0; b < mesh.facesPerMaterial.size(); ++b)
        batches.insert(batches.end(), mesh.facesPerMaterial[b], std::uint16_t(b));
    return batches;
}

// The mesh's faces per material, else those its face materials count.
std::vector<std::uint16_t> FacesPerMaterial(const CDbMesh& mesh)
{
    if (!mesh.facesPerMaterial.empty())
        return mesh.facesPerMaterial;
    // One count per material name, zero for a material without faces: face materials 0, 0, 2 with
    // three names give 2, 0, 1.
    std::vector<std::uint16_t> counts(mesh.materialNames.size(), 0);
    for (std::uint8_t material : mesh.faceMaterials)
        if (material < counts.size())
            ++counts[material];
    return counts;
}

// Stripped, a mesh keeps only its faces per material, counted out in face order: the faces
// must come grouped so, each with the material it names.
bool FacesKeepTheirMaterials(const CDbMesh& mesh)
{
    if (mesh.faceMaterials.empty())
        return true;
    // With face materials 0, 1, 0 the counts are 2 and 1, so face 1 would fall to material 0
    // though it names 1: refused. The order 0, 0, 1 passes.
    const std::vector<std::uint16_t> counts = FacesPerMaterial(mesh);
    std::size_t face = 0;
    for (std::size_t material = 0; material < counts.size(); ++material)
        for (std::uint16_t n = 0; n < counts[material]; ++n, ++face)
            if (face < mesh.faceMaterials.size() && mesh.faceMaterials[face] != material)
                return false;
    return true;
}

// Each face index must be below vertexCount, as it is used as a subscript without a test.
std::size_t UsedVertexCount(const CDbMesh& mesh)
{
    std::vector<bool> used(mesh.vertexCount, false);
    for (std::uint16_t v : mesh.faceIndices)
        used[v] = true;
    return std::size_t(std::count(used.begin(), used.end(), true));
}

// Gives the first reason the mesh cannot be converted, or an empty text when it can. It changes
// nothing, which lets CompileDbMesh refuse a mesh and leave it whole.
std::string UpgradeFault(const CDbMesh& mesh)
{
    if (std::string fault = FindDbMeshFault(mesh); !fault.empty())
        return fault;
    // RemoveUnusedVertices uses these positions as subscripts into its marks, which hold
    // vertexCount entries.
    if (std::any_of(mesh.renderVertexPositions.begin(), mesh.renderVertexPositions.end(),
                    [&](std::uint16_t v) { return v >= mesh.vertexCount; }))
        return "a render vertex names a position beyond its positions";
    // Needed only when render vertices are to be computed: the grouping is handed a span of
    // cornerCount normals, which must all exist.
    if (ComputesRenderVertices(mesh)) {
        if (mesh.cornerNormals.size() < mesh.cornerCount)
            return "its corner normals do not cover its corners";
        if (FaceBatches(mesh).size() < mesh.faceCount)
            return "its face materials do not cover its faces";
    }
    if (!FacesKeepTheirMaterials(mesh))
        return "its faces are not grouped by material";
    if (UsedVertexCount(mesh) > MaxUsedVertices)
        return "more than 65,535 used vertices";
    return {};
}

template <typename List>
void Append(List& to, const List& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Needs facesPerMaterial filled in beforehand, since its size is passed on as the number of
// batches.
void ComputeRenderVertices(CDbMesh& mesh)
{
    const std::vector<std::uint16_t> batches = FaceBatches(mesh);
    const CRenderVertexGrouping grouping =
        GroupRenderVertices(mesh.faceIndices, mesh.vertexCount, std::span(mesh.cornerNormals.data(), mesh.cornerCount),
                            batches, mesh.facesPerMaterial.size());
    mesh.cornerRenderVertices = grouping.cornerRenderVertices;
    Append(mesh.renderVerticesPerMaterial, grouping.batchRenderVertexCounts);
    Append(mesh.renderVertexPositions, grouping.renderVertexPositions);
    Append(mesh.renderVertexNormals, grouping.renderVertexNormals);
    Append(mesh.distinctNormals, grouping.distinctNormals);
}

// Keeps the vertices that a corner names, renumbered in order; the per-vertex lists follow.
// Skin weights follow only when they hold one entry per vertex: other lengths say nothing
// about which weight belongs to which vertex.
void RemoveUnusedVertices(CDbMesh& mesh)
{
    // The marks serve twice: first 0 for a used vertex and Unused for the rest, then the new
    // number of each used one.
    std::vector<std::uint16_t> marks(mesh.vertexCount, Unused);
    for (std::size_t c = 0; c < mesh.cornerCount; ++c)
        marks[mesh.faceIndices[c]] = 0;
    // Decided while the old vertexCount still stands; the lists are only swapped in after the
    // loop.
    const bool skin = mesh.skinWeights.size() == mesh.vertexCount;
    std::vector<C3DVector> positions;
    std::vector<std::uint8_t> vertexBones;
    std::vector<CDbSkinWeight> skinWeights;
    std::uint16_t m = 0;
    for (std::size_t v = 0; v < mesh.vertexCount; ++v) {
        if (marks[v] == Unused)
            continue;
        positions.push_back(mesh.positions[v]);
        if (!mesh.vertexBones.empty())
            vertexBones.push_back(mesh.vertexBones[v]);
        if (skin)
            skinWeights.push_back(mesh.skinWeights[v]);
        // With four vertices and corners naming 0, 2 and 3, the marks become 0, Unused, 1, 2, so a
        // corner that named 3 names 2 afterwards.
        marks[v] = m++;
    }
    for (std::uint16_t& v : mesh.faceIndices)
        v = marks[v];
    // Render vertices refer to positions by their old numbers too, and would point at the wrong
    // ones if left alone.
    for (std::uint16_t& v : mesh.renderVertexPositions)
        v = marks[v];
    mesh.positions = std::move(positions);
    if (!mesh.vertexBones.empty())
        mesh.vertexBones = std::move(vertexBones);
    if (skin)
        mesh.skinWeights = std::move(skinWeights);
    mesh.vertexCount = m;
}

// ---------------------------------------------------------------------------------------
// Spline tangents
// ---------------------------------------------------------------------------------------

// The Kochanek-Bartels weights of key i of a list of times.
struct Weights {
    // w1 and w2 weigh the neighbours before and after for the in tangent, w3 and w4 the same two
    // for the out tangent.
    float w1, w2, w3, w4;
};

template <typename Key>
Weights ComputeWeights(const std::vector<Key>& keys, std::size_t i)
{
    const CDbSplineParams& p = keys[i].spline;
    const float c = p.continuity;
    const float b = p.bias;
    const float t = p.tension;
    const float a = std::fabs(c);
    float fA = 2.0f;
    float fB = 0.0f;
    // An end key has spacing on one side only, so the factors are fixed at 0 and 2 there. Testing
    // the last key first also keeps keys[i + 1] within the list.
    if (i == keys.size() - 1) {
        fA = 0.0f;
        fB = 2.0f;
    } else if (i != 0) {
        // Neighbours at one time give no spacing to weigh by: the keys count as evenly spaced.
        const float h = float(keys[i + 1].time - keys[i - 1].time) * 0.5f;
        // The factors are the gaps before and after over their mean: times 0, 10 and 40 give h =
        // 20, then 0.5 and 1.5.
        fA = h != 0.0f ? float(keys[i].time - keys[i - 1].time) / h : 1.0f;
        fB = h != 0.0f ? float(keys[i + 1].time - keys[i].time) / h : 1.0f;
    }
    // Continuity draws both factors towards 1: at 0 they stay as they are, at 0.5 the pair 0.5 and
    // 1.5 becomes 0.75 and 1.25, at 1 or -1 both are 1.
    fA = a + fA - a * fA;
    fB = a + fB - a * fB;
    // Evenly spaced keys with all three parameters zero get 0.5 four times, a plain average of
    // both sides.
    return {0.5f * fA * (1 - c) * (1 + b) * (1 - t), 0.5f * fA * (1 + c) * (1 - b) * (1 - t),
            0.5f * fB * (1 + c) * (1 + b) * (1 - t), 0.5f * fB * (1 - c) * (1 - b) * (1 - t)};
}

// The exponent of a squad control point: weights of 0.5 and 0.5 give each logarithm the usual
// factor of -0.25.
CQuaternion Combine(float wp, const CQuaternion& p, float wn, const CQuaternion& n)
{
    return {-0.5f * (wp * p.x + wn * n.x), -0.5f * (wp * p.y + wn * n.y), -0.5f * (wp * p.z + wn * n.z),
            -0.5f * (wp * p.w + wn * n.w)};
}

// Needs at least two keys; for an empty list, size() - 1 would wrap round. Only values are read
// and only tangents written, so no key's result depends on the keys done before it.
void ComputeRotationTangents(std::vector<CDbRotationKey>& keys)
{
    const std::size_t last = keys.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        Weights w = ComputeWeights(keys, i);
        const CQuaternion& q = keys[i].value;
        CQuaternion P;
        CQuaternion N;
        if (i != 0)
            P = CQuaternion::Log(q.ConjugateMultiply(keys[i - 1].value));
        if (i != last)
            N = CQuaternion::Log(q.ConjugateMultiply(keys[i + 1].value));
        // An end key has one neighbour, whose logarithm stands in for the missing one. Only the
        // keys between the ends have w1 and w4 turned into their complements; with even spacing
        // and zero parameters these stay 0.5.
        if (i == 0)
            P = N;
        else if (i == last)
            N = P;
        else {
            w.w1 = 1 - w.w1;
            w.w4 = 1 - w.w4;
        }
        keys[i].outTangent = q * CQuaternion::Exp(Combine(w.w3, P, w.w4, N));
        keys[i].inTangent = q * CQuaternion::Exp(Combine(w.w1, P, w.w2, N));
    }
}

void ComputePositionTangents(std::vector<CDbPositionKey>& keys)
{
    const std::size_t last = keys.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        CDbPositionKey& key = keys[i];
        const CDbSplineParams& s = key.spline;
        const float a = std::fabs(s.continuity);
        // The first key has nothing before it and the last nothing after, so each gets one tangent
        // and its other one is not touched. Leaving the loop step early also keeps the neighbour
        // subscripts below within the list.
        if (i == 0) {
            key.outTangent =
                (keys[1].value - key.value) * ((1 - s.continuity) * (1 - s.bias) * (1 - s.tension) * (2.0f - a));
            continue;
        }
        if (i == last) {
            key.inTangent =
                (key.value - keys[i - 1].value) * ((1 - s.continuity) * (1 + s.bias) * (1 - s.tension) * (2.0f - a));
            continue;
        }
        const Weights w = ComputeWeights(keys, i);
        const C3DVector before = key.value - keys[i - 1].value;
        const C3DVector after = keys[i + 1].value - key.value;
        // At even spacing and zero parameters, x values 0, 2 and 6 give the middle key 0.5 * 2 +
        // 0.5 * 4 = 3 for both tangents.
        key.inTangent = before * w.w1 + after * w.w2;
        key.outTangent = before * w.w3 + after * w.w4;
    }
}

} // namespace

// Returns false with the mesh unchanged when UpgradeFault finds a reason; the caller must then not
// strip it, as the face materials may be the only record of which face has which material.
bool CompileDbMesh(CDbMesh& mesh)
{
    if (const std::string fault = UpgradeFault(mesh); !fault.empty()) {
        DebugLog("UpgradeDbScene, .db mesh %s: %s, left unchanged", mesh.name.c_str(), fault.c_str());
        return false;
    }
    // Comes first because ComputeRenderVertices takes the batch count from it, and because it must
    // be stored before StripDbMesh drops the face materials.
    mesh.facesPerMaterial = FacesPerMaterial(mesh);
    if (ComputesRenderVertices(mesh))
        ComputeRenderVertices(mesh);
    mesh.cornerNormals.clear();
    // Comes after the render vertices are made, so that their positions are renumbered along with
    // the corners.
    RemoveUnusedVertices(mesh);
    return true;
}

// Meant for a mesh that CompileDbMesh accepted: its faces per material then say what the dropped
// face materials said.
void StripDbMesh(CDbMesh& mesh)
{
    mesh.facePlanes.clear();
    mesh.edgePlanes.clear();
    mesh.faceMaterials.clear();
    mesh.cornerNormals.clear();
}

// A single key has no neighbour to take a direction from, and both helpers rely on two keys or
// more. Scale keys get no tangents.
void ComputeDbSplineTangents(CDbAnimation& animation)
{
    if (animation.rotationKeys.size() >= 2)
        ComputeRotationTangents(animation.rotationKeys);
    if (animation.positionKeys.size() >= 2)
        ComputePositionTangents(animation.positionKeys);
}

// Carries over only time and value, so parameters and tangents are lost. The plain lists are
// rebuilt from the spline lists alone; plain keys held before do not survive.
void ConvertDbSplineKeys(CDbAnimation& animation)
{
    animation.plainRotationKeys.clear();
    for (const CDbRotationKey& key : animation.rotationKeys)
        animation.plainRotationKeys.push_back({key.time, key.value});
    animation.plainPositionKeys.clear();
    for (const CDbPositionKey& key : animation.positionKeys)
        animation.plainPositionKeys.push_back({key.time, key.value});
    animation.plainScaleKeys.clear();
    for (const CDbScaleKey& key : animation.scaleKeys)
        animation.plainScaleKeys.push_back({key.time, key.value});
    animation.rotationKeys.clear();
    animation.positionKeys.clear();
    animation.scaleKeys.clear();
}

void CDbScene::UpgradeDbScene(std::uint8_t flags)
{
    for (auto& entry : meshes)
        if (CompileDbMesh(entry.second))
            StripDbMesh(entry.second);
    for (auto& entry : animations)
        ComputeDbSplineTangents(entry.second);
    // Runs after the tangents because it empties the spline lists they are computed on.
    if ((flags & DbUpgradeFlag::ConvertSplineKeys) != 0)
        for (auto& entry : animations)
            ConvertDbSplineKeys(entry.second);
    // Set even when some meshes were refused and left unchanged.
    version = CurrentVersion;
}
