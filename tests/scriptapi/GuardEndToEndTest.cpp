// The guard answering the player, headless: the core started with the program's
// registrations and the binding over a level written by the level writer, with the guard's
// sprite world and the cursors from sprconv and a small sound, on the stepped output of the
// sound layer; scheduler passes run the frames with the mouse fed through SDL. The scene
// script sets the cursors, makes the guard examinable and loads a sound; the guard's click
// makes it play his wave and the sound, heard in the mix and quieter with the effects' volume.

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "core/InputRecorder.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Time.h"
#include "script/ScriptApiEntry.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "sound/Sound.h"
#include "sprconv/SpriteWriter.h"

#include "core/FrameScene.h"
#include "items/ItemEndToEndFolder.h"
#include "items/PanoramaFixture.h"
#include "support/BackBufferPixel.h"
#include "MonoWave.h"
#include "SteppedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int FaceSide = 512;
constexpr DWORD Rate = SteppedSound::Rate;
// The guard's frames, squares over the middle of the front face: 0 to 3 idle, 4 and 5 his wave.
constexpr std::uint32_t FrameColors[] = {0xFF102030, 0xFF304050, 0xFF506070, 0xFF708090, 0xFF90A0B0, 0xFFB0C0D0};
// The examine cursor's colour.
constexpr std::uint32_t ExamineColour = 0xFF40E080;

constexpr ScriptApiEntry Api[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close}};

const char* const LandingScript = R"lua(
PANO = {}
Events = Events or {}
function PANO.Initialize()
  SetCursor(8, 'Cur\\c8.spr')
  SetCursor(11, 'Cur\\c11.spr')
  SetExaminable('guard')
  CreateSnd('hello', 'Snd\\hello.wav', 0, 0)
end
function PANO.UnInitialize() end
function PANO.SpriteNotify(sprite, over, click)
  table.insert(Events, 'SPRITE ' .. sprite .. ' ' .. over .. click)
  if click == 1 then
    PlayAnimSprite(PANO.this, 'guard', 'Wave', -1)
    PlaySnd('hello', 1)
  end
end
)lua";

const char* const InterfaceScript = R"lua(
INTERFACE = {}
Events = Events or {}
function INTERFACE.Initialize() end
function INTERFACE.ActionNotify(name, action, user, number)
  table.insert(Events, 'ACTION ' .. name .. ' ' .. action .. ' ' .. number)
  return 0
end
)lua";

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string GuardWorld()
{
    const int side = 64;
    std::vector<SprConv::WorldFrame> frames(std::size(FrameColors));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SprConv::Picture square{side, side, std::vector<std::uint32_t>(side * side, FrameColors[i])};
        frames[i].faces[0] = SprConv::FacePart{square, FaceSide / 2 - side / 2, FaceSide / 2 - side / 2};
    }
    return Bytes(SprConv::BuildWorld(FaceSide, frames));
}

std::string Cursor(std::uint32_t colour)
{
    return Bytes(SprConv::BuildSprite({{{6, 6, std::vector<std::uint32_t>(36, colour)}, 0, 0}}));
}

LevelPack::Item GuardRecord()
{
    LevelPack::SpwAnimEntry idle;
    idle.name = "Idle";
    idle.isDefault = true;
    idle.hasLoop = true;
    idle.frames = {0, 0, 0, 3, -1, 0, 0};
    LevelPack::SpwAnimEntry wave;
    wave.name = "Wave";
    wave.hasStart = true;
    wave.frames = {4, 5, 0, 0, 0, 0, 0};
    // Talkable in the file; the script makes him examinable.
    const LevelPack::SpwRecord sprite{"guard", "Spw\\guard.spw", true, 8, {idle, wave}, "Idle"};
    LevelPack::Item item{sprite.name, "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, sprite);
    return item;
}

LevelPack::Item WarpRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\e0zz0000.tga");
    return item;
}

class GuardEndToEndTest : public testing::Test, public SteppedSound, public ItemEndToEndFolder {
protected:
    GuardEndToEndTest()
    {
        UsePanoramasAndSprites();
        // The program's widgets, but the frame tests' recording menu screen and video item,
        // which the movie test reads.
        CCoreServices& services = CCoreServices::Get();
        const auto newMenu = services.newMenu;
        const auto newVideoItem = services.newVideoItem;
        RegisterWidgetServices(services);
        services.newMenu = newMenu;
        services.newVideoItem = newVideoItem;
        CScriptManager::SetApi(Api);
    }
    ~GuardEndToEndTest() override
    {
        CWarpItem::ReleaseFaces();
        CScriptManager::SetApi({});
        SetTimeSource(nullptr, nullptr);
    }

    void SetUp() override
    {
        Set("bUseHardware", "0");
        Set("bUse32BitsScreen", "1");
        Store("Scp\\Interface.scp", InterfaceScript);
        Store("Scp\\Pano.scp", LandingScript);
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga",
                  FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
        Store("Spw\\guard.spw", GuardWorld());
        Store("Cur\\c8.spr", Cursor(0xFFFFFFFF));
        Store("Cur\\c11.spr", Cursor(ExamineColour));
        Store("Snd\\hello.wav", MonoWave(Rate, Rate, 8000));
        const LevelPack::Level level{
            "Manor",
            {{"Hall",
              {{CScene::TypeWarp, "Landing", "Scp\\Pano.scp", 1.0f, {WarpRecord(), GuardRecord()}, {}}},
              {},
              "Hall"}}};
        Store("Lvl\\manor.lvl", Bytes(LevelPack::WriteLevel(level)));
        Store("db\\Hall.db", DescribedDbFile(""));
        ASSERT_NO_FATAL_FAILURE(StartCore({}));
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
        MoveMouseTo(320, 100);
        ASSERT_TRUE(PassUntilScene("Landing")) << Log();
        Pass();
        Events();
    }

    CSpwItem* Guard() const
    {
        CScene* scene = frameCore->GetCurScenePtr();
        return scene ? dynamic_cast<CSpwItem*>(scene->FindItem("guard")) : nullptr;
    }
    static int ShownFrame()
    {
        // Beside the mouse, where the cursor is drawn.
        const DWORD pixel = BackBufferPixel(300, 230) & 0xFFFFFF;
        for (std::size_t i = 0; i < std::size(FrameColors); ++i)
            if (pixel == (FrameColors[i] & 0xFFFFFF))
                return int(i);
        return -1;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }
    std::string Lua(const std::string& expression) { return LuaValue(frameCore->GetScriptManager(), expression); }
};

TEST_F(GuardEndToEndTest, TheGuardWavesAndGreetsWhenClicked)
{
    ASSERT_NE(Guard(), nullptr) << Log();
    EXPECT_EQ(Guard()->GetCursorKind(), 2u);
    EXPECT_EQ(Lua("GetEntityCurrentAnim('guard')"), "Idle");
    EXPECT_EQ(Peak(), 0) << "nothing plays yet";

    // Over the guard the examine cursor is drawn at the mouse.
    MoveMouseTo(320, 240);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE guard 10"});
    Pass();
    EXPECT_EQ(frameCore->GetCurCursor(), 11);
    EXPECT_EQ(BackBufferPixel(322, 242) & 0xFFFFFF, ExamineColour & 0xFFFFFF) << std::hex << BackBufferPixel(322, 242);

    // The click: his wave on the face, and the sound in the mix.
    SetLeftButton(true);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE guard 11"});
    SetLeftButton(false);
    EXPECT_EQ(Lua("GetEntityCurrentAnim('guard')"), "Wave");
    std::vector<int> shown;
    for (int pass = 0; pass < 12; ++pass) {
        Pass();
        shown.push_back(ShownFrame());
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), 4), shown.end()) << testing::PrintToString(shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), 5), shown.end()) << testing::PrintToString(shown);
    const int full = Peak();
    EXPECT_GT(full, 0);
    EXPECT_EQ(Lua("SetVolumeSfx(50)"), "0");
    Peak();
    const int halved = Peak();
    EXPECT_GT(halved, 0);
    EXPECT_LT(halved, full);

    // Off the guard, the script asks for the arrow; the main interface hears of it at the
    // next delivery, and the arrow is drawn.
    MoveMouseTo(320, 100);
    Pass();
    Events();
    EXPECT_EQ(Lua("ChangeCursor(8)"), "0");
    Pass();
    EXPECT_EQ(Events(), Strings{"ACTION dummy SetCursor 8"});
    EXPECT_EQ(frameCore->GetCurCursor(), 8);
    EXPECT_EQ(BackBufferPixel(322, 102) & 0xFFFFFF, 0xFFFFFFu) << std::hex << BackBufferPixel(322, 102);
    EXPECT_EQ(Log().find("Erreur( CSpwItem"), std::string::npos) << Log();
}

} // namespace

namespace {

// The movie that a script starts plays from the next frame on, the menu screen's music
// paused, until it ends.
TEST_F(GuardEndToEndTest, AScriptsMovieTakesTheFramesUntilItEnds)
{
    Store("Scp\\BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() end\n"
                                "function BUILDMENU.UnInitialize() end\n");
    ASSERT_TRUE(frameCore->BuildMenuScreen()) << Log();
    g_video.frames = 3;
    Store("Vid\\intro.qmv", "movie");
    TakeCalls();
    EXPECT_EQ(Lua("StartVideo('Vid\\\\intro.qmv', '')"), "0");
    EXPECT_EQ(Lua("IsVideoPlaying()"), "0") << "queued for the next frame";
    std::vector<std::string> playing;
    for (int pass = 0; pass < 8; ++pass) {
        Pass();
        playing.push_back(Lua("IsVideoPlaying()"));
    }
    EXPECT_EQ(playing.front(), "1");
    EXPECT_EQ(playing.back(), "0") << "the movie ended";
    const Strings calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Menu::PauseSound Music"), calls.end())
        << testing::PrintToString(calls);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Video::OnPaint"), calls.end());
}

} // namespace

namespace {

// The mouse recorded by the core's recorder comes back when a script plays the recording: it
// passes over the guard, clicks him as the recording did, and goes off him again, the sequence
// running meanwhile.
TEST_F(GuardEndToEndTest, ARecordedMouseIsPlayedAgain)
{
    // The recorder's clock goes on with the frames, 20 ms each.
    static DWORD s_now = 50000;
    SetTimeSource([](void*) { return s_now; }, nullptr);
    auto pass = [this] {
        s_now += 20;
        Pass();
    };
    CInputRecorder& recorder = *frameCore->GetInputRecorder();
    recorder.BeginRecording(true);
    MoveMouseTo(320, 240);
    pass();
    SetLeftButton(true);
    pass();
    SetLeftButton(false);
    pass();
    MoveMouseTo(320, 100);
    pass();
    recorder.SaveSequence((frameCore->GetFileManager().GetDataPath() + "CMN/CMN/Scp/click.rec").c_str());
    ASSERT_NE(Events(), Strings{}) << "the click was taken as it was made";
    EXPECT_EQ(Lua("IsSequenceRunning()"), "0");

    EXPECT_EQ(Lua("PlaySequence('Scp\\\\click.rec')"), "nil");
    EXPECT_EQ(Lua("IsSequenceRunning()"), "1");
    Strings events;
    for (int i = 0; i < 20 && Lua("IsSequenceRunning()") == "1"; ++i) {
        pass();
        const Strings more = Events();
        events.insert(events.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Lua("IsSequenceRunning()"), "0");
    EXPECT_EQ(events, (Strings{"SPRITE guard 10", "SPRITE guard 11", "SPRITE guard 00"}));
}

} // namespace
