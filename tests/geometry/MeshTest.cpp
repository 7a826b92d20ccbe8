/*
 * Checks how CMesh owns its data: copies share the reference-counted vertex and index buffers but
 * duplicate plain arrays such as positions. Buffers that count their own deletions show that the
 * last mesh to go deletes each buffer exactly once, including those held by parts. The remaining
 * tests cover the state of a new mesh and the face view, which refers to the mesh's arrays without
 * copying them.
 */
#include "geometry/Mesh.h"
#include "geometry/MeshBuilder.h"

#include "MeshRecords.h"

#include <gtest/gtest.h>

namespace {

// Counts its deletions; its count starts at 0 like every new resource.
struct CountingVertexBuffer : CVertexBuffer {
    // Keeps a reference to the caller's counter, which must outlive the buffer because the
    // destructor writes to it.
    explicit CountingVertexBuffer(int& deleted) : CVertexBuffer(3, VertexFormat{VfPosition, 0}, 0), m_deleted(deleted)
    {
    }
    ~CountingVertexBuffer() override { ++m_deleted; }
    void Lock(DWORD, DWORD, DWORD) override {}
    CVertex GetVertex(DWORD) override { return {}; }
    void SetVertex(DWORD, const CVertex&) override {}
    void* GetPointer() override { return nullptr; }
    void Unlock() override {}

    int& m_deleted;
};

struct CountingIndexBuffer : CIndexBuffer {
    explicit CountingIndexBuffer(int& deleted) : CIndexBuffer(3, 0), m_deleted(deleted) {}
    ~CountingIndexBuffer() override { ++m_deleted; }
    void Lock(DWORD) override {}
    void* GetData() override { return nullptr; }
    void* GetPointer() override { return nullptr; }
    void Unlock() override {}

    int& m_deleted;
};

} // namespace

TEST(Mesh, CopiesHoldReferencesOfTheirOwnAndTheLastOneDeletesTheBuffers)
{
    // The counters live outside the inner scope, so they can still be read once the meshes and
    // buffers are gone.
    int deletedVertices = 0;
    int deletedIndices = 0;
    auto* vertices = new CountingVertexBuffer(deletedVertices);
    auto* indices = new CountingIndexBuffer(deletedIndices);
    {
        CMesh mesh;
        // Reset adds a reference, taking the count from 0 to 1. The mesh is then the sole owner,
        // and the raw pointers serve only for looking on.
        mesh.vertexBuffer.Reset(vertices);
        mesh.indexBuffers.emplace_back(indices);
        mesh.indexBuffers.emplace_back(); // an empty batch
        mesh.positions.push_back({1, 2, 3});
        EXPECT_EQ(vertices->GetReferenceCount(), 1u);
        {
            const CMesh copy = mesh;
            EXPECT_EQ(vertices->GetReferenceCount(), 2u);
            EXPECT_EQ(indices->GetReferenceCount(), 2u);
            EXPECT_EQ(copy.indexBuffers[1].Get(), nullptr);
            // The arrays are separate, so changing one mesh's positions leaves the other's alone.
            EXPECT_NE(copy.positions.data(), mesh.positions.data());
        }
        EXPECT_EQ(vertices->GetReferenceCount(), 1u);
        EXPECT_EQ(indices->GetReferenceCount(), 1u);
        EXPECT_EQ(deletedVertices + deletedIndices, 0);
    }
    EXPECT_EQ(deletedVertices, 1);
    EXPECT_EQ(deletedIndices, 1);
}

TEST(Mesh, PartsReleaseTheirBuffersWithTheMesh)
{
    int deletedVertices = 0;
    int deletedIndices = 0;
    {
        CMesh mesh;
        mesh.parts.resize(1);
        mesh.parts[0].resize(1);
        mesh.parts[0][0].vertexBuffer.Reset(new CountingVertexBuffer(deletedVertices));
        mesh.parts[0][0].triangleLists.push_back({4, CRefPtr<CIndexBuffer>(new CountingIndexBuffer(deletedIndices))});
        // The copy is made last and so destroyed first, which drops the count from 2 to 1; the
        // mesh itself then deletes the buffers.
        const CMesh copy = mesh;
        EXPECT_EQ(copy.parts[0][0].vertexBuffer->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(deletedVertices, 1);
    EXPECT_EQ(deletedIndices, 1);
}

TEST(Mesh, AFreshMeshIsEmptyWithTheIdentityMatrix)
{
    const CMesh mesh;
    EXPECT_TRUE(mesh.name.empty());
    EXPECT_EQ(mesh.box, COrientedBox());
    EXPECT_EQ(mesh.positions.data(), nullptr);
    EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_TRUE(mesh.indexBuffers.empty());
    // The diagonal of a 4 by 4 matrix sits at the indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(mesh.matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(Mesh, TheFaceViewLendsTheCollisionArrays)
{
    CMesh mesh;
    BuildCollisionMesh(SquareRecord(), mesh, 3);
    // The view holds references into the mesh, as the address checks below show, so it is usable
    // only while the mesh lives and its arrays are not reallocated.
    const CMeshFaceView view = mesh.GetFaceView();
    EXPECT_EQ(view.vertices.size(), 4u);
    EXPECT_EQ(view.indices.size(), 6u);
    EXPECT_EQ(view.facePlanes.size(), 2u);
    EXPECT_EQ(view.edgePlanes.size(), 6u);
    // Face 1 is {0, 2, 3}, so its corner 2 is vertex 3. Edge planes are stored three a face, so
    // edge 0 of face 1 is at 3 * 1 + 0 = 3.
    EXPECT_EQ(&view.Vertex(1, 2), &mesh.positions[3]);
    EXPECT_EQ(&view.EdgePlane(1, 0), &mesh.edgePlanes[3]);
}
