#include "world3d/db/DbMeshRecords.h"

#include "foundation/DebugLog.h"
#include "world3d/db/DbPrimitives.h"

#include <bit>

namespace {

constexpr std::size_t VertexSize = 212;
constexpr std::size_t SkinWeightSize = 32;
// The plain elements copied as blocks have their file size in memory.
static_assert(sizeof(C3DVector) == 12 && sizeof(CPlane) == 16 && sizeof(CDbTexCoord) == 8);

void ReadFloats(CDbReader& in, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = in.F32();
}

void WriteFloats(ByteWriter& out, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.F32(values[i]);
}

void ReadSkinWeight(CDbReader& in, CDbSkinWeight& weight)
{
    for (std::int32_t& bone : weight.bones)
        bone = in.I32();
    ReadFloats(in, weight.weights, 4);
}

void WriteSkinWeight(ByteWriter& out, const CDbSkinWeight& weight)
{
    for (std::int32_t bone : weight.bones)
        out.I32(bone);
    WriteFloats(out, weight.weights, 4);
}

void ReadTriangleList(CDbReader& in, TriangleList& list)
{
    list.primitiveType = in.U32();
    in.Block(list.indices);
}

void WriteTriangleList(ByteWriter& out, const TriangleList& list)
{
    out.U32(list.primitiveType);
    WriteDbBlock(out, list.indices);
}

void ReadPart(CDbReader& in, CDbMeshPart& part)
{
    in.List(part.vertices, VertexSize, ReadDbVertex);
    in.List(part.triangleLists, 8, ReadTriangleList);
    ReadDbStringList(in, part.boneNames);
}

void WritePart(ByteWriter& out, const CDbMeshPart& part)
{
    WriteDbList(out, part.vertices, WriteDbVertex);
    WriteDbList(out, part.triangleLists, WriteTriangleList);
    WriteDbStringList(out, part.boneNames);
}

void ReadPartGroup(CDbReader& in, std::vector<CDbMeshPart>& group) { in.List(group, 12, ReadPart); }

void WritePartGroup(ByteWriter& out, const std::vector<CDbMeshPart>& group) { WriteDbList(out, group, WritePart); }

// Records below version 6 store face normals in place of planes: each plane takes the
// distance of its face's first corner. Normals or indices that do not cover the faces give
// no planes; the mesh builder computes them or refuses the mesh.
void ComputeFacePlanes(CDbMesh& mesh, const std::vector<C3DVector>& faceNormals)
{
    mesh.facePlanes.clear();
    const std::size_t faces = mesh.faceCount;
    if (faceNormals.size() < faces || mesh.faceIndices.size() / 3 < faces) {
        DebugLog("Load, .db mesh %s: its face normals or indices do not cover its faces, no face planes",
                 mesh.name.c_str());
        return;
    }
    std::vector<CPlane> planes(faces);
    for (std::size_t i = 0; i < faces; ++i) {
        const std::size_t corner = mesh.faceIndices[3 * i];
        if (corner >= mesh.positions.size()) {
            DebugLog("Load, .db mesh %s: face %zu names no position, no face planes", mesh.name.c_str(), i);
            return;
        }
        const C3DVector& normal = faceNormals[i];
        planes[i] = CPlane(normal, Dot(normal, mesh.positions[corner]));
    }
    mesh.facePlanes = std::move(planes);
}

// Items 2 to 18 of the record; the face normals of records below 6 go to faceNormals.
void ReadCommonItems(CDbReader& in, std::uint32_t version, CDbMesh& mesh, std::vector<C3DVector>& faceNormals)
{
    ReadDbString(in, mesh.name);
    ReadDbString(in, mesh.secondName);
    ReadDbOrientedBox(in, mesh.bounds);
    mesh.vertexCount = in.U32();
    mesh.faceCount = in.U32();
    mesh.cornerCount = in.U32();
    ReadDbStringList(in, mesh.materialNames);
    in.Block(mesh.positions);
    in.Block(mesh.wordListA);
    std::vector<std::uint16_t> dropped16;
    if (version < 8)
        in.Block(dropped16);
    in.Block(mesh.faceMaterials);
    if (version < 6)
        in.Block(faceNormals);
    in.Block(mesh.recordWords);
    in.Block(mesh.faceIndices);
    in.Block(mesh.cornerColors);
    in.Block(mesh.cornerNormals);
    for (std::vector<CDbTexCoord>& set : mesh.texCoords)
        in.Block(set);
    in.Block(mesh.wordListB);
    std::vector<C3DVector> droppedVectors;
    if (version < 6)
        in.Block(droppedVectors);
}

// Items 19 to 26 of records of version 4 and later.
void ReadRenderVertexItems(CDbReader& in, std::uint32_t version, CDbMesh& mesh)
{
    in.Block(mesh.shortWords);
    in.Block(mesh.facesPerMaterial);
    if (version < 6) {
        const std::size_t count = in.Count(4);
        for (std::size_t i = 0; i < count; ++i)
            in.F32();
    }
    ReadDbStringList(in, mesh.boneNames);
    in.Block(mesh.vertexBones);
    in.Block(mesh.cornerRenderVertices);
    in.Block(mesh.renderVerticesPerMaterial);
    in.Block(mesh.renderVertexPositions);
    in.Block(mesh.renderVertexNormals);
    in.Block(mesh.distinctNormals);
    std::vector<std::uint16_t> dropped;
    if (version == 5)
        in.Block(dropped);
}

} // namespace

void ReadDbVertex(CDbReader& in, CVertex& vertex)
{
    ReadFloats(in, vertex.position, 4);
    ReadFloats(in, vertex.normal, 3);
    ReadFloats(in, vertex.tangent, 3);
    ReadFloats(in, vertex.binormal, 3);
    vertex.diffuse = in.U32();
    vertex.specular = in.U32();
    for (float* set : vertex.texture)
        ReadFloats(in, set, 4);
    vertex.pointSize = std::bit_cast<float>(in.U32());
    ReadFloats(in, vertex.blendWeights, 4);
    for (BYTE& index : vertex.blendIndices)
        index = in.U8();
}

void WriteDbVertex(ByteWriter& out, const CVertex& vertex)
{
    WriteFloats(out, vertex.position, 4);
    WriteFloats(out, vertex.normal, 3);
    WriteFloats(out, vertex.tangent, 3);
    WriteFloats(out, vertex.binormal, 3);
    out.U32(vertex.diffuse);
    out.U32(vertex.specular);
    for (const float* set : vertex.texture)
        WriteFloats(out, set, 4);
    out.U32(std::bit_cast<std::uint32_t>(vertex.pointSize));
    WriteFloats(out, vertex.blendWeights, 4);
    for (BYTE index : vertex.blendIndices)
        out.U8(index);
}

void ReadDbMeshPartGroups(CDbReader& in, std::vector<std::vector<CDbMeshPart>>& groups)
{
    in.List(groups, 4, ReadPartGroup);
}

void WriteDbMeshPartGroups(ByteWriter& out, const std::vector<std::vector<CDbMeshPart>>& groups)
{
    WriteDbList(out, groups, WritePartGroup);
}

void ReadDbMesh(CDbReader& in, CDbMesh& mesh)
{
    const std::uint32_t version = in.U32();
    if (version == 0)
        return;
    std::vector<C3DVector> faceNormals;
    ReadCommonItems(in, version, mesh, faceNormals);
    if (version >= 4)
        ReadRenderVertexItems(in, version, mesh);
    if (version < 6) {
        ComputeFacePlanes(mesh, faceNormals);
    } else {
        in.Block(mesh.facePlanes);
        in.Block(mesh.edgePlanes);
    }
    if (version >= 12) {
        ReadDbStringList(in, mesh.skinBoneNames);
        in.List(mesh.skinWeights, SkinWeightSize, ReadSkinWeight);
        if (!mesh.skinBoneNames.empty())
            mesh.boneNames = mesh.skinBoneNames;
    }
    if (version >= 17) {
        ReadFloats(in, mesh.matrix.m, 16);
        mesh.flags |= CDbMesh::HasMatrix;
    }
    if (version >= 18) {
        mesh.partVertexFormat[0] = in.U32();
        mesh.partVertexFormat[1] = in.U32();
        ReadDbMeshPartGroups(in, mesh.parts);
    }
}

void WriteDbMesh(ByteWriter& out, const CDbMesh& mesh)
{
    out.U32(18);
    WriteDbString(out, mesh.name);
    WriteDbString(out, mesh.secondName);
    WriteDbOrientedBox(out, mesh.bounds);
    out.U32(mesh.vertexCount);
    out.U32(mesh.faceCount);
    out.U32(mesh.cornerCount);
    WriteDbStringList(out, mesh.materialNames);
    WriteDbBlock(out, mesh.positions);
    WriteDbBlock(out, mesh.wordListA);
    WriteDbBlock(out, mesh.faceMaterials);
    WriteDbBlock(out, mesh.recordWords);
    WriteDbBlock(out, mesh.faceIndices);
    WriteDbBlock(out, mesh.cornerColors);
    WriteDbBlock(out, mesh.cornerNormals);
    for (const std::vector<CDbTexCoord>& set : mesh.texCoords)
        WriteDbBlock(out, set);
    WriteDbBlock(out, mesh.wordListB);
    WriteDbBlock(out, mesh.shortWords);
    WriteDbBlock(out, mesh.facesPerMaterial);
    WriteDbStringList(out, mesh.boneNames);
    WriteDbBlock(out, mesh.vertexBones);
    WriteDbBlock(out, mesh.cornerRenderVertices);
    WriteDbBlock(out, mesh.renderVerticesPerMaterial);
    WriteDbBlock(out, mesh.renderVertexPositions);
    WriteDbBlock(out, mesh.renderVertexNormals);
    WriteDbBlock(out, mesh.distinctNormals);
    WriteDbBlock(out, mesh.facePlanes);
    WriteDbBlock(out, mesh.edgePlanes);
    WriteDbStringList(out, mesh.skinBoneNames);
    WriteDbList(out, mesh.skinWeights, WriteSkinWeight);
    WriteFloats(out, mesh.matrix.m, 16);
    out.U32(mesh.partVertexFormat[0]);
    out.U32(mesh.partVertexFormat[1]);
    WriteDbMeshPartGroups(out, mesh.parts);
}
