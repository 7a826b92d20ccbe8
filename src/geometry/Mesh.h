#pragma once

#include "geometry/AlignedVector.h"
#include "geometry/DbMesh.h"
#include "geometry/MeshFaceView.h"
#include "geometry/Plane.h"

#include "display/device/IndexBuffer.h"
#include "display/device/Vector4.h"
#include "display/device/VertexBuffer.h"
#include "foundation/Camera.h"
#include "foundation/Matrix.h"
#include "foundation/RefPtr.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

struct CModelNodeTree;

// The bits of CMesh::flags.
namespace MeshFlag {
constexpr std::uint32_t EdgePlanes = 0x1;     // edgePlanes is filled
constexpr std::uint32_t SurfaceData = 0x2;    // texture coordinates, batches and render vertices built
constexpr std::uint32_t SkeletonBones = 0x10; // vertexBones holds skeleton node numbers
constexpr std::uint32_t RenderVertices = 0x20;
constexpr std::uint32_t TexCoords = 0x100;
constexpr std::uint32_t OwnMatrix = 0x200; // matrix was taken from the record
constexpr std::uint32_t Bound = 0x400;     // bound to a skeleton
} // namespace MeshFlag

// One triangle list of a prebuilt part: its primitive type, as the render states number them.
struct MeshTriangleList {
    std::uint32_t primitiveType = 0;
    CRefPtr<CIndexBuffer> indexBuffer;
};

// One prebuilt GPU part of a mesh, with the bones its vertices' blend indices name.
struct MeshPart {
    std::vector<MeshTriangleList> triangleLists;
    std::vector<std::string> boneNames;
    std::vector<std::uint32_t> boneRemap; // per bone name: its skeleton node
    std::vector<CMatrix> boneMatrices;    // per bone name
    CRefPtr<CVertexBuffer> vertexBuffer;
};

// The engine's mesh: what drawing, picking, skinning and the software pipeline read of one
// mesh of a model or of the world, built once from a ".db" mesh record. Face f has the
// corners 3f, 3f + 1 and 3f + 2, in the record's face order; a batch is a run of faces of
// one material; a render vertex is one (position, normal, batch) combination. Its owners
// keep it by value in maps; a copy takes references of its own on the buffers, and the
// members go in the reverse of their order (the parts and buffers before the arrays).
class CMesh {
public:
    CMesh() = default;

    // Fills the fresh mesh from record. Mode bits: 0x1 edge planes, 0x2 surface data
    // (texture coordinates, batches, render vertices, buffers or parts), 0x10 vertex marks.
    // A record that does not hold together leaves the mesh empty, with one log line.
    void BuildMeshFromDb(const CDbMesh& record, std::uint32_t mode);
    // One vertex buffer and an index buffer per batch, from the mesh's own arrays; nothing
    // for a mesh with parts. Empties the skin vectors, which only this reads.
    void BuildMeshBuffers();
    // One vertex buffer per prebuilt part and an index buffer per triangle list.
    void BuildMeshParts(const CDbMesh& record);
    // Once, after the build: bone names become the numbers of skeleton nodes (by their
    // order in the tree's list), each bone gets the matrix from the bind pose into its node's
    // frame, the matrix becomes the identity and the buffers are made. Nothing for an empty
    // skeleton; a mesh already bound keeps its blending data. Vertices can name nodes 0 to
    // 255 only: a later node binds them to node 0, with one log line.
    void BindMeshToSkeleton(CModelNodeTree* skeleton);

    // The collision arrays for the mesh-face queries, borrowed from this mesh.
    CMeshFaceView GetFaceView() const;

    std::string name;
    COrientedBox box;
    std::uint32_t flags = 0;
    std::uint32_t userWord = 0; // carried for other readers
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t cornerCount = 0;
    std::uint32_t renderVertexCount = 0; // 0 when the mesh has no normals
    std::uint32_t normalCount = 0;
    std::uint32_t batchCount = 0; // with parts: the number of part lists
    AlignedVector<C3DVector> positions;
    AlignedVector<std::uint8_t> vertexMarks; // 1: the vertex follows the parent node
    AlignedVector<std::uint8_t> vertexBones;
    AlignedVector<std::uint16_t> batchFaceCounts;
    std::vector<std::uint32_t> recordWords;
    AlignedVector<CPlane> facePlanes;
    AlignedVector<std::uint16_t> faceBatches;
    AlignedVector<std::uint16_t> faceIndices; // per corner: its position
    AlignedVector<std::uint16_t> cornerRenderVertices;
    AlignedVector<std::uint16_t> cornerNormals; // per corner: its distinct-normal number
    AlignedVector<CDbTexCoord> texCoords;       // per corner
    AlignedVector<CPlane> edgePlanes;           // three per face, pointing into it
    AlignedVector<std::uint16_t> batchRenderVertexCounts;
    AlignedVector<std::uint16_t> renderVertexPositions;
    AlignedVector<std::uint16_t> renderVertexNormals; // distinct-normal numbers
    // While building the distinct normals; afterwards one per render vertex (x, y, z used).
    AlignedVector<CVector4> normals;
    std::vector<std::string> boneNames;
    AlignedVector<std::uint16_t> boneUsage; // per skeleton node: the vertices it moves
    CMatrix matrix;
    std::vector<CMatrix> boneMatrices;
    std::vector<C3DVector> cornerNormalVectors;
    CRefPtr<CVertexBuffer> vertexBuffer;
    std::vector<CRefPtr<CIndexBuffer>> indexBuffers; // per batch; null for an empty batch
    std::vector<std::string> skinBoneNames;
    std::vector<CDbSkinWeight> skinWeights;   // per vertex
    std::vector<std::uint32_t> skinBoneRemap; // per skin bone name: its skeleton node
    std::vector<std::vector<MeshPart>> parts;
};
