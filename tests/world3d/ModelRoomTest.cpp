// A whole room: a scene packed with its textures into an archive, loaded through a loader
// on the model's folder, then picked pixel by pixel through its camera.

#include "world3d/model/3DModel.h"

#include "ModelFixtures.h"
#include "bfpack/BigFileWriter.h"
#include "foundation/BFLoader.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Camera space is world space: x right, y down, z forwards. A wall at z = 10 and a floor at
// y = 1 share the stone texture; a table at z = 5 carries a vase; the character behind the
// wall is skinned to Hip and Knee.
constexpr const char* HallScene = R"(
mesh Wall
vertex -3 -3 10
vertex 3 -3 10
vertex 3 1 10
vertex -3 1 10
face 0 2 1 Stone
face 0 3 2 Stone
mesh Floor
vertex -3 1 0
vertex 3 1 0
vertex 3 1 10
vertex -3 1 10
face 0 1 2 Ground
face 0 2 3 Ground
mesh Table
vertex -0.5 0 0
vertex 0.5 0 0
vertex 0.5 0.5 0
vertex -0.5 0.5 0
face 0 2 1 Wood
face 0 3 2 Wood
mesh Body
vertex -0.5 -1 15
vertex 0.5 -1 15
vertex 0 0.5 15
face 0 2 1 Skin
bones Hip Knee
skin Hip Knee
weight 0 0 1
weight 1 0 0.5 1 0.5
weight 2 1 1
material Stone 0 FF808080 0 0 0 0 0 stone.tga
material Ground 0 FF808080 0 0 0 0 0 stone.tga
material Wood 0 FF804020 0 0 0 0 0 wood.tga
material Skin 0 FFFFC0A0 0 0 0 0 0 ""
node Wall "" Wall "" 0 0 0 0 0 0 0 1 1
node Floor "" Floor "" 0 0 0 0 0 0 0 1 1
node Table "" Table "" 0 0 0 5 0 0 0 1 1
node Vase Table "" "" 0 0 -0.5 0 0 0 0 1 1
node Body "" Body "" 0 0 0 0 0 0 0 1 1
node Hip "" "" skeleton 0 0 0 15 0 0 0 1 1
node Knee Hip "" skeleton 0 0 1 0 0 0 0 1 1
anim Hip 30
pos 0 0 0 15
camera Eye 0 0 0 0 0 0 1 1.0 1 1000
light Omni 0 -2 5 0 0 0 1 8 0 FFFFFFFF 0 1 0 0 0 1
)";

// The archive of the hall's folder, behind a manifest, served by the core's file manager.
class HallArchive {
public:
    HallArchive()
    {
        CBigFileWriter archive;
        const auto add = [&archive](const char* path, const std::string& bytes) {
            archive.AddFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            CBigFileWriter::Storage::Compressed);
        };
        add("rooms\\hall\\hall.db", SceneFile(HallScene));
        add("rooms\\hall\\stone.tga", TgaFile(16, 16, 24, 0xFF808080));
        add("rooms\\hall\\wood.tga", TgaFile(8, 8, 32, 0xFF804020));
        root.Write("Install/cd1/cmn_cmn.bf", "");
        EXPECT_TRUE(archive.Save(root.Path() + "/Install/cd1/cmn_cmn.bf"));
        root.Write("Install/CMN/CMN/INS/Install.ins", "SetGameVersion(1.0.0)\n"
                                                      "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                      "AddFile(\"rooms\\hall\\hall.db\",0,1)\n"
                                                      "AddFile(\"rooms\\hall\\stone.tga\",0,1)\n"
                                                      "AddFile(\"rooms\\hall\\wood.tga\",0,1)\n");
        core.files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        core.files.SetDiscFolder("datas");
        core.files.SetDataPath((root.Path() + "/Install").c_str());
        EXPECT_TRUE(core.files.LoadManifest("INS\\Install.ins"));
    }

    TempFolder root;
    CoreLinkDouble core;
};

enum class Surface { None, Wall, Floor, Table };

// What the ray from the eye through d meets first, or nothing when it passes within margin
// of an edge.
bool Expected(const C3DVector& d, Surface& surface)
{
    constexpr float Margin = 0.02f;
    const auto inside = [](float v, float low, float high, bool& near) {
        near = near || std::fabs(v - low) < Margin || std::fabs(v - high) < Margin;
        return v > low && v < high;
    };
    bool near = false;
    const C3DVector atTable = d * (5.0f / d.z);
    if (inside(atTable.x, -0.5f, 0.5f, near) && inside(atTable.y, 0.0f, 0.5f, near)) {
        surface = Surface::Table;
        return !near;
    }
    const C3DVector atWall = d * (10.0f / d.z);
    if (inside(atWall.x, -3, 3, near) && inside(atWall.y, -3, 1, near)) {
        surface = Surface::Wall;
        return !near;
    }
    surface = Surface::None;
    if (d.y > 0) {
        const C3DVector atFloor = d * (1.0f / d.y);
        if (inside(atFloor.x, -3, 3, near) && inside(atFloor.z, 0, 10, near))
            surface = Surface::Floor;
    }
    return !near;
}

} // namespace

TEST(ModelRoom, AHallLoadsFromItsArchiveAndEveryPixelPicksWhatItSees)
{
    InitializeDisplayOnce();
    HallArchive hall;
    CBFLoader loader("rooms\\hall\\");
    C3DModel model;
    model.Load("hall.db", &loader);

    // One texture object for the file two materials share.
    ASSERT_EQ(model.textures.size(), 2u);
    EXPECT_EQ(model.materials.at("Stone").texture, &model.textures.at("stone.tga"));
    EXPECT_EQ(model.materials.at("Ground").texture, &model.textures.at("stone.tga"));
    EXPECT_EQ(model.textures.at("stone.tga").surface.width, 16u);
    EXPECT_EQ(model.textures.at("wood.tga").surface.format, unsigned(PF_A8R8G8B8));

    EXPECT_EQ(Names(model.visibleTree), (std::vector<std::string>{"Body", "Floor", "Table", "Vase", "Wall"}));
    EXPECT_EQ(model.visibleTracks, std::vector<CKeyTrack*>(5, nullptr));
    EXPECT_EQ(Names(model.skeletonTree), (std::vector<std::string>{"Hip", "Knee"}));
    EXPECT_EQ(model.skeletonTracks, (std::vector<CKeyTrack*>{&model.keyTracks.at("Hip"), nullptr}));
    EXPECT_EQ(model.length, 30.0f);
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].flags, CLight::Point);

    // The character's bones take the skeleton's world poses out.
    const CMesh& body = model.drawMeshes.at("Body").mesh;
    ASSERT_EQ(body.boneMatrices.size(), 2u);
    for (const C3DVector& p : {C3DVector(0, 0, 15), C3DVector(2, -1, 14)}) {
        EXPECT_NEAR((body.boneMatrices[0].TransformPoint(p) - (p - C3DVector(0, 0, 15))).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR((body.boneMatrices[1].TransformPoint(p) - (p - C3DVector(0, 1, 15))).Length(), 0.0f, 1e-5f);
    }
    EXPECT_NE(body.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(body.flags & MeshFlag::Bound, MeshFlag::Bound);

    // The box of the visible meshes, in the skeleton root's frame (the world's).
    EXPECT_NEAR((model.bounds.centre - C3DVector(0, -1, 7.5f)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(model.bounds.halfLengths[0], 3.0f, 1e-4f);
    EXPECT_NEAR(model.bounds.halfLengths[1], 2.0f, 1e-4f);
    EXPECT_NEAR(model.bounds.halfLengths[2], 7.5f, 1e-4f);

    model.BuildMeshes({});
    ASSERT_EQ(model.cameras.size(), 1u);
    CCamera& camera = model.cameras[0];
    camera.SetProjection(camera.GetFieldOfView(), 64, 64, 1, 1);
    camera.SetScreenCenter(32, 32);
    CTransform& eye = camera.GetTransform();
    const C3DVector eyePosition = eye.GetPosition(CTransform::Root);
    const CQuaternion eyeRotation = eye.GetRotation(CTransform::Root);
    int seen[4] = {};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const C3DVector far = camera.Unproject({x + 0.5f, y + 0.5f, 1.0f / camera.GetFar()});
            Surface expected = Surface::None;
            if (!Expected(far, expected))
                continue;
            CRayCastResult hit;
            model.RayCast(hit, eyePosition, eyePosition + RotateVector(eyeRotation, far), 0.0001f);
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            ++seen[int(expected)];
            const char* names[] = {nullptr, "Wall", "Floor", "Table"};
            if (expected == Surface::None) {
                EXPECT_EQ(hit.node, nullptr);
                continue;
            }
            ASSERT_NE(hit.node, nullptr);
            EXPECT_EQ(hit.node->name, names[int(expected)]);
            EXPECT_EQ(hit.mesh, &model.collisionMeshes.at(names[int(expected)]));
        }
    }
    // Every surface shows on the screen.
    for (int s = 0; s < 4; ++s)
        EXPECT_GT(seen[s], 0) << s;

    // From behind the wall, towards the eye: only the wall's back lies on the way.
    CRayCastResult behind;
    model.RayCast(behind, {0, 0, 12}, {0, 0, 8}, 0.0001f);
    EXPECT_EQ(behind.node, nullptr);
}
