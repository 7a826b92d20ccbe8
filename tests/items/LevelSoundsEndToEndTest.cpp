// A level's sounds and views on the road from a level file to the mixed output, headless: a
// level described in text and written by levelpack (a hall of two panorama scenes whose decor
// blows a wind that the second scene also names, at half volume; the first scene with a view
// of its door and a guard from sprconv humming beside it; a cellar of one scene), the core
// started over it with the program's script API, and scheduler passes each after 20 ms of the
// stepped sound output. The wind is a square wave and the hum a constant, so each channel's
// swing from sample to sample gives the wind and its mean the hum. The same road once more with
// the mixer on its own thread, as a sound card's would be, while the passes drive the sets.

#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/ViewServices.h"
#include "app/ZoneServices.h"
#include "core/world/Decor.h"
#include "core/FrameScene.h"
#include "core/world/Level.h"
#include "items/WarpItem.h"
#include "levelpack/LevelDescription.h"
#include "platform/dsound/SoundOutput.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManagerEx.h"
#include "sprconv/SpriteWriter.h"

#include "ItemEndToEndFolder.h"
#include "PanoramaFixture.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD Rate = 22050;
constexpr std::size_t PassFrames = Rate / 50;
constexpr int WindSwing = 4000;
constexpr int HumLevel = 3000;
constexpr int FaceSide = 64;

// Both scenes' script: the landing starts looking at its door; every zone click is taken.
const char* const PanoScript = "PANO = {}\n"
                               "function PANO.Initialize()\n"
                               "  if GetCurSceneName() == 'Landing' then SetCameraView('Door', 0) end\n"
                               "end\n"
                               "function PANO.UnInitialize() end\n"
                               "function PANO.ZoneClicNotify(zone, a, b) return 1 end\n";

// The door of each hall scene is straight ahead; the landing's view "Door" looks at the back
// face and "Front" at the front one. The guard hums in a loop, heard from 100 to 1000.
const char* const Description = "level Manor\n"
                                "decor Hall Hall.db\n"
                                "decorsound Snd\\Wind.wav 100 0 0 100 0\n"
                                "scene 0 Landing Scp\\Pano.scp 1\n"
                                "warp pano Warp\\e0zz0000.tga\n"
                                "zone door -1000 -1000 5000 1000 -1000 5000 1000 1000 5000 -1000 1000 5000"
                                " Hall Stairs \"\"\n"
                                "view Door 0 1 0 0 0 0 0 0\n"
                                "view Front 0 0 0 1 0 0 0 0\n"
                                "sprite guard Spw\\guard.spw 0 Idle\n"
                                "anim Idle dl 0 0 0 0 -1 0 0\n"
                                "animsound 100 0 100 100 1000 0 Snd\\Hum.wav\n"
                                "scene 0 Stairs Scp\\Pano.scp 1\n"
                                "warp pano Warp\\e0zz0000.tga\n"
                                "zone door -1000 -1000 5000 1000 -1000 5000 1000 1000 5000 -1000 1000 5000"
                                " Hall Landing \"\"\n"
                                "scenesound SND\\WIND.WAV 50 0 0 100 0\n"
                                "decor Cellar Cellar.db\n"
                                "scene 0 Vault Scp\\Pano.scp 1\n"
                                "warp pano Warp\\e0zz0000.tga\n";

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The wind and the hum of 20 ms of output, per channel.
struct Heard {
    double windLeft = 0, windRight = 0;
    double humLeft = 0, humRight = 0;
};

Heard Listen(const std::vector<std::int16_t>& out)
{
    Heard heard;
    const std::size_t frames = out.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        heard.humLeft += out[2 * i];
        heard.humRight += out[2 * i + 1];
        if (i + 1 < frames) {
            heard.windLeft += std::abs(out[2 * i + 2] - out[2 * i]);
            heard.windRight += std::abs(out[2 * i + 3] - out[2 * i + 1]);
        }
    }
    heard.humLeft /= double(frames);
    heard.humRight /= double(frames);
    heard.windLeft /= 2.0 * double(frames - 1);
    heard.windRight /= 2.0 * double(frames - 1);
    return heard;
}

class LevelSoundsEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    explicit LevelSoundsEndToEndTest(DSoundOutput::Mode output = DSoundOutput::Mode::Stepped) : m_output(output)
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterSpriteServices(services);
        RegisterZoneServices(services);
        RegisterViewServices(services);
        SkipRegisteredLoader(services, "CWarpItem", CCoreServices::WarpLoader);
        SkipRegisteredLoader(services, "CSpwItem", CCoreServices::SpwLoader);
        SkipRegisteredLoader(services, "CZoneItem", CCoreServices::ZoneLoader);
        SkipRegisteredLoader(services, "CViewItem", CCoreServices::ViewLoader);
        m_previousApi = CScriptManager::GetApi();
        CScriptManager::SetApi(GetScriptApiTable());
        DSoundOutput::SetMode(output, Rate);
        DSoundOutput::SetMasterGain(1.0f);
    }
    ~LevelSoundsEndToEndTest() override
    {
        // The panorama's camera is the class's: the views turned it, the next test starts ahead.
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
        CWarpItem::GetTargetView().SetRotation(CTransform::Root, CQuaternion());
        CWarpItem::ReleaseFaces();
        CScriptManager::SetApi(m_previousApi);
    }
    void TearDown() override
    {
        frameCore->Destroy();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    void SetUp() override
    {
        Set("bUse32BitsScreen", "1");
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Pano.scp", PanoScript);
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga",
                  FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
        std::vector<SprConv::WorldFrame> frames(1);
        frames[0].faces[5] = SprConv::FacePart{{8, 8, std::vector<std::uint32_t>(64, 0xFF808080)}, 28, 28};
        Store("Spw\\guard.spw", Text(SprConv::BuildWorld(FaceSide, frames)));
        // Three seconds of wind, longer than the test, so that a restart would show.
        std::vector<std::int16_t> wind(3 * Rate);
        for (std::size_t i = 0; i < wind.size(); ++i)
            wind[i] = std::int16_t(i % 2 == 0 ? WindSwing : -WindSwing);
        Store("Snd\\Wind.wav", Text(WaveFile(wind, 1, Rate)));
        Store("Snd\\Hum.wav", Text(WaveFile(std::vector<std::int16_t>(Rate, HumLevel), 1, Rate)));
        LevelPack::Level level;
        std::string error;
        ASSERT_TRUE(LevelPack::ParseDescription(Description, level, error)) << error;
        Store("Lvl\\manor.lvl", Text(LevelPack::WriteLevel(level)));

        ASSERT_NO_FATAL_FAILURE(StartCore({7, 8, 9}));
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        Pass();
        ASSERT_EQ(frameCore->GetLevels().count("Manor"), 1u) << Log();
        // The guard stands 100 to the right of the panorama's centre (its decor has no ".db" scene).
        frameCore->GetLevels().at("Manor")->GetDecors().at("Hall")->LoadFrames(
            FrameScene({FrameNode("gur", {100.0f, 0.0f, 0.0f}), FrameNode("gurd", {100.0f, 0.0f, 0.0f})}));
        frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
        MoveMouseTo(320, 240);
        ASSERT_TRUE(PassUntilScene("Landing")) << Log();
    }

    // 20 ms of output, then a pass; what the output carried. A free-running mixer drops what
    // it mixes: nothing is heard, 20 ms of real time pass.
    Heard Pass()
    {
        if (m_output == DSoundOutput::Mode::FreeRunning) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ItemEndToEndFolder::Pass();
            return {};
        }
        std::vector<std::int16_t> out(2 * PassFrames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), PassFrames));
        ItemEndToEndFolder::Pass();
        return Listen(out);
    }
    // What the output carries after a few passes, the gains settled.
    Heard Settled()
    {
        for (int i = 0; i < 4; ++i)
            Pass();
        return Pass();
    }
    bool PassUntilScene(const char* name)
    {
        return ItemEndToEndFolder::PassUntilScene(name, [this] { Pass(); });
    }
    void Click()
    {
        SetLeftButton(true);
        Pass();
        SetLeftButton(false);
        Pass();
    }

    CSoundManagerEx* HallBank() const
    {
        CDecor* decor = frameCore->GetCurDecorPtr();
        return decor && std::string(decor->GetName()) == "Hall" ? decor->GetSoundBank() : nullptr;
    }
    IDirectSoundBuffer* WindBuffer() const
    {
        CSoundManagerEx* bank = HallBank();
        if (!bank || !bank->HasSound("snd\\wind.wav"))
            return nullptr;
        for (int slot : bank->GetSounds().at("snd\\wind.wav")->GetRecord().slots)
            if (IDirectSoundBuffer* buffer = slot >= 0 ? g_soundLibrary.GetInstanceBuffer(slot) : nullptr)
                return buffer;
        return nullptr;
    }
    // The wind buffer's play cursor in bytes, -1 without one.
    long WindCursor() const
    {
        IDirectSoundBuffer* buffer = WindBuffer();
        DWORD play = 0;
        DWORD write = 0;
        if (!buffer || buffer->GetCurrentPosition(&play, &write) != DS_OK)
            return -1;
        return long(play);
    }
    // The wind's gain as its buffer's volume gives it.
    double WindGain() const
    {
        IDirectSoundBuffer* buffer = WindBuffer();
        LONG volume = 1;
        if (!buffer || buffer->GetVolume(&volume) != DS_OK)
            return -1.0;
        return std::pow(10.0, double(volume) / 2000.0);
    }
    DWORD CentrePixel() const { return BackBufferPixel(320, 240) & 0xFFFFFF; }

    DSoundOutput::Mode m_output;
    std::span<const ScriptApiEntry> m_previousApi;
};

class LevelSoundsOnTheMixerThreadTest : public LevelSoundsEndToEndTest {
protected:
    LevelSoundsOnTheMixerThreadTest() : LevelSoundsEndToEndTest(DSoundOutput::Mode::FreeRunning) {}
};

TEST_F(LevelSoundsEndToEndTest, TheHallBlowsItsWindAndTheGuardHumsOnHisSideOfTheView)
{
    Heard heard = Settled();
    EXPECT_EQ(CentrePixel(), FaceColors[1].Rgb()) << "the script's view looks at the back face";
    EXPECT_NEAR(heard.windLeft, WindSwing, WindSwing * 0.02);
    EXPECT_NEAR(heard.windRight, WindSwing, WindSwing * 0.02);
    // Facing the back, the guard on the right of the centre is on the listener's left.
    EXPECT_GT(heard.humLeft, 500.0);
    EXPECT_GT(heard.humLeft, heard.humRight + 500.0) << heard.humLeft << " " << heard.humRight;

    ASSERT_TRUE(frameCore->GetCurScenePtr()->View("Front", false));
    heard = Settled();
    EXPECT_EQ(CentrePixel(), FaceColors[0].Rgb()) << "turned to the front face";
    EXPECT_GT(heard.humRight, heard.humLeft + 500.0) << heard.humLeft << " " << heard.humRight;
    EXPECT_NEAR(heard.windLeft, WindSwing, WindSwing * 0.02);
    EXPECT_EQ(Log().find("introuvable"), std::string::npos) << Log();
}

TEST_F(LevelSoundsEndToEndTest, TheSecondSceneDrivesTheSharedWindAndTheDecorTakesItBack)
{
    ASSERT_NEAR(Settled().windLeft, WindSwing, WindSwing * 0.02);
    ASSERT_TRUE(frameCore->GetCurScenePtr()->View("Front", false));
    Pass();
    std::vector<long> cursors{WindCursor()};

    // The door ahead leads to the stairs, whose own set names the wind at half volume.
    Click();
    ASSERT_TRUE(PassUntilScene("Stairs")) << Log();
    cursors.push_back(WindCursor());
    Heard heard = Settled();
    const double half = WindGain();
    EXPECT_LT(half, 0.9);
    EXPECT_GT(half, 0.0);
    EXPECT_NEAR(heard.windLeft, WindSwing * half, WindSwing * 0.02);
    EXPECT_NEAR(heard.windRight, WindSwing * half, WindSwing * 0.02);
    cursors.push_back(WindCursor());

    // Back on the landing the decor's set drives it again, never restarted, at the volume the
    // stairs left it: a set gives a sound it did not make back as it is.
    Click();
    ASSERT_TRUE(PassUntilScene("Landing")) << Log();
    cursors.push_back(WindCursor());
    heard = Settled();
    EXPECT_NEAR(WindGain(), half, 0.01);
    EXPECT_NEAR(heard.windLeft, WindSwing * half, WindSwing * 0.02);
    cursors.push_back(WindCursor());
    for (std::size_t i = 1; i < cursors.size(); ++i)
        EXPECT_GT(cursors[i], cursors[i - 1]) << testing::PrintToString(cursors);

    // Leaving the hall stops the wind.
    frameCore->PostSetCurLevel("Manor", "Cellar", "Vault", "");
    ASSERT_TRUE(PassUntilScene("Vault")) << Log();
    heard = Settled();
    EXPECT_LT(heard.windLeft, 1.0);
    EXPECT_LT(heard.windRight, 1.0);
    EXPECT_EQ(Log().find("introuvable"), std::string::npos) << Log();
}

// The mixer's thread plays the wind and the hum while the passes turn the view, which pans the
// hum, and change scenes, which set the wind's gain.
TEST_F(LevelSoundsOnTheMixerThreadTest, TheWindAndTheHumPlayOnThroughTheViewsAndScenes)
{
    Settled();
    const long start = WindCursor();
    ASSERT_GE(start, 0) << Log();
    Settled();
    EXPECT_NE(WindCursor(), start) << "the mixer's thread plays the wind";

    ASSERT_TRUE(frameCore->GetCurScenePtr()->View("Front", false));
    Settled();
    EXPECT_EQ(CentrePixel(), FaceColors[0].Rgb()) << "turned to the front face";

    Click();
    ASSERT_TRUE(PassUntilScene("Stairs")) << Log();
    Settled();
    const double half = WindGain();
    EXPECT_LT(half, 0.9);
    EXPECT_GT(half, 0.0);
    const long stairs = WindCursor();
    Settled();
    EXPECT_NE(WindCursor(), stairs) << "the wind plays on at the stairs' volume";

    // The landing's set gives back the wind it did not make as the stairs left it.
    Click();
    ASSERT_TRUE(PassUntilScene("Landing")) << Log();
    Settled();
    EXPECT_NEAR(WindGain(), half, 0.01);
    EXPECT_EQ(Log().find("introuvable"), std::string::npos) << Log();
}

} // namespace
