// The world's scene records: texture records, draw meshes bound to materials, and the node
// trees grown from a scene's hierarchy.

#include "ModelFixtures.h"
#include "support/DisplayModule.h"
#include "world3d/WorldTexture.h"
#include "world3d/unreached/WorldScene.h"

#include <gtest/gtest.h>

namespace {

CDbScene ParsedScene(const char* description)
{
    CDbScene scene;
    std::string error;
    EXPECT_TRUE(DbPack::ParseDescription(description, scene, error)) << error;
    return scene;
}

CDbNode Node(const char* name, const char* parent, const char* mesh = "")
{
    CDbNode node;
    node.name = name;
    node.parentName = parent;
    node.meshName = mesh;
    node.scale = 1.0f;
    return node;
}

std::map<std::string, CDbNode> Hierarchy(std::initializer_list<CDbNode> nodes)
{
    std::map<std::string, CDbNode> hierarchy;
    for (const CDbNode& node : nodes)
        hierarchy.emplace(node.name, node);
    return hierarchy;
}

} // namespace

TEST(WorldTexture, ACopyKeepsNameAndWordButNoPicture)
{
    CWorldTexture texture;
    EXPECT_TRUE(texture.name.empty());
    EXPECT_EQ(texture.word, 0u);
    texture.name = "stone.tga";
    texture.word = 7;
    texture.image.Recreate(4, 4, PF_R5G6B5, 0, 1);
    texture.image.Allocate();
    ASSERT_FALSE(texture.image.IsEmpty());

    const CWorldTexture copy(texture);
    EXPECT_EQ(copy.name, "stone.tga");
    EXPECT_EQ(copy.word, 7u);
    EXPECT_EQ(copy.surface.GetSurface(), nullptr);
    EXPECT_TRUE(copy.image.IsEmpty());
    EXPECT_FALSE(texture.image.IsEmpty());
    // A material points at either kind of texture through the shared head.
    CMaterial material;
    material.texture = const_cast<CWorldTexture*>(&copy);
    EXPECT_EQ(material.texture->name, "stone.tga");
}

TEST(WorldScene, ADrawMeshBindsOneMaterialPointerPerNameNullWhenMissing)
{
    // Building the draw mesh makes its vertex buffers.
    InitializeDisplayOnce();
    const CDbScene scene = ParsedScene("mesh M\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
                                       "face 0 1 2 Wood\nface 1 3 2 Glass\nface 0 2 3 Wood\n");
    std::map<std::string, CMaterial> materials;
    materials["Wood"].name = "Wood";
    CMaterialMeshEntry entry;
    const CDbMesh& record = scene.meshes.at("M");
    BuildMaterialMesh(record, entry, materials, 2);

    ASSERT_EQ(entry.materials.size(), record.materialNames.size());
    for (std::size_t i = 0; i < record.materialNames.size(); ++i) {
        SCOPED_TRACE(record.materialNames[i]);
        EXPECT_EQ(entry.materials[i], record.materialNames[i] == "Wood" ? &materials["Wood"] : nullptr);
    }
    EXPECT_EQ(entry.mesh.faceCount, 3u);
    EXPECT_EQ(entry.mesh.batchCount, record.materialNames.size());
}

TEST(WorldScene, ChildNodesComeDepthFirstInNameOrderUnderTheFirstNodeOfTheirParentsName)
{
    std::map<std::string, CMaterialMeshEntry> meshes;
    meshes["Box"];
    auto hierarchy = Hierarchy({Node("Room", ""), Node("Chair", "Room", "Box"), Node("Arm", "Chair"),
                                Node("Bed", "Room", "Gone"), Node("Orphan", "Nobody")});
    hierarchy.at("Chair").position = C3DVector(2, 0, 0);
    CModelNodeTree tree;
    // A node of the parent's name already in the list: the children hang from the first one.
    CModelNode& room = tree.nodes.emplace_back(&tree.root, C3DVector(5, 0, 0), CQuaternion(), 1.0f, "Room", 0, nullptr);
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Room", 0, nullptr);

    AddChildNodes(hierarchy, "Room", meshes, tree);

    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Room", "Room", "Bed", "Chair", "Arm"}));
    auto it = std::next(tree.nodes.begin(), 2);
    EXPECT_EQ(it->mesh, nullptr); // "Gone" is no mesh of the map
    EXPECT_EQ(it->transform.GetParent(), &room.transform);
    ++it;
    EXPECT_EQ(it->mesh, &meshes["Box"].mesh);
    EXPECT_EQ(it->transform.GetParent(), &room.transform);
    const CTransform* chair = &it->transform;
    ++it;
    EXPECT_EQ(it->transform.GetParent(), chair);
}

TEST(WorldScene, ARecordWhoseParentNamesNoNodeHangsFromTheRootAndACycleEnds)
{
    std::map<std::string, CMeshEntry> meshes;
    meshes["Box"];
    // A and B name each other: entered below B, the walk adds A and does not enter B again.
    const auto hierarchy = Hierarchy({Node("A", "B", "Box"), Node("B", "A"), Node("Self", "Self")});
    CModelNodeTree tree;
    AddChildNodes(hierarchy, "B", meshes, tree);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"A"}));
    EXPECT_EQ(tree.nodes.front().transform.GetParent(), &tree.root);
    EXPECT_EQ(tree.nodes.front().mesh, &meshes["Box"].mesh);

    CModelNodeTree self;
    AddChildNodes(hierarchy, "Self", meshes, self);
    EXPECT_TRUE(self.nodes.empty());
}
