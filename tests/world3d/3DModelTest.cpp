// Loading a model from a ".db" file through a loader: cameras, lights, materials, draw
// meshes, key tracks, the visible and skeleton trees with their tracks, and bounds.

#include "world3d/model/3DModel.h"

#include "ModelFixtures.h"
#include "foundation/Exception.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Room shows the Box; Bone and Arm are skeleton nodes (by kind text and by kind word);
// Lamp hangs below Bone, Chair below Room. Two animations, Arm's first in name order.
constexpr const char* TreeScene = R"(
mesh Box
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Wood
node Room "" Box "" 0 5 0 0 0 0 0 1 1
node Bone Room "" skeleton 0 0 1 0 0 0 0 1 1
node Lamp Bone Box "" 0 0 0 1 0 0 0 1 1
node Chair Room Box "" 0 2 0 0 0 0 0 1 1
node Arm Room "" "" 1 0 0 3 0 0 0 1 1
anim Arm 25
pos 0 0 0 3
anim Chair 10
pos 0 2 0 0
material Wood 0 FFFFFFFF 0 0 0 0 0 ""
camera Eye 0 0 -10 0 0 0 1 1.0 1 1000
light Sun 0 10 0 0 0 0 1 9 0 FFFFFFFF 0 1 2 3 0 1
)";

// Writes a null track as "-", so that a list parallel to a tree's nodes can be compared in one
// line, with the nodes that have no animation still holding their place.
std::vector<std::string> TrackNames(const std::vector<CKeyTrack*>& tracks)
{
    std::vector<std::string> names;
    for (const CKeyTrack* track : tracks)
        names.push_back(track ? track->name : "-");
    return names;
}

// Returns the first node of that name, by reference into the tree, so its address can be compared
// with parent pointers. An unknown name throws, which fails the test with the name in the message.
CModelNode& Node(CModelNodeTree& tree, const std::string& name)
{
    for (CModelNode& node : tree.nodes)
        if (node.name == name)
            return node;
    throw std::runtime_error("no node " + name);
}

// The test framework builds a new fixture for each test, so the loader's files and its records of
// opens and closes start empty every time.
class ModelTest : public ::testing::Test {
protected:
    // Draw meshes get vertex buffers during Load, so the display has to be up before a test body
    // runs.
    void SetUp() override { InitializeDisplayOnce(); }

    RecordingLoader loader;
};

} // namespace

TEST_F(ModelTest, TreesHoldTheirNodesParentFirstWithParallelTracks)
{
    struct Case {
        const char* skin; // null: no "skin" key
        std::vector<std::string> skeleton;
        std::vector<std::string> skeletonTracks;
    };
    // Only the exact text "1" brings the whole hierarchy into the skeleton tree; "0" and "1 " act
    // as if the key were absent. The last row shows the order of the walk: a parent, then its
    // children by name, each followed by its own, so Lamp comes straight after Bone and before
    // Chair. Only Arm and Chair are animated, hence the dashes.
    const Case cases[] = {
        {nullptr, {"Arm", "Bone"}, {"Arm", "-"}},
        {"0", {"Arm", "Bone"}, {"Arm", "-"}},
        {"1 ", {"Arm", "Bone"}, {"Arm", "-"}},
        {"1", {"Room", "Arm", "Bone", "Lamp", "Chair"}, {"-", "Arm", "-", "-", "Chair"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin ? c.skin : "none");
        std::string description = TreeScene;
        if (c.skin)
            description += std::string("env skin ") + c.skin + "\n";
        // Replaces the file of the pass before under the same name, while the loader's records go
        // on growing through all the passes.
        loader.files["room.db"] = SceneFile(description.c_str());
        // A new model for each pass, because Load adds to what a model already holds.
        C3DModel model;
        model.Load("room.db", &loader);

        // Bone is filtered out of the visible tree: Lamp hangs from the root.
        EXPECT_EQ(Names(model.visibleTree), (std::vector<std::string>{"Room", "Lamp", "Chair"}));
        EXPECT_EQ(TrackNames(model.visibleTracks), (std::vector<std::string>{"-", "-", "Chair"}));
        EXPECT_EQ(Node(model.visibleTree, "Lamp").transform.GetParent(), &model.visibleTree.root);
        EXPECT_EQ(Node(model.visibleTree, "Chair").transform.GetParent(), &Node(model.visibleTree, "Room").transform);
        // Chair's own offset is 2 and its parent Room stands at 5, so seen from the root it is at
        // 7.
        EXPECT_EQ(Node(model.visibleTree, "Chair").transform.GetPosition(CTransform::Root), C3DVector(7, 0, 0));
        // Nodes point at the mesh inside the model's own map and hold no copy, so that map's
        // entries must stay in place while the trees are in use.
        EXPECT_EQ(Node(model.visibleTree, "Room").mesh, &model.drawMeshes.at("Box").mesh);
        EXPECT_EQ(Node(model.visibleTree, "Room").kind, 0u);

        EXPECT_EQ(Names(model.skeletonTree), c.skeleton);
        EXPECT_EQ(TrackNames(model.skeletonTracks), c.skeletonTracks);
        // Arm is a skeleton node through its kind word alone, its kind text being empty. Bone is
        // one through its text, with a word of 0.
        EXPECT_EQ(Node(model.skeletonTree, "Arm").kind, 1u);
        EXPECT_EQ(model.environment.count("skin"), 1u); // the look-up adds the key
        // As soon as the skeleton tree has a node it is the active one, even though the visible
        // tree is filled too.
        EXPECT_EQ(model.GetActiveNodes(), &model.skeletonTree);
        // The longer of the two animations counts: 25 for Arm against 10 for Chair.
        EXPECT_EQ(model.length, 25.0f);

        ASSERT_EQ(model.cameras.size(), 1u);
        EXPECT_EQ(model.cameras[0].GetName(), "Eye");
        ASSERT_EQ(model.lights.size(), 1u);
        EXPECT_EQ(model.lights[0].name, "Sun");
        EXPECT_EQ(model.lights[0].flags, 9u);
        ASSERT_EQ(model.drawMeshes.at("Box").materials.size(), 1u);
        // Materials are shared by address as well: the mesh lists a pointer into the model's
        // material map.
        EXPECT_EQ(model.drawMeshes.at("Box").materials[0], &model.materials.at("Wood"));
        EXPECT_NE(model.drawMeshes.at("Box").mesh.vertexBuffer.Get(), nullptr);
    }
    // The file went through the loader in the binary read mode and went back.
    EXPECT_EQ(loader.opens.front(), "room.db");
    EXPECT_EQ(loader.modes.front(), std::ios::in | std::ios::binary);
    // Checked after all four loads, so a stream left open by any of them would show.
    EXPECT_EQ(loader.OpenStreams(), 0u);
}

TEST_F(ModelTest, FindModelNodeSearchesTheActiveTreeFromTheFront)
{
    loader.files["room.db"] = SceneFile(TreeScene);
    C3DModel model;
    model.Load("room.db", &loader);
    // A second load adds to the first: every name is then there twice.
    model.Load("room.db", &loader);
    ASSERT_EQ(Names(model.skeletonTree), (std::vector<std::string>{"Arm", "Bone", "Arm", "Bone"}));
    // Bone stands at positions 1 and 3 after the double load, and the search must stop at the
    // first.
    EXPECT_EQ(FindModelNode(model, "Bone"), &*std::next(model.skeletonTree.nodes.begin()));
    EXPECT_EQ(FindModelNode(model, "Chair"), nullptr); // only in the visible tree
    // Names are compared with their case.
    EXPECT_EQ(FindModelNode(model, "bone"), nullptr);

    // Without skeleton nodes the visible tree is searched.
    loader.files["plain.db"] = SceneFile("mesh M\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nface 0 1 2 W\n"
                                         "node Top \"\" M \"\" 0 0 0 0 0 0 0 1 1\n");
    C3DModel plain;
    plain.Load("plain.db", &loader);
    EXPECT_EQ(plain.GetActiveNodes(), &plain.visibleTree);
    EXPECT_EQ(FindModelNode(plain, "Top"), &plain.visibleTree.nodes.front());
}

// With no node records the visible tree is made from the draw meshes, in name order, so A comes
// before B although the file lists B first.
TEST_F(ModelTest, AModelWithoutHierarchyGetsOneNodePerMeshAtTheIdentityPose)
{
    loader.files["meshes.db"] = SceneFile("mesh B\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\nface 0 1 2 W\n"
                                          "mesh A\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nface 0 1 2 W\n"
                                          "anim Walk 40\npos 0 1 1 1\n");
    C3DModel model;
    model.Load("meshes.db", &loader);
    EXPECT_EQ(Names(model.visibleTree), (std::vector<std::string>{"A", "B"}));
    for (CModelNode& node : model.visibleTree.nodes) {
        // These nodes hang directly from the global root, unlike top nodes read from a hierarchy,
        // whose parent is the tree's own root.
        EXPECT_EQ(node.transform.GetParent(), CTransform::Root);
        EXPECT_EQ(node.transform.GetPosition(CTransform::Root), C3DVector());
        EXPECT_EQ(node.transform.GetScale(CTransform::Root), 1.0f);
        EXPECT_EQ(node.kind, 0u);
        EXPECT_EQ(node.mesh, &model.drawMeshes.at(node.name).mesh);
    }
    EXPECT_TRUE(model.visibleTracks.empty());
    EXPECT_TRUE(model.skeletonTree.nodes.empty());
    // The file does hold an animation of length 40, but no node is named Walk, so it does not
    // count towards the model's length.
    EXPECT_EQ(model.length, 0.0f);
    // Both meshes lie in z = 0 within (0, 0) to (2, 2).
    EXPECT_NEAR(model.bounds.centre.x, 1.0f, 1e-5f);
    // The larger mesh reaches from 0 to 2 in x, which gives a half length of 1 around the centre
    // 1.
    EXPECT_NEAR(model.bounds.halfLengths[0], 1.0f, 1e-5f);
}

TEST_F(ModelTest, MissingForeignAndUnreadableFilesGiveAnEmptyModelOrThrowWithTheStreamClosed)
{
    // Starts from a well-formed file of an empty scene, so the one byte changed below is the only
    // reason for it to be refused.
    std::vector<std::uint8_t> newer = SaveDbFile(CDbScene());
    newer[4] = 19;
    loader.files["newer.db"] = Bytes(newer);
    loader.files["room.Db"] = SceneFile(TreeScene);
    loader.files["ROOM.DB"] = SceneFile(TreeScene);
    // What a load must do: whether the loader is asked for the file at all, whether Load throws,
    // and whether the visible tree has nodes afterwards.
    struct Case {
        const char* name;
        bool opened;
        bool throws;
        bool nodes;
    };
    const Case cases[] = {
        {"missing.db", true, false, false},
        {"room.Db", false, false, false}, // neither ".db" nor ".DB"
        {"ROOM.DB", true, false, true},
        {"newer.db", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loader serves all cases, so its records are cleared to count this load alone.
        loader.opens.clear();
        loader.closes.clear();
        C3DModel model;
        if (c.throws)
            EXPECT_THROW(model.Load(c.name, &loader), Tarnwel::CException);
        else
            model.Load(c.name, &loader);
        EXPECT_EQ(loader.opens.size(), c.opened ? 1u : 0u);
        // Every open goes back, a failed one (null) too.
        EXPECT_EQ(loader.closes.size(), loader.opens.size());
        EXPECT_EQ(loader.OpenStreams(), 0u);
        // Also checked after an exception: the failed load must not leave nodes behind.
        EXPECT_EQ(model.visibleTree.nodes.empty(), !c.nodes);
        // Bounds and length are compared only where Load returned quietly without a scene.
        if (!c.nodes && !c.throws) {
            EXPECT_EQ(model.bounds, COrientedBox());
            EXPECT_EQ(model.length, 0.0f);
        }
    }
}

TEST_F(ModelTest, ACyclicOrEmptyNamedHierarchyEnds)
{
    // A and B name each other as parents: unreachable. The empty-named top record is the
    // parent of every top record, itself included.
    loader.files["loop.db"] = SceneFile("node A B \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                        "node B A \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                        "node \"\" \"\" \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                        "node Top \"\" \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                        "node Self Self \"\" \"\" 0 0 0 0 0 0 0 1 1\n");
    C3DModel model;
    model.Load("loop.db", &loader);
    // The walk starts from the records with an empty parent, "" and Top. The record "" has an
    // empty name, so those same records are its children too: Top is listed once below it and once
    // on its own, while "" is not entered again. A, B and Self are never reached.
    EXPECT_EQ(Names(model.visibleTree), (std::vector<std::string>{"", "Top", "Top"}));
    // Even with a node listed twice, each entry of the tree must have its track slot.
    EXPECT_EQ(model.visibleTracks.size(), model.visibleTree.nodes.size());
    model.BuildMeshes({});
    // The collision tree is built from the same hierarchy and must end in the same way.
    EXPECT_EQ(Names(model.collisionTree), Names(model.visibleTree));
}

// Calls ComputeNodeBounds on trees built by hand, so it needs neither the fixture's loader nor a
// display.
TEST(ModelBounds, TheBoxOfTheMeshesIsTakenIntoTheReferenceFrame)
{
    struct Case {
        const char* what;
        float nodeScale;
        C3DVector centre;
        float half;
    };
    // The mesh box has centre 1 and half length 1, the node stands at 12, and the reference at 10
    // with scale 2. With node scale 2 the centre is 12 + 2 = 14, then (14 - 10) / 2 = 2, and the
    // half length 2 / 2 = 1. With scale 0 taken as 1 the centre is 13, then 1.5, and the half
    // length 0.5.
    const Case cases[] = {
        {"equal scales", 2.0f, {2, 0, 0}, 1.0f},
        // A scale of 0 counts as 1 against the reference's 2.
        {"a node of scale 0", 0.0f, {1.5f, 0, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTransform reference(CTransform::Root, {10, 0, 0}, CQuaternion(), 2.0f);
        CMesh mesh;
        mesh.box = COrientedBox({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
        CModelNodeTree tree;
        tree.nodes.emplace_back(&tree.root, C3DVector(12, 0, 0), CQuaternion(), c.nodeScale, "N", 0, &mesh);
        // A node without a mesh must not count: at 50 it would stretch the box out to (50 - 10) /
        // 2 = 20.
        tree.nodes.emplace_back(&tree.root, C3DVector(50, 0, 0), CQuaternion(), 1.0f, "Empty", 0, nullptr);
        COrientedBox box;
        ComputeNodeBounds(box, reference, tree);
        EXPECT_NEAR((box.centre - c.centre).Length(), 0.0f, 1e-5f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(box.halfLengths[i], c.half, 1e-5f);
        EXPECT_EQ(box.axes[0], C3DVector(1, 0, 0));
        // The radius reaches the corner of a cube, which lies the square root of 3 half lengths
        // from its centre.
        EXPECT_NEAR(box.radius, c.half * std::sqrt(3.0f), 1e-5f);
    }
    CModelNodeTree empty;
    COrientedBox box;
    // A value left over from before, to show that a tree without nodes resets the box instead of
    // leaving it alone.
    box.radius = 4;
    ComputeNodeBounds(box, empty.root, empty);
    EXPECT_EQ(box, COrientedBox());
}
