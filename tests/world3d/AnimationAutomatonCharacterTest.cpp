// A whole character: a skinned skeleton and its two animations beside their ".aut" file in
// the data folder, parsed through a loader on the model's folder, bound to the model loaded
// from the same folder and stepped frame by frame as a 3D item steps it.

#include "world3d/AnimationAutomataState.h"

#include "ModelFixtures.h"
#include "foundation/BFLoader.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"
#include "world3d/3DModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                 "node LegL Hip \"\" skeleton 0 0.5 -1 0 0 0 0 1 1\n"
                                 "node LegR Hip \"\" skeleton 0 -0.5 -1 0 0 0 0 1 1\n";
constexpr const char* Body = "mesh Body\n"
                             "vertex 0 0 0\nvertex 0.5 -2 0\nvertex -0.5 -2 0\n"
                             "face 0 1 2 Skin\n"
                             "bones Hip LegL LegR\nskin Hip LegL LegR\n"
                             "weight 0 0 1\nweight 1 1 1\nweight 2 2 1\n"
                             "material Skin 0 FFFFC0A0 0 0 0 0 0 \"\"\n"
                             "node Body \"\" Body \"\" 0 0 0 0 0 0 0 1 1\n";
// Standing: the legs swing a little over 10 frames. Walking: the hip goes 4 units along z
// over 8 frames while the legs swing wide.
constexpr const char* Idle = "anim Hip 10\npos 0 0 0 0\n"
                             "anim LegL 10\npos 0 0.5 -1 0\nrot 0 0 0 0 1\nrot 10 0.0998 0 0 0.995\n"
                             "anim LegR 10\npos 0 -0.5 -1 0\nrot 0 0 0 0 1\nrot 10 -0.0998 0 0 0.995\n";
constexpr const char* Walk = "anim Hip 8\npos 0 0 0 0\npos 8 0 0 4\n"
                             "anim LegL 8\npos 0 0.5 -1 0\npos 8 0.5 -1 0.5\nrot 0 0 0 0 1\nrot 8 0.383 0 0 0.924\n"
                             "anim LegR 8\npos 0 -0.5 -1 0\nrot 0 0 0 0 1\nrot 8 -0.383 0 0 0.924\n";
constexpr const char* Automaton = "idle idle.db { walk walk default idle }\n"
                                  "walk walk.db break { stop idle default walk }\n"
                                  "end\n";

// The character's folder among the loose data files. (Served from an archive, the doubled
// separator of the animations' names misses the manifest's entries.)
class CharacterFolder {
public:
    CharacterFolder()
    {
        core.developerMode = true;
        core.files.SetDataPath((root.Path() + "/Datas").c_str());
        core.files.LoadManifest(nullptr);
        root.Write("Datas/CMN/CMN/chars/hero/hero.db", SceneFile((std::string(Skeleton) + Body + Idle).c_str()));
        root.Write("Datas/CMN/CMN/chars/hero/idle.db", SceneFile((std::string(Skeleton) + Idle).c_str()));
        root.Write("Datas/CMN/CMN/chars/hero/walk.db", SceneFile((std::string(Skeleton) + Walk).c_str()));
        root.Write("Datas/CMN/CMN/chars/hero/hero.aut", Automaton);
    }

    TempFolder root;
    CoreLinkDouble core;
};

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
    CharacterFolder folder;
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
        EXPECT_NEAR((node.transform.GetPosition(CTransform::Root) - before[i++] - C3DVector(0, 0, 2)).Length(), 0.0f,
                    1e-4f)
            << node.name;
}
