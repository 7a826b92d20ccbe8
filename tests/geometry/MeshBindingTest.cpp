// Binding meshes to a skeleton: bone names become node numbers, the bind pose goes into
// the bone matrices, and the buffers are made once.

#include "geometry/MeshBuilder.h"
#include "geometry/ModelNode.h"

#include "MeshRecords.h"
#include "foundation/Matrix3.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MeshBindingTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeDisplayOnce(); }
};

// Skeleton nodes of those names under the tree root, at the origin unless placed.
void AddBones(CModelNodeTree& tree, const std::vector<std::string>& names, const C3DVector& position = {})
{
    for (const std::string& name : names)
        tree.nodes.emplace_back(&tree.root, position, CQuaternion(), 1.0f, name, CModelNode::SkeletonKind, nullptr);
}

// The square with one bone per vertex: single-bone skin, every vertex on bone name "b".
CDbMesh SingleBoneSquare()
{
    CDbMesh record = SquareRecord();
    record.boneNames = {"missing", "b"};
    record.vertexBones = {1, 1, 1, 1};
    return record;
}

// The square with a weighted skin: every vertex wholly on skin bone "b".
CDbMesh WeightedSquare()
{
    CDbMesh record = SquareRecord();
    record.boneNames = record.skinBoneNames = {"b"};
    CDbSkinWeight weight;
    weight.bones[0] = 0;
    weight.weights[0] = 1.0f;
    record.skinWeights.assign(4, weight);
    return record;
}

CMesh Built(const CDbMesh& record)
{
    CMesh mesh;
    BuildCollisionMesh(record, mesh, 2);
    return mesh;
}

int FirstBlendIndex(CMesh& mesh)
{
    std::vector<CVertex> vertices(mesh.vertexBuffer->GetVertexCount());
    mesh.vertexBuffer->GetVertices(vertices.data(), DWORD(vertices.size()), 0);
    return vertices[0].blendIndices[0];
}

} // namespace

TEST_F(MeshBindingTest, EachKindOfSkinFindsItsNodeByName)
{
    enum class Skin { Single, Weighted, Part };
    struct Case {
        const char* what;
        Skin skin;
        std::vector<std::string> skeleton;
        int node; // the node the vertices (or the part's bone) bind to
    };
    std::vector<std::string> long_(256, "n");
    long_.push_back("b"); // node 256
    const Case cases[] = {
        {"single bone: the first of two", Skin::Single, {"x", "b", "b"}, 1},
        {"weighted: the last of two", Skin::Weighted, {"x", "b", "b"}, 2},
        {"part: the first of two", Skin::Part, {"x", "b", "b"}, 1},
        {"single bone, a name no node has", Skin::Single, {"x", "y"}, 0},
        {"weighted, a name no node has", Skin::Weighted, {"x", "y"}, 0},
        // Vertices name nodes by a byte: node 256 would wrap to node 0 unannounced.
        {"single bone, node 256", Skin::Single, long_, 0},
        {"weighted, node 256", Skin::Weighted, long_, 0},
        {"part, node 256 (parts name nodes by bone matrix)", Skin::Part, long_, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLogFile log;
        CModelNodeTree skeleton;
        AddBones(skeleton, c.skeleton);
        if (c.skin == Skin::Part) {
            CMesh mesh;
            mesh.parts.resize(1);
            mesh.parts[0].resize(1);
            mesh.parts[0][0].boneNames = {"b"};
            UpdateMeshFromNode(&mesh, nullptr, &skeleton);
            EXPECT_EQ(mesh.parts[0][0].boneRemap, std::vector<std::uint32_t>{std::uint32_t(c.node)});
            EXPECT_EQ(mesh.parts[0][0].boneMatrices.size(), 1u);
            EXPECT_EQ(mesh.flags & MeshFlag::Bound, MeshFlag::Bound);
            continue;
        }
        CMesh mesh = Built(c.skin == Skin::Single ? SingleBoneSquare() : WeightedSquare());
        ASSERT_EQ(mesh.vertexBuffer.Get(), nullptr); // waits for its skeleton
        UpdateMeshFromNode(&mesh, nullptr, &skeleton);
        ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
        EXPECT_EQ(FirstBlendIndex(mesh), c.node);
        EXPECT_EQ(mesh.boneMatrices.size(), c.skeleton.size());
        EXPECT_EQ(mesh.flags & MeshFlag::SkeletonBones, c.skin == Skin::Single ? MeshFlag::SkeletonBones : 0u);
        EXPECT_EQ(mesh.flags & MeshFlag::Bound, MeshFlag::Bound);
        EXPECT_TRUE(mesh.boneNames.empty());
        EXPECT_EQ(log.Count("is beyond 255"), c.skeleton.size() > 256 ? 1 : 0);
    }
}

TEST_F(MeshBindingTest, WithoutSkeletonOrWithoutSkinTheMeshIsLeftAsItIs)
{
    CModelNodeTree empty;
    CMesh waiting = Built(SingleBoneSquare());
    waiting.BindMeshToSkeleton(&empty);
    EXPECT_EQ(waiting.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(waiting.flags & MeshFlag::Bound, 0u);
    EXPECT_EQ(waiting.boneNames.size(), 2u);

    CDbMesh plain = SquareRecord();
    plain.flags |= CDbMesh::HasMatrix;
    plain.matrix = CMatrix(C3DVector(1, 2, 3));
    CMesh mesh = Built(plain);
    CModelNodeTree skeleton;
    AddBones(skeleton, {"a"});
    mesh.BindMeshToSkeleton(&skeleton);
    ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(mesh.flags & (MeshFlag::Bound | MeshFlag::SkeletonBones), 0u);
    EXPECT_EQ(mesh.matrix, CMatrix(C3DVector(1, 2, 3)));
    EXPECT_TRUE(mesh.boneMatrices.empty());
}

TEST_F(MeshBindingTest, TheMeshMatrixMovesIntoTheBoneMatrices)
{
    // A bone at the origin: its matrix is the mesh's translation, the mesh's matrix the identity.
    CDbMesh record = SingleBoneSquare();
    record.flags |= CDbMesh::HasMatrix;
    record.matrix = CMatrix(C3DVector(4, 5, 6));
    CMesh mesh = Built(record);
    CModelNodeTree skeleton;
    AddBones(skeleton, {"b"});
    mesh.BindMeshToSkeleton(&skeleton);
    ASSERT_EQ(mesh.boneMatrices.size(), 1u);
    EXPECT_EQ(mesh.boneMatrices[0], CMatrix(C3DVector(4, 5, 6)));
    EXPECT_EQ(mesh.matrix, CMatrix());

    // A bone placed, turned and scaled under a moved root: its matrix takes world points
    // into the bone's own frame, as the bone's transform does.
    CModelNodeTree placed;
    placed.root.SetPosition(CTransform::Root, {0, 1, 0});
    CModelNode& bone = placed.nodes.emplace_back(&placed.root, C3DVector(2, 0, 0),
                                                 CQuaternion(C3DVector(0, 0, 1), 1.5707964f), 2.0f, "b", 1, nullptr);
    CMesh turned = Built(SingleBoneSquare());
    turned.BindMeshToSkeleton(&placed);
    ASSERT_EQ(turned.boneMatrices.size(), 1u);
    const CQuaternion rotation = bone.transform.GetRotation(CTransform::Root);
    for (const C3DVector& p : {C3DVector(2, 1, 0), C3DVector(2, 3, 0), C3DVector(-1, 0, 5)}) {
        const C3DVector expected = InverseRotateVector(rotation, p - C3DVector(2, 1, 0)) * 0.5f;
        EXPECT_NEAR((turned.boneMatrices[0].TransformPoint(p) - expected).Length(), 0.0f, 1e-5f);
    }
}

TEST_F(MeshBindingTest, ASecondBindingKeepsTheBlendingOfTheFirst)
{
    // A mesh shown by two nodes is bound twice; the skin data is gone after the first.
    CMesh mesh = Built(WeightedSquare());
    CModelNodeTree skeleton;
    AddBones(skeleton, {"x", "b"});
    mesh.BindMeshToSkeleton(&skeleton);
    ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
    CVertexBuffer* first = mesh.vertexBuffer.Get();
    const DWORD format = first->GetFormat().attributes;
    mesh.BindMeshToSkeleton(&skeleton);
    EXPECT_EQ(mesh.vertexBuffer.Get(), first);
    EXPECT_EQ(mesh.vertexBuffer->GetFormat().attributes, format);
    EXPECT_EQ(FirstBlendIndex(mesh), 1);
}
