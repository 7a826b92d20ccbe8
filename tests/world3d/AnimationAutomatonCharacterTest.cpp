// A whole character: a skinned skeleton and its two animations beside their ".aut" file in
// the data folder or in an archive, parsed through a loader on the model's folder, bound to the model loaded
// from the same folder and stepped frame by frame as a 3D item steps it.

#include "world3d/animation/AnimationAutomataState.h"

#include "HeroCharacter.h"
#include "ModelFixtures.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "foundation/BFLoader.h"
#include "bfpack/BigFileWriter.h"
#include "support/ArchiveInstall.h"
#include "support/BackBufferPixel.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"
#include "world3d/model/3DModel.h"
#include "world3d/model/ModelRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

namespace {

// The character's folder among the loose data files, or in an archive that the manifest lists.
class CharacterFolder {
public:
    explicit CharacterFolder(bool archived = false)
    {
        const std::vector<std::pair<std::string, std::string>> files = {
            {"chars\\hero\\hero.db", SceneFile((std::string(Skeleton) + Body + Idle).c_str())},
            {"chars\\hero\\idle.db", SceneFile((std::string(Skeleton) + Idle).c_str())},
            {"chars\\hero\\walk.db", SceneFile((std::string(Skeleton) + Walk).c_str())},
            {"chars\\hero\\hero.aut", Automaton},
        };
        if (archived) {
            CBigFileWriter writer;
            std::vector<std::string> names;
            for (const auto& [name, bytes] : files) {
                writer.AddFile(name, bytes, CBigFileWriter::Storage::Compressed);
                names.push_back(name);
            }
            EXPECT_TRUE(WriteArchiveInstall(root, writer, names));
            EXPECT_TRUE(OpenArchiveInstall(root, core.files));
            return;
        }
        core.developerMode = true;
        core.files.SetDataPath((root.Path() + "/Datas").c_str());
        core.files.LoadManifest(nullptr);
        for (auto [name, bytes] : files) {
            std::replace(name.begin(), name.end(), '\\', '/');
            root.Write("Datas/CMN/CMN/" + name, bytes);
        }
    }

    TempFolder root;
    CoreLinkDouble core;
};

// Legs the side view shows: a flat panel for each, in the planes x = 0.5 and x = -0.5, down
// from its node to the foot, in a colour of its own that no light changes.
constexpr const char* Panels = "mesh Legs flat\n"
                               "vertex 0.5 -1 -0.2\nvertex 0.5 -1 0.2\nvertex 0.5 -2 0.2\nvertex 0.5 -2 -0.2\n"
                               "vertex -0.5 -1 -0.2\nvertex -0.5 -1 0.2\nvertex -0.5 -2 0.2\nvertex -0.5 -2 -0.2\n"
                               "face 0 1 2 Left\nface 0 2 3 Left\nface 4 5 6 Right\nface 4 6 7 Right\n"
                               "bones Hip LegL LegR\nskin Hip LegL LegR\n"
                               "weight 0 1 1\nweight 1 1 1\nweight 2 1 1\nweight 3 1 1\n"
                               "weight 4 2 1\nweight 5 2 1\nweight 6 2 1\nweight 7 2 1\n"
                               "material Left 0 FF000000 FFFF0000 0 0 0 0 \"\"\n"
                               "material Right 0 FF000000 FF00FF00 0 0 0 0 \"\"\n"
                               "node Legs \"\" Legs \"\" 0 0 0 0 0 0 0 1 1\n";

class RecordingState : public CAnimationAutomataState {
public:
    void OnStateChanged(const std::string& oldName, const std::string& newName) override
    {
        calls.push_back(oldName + ">" + newName);
    }
    std::vector<std::string> calls;
};

CModelNode& Node(CModelNodeTree& tree, const std::string& name)
{
    for (CModelNode& node : tree.nodes)
        if (node.name == name)
            return node;
    throw std::runtime_error("no node " + name);
}

} // namespace

TEST(AnimationAutomatonCharacter, AStepsAsTheItemRunsItFollowTheHandWorkedStates)
{
    InitializeDisplayOnce();
    // Loose, then served from an archive: the animations' names, the model's folder joined to
    // names that begin with a separator, find their members all the same.
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose files");
        CharacterFolder folder(archived);
        CBFLoader loader("chars\\hero\\");
        C3DModel model;
        model.Load("hero.db", &loader);
        ASSERT_EQ(Names(model.skeletonTree), (std::vector<std::string>{"Hip", "LegL", "LegR"}));
        CAnimationAutomaton automaton;
        ASSERT_TRUE(automaton.ParseAnimationAutomata("hero.aut", &loader, true));
        RecordingState state;
        state.Bind(&automaton, &model.visibleTree, &model.skeletonTree);

        CTransform& hip = Node(model.skeletonTree, "Hip").transform;
        CTransform& leg = Node(model.skeletonTree, "LegL").transform;
        const auto frame = [&](const char* event) {
            state.SelectEvent(event);
            const double elapsedMs = 100.0;
            state.time += static_cast<float>(elapsedMs * 0.001 * 30.0);
            state.Advance(1.0f, CKeyTrack::PoseItems);
        };
        const auto expectLegAt = [&](const char* name, float time) {
            const CKeyTrack& track = automaton.stateTracks.at(name).at("LegL");
            const CQuaternion rotation = leg.GetRotation(&hip);
            const CQuaternion key = track.RotationAt(time);
            EXPECT_NEAR(rotation.x, key.x, 1e-4f);
            EXPECT_NEAR(rotation.w, key.w, 1e-4f);
            EXPECT_NEAR((leg.GetPosition(&hip) - track.PositionAt(time)).Length(), 0.0f, 1e-4f);
        };

        frame("");
        frame("");
        frame("");
        expectLegAt("idle", 9);
        frame("walk"); // idle ends at frame 12 on "walk"
        EXPECT_NEAR(hip.GetPosition(CTransform::Root).z, 1.0f, 1e-4f);
        frame("walk"); // a break state: a new event breaks it; without a "walk" transition it restarts
        EXPECT_NEAR(hip.GetPosition(CTransform::Root).z, 2.5f, 1e-4f); // the motion kept at the entry
        frame("");
        expectLegAt("walk", 3);
        EXPECT_NEAR(hip.GetPosition(CTransform::Root).z, 4.0f, 1e-4f);
        frame("stop"); // broken at frame 6: the hip had reached 5.5
        EXPECT_NEAR(hip.GetPosition(CTransform::Root).z, 5.5f, 1e-4f);
        for (int i = 0; i < 4; ++i)
            frame("");
        expectLegAt("idle", 2);
        EXPECT_EQ(state.calls, (std::vector<std::string>{"idle>walk", "walk>walk", "walk>idle", "idle>idle"}));

        // Moving the pivot 2 units carries every node of the character.
        std::vector<C3DVector> before;
        for (CModelNode& node : model.skeletonTree.nodes)
            before.push_back(node.transform.GetPosition(CTransform::Root));
        state.AttachRootToPivot();
        state.pivot->SetPosition(CTransform::Root, state.pivot->GetPosition(CTransform::Root) + C3DVector(0, 0, 2));
        state.DetachRootFromPivot();
        std::size_t i = 0;
        for (CModelNode& node : model.skeletonTree.nodes)
            EXPECT_NEAR((node.transform.GetPosition(CTransform::Root) - before[i++] - C3DVector(0, 0, 2)).Length(),
                        0.0f, 1e-4f)
                << node.name;
    }
}

namespace {

constexpr DWORD Backdrop = 0x202020;
constexpr DWORD LeftLeg = 0xFF0000;
constexpr DWORD RightLeg = 0x00FF00;

// A 90-degree camera at (4.5, -1.5, 2) looking down -x: screen right is +z, screen down is
// +y, and the left leg's plane x = 0.5 is 4 units away, 8 pixels a unit from (32, 24).
CCamera SideCamera()
{
    CCamera camera;
    camera.SetProjection(1.5707964f, 64, 48, 4, 3);
    camera.SetScreenCenter(32.0f, 24.0f);
    camera.SetClipRect(0, 47, 63, 0);
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    camera.GetTransform().SetPosition(CTransform::Root, C3DVector(4.5f, -1.5f, 2.0f));
    camera.GetTransform().SetRotation(CTransform::Root, CQuaternion(0.0f, -0.7071068f, 0.0f, 0.7071068f));
    return camera;
}

bool NearColour(DWORD pixel, DWORD rgb)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

} // namespace

TEST(AnimationAutomatonCharacter, DrawnFromTheSideItsLegsFollowTheStatesPoses)
{
    InitializeDisplayOnce();
    CharacterFolder folder;
    folder.root.Write("Datas/CMN/CMN/chars/hero/hero.db", SceneFile((std::string(Skeleton) + Panels + Idle).c_str()));
    CBFLoader loader("chars\\hero\\");
    C3DModel model;
    model.Load("hero.db", &loader);
    ASSERT_EQ(Names(model.skeletonTree), (std::vector<std::string>{"Hip", "LegL", "LegR"}));
    CAnimationAutomaton automaton;
    ASSERT_TRUE(automaton.ParseAnimationAutomata("hero.aut", &loader, true));
    RecordingState state;
    state.Bind(&automaton, &model.visibleTree, &model.skeletonTree);

    CCamera camera = SideCamera();
    CLight dark; // lighting on, adding nothing to the legs' own colours
    dark.flags = CLight::Directional;
    dark.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    CModelRenderer renderer;
    renderer.CreateVertexBuffer();
    CRenderState::ResetAll();
    CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
    const auto frame = [&](const char* event) {
        state.SelectEvent(event);
        state.time += static_cast<float>(100.0 * 0.001 * 30.0);
        state.Advance(1.0f, CKeyTrack::PoseItems);
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000 | Backdrop), 1.0f, 0);
        CRenderState::Push(false);
        CRenderState::SetCullMode(0);
        renderer.SetCamera(&camera);
        renderer.AddLight(&dark);
        renderer.DrawSkinnedNodes(&model.skeletonTree, model.visibleTree);
        renderer.ClearLights();
        CRenderState::Pop();
        CDisplay::EndScene();
    };
    struct Sample {
        const char* what;
        int x, y;
        DWORD rgb;
    };
    const auto expectPixels = [](const char* when, std::initializer_list<Sample> samples) {
        for (const Sample& s : samples)
            EXPECT_TRUE(NearColour(BackBufferPixel(s.x, s.y), s.rgb))
                << when << ", " << s.what << ": " << std::hex << BackBufferPixel(s.x, s.y) << " for " << s.rgb;
    };

    // Row 24 crosses both legs half way down. Idle at frame 9 tilts them 10 degrees apart,
    // the hip at z = 0: the left leg near z = -0.09 (x 15), the right one further away
    // near z = 0.09 (x 20).
    frame("");
    frame("");
    frame("");
    expectPixels("idle at frame 9", {{"the left leg", 15, 24, LeftLeg},
                                     {"between the legs", 17, 24, Backdrop},
                                     {"the right leg", 20, 24, RightLeg},
                                     {"where walking takes the left leg", 48, 24, Backdrop}});
    // Walking at frame 3 the hip has come 4 units: the left leg, 17 degrees back, is near
    // z = 4.04 (x 48) and the right one, swung forwards to z = 4.15 but further off, at x 45.
    frame("walk");
    frame("walk");
    frame("");
    expectPixels("walking at frame 3", {{"the left leg", 48, 24, LeftLeg},
                                        {"the right leg, further off", 45, 24, RightLeg},
                                        {"where the left leg stood", 15, 24, Backdrop},
                                        {"where the right leg stood", 20, 24, Backdrop}});
    // Stopped with the hip at z = 5.5, idle at frame 2 holds the legs almost upright: the
    // left one near x 60.
    frame("stop");
    for (int i = 0; i < 4; ++i)
        frame("");
    expectPixels("idle again at frame 2",
                 {{"the left leg", 60, 24, LeftLeg}, {"where walking had the left leg", 48, 24, Backdrop}});
    EXPECT_EQ(state.calls, (std::vector<std::string>{"idle>walk", "walk>walk", "walk>idle", "idle>idle"}));
    CRenderState::ResetAll();
}
