/*
 * Turns a mesh's lists, or the ready-made parts of its record, into display buffers. On the first
 * path the corners are sorted by position, render vertex and coordinates, each run of equal
 * corners becomes one vertex, and each batch gets an index buffer over its stretch of corners. On
 * the second path the part vertices are uploaded as they stand, provided their format is known.
 * The two exclude each other: once a mesh has parts, BuildMeshBuffers leaves it alone. The first
 * path needs normals already expanded to one per render vertex, and it empties the skin lists when
 * done.
 */
#include "geometry/MeshBuffers.h"

#include "geometry/Mesh.h"

#include "display/device/Display.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr DWORD StaticBuffer = 0;
// A count of exactly 65536 still fits, since the highest index is then 65535, the largest a WORD
// holds.
constexpr std::size_t MostIndexedVertices = 65536;

// The skin's sources are spent once the buffers are made (or refused).
void DropSkinSources(CMesh& mesh)
{
    mesh.skinBoneNames.clear();
    mesh.skinWeights.clear();
    mesh.skinBoneRemap.clear();
}

// -1 for a below b, 1 for above, 0 for equal; every NaN equal and above the numbers.
int CompareExactly(float a, float b)
{
    // A plain < is false both ways between a NaN and a number, so a NaN would equal all numbers
    // and break the strict weak ordering std::sort requires. Here 1.0 against a NaN gives 0 - 1 =
    // -1, and two NaNs give 0.
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return int(aNaN) - int(bNaN);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What orders the output vertices: the corner's position, render vertex and coordinates.
struct CornerKey {
    std::uint32_t position = 0;
    std::int32_t renderVertex = -1;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t corner = 0;

    // By position, render vertex, u, then v; the corner only identifies the entry.
    bool operator<(const CornerKey& other) const
    {
        if (position != other.position)
            return position < other.position;
        if (renderVertex != other.renderVertex)
            return renderVertex < other.renderVertex;
        if (const int byU = CompareExactly(u, other.u); byU != 0)
            return byU < 0;
        return CompareExactly(v, other.v) < 0;
    }
};

CornerKey MakeCornerKey(const CMesh& mesh, std::size_t c)
{
    CornerKey key;
    key.position = mesh.faceIndices[c];
    // Without render vertices and coordinates the fields keep their defaults, -1 and 0, so such
    // corners merge by position alone.
    if (mesh.renderVertexCount != 0)
        key.renderVertex = mesh.cornerRenderVertices[c];
    if (!mesh.texCoords.empty()) {
        key.u = mesh.texCoords[c].u;
        key.v = mesh.texCoords[c].v;
    }
    key.corner = std::uint32_t(c);
    return key;
}

// Every corner's key in key order: bucketed by position, then each position's few sorted.
void SortCornerKeys(const CMesh& mesh, std::vector<CornerKey>& order)
{
    // The extra slot makes the partial sums come out as start offsets. With three positions and
    // corners at 0, 2, 0 the counts are 0, 2, 0, 1 and the sums 0, 2, 2, 3: position 0 owns
    // entries 0 and 1, position 1 none, position 2 entry 2.
    std::vector<std::uint32_t> next(mesh.positions.size() + 1, 0);
    for (std::size_t c = 0; c < order.size(); ++c)
        ++next[mesh.faceIndices[c] + 1u];
    std::partial_sum(next.begin(), next.end(), next.begin());
    // Placing the corners advances next to the end of each bucket, so the starts have to be copied
    // before that loop.
    const std::vector<std::uint32_t> starts = next;
    for (std::size_t c = 0; c < order.size(); ++c)
        order[next[mesh.faceIndices[c]]++] = MakeCornerKey(mesh, c);
    for (std::size_t p = 0; p + 1 < starts.size(); ++p)
        std::sort(order.begin() + std::ptrdiff_t(starts[p]), order.begin() + std::ptrdiff_t(starts[p + 1]));
}

// The full key of the vertex of corner: its order fields and the bones of its position.
CMeshVertexKey MakeKey(const CMesh& mesh, const CornerKey& corner)
{
    CMeshVertexKey key;
    key.position = corner.position;
    key.renderVertex = corner.renderVertex;
    key.u = corner.u;
    key.v = corner.v;
    const std::size_t p = corner.position;
    // A skin takes precedence over vertex bones. Slots the loop does not reach stay -1, the mark
    // at which SetBlending stops.
    if (!mesh.skinWeights.empty()) {
        const CDbSkinWeight& weight = mesh.skinWeights[p];
        for (int k = 0; k < 4 && weight.bones[k] != -1; ++k) {
            // A bone the binding left without a node takes node 0.
            const std::size_t bone = std::size_t(weight.bones[k]);
            key.bones[k] = bone < mesh.skinBoneRemap.size() ? std::int32_t(mesh.skinBoneRemap[bone]) : 0;
            key.weights[k] = weight.weights[k];
        }
    } else if (!mesh.vertexBones.empty()) {
        key.bones[0] = mesh.vertexBones[p];
    }
    return key;
}

// Fills vertex's blending from key; returns the highest slot filled (skins only).
int SetBlending(const CMeshVertexKey& key, bool skinned, CVertex& vertex)
{
    // Without a skin one bone carries the full weight. A mesh without vertex bones either has
    // key.bones[0] at -1, which narrows to index 255.
    if (!skinned) {
        vertex.blendWeights[0] = 1.0f;
        vertex.blendIndices[0] = BYTE(key.bones[0]);
        return 0;
    }
    int highest = 0;
    for (int k = 0; k < 4 && key.bones[k] != -1; ++k) {
        vertex.blendIndices[k] = BYTE(key.bones[k]);
        vertex.blendWeights[k] = key.weights[k];
        highest = k;
    }
    return highest;
}

CVertex MakeVertex(const CMesh& mesh, const CMeshVertexKey& key)
{
    CVertex vertex;
    const C3DVector& p = mesh.positions[key.position];
    vertex.position[0] = p.x;
    vertex.position[1] = p.y;
    vertex.position[2] = p.z;
    vertex.position[3] = 1.0f;
    if (mesh.renderVertexCount != 0) {
        // Indexing by render vertex holds only once ExpandNormals has replaced the distinct
        // normals.
        const CVector4& n = mesh.normals[std::size_t(key.renderVertex)];
        vertex.normal[0] = n.x;
        vertex.normal[1] = n.y;
        vertex.normal[2] = n.z;
    }
    vertex.texture[0][0] = key.u;
    vertex.texture[0][1] = key.v;
    return vertex;
}

// When the display makes no buffer the result is an empty reference, which the callers store like
// any other.
CRefPtr<CIndexBuffer> MakeIndexBuffer(const std::vector<WORD>& indices)
{
    CRefPtr<CIndexBuffer> buffer(CDisplay::CreateIndexBuffer(DWORD(indices.size()), 0));
    if (buffer)
        buffer->SetIndices(indices.data(), DWORD(indices.size()));
    return buffer;
}

CRefPtr<CVertexBuffer> MakeVertexBuffer(const std::vector<CVertex>& vertices, const VertexFormat& format)
{
    CRefPtr<CVertexBuffer> buffer(CDisplay::CreateVertexBuffer(DWORD(vertices.size()), format, StaticBuffer));
    if (buffer)
        buffer->SetVertices(vertices.data(), DWORD(vertices.size()), 0);
    return buffer;
}

} // namespace

bool IsKnownVertexFormat(const VertexFormat& format)
{
    constexpr DWORD Known = VfPosition | VfNormal | VfBlendMask | VfDiffuse;
    constexpr unsigned MostBlendCount = 5; // four weights
    constexpr unsigned MostTextureDimension = 4;
    if ((format.attributes & ~Known) != 0 || format.BlendCount() > MostBlendCount)
        return false;
    // Each texture set takes three bits, so bits above the last set's would describe a set that
    // does not exist.
    if ((format.textureSets >> (3 * VfTextureSets)) != 0)
        return false;
    // Three bits can say up to 7, so dimensions 5 to 7 have to be refused here.
    for (unsigned set = 0; set < VfTextureSets; ++set)
        if (format.TextureDimension(set) > MostTextureDimension)
            return false;
    return true;
}

// Walks the sorted corners twice: the first pass only counts the distinct vertices, so that a mesh
// with too many is refused before a single vertex is made.
void CMesh::BuildMeshBuffers()
{
    if (!parts.empty())
        return;
    // The corners sorted by key; equal keys are one vertex, numbered in key order. The sort
    // moves small entries; the full key (with the bones) is made once per vertex.
    std::vector<CornerKey> order(cornerCount);
    SortCornerKeys(*this, order);
    // In sorted order a corner starts a new vertex exactly when its predecessor is less than it;
    // keys A, A, B count 1 + 0 + 1 = 2.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        distinct += i == 0 || order[i - 1] < order[i];
    // The index buffers number vertices in 16 bits; more would draw garbled triangles.
    if (distinct > MostIndexedVertices) {
        DebugLog("BuildMeshBuffers, .db mesh %s: %zu vertices, more than 16-bit indices number, no buffers",
                 name.c_str(), distinct);
        vertexBuffer.Reset();
        indexBuffers.clear();
        DropSkinSources(*this);
        return;
    }

    const bool skinned = !skinWeights.empty();
    std::vector<CVertex> vertices;
    vertices.reserve(distinct);
    std::vector<WORD> cornerVertices(cornerCount);
    // Starting at 2 gives a skin of one or two bones per vertex the same blend field as one of
    // three; a fourth bone raises it to 3.
    int highestSlot = 2;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || order[i - 1] < order[i]) {
            CMeshVertexKey key = MakeKey(*this, order[i]);
            key.vertexIndex = std::int32_t(vertices.size());
            vertices.push_back(MakeVertex(*this, key));
            highestSlot = std::max(highestSlot, SetBlending(key, skinned, vertices.back()));
        }
        // Equal corners are adjacent, so the vertex made last is this corner's. The cast loses
        // nothing, because the count was limited above.
        cornerVertices[order[i].corner] = WORD(vertices.size() - 1);
    }

    VertexFormat format;
    format.attributes = VfPosition;
    if (renderVertexCount != 0)
        format.attributes |= VfNormal;
    if (skinned)
        format.attributes |= DWORD(highestSlot & 7) << VfBlendShift;
    else if (!vertexBones.empty())
        format.attributes |= 0x200;
    format.textureSets = texCoords.empty() ? 0 : 2;
    vertexBuffer.Reset();
    if (!vertices.empty())
        vertexBuffer = MakeVertexBuffer(vertices, format);

    indexBuffers.clear();
    // Batches take consecutive runs of corners: face counts 2 and 1 give corners 0 to 5, then 6 to
    // 8. The counts must therefore not add up to more than the faces, which SurfaceFault checks.
    std::size_t cursor = 0;
    for (std::size_t b = 0; b < batchCount; ++b) {
        const std::size_t corners = 3 * std::size_t(batchFaceCounts[b]);
        if (corners == 0) {
            // A batch without faces still gets an entry, so that index buffer b belongs to batch
            // b.
            indexBuffers.emplace_back();
            continue;
        }
        const std::vector<WORD> indices(cornerVertices.begin() + std::ptrdiff_t(cursor),
                                        cornerVertices.begin() + std::ptrdiff_t(cursor + corners));
        cursor += corners;
        indexBuffers.push_back(MakeIndexBuffer(indices));
    }

    DropSkinSources(*this);
}

void CMesh::BuildMeshParts(const CDbMesh& record)
{
    parts.clear();
    parts.resize(record.parts.size());
    VertexFormat format;
    format.attributes = record.partVertexFormat[0];
    format.textureSets = record.partVertexFormat[1];
    const bool known = IsKnownVertexFormat(format);
    if (!known)
        DebugLog("BuildMeshParts, .db mesh %s: vertex format %x %x unknown, its parts get no buffers",
                 record.name.c_str(), unsigned(format.attributes), unsigned(format.textureSets));
    for (std::size_t i = 0; i < record.parts.size(); ++i) {
        // The lists are sized like the record's before anything is skipped, so a part without
        // buffers keeps its place and its bone names.
        parts[i].resize(record.parts[i].size());
        for (std::size_t j = 0; j < record.parts[i].size(); ++j) {
            const CDbMeshPart& from = record.parts[i][j];
            MeshPart& part = parts[i][j];
            part.boneNames = from.boneNames;
            if (!known || from.vertices.empty())
                continue;
            part.vertexBuffer = MakeVertexBuffer(from.vertices, format);
            // A triangle list without indices keeps its entry and primitive type, with an empty
            // buffer reference.
            for (const TriangleList& list : from.triangleLists)
                part.triangleLists.push_back({list.primitiveType, list.indices.empty()
                                                                      ? CRefPtr<CIndexBuffer>()
                                                                      : MakeIndexBuffer(list.indices)});
        }
    }
    batchCount = std::uint32_t(record.parts.size());
}
