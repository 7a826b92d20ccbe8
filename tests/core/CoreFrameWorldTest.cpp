// The frame's middle over real levels: the pending changes applied in frames of their own,
// then the module, the menu screen or the world updated and drawn under the interface, and
// the transitions the frame runs and ends.

#include "FrameDoubles.h"
#include "FrameScene.h"
#include "InertScriptObject.h"

#include "core/ui/MsgBox.h"
#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "foundation/DbCamera.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A screen module that starts and notes its updates and draws.
class FrameModule : public Inert<> {
public:
    ~FrameModule() override { g_calls.push_back("~Module"); }
    bool Start() override { return true; }
    void Update(std::uint32_t) override
    {
        g_calls.push_back("Module::Update");
        if (requestScene)
            CCore::GetInstance()->RequestCurScene("Hall", "Stairs", "");
    }
    void Draw() override { g_calls.push_back("Module::Draw"); }

    // The module's update asks for a scene change, as a script of it would.
    bool requestScene = false;
};

// A module whose script may end it at once from its update, as StopPuzzleIm does; the update
// goes on afterwards, as the caller of a script does.
class SelfEndingModule : public Inert<> {
public:
    SelfEndingModule(std::string tag, bool endsItself) : m_tag(std::move(tag)), m_endsItself(endsItself) {}
    ~SelfEndingModule() override { g_calls.push_back("~" + m_tag); }
    bool Start() override { return true; }
    void Update(std::uint32_t) override
    {
        g_calls.push_back(m_tag + "::Update");
        if (!m_endsItself)
            return;
        CCore::GetInstance()->EndCurModule();
        g_calls.push_back(m_tag + "::Update goes on");
    }
    void Draw() override { g_calls.push_back(m_tag + "::Draw"); }

private:
    std::string m_tag;
    bool m_endsItself;
};

// A panorama-kind scene with its own camera transform.
class PlacedScene : public CScene {
public:
    CTransform& GetViewTransform() override { return transform; }
    CTransform transform;
};

class CoreFrameWorldTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFrameCore()) << Log(); }
    FrameCore& Core() { return *frameCore; }
    // The transitions the factory was asked for since the last call.
    static Strings Transitions(const Strings& calls) { return Only(calls, {"CreateTransition"}); }
};

const std::vector<std::string> DrawCalls = {
    "OnPreDrawWorld",      "OnPostDrawWorld", "Tga::OnPaint", "OnPreDrawInterface", "Interface::Draw",
    "OnPostDrawInterface", "ScriptUpdate",    "Module::",     "Menu::Update",       "Menu::Draw",
    "UpdateWorld",         "UpdateModule",    "UpdateScreen"};

TEST_F(CoreFrameWorldTest, TheSceneChangeHasAFrameOfItsOwnThenTheWorldIsUpdatedAndDrawn)
{
    PostLevel("Lvl\\manor.lvl", Manor());
    Frame();
    Strings calls = TakeCalls();
    EXPECT_EQ(Only(calls, {"MainLoop", "UpdateFrame", "OnEndFrame", "Interface::OnEndFrame"}),
              (Strings{"MainLoop", "OnEndFrame 0", "Interface::OnEndFrame 0 main"}));
    EXPECT_EQ(Transitions(calls), Strings{"CreateTransition 1"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    ASSERT_NE(Core().GetCurScenePtr(), nullptr) << Log();
    EXPECT_STREQ(Core().GetCurSceneName(), "Door");
    EXPECT_FALSE(Core().GetPendingScene().pending);

    // The transition started with its world update: the decor is updated once, then only drawn.
    Frame();
    calls = TakeCalls();
    EXPECT_EQ(Only(calls, DrawCalls),
              (Strings{"UpdateWorld", "ScriptUpdate ROOM 0", "OnPreDrawWorld", "OnPostDrawWorld", "OnPreDrawInterface",
                       "Interface::Draw main", "OnPostDrawInterface"}));
    EXPECT_EQ(Only(calls, {"Interface::OnEndFrame"}), Strings{"Interface::OnEndFrame 1 main"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));
    ASSERT_TRUE(Core().IsTransitionRunning());
    Frame();
    EXPECT_EQ(Only(TakeCalls(), DrawCalls),
              (Strings{"UpdateWorld", "OnPreDrawWorld", "OnPostDrawWorld", "OnPreDrawInterface", "Interface::Draw main",
                       "OnPostDrawInterface"}));
    // Once the transition is over the decor is updated again; the mask goes over the world.
    Core().faders[1].finished = true;
    Frame();
    calls = TakeCalls();
    EXPECT_EQ(
        Only(calls, {"Fader 1 Update", "Fader 1 Start", "Stopped"}),
        (Strings{"Fader 1 Update " + std::to_string(Core().GetFrameGameTime()), "Fader 1 Start", "Stopped other"}));
    EXPECT_FALSE(Core().IsTransitionRunning());
    ASSERT_TRUE(Core().CreateMask("Msk\\mask.tga"));
    Frame();
    EXPECT_EQ(Only(TakeCalls(), DrawCalls),
              (Strings{"UpdateWorld", "ScriptUpdate ROOM 60", "OnPreDrawWorld", "OnPostDrawWorld", "Tga::OnPaint",
                       "OnPreDrawInterface", "Interface::Draw main", "OnPostDrawInterface"}));
}

TEST_F(CoreFrameWorldTest, ANewLevelFirstPutsThePreviousLevelsDecorAway)
{
    EnterManor();
    CLevel* manor = Core().GetCurLevel();
    ASSERT_NE(manor, nullptr);
    Core().PostSetCurLevel("Manor", "Attic", "Roof", "");
    TakeCalls();
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"~Lamp", "CreateTransition"}), Strings{"~Lamp"});
    EXPECT_FALSE(manor->IsDecorActive());
    EXPECT_EQ(Core().GetPreviousLevel(), nullptr);
    EXPECT_TRUE(Core().GetPendingScene().pending);
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    Frame();
    EXPECT_STREQ(Core().GetCurDecorName(), "Attic");
    EXPECT_STREQ(Core().GetCurSceneName(), "Roof");
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    Frame();
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));
}

// Which transitions a pending change starts, and which camera it takes.
TEST_F(CoreFrameWorldTest, PendingChangesStartTheirTransitionsAndClearTheirFlags)
{
    EnterManor();
    struct Case {
        const char* name;
        bool scene;
        const char* camera;
        bool restore;
        bool pendingCamera;
        Strings calls;
    };
    const Case cases[] = {
        {"scene", true, "", false, false, {"CreateTransition 1"}},
        {"scene and view", true, "Cam", false, false, {"CreateTransition 20", "CreateTransition 1"}},
        {"scene and camera", true, "", false, true, {"CreateTransition 1", "CreateTransition 5"}},
        {"restored orientation", true, "Cam", true, true, {"RestaureOrientation", "CreateTransition 1"}},
        {"camera", false, "", false, true, {"CreateTransition 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scene)
            Core().RequestCurScene("Hall", "Stairs", c.camera);
        if (c.pendingCamera)
            Core().SetCurCamera(CQuaternion(), C3DVector(1, 2, 3), 0.5f);
        Core().SetRestoreOrientation(c.restore);
        TakeCalls();
        Frame();
        EXPECT_EQ(Only(TakeCalls(), {"CreateTransition", "RestaureOrientation"}), c.calls);
        EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
        EXPECT_FALSE(Core().GetPendingScene().pending);
        EXPECT_FALSE(Core().GetPendingCamera().pending);
        EXPECT_FALSE(Core().IsRestoreOrientation());
        EXPECT_STREQ(Core().GetCurSceneName(), "Stairs");
    }
    EXPECT_EQ(Log().find("pas de level courant"), std::string::npos);
}

TEST_F(CoreFrameWorldTest, APendingCameraWithoutALevelGivesItsLine)
{
    Core().SetCurCamera(CQuaternion(), C3DVector(1, 2, 3), 0.5f);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"CreateTransition"}), Strings{"CreateTransition 5"});
    EXPECT_NE(Log().find("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n"), std::string::npos);
    EXPECT_FALSE(Core().GetPendingCamera().pending);
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
}

// A panorama's camera is placed where the decor's frame of that panorama stands.
TEST_F(CoreFrameWorldTest, ThePanoramasCameraStandsAtItsWarpFrame)
{
    EnterManor();
    CDecor* hall = Core().GetCurDecorPtr();
    ASSERT_NE(hall, nullptr);
    hall->LoadFrames(FrameScene({FrameNode("warp003", C3DVector(4, 5, 6))}));
    auto panorama = std::make_unique<PlacedScene>();
    PlacedScene* placed = panorama.get();
    panorama->Create(hall, "Warp_3", "", 1.0f);
    ASSERT_TRUE(hall->AddScene("Warp_3", std::move(panorama)));
    Core().RequestCurScene("Hall", "Warp_3", "");
    Frame();
    const C3DVector at = placed->transform.GetPosition(CTransform::Root);
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 6.0f);
}

TEST_F(CoreFrameWorldTest, WithoutALevelTheScreenIsBlackUnderTheInterface)
{
    CDisplay::Clear(D3DCLEAR_TARGET, CColor(0xFFFFFFFF), 1.0f, 0);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), DrawCalls),
              (Strings{"UpdateWorld", "OnPreDrawInterface", "Interface::Draw main", "OnPostDrawInterface"}));
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0u);
}

// The open message box is drawn last, after the world and the interface, and still while
// the paused flag keeps the world waiting.
TEST_F(CoreFrameWorldTest, TheOpenMessageBoxIsDrawnLastPausedOrNot)
{
    CCoreServices::Get().newTxtItem = NewRecording<RecordingTxtItem, CTxtItemBase>;
    ASSERT_TRUE(Core().ShowMessageTBox(nullptr, "Hello", false, false, 0));
    ASSERT_NE(CMsgBox::GetArea(), nullptr);
    TakeCalls();
    const std::vector<std::string> order = {"UpdateWorld", "OnPostDrawInterface", "Txt::OnPaint"};
    Frame();
    const Strings drawn = Only(TakeCalls(), order);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1], "OnPostDrawInterface");
    EXPECT_TRUE(drawn[2].starts_with("Txt::OnPaint")) << drawn[2];
    EXPECT_NE(drawn[2].find("[Hello]"), std::string::npos) << drawn[2];

    Core().SetPaused(true);
    Frame();
    const Strings paused = Only(TakeCalls(), order);
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_TRUE(paused[0].starts_with("Txt::OnPaint")) << paused[0];
    Core().SetPaused(false);
    CMsgBox::Destroy();
}

TEST_F(CoreFrameWorldTest, AnOpenModuleIsUpdatedAndDrawnInPlaceOfTheWorld)
{
    EnterManor();
    Core().PostStartModule(new FrameModule);
    TakeCalls();
    Frame();
    EXPECT_EQ(Only(TakeCalls(), DrawCalls),
              (Strings{"UpdateModule", "Module::Update", "Module::Draw", "OnPreDrawInterface", "Interface::Draw main",
                       "OnPostDrawInterface"}));
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));

    // A change asked for during the module's update ends the frame behind a transition.
    auto* module = static_cast<FrameModule*>(Core().GetCurModule());
    module->requestScene = true;
    Frame();
    module->requestScene = false;
    Strings calls = TakeCalls();
    EXPECT_EQ(Only(calls, DrawCalls), (Strings{"UpdateModule", "Module::Update", "Module::Draw"}));
    EXPECT_EQ(Transitions(calls), Strings{"CreateTransition 10"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    Frame();
    EXPECT_STREQ(Core().GetCurSceneName(), "Stairs");

    // A paused module leaves the world to be put away: the warp state is saved, the levels go.
    Core().PauseModule();
    TakeCalls();
    FrameCalls();
    Frame();
    calls = TakeCalls();
    EXPECT_EQ(Only(calls, {"UpdateWorld", "SaveWarpState", "UpdateModule", "OnPreDraw"}),
              (Strings{"UpdateWorld", "SaveWarpState"}));
    EXPECT_TRUE(Core().GetLevels().empty());
    EXPECT_TRUE(Core().IsWorldUnloaded());
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    // Its end rebuilds the world from the saved state.
    Core().PostEndModule();
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"~Module", "RestaureWarpState"}), (Strings{"RestaureWarpState", "~Module"}));
    EXPECT_FALSE(Core().IsModuleRunning());
}

TEST_F(CoreFrameWorldTest, AModuleEndedInItsOwnUpdateGoesOnceTheUpdateHasReturned)
{
    struct Case {
        const char* name;
        bool waiting;
        Strings calls;
    };
    const Case cases[] = {
        {"alone",
         false,
         {"Top::Update", "Top::Update goes on", "~Top", "OnPreDrawInterface", "Interface::Draw main",
          "OnPostDrawInterface"}},
        // The module under it comes back and is drawn in its place.
        {"over a waiting module",
         true,
         {"Top::Update", "Top::Update goes on", "~Top", "Under::Draw", "OnPreDrawInterface", "Interface::Draw main",
          "OnPostDrawInterface"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.waiting)
            Core().PostStartModule(new SelfEndingModule("Under", false));
        Core().PostStartModule(new SelfEndingModule("Top", true));
        TakeCalls();
        Frame();
        EXPECT_EQ(
            Only(TakeCalls(), {"Top", "~Top", "Under", "OnPreDrawInterface", "Interface::Draw", "OnPostDrawInterface"}),
            c.calls);
        EXPECT_EQ(Core().GetRetiredObjects().GetCount(), 0u);
        EXPECT_EQ(Core().IsModuleRunning(), c.waiting);
        while (Core().GetCurModule())
            Core().EndCurModule();
    }
}

TEST_F(CoreFrameWorldTest, TheMenuScreenIsUpdatedAndDrawnInMenuScreenMode)
{
    Core().SetMenuScreenMode(true);
    Frame();
    // Without a menu screen the frame ends there.
    EXPECT_EQ(Only(TakeCalls(), DrawCalls), Strings{"UpdateScreen"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    Core().SetMenuScreen(new RecordingMenu);
    Frame();
    Strings calls = TakeCalls();
    EXPECT_EQ(Only(calls, DrawCalls), (Strings{"UpdateScreen", "Menu::Update", "Menu::Draw"}));
    // The menu screen mode leaves the interface without its update.
    EXPECT_EQ(Only(calls, {"Interface::Update"}), Strings{});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));

    // A closing menu screen goes at the frame's end, behind its transition.
    Core().RequestMenuScreenEnd();
    Frame();
    calls = TakeCalls();
    EXPECT_EQ(Only(calls, {"EndTransition", "CreateTransition", "Menu::Destroy", "~Menu"}),
              (Strings{"EndTransition", "CreateTransition 15", "Menu::Destroy", "~Menu"}));
    EXPECT_EQ(Core().GetMenuScreen(), nullptr);
}

TEST_F(CoreFrameWorldTest, TheCursorShownAgainGivesTheWorldItsNotificationsBackWithoutAnInterface)
{
    Core().ShowCursor(true);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"Spw::", "Zone::"}), Strings{});
    EXPECT_FALSE(Core().IsCursorReShown());

    CInterface* main = Core().GetCurInterface();
    Core().ShowCursor(true);
    Core().SetCurInterface(nullptr);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"Spw::", "Zone::"}), (Strings{"Spw::EnableNotify 1", "Zone::EnableNotify 1"}));
    EXPECT_FALSE(Core().IsCursorReShown());
    Core().SetCurInterface(main);
}

} // namespace
