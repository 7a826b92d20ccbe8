// Videos through the queue: a video made by the play record ends the serving pass, its frames
// are the video's own picture, and its end or a skip stops it through the stop record.

#include "FrameDoubles.h"

#include "core/world/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class CoreVideoTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFrameCore()) << Log(); }
    FrameCore& Core() { return *frameCore; }
    std::string Size() const
    {
        return std::to_string(core->GetScreenWidth()) + " " + std::to_string(core->GetScreenHeight());
    }
};

const std::vector<std::string> VideoCalls = {
    "Video", "~Video", "OnPlayVideo", "OnStopVideo", "Action", "IsVideoSkipRequested", "Menu::"};

TEST_F(CoreVideoTest, StartVideoQueuesThePlayRecordWithItsSixTexts)
{
    EXPECT_TRUE(Core().StartVideo("intro.avi", -1, 5, -1, 240, "intro.srt"));
    Core().PostStopVideo();
    ASSERT_EQ(Core().GetCommands().size(), 2u);
    EXPECT_EQ(Core().GetCommands()[0].type, CCoreCommand::PlayVideo);
    EXPECT_EQ(Core().GetCommands()[0].args, (Strings{"intro.avi", "-1", "5", "-1", "240", "intro.srt"}));
    EXPECT_EQ(Core().GetCommands()[1].type, CCoreCommand::StopVideo);
    EXPECT_TRUE(Core().GetCommands()[1].args.empty());
}

TEST_F(CoreVideoTest, AVideoPlaysInOneFrameAndTheLevelBehindItLoadsInTheNext)
{
    Store("Vid\\Intro.avi", "movie");
    const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(Manor());
    Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));
    g_services.readFiles = true;
    Core().StartVideo("Vid\\Intro.avi", -1, -1, -1, -1, "intro.srt");
    Core().PostLoadLevel("Lvl\\manor.lvl");

    // The play record makes the video and ends the pass; the frame is the video's.
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls),
              (Strings{"OnPlayVideo", "Video::Create VID\\INTRO.AVI window VID\\INTRO.AVI -1 -1 " + Size() + " 1 1",
                       "Video::SetSubTitle intro.srt 1 100", "Video::Play", "IsVideoSkipRequested VID\\INTRO.AVI 1",
                       "Video::OnPaint"}));
    EXPECT_TRUE(Core().GetLevels().empty());
    EXPECT_EQ(Core().GetServingPosition(), 1u);
    EXPECT_TRUE(Core().IsVideoPlaying());
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "BeginScene", "EndScene", "Present", "EndScene"}));

    // The load is served while the video plays on.
    Frame();
    EXPECT_EQ(Core().GetLevels().size(), 1u);
    EXPECT_TRUE(Core().GetCommands().empty());
    EXPECT_EQ(Only(TakeCalls(), {"Video::OnPaint", "UpdateFrame"}), Strings{"Video::OnPaint"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "BeginScene", "EndScene", "Present", "EndScene"}));

    // No movie left: the stop is posted, and served at the next frame's start.
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls), Strings{"IsVideoSkipRequested VID\\INTRO.AVI 1"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls), (Strings{"Video::Stop", "~Video", "OnStopVideo", "Action Video End 0 0"}));
    EXPECT_FALSE(Core().IsVideoPlaying());
    // The stop puts the mouse at the centre of the screen.
    EXPECT_EQ(g_mouse.x, LONG(core->GetScreenWidth() / 2));
    EXPECT_EQ(g_mouse.y, LONG(core->GetScreenHeight() / 2));
    EXPECT_EQ(Core().GetVideoItem(), nullptr);
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));
    EXPECT_EQ(TakeLog().find("Erreur( CCore"), std::string::npos);
}

TEST_F(CoreVideoTest, ASkipRequestStopsTheVideoAndTheMenuMusicComesBack)
{
    Core().SetMenuScreen(new RecordingMenu);
    g_video.frames = 100;
    Core().StartVideo("a.avi", 0, 0, 320, 200, "");
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls),
              (Strings{"OnPlayVideo", "Video::Create A.AVI window A.AVI 0 0 320 200 1 1", "Menu::PauseSound Music",
                       "Video::Play", "IsVideoSkipRequested A.AVI 1", "Video::OnPaint"}));
    Core().skipVideo = true;
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls), Strings{"IsVideoSkipRequested A.AVI 1"});
    Core().skipVideo = false;
    Frame();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls),
              (Strings{"Video::Stop", "~Video", "Menu::ResumeSound Music", "OnStopVideo", "Action Video End 0 0"}));
}

// A play record that cannot make its video logs its line and the serving goes on with the
// record behind it in the same pass.
TEST_F(CoreVideoTest, AVideoThatCannotBeMadeGivesItsLineAndServingGoesOn)
{
    Store("Vid\\a.avi", "movie");
    root.Write("secret.avi", "outside");
    g_services.readFiles = true;
    struct Case {
        const char* name;
        bool failAllocation;
        bool failCreate;
        const char* line;
        Strings calls;
    };
    const Case cases[] = {
        {"Vid\\a.avi",
         true,
         false,
         "Erreur( CCore \\ PlayVideo ) : Erreur allocation objet video. !\n",
         {"OnPlayVideo"}},
        {"Vid\\a.avi",
         false,
         true,
         "Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n",
         {"OnPlayVideo", "Video::Create VID\\A.AVI window VID\\A.AVI 1 2 3 4 1 1", "~Video"}},
        // The name reaches the file manager as the script gave it, only upper-cased.
        {"..\\..\\secret.avi",
         false,
         false,
         "Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n",
         {"OnPlayVideo", "Video::Create ..\\..\\SECRET.AVI window ..\\..\\SECRET.AVI 1 2 3 4 1 1", "~Video"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_services.failAllocation = c.failAllocation;
        g_video.failCreate = c.failCreate;
        Core().StartVideo(c.name, 1, 2, 3, 4, "");
        Core().PostLoadLevel("Lvl\\absent.lvl");
        Frame();
        g_services.failAllocation = false;
        EXPECT_EQ(Only(TakeCalls(), VideoCalls), c.calls);
        EXPECT_NE(TakeLog().find(c.line), std::string::npos);
        EXPECT_EQ(Core().GetVideoItem(), nullptr);
        EXPECT_FALSE(Core().IsVideoPlaying());
        // The load behind it was served in the same pass.
        EXPECT_TRUE(Core().GetCommands().empty());
    }
}

// Names come from scripts: one longer than any path buffer reaches the item whole.
TEST_F(CoreVideoTest, ALongVideoNameReachesTheItemWholeAndUpperCased)
{
    const std::string name = "vid\\" + std::string(300, 'x') + ".avi";
    std::string upper = "VID\\" + std::string(300, 'X') + ".AVI";
    Core().StartVideo(name.c_str(), 0, 0, 1, 1, "");
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"Video::Create"}),
              Strings{"Video::Create " + upper + " window " + upper + " 0 0 1 1 1 1"});
    EXPECT_EQ(Core().GetVideoName(), upper);
}

TEST_F(CoreVideoTest, ASecondVideoWhileOnePlaysIsRefusedAndServingGoesOn)
{
    g_video.frames = 100;
    Core().StartVideo("a.avi", 0, 0, 1, 1, "");
    Frame();
    TakeCalls();
    TakeLog();
    Core().StartVideo("b.avi", 0, 0, 1, 1, "");
    Core().PostLoadLevel("Lvl\\absent.lvl");
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"OnPlayVideo", "Video::Create"}), Strings{"OnPlayVideo"});
    EXPECT_NE(TakeLog().find("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n"),
              std::string::npos);
    EXPECT_TRUE(Core().GetCommands().empty());
    EXPECT_EQ(Core().GetVideoName(), "A.AVI");
}

// Over a level, with no module open, the world is put away for the video: the warp state is
// saved and the video's script is the scene's. A video that could not be made leaves it so,
// and the next frame rebuilds the world from the saved state.
TEST_F(CoreVideoTest, OverTheWorldTheVideoTakesTheScenesScriptAndAFailedOneRebuildsTheWorld)
{
    EnterManor();
    ASSERT_NE(Core().GetCurScenePtr(), nullptr) << Log();
    const std::uint32_t sceneScript = Core().GetCurScenePtr()->GetScriptHandle();
    ASSERT_NE(sceneScript, CScriptObject::NoScript);
    TakeCalls();
    g_video.frames = 100;
    Core().StartVideo("a.avi", 0, 0, 1, 1, "");
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"SaveWarpState", "RestaureWarpState"}), Strings{"SaveWarpState"});
    ASSERT_NE(Core().GetVideoItem(), nullptr);
    EXPECT_EQ(Core().GetVideoItem()->GetScriptItem(), sceneScript);
    EXPECT_TRUE(Core().IsWorldUnloaded());
    Core().PostStopVideo();
    Frame();
    EXPECT_FALSE(Core().IsWorldUnloaded());

    // A video that cannot be made leaves the world put away: the same frame's main loop
    // rebuilds it.
    TakeCalls();
    g_video.failCreate = true;
    Core().StartVideo("b.avi", 0, 0, 1, 1, "");
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"SaveWarpState", "RestaureWarpState", "MainLoop"}),
              (Strings{"SaveWarpState", "MainLoop", "RestaureWarpState"}));
    EXPECT_FALSE(Core().IsWorldUnloaded());
    EXPECT_EQ(Core().GetVideoItem(), nullptr);
}

TEST_F(CoreVideoTest, WithoutTheWorldTheVideoTakesTheInterfacesScript)
{
    g_video.frames = 100;
    Core().StartVideo("a.avi", 0, 0, 1, 1, "");
    Frame();
    ASSERT_NE(Core().GetVideoItem(), nullptr);
    EXPECT_EQ(Core().GetVideoItem()->GetScriptItem(), Core().GetCurInterface()->GetScriptHandle());
}

TEST_F(CoreVideoTest, DestroyStopsAPlayingVideoAndDeletesIt)
{
    g_video.frames = 100;
    Core().StartVideo("a.avi", 0, 0, 1, 1, "");
    Frame();
    TakeCalls();
    Core().Destroy();
    EXPECT_EQ(Only(TakeCalls(), VideoCalls), (Strings{"Video::Stop", "~Video"}));
    EXPECT_EQ(Core().GetVideoItem(), nullptr);
}

} // namespace
