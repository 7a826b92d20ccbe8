// The core's side of sound: the sound system started by CCore::Create with the core's own
// bank, the registry of banks with its category volumes and its stop, the banks of the
// interfaces and the decors, dialogue lines, and the main road from the scripts' view: the
// core's bank driven as the sound script functions drive it, heard by the interface script's
// SoundNotify and in the mixed output.

#include "InterfaceDoubles.h"
#include "core/CoreFolder.h"
#include "sound/SoundFiles.h"

#include "apcenc/ApcEncoder.h"
#include "bfpack/BigFileWriter.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "platform/dsound/SoundOutput.h"
#include "sound/Adpcm.h"
#include "sound/Sound.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "strtab/StringTableWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

// At this rate 441 frames are 20 ms and 1102 frames are about 50 ms, the lengths used throughout
// the tests.
constexpr DWORD Rate = 22050;
constexpr std::int16_t Loudness = 8000;

// Every sample has the same level, so the peak of any stretch of output shows the volume applied,
// wherever the stretch begins.
std::vector<std::int16_t> Flat(std::size_t frames) { return std::vector<std::int16_t>(frames, Loudness); }

// Steps the output by this many frames and returns what was mixed, two samples for each frame. In
// stepped mode sound moves on only here; the game clock is separate, and a test that needs both
// has to move both.
std::vector<std::int16_t> Mix(std::size_t frames)
{
    std::vector<std::int16_t> out(2 * frames);
    EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
    return out;
}

int Peak(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    // Widened to int, the lowest sample, -32768, has a positive counterpart.
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

// The library volume of a sound's first buffer, in hundredths of a decibel.
LONG BufferVolume(const CSoundManagerEx& bank, const char* name)
{
    // A negative slot holds no instance and is passed over; the first slot that has a buffer gives
    // the answer. A name that is not in the bank throws from at.
    for (int slot : bank.GetSounds().at(name)->GetRecord().slots)
        if (IDirectSoundBuffer* buffer = slot >= 0 ? g_soundLibrary.GetInstanceBuffer(slot) : nullptr) {
            // DirectSound volumes run from -10000 to 0, so 1 cannot be mistaken for a volume that
            // was read. The same value is returned when there is no buffer.
            LONG volume = 1;
            EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
            return volume;
        }
    ADD_FAILURE() << "no buffer for " << name;
    return 1;
}

// Seconds of the game clock, moved by the test.
double g_seconds = 0.0;
// Stands in for the core's clock, so game time moves only when a test changes g_seconds.
double FakeClock() { return g_seconds; }

// Runs a core over stepped sound output and a clock moved by hand. Both belong to the whole
// program, as do the volume factors and the usable devices, so SetUp puts them into a known state
// and TearDown restores them for the next test.
class CoreSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, Rate);
        DSoundOutput::SetMasterGain(1.0f);
        // The setter returns the clock it replaces, which TearDown needs.
        m_previousClock = CCore::SetClockFunction(FakeClock);
        g_seconds = 100.0;
    }
    void TearDown() override
    {
        // The folder, a member, is destroyed only after TearDown, so the static instance is
        // cleared while the core still exists.
        CCore::SetInstance(nullptr);
        // These factors are static in CSound and outlive the core. Without this, a test that sets
        // the ambiance to 50 would leave the ambient sounds of later tests at half volume.
        for (auto setter :
             {&CSound::SetSfxFactor, &CSound::SetVoiceFactor, &CSound::SetAmbientFactor, &CSound::SetSfx3dFactor})
            setter(1.0f);
        CCore::SetClockFunction(m_previousClock);
        // Only the test of a failing start turns the devices off, but they are turned on again
        // after every test.
        DSoundOutput::SetDeviceUsable(0, true);
        DSoundOutput::SetDeviceUsable(1, true);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    // A created core over the folder's data, with a WAV of 50 ms and a voice.
    TestCore& Created()
    {
        const std::vector<std::uint8_t> texts =
            WriteStringTable({{1, "Bonjour", ""}, {2, "Salut", "snd\\voice.wav"}, {3, "Rien", "snd\\absent.wav"}});
        folder.root.Write("Datas/CMN/CMN/Txt/Fendral.bin", std::string(texts.begin(), texts.end()));
        const Bytes beep = WaveFile(Flat(1102), 1, Rate);
        folder.root.Write("Datas/CMN/CMN/snd/beep.wav", std::string(beep.begin(), beep.end()));
        folder.root.Write("Datas/CMN/CMN/snd/voice.wav", std::string(beep.begin(), beep.end()));
        TestCore& core = folder.MakeCore();
        // An EXPECT is used because GoogleTest's ASSERT can only stand in a function returning
        // void. A test therefore goes on even with a core that could not be created.
        EXPECT_TRUE(folder.Create()) << folder.Log();
        return core;
    }

    CoreFolder folder;
    CCore::ClockFunction m_previousClock = nullptr;
};

TEST_F(CoreSoundTest, CreateStartsTheSoundSystemAndTheCoresBank)
{
    TestCore& core = Created();
    ASSERT_NE(core.GetSoundBank(), nullptr);
    EXPECT_TRUE(core.IsSoundManagerRegistered(core.GetSoundBank()));
    EXPECT_TRUE(g_soundLibrary.IsDeviceOpen());
    EXPECT_EQ(g_soundLibrary.GetFlags(), CSoundManager::OpenMode);
    // Destroy takes the core's own bank out of the registry as well as deleting it, and closes the
    // device.
    core.Destroy();
    EXPECT_EQ(core.GetSoundBank(), nullptr);
    EXPECT_EQ(core.GetSoundManagerCount(), 0u);
    EXPECT_FALSE(g_soundLibrary.IsDeviceOpen());
}

TEST_F(CoreSoundTest, ASoundSystemThatCannotStartFailsCreate)
{
    // Both devices are turned off, so the sound system has no second one to turn to.
    DSoundOutput::SetDeviceUsable(0, false);
    DSoundOutput::SetDeviceUsable(1, false);
    folder.MakeCore();
    EXPECT_FALSE(folder.Create());
    const std::string log = folder.Log();
    EXPECT_NE(log.find("Erreur donné par CSoundManager::GetDevice(0)"), std::string::npos) << log;
    EXPECT_NE(log.find("Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n"),
              std::string::npos)
        << log;
    // A Create that fails here leaves no bank behind.
    EXPECT_EQ(folder.core->GetSoundBank(), nullptr);
}

TEST_F(CoreSoundTest, RegistryFansOutTheCategoryVolumesAndTheStop)
{
    TestCore& core = Created();
    CSoundManagerEx& own = *core.GetSoundBank();
    CSoundManagerEx other;
    EXPECT_TRUE(core.RegisterSoundManager(&other));
    // Registering a bank a second time also answers true but adds nothing: the count is 2, the
    // core's own bank and this one.
    EXPECT_TRUE(core.RegisterSoundManager(&other));
    EXPECT_EQ(core.GetSoundManagerCount(), 2u);
    for (CSoundManagerEx* bank : {&own, &other}) {
        ASSERT_TRUE(bank->CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
        ASSERT_TRUE(bank->PlaySound("beep", -1, true));
    }

    core.SetVolumeSfx(50.0f);
    // The volume is read from the library's buffers of both banks while they play, so the change
    // has reached sounds already started.
    for (CSoundManagerEx* bank : {&own, &other})
        EXPECT_EQ(BufferVolume(*bank, "beep"), CSoundLibrary::ToDecibels(0, 100, 50));
    core.SetVolumeVoice(20.0f);
    core.SetVolumeAmbient(30.0f);
    core.SetVolumeSfx3d(40.0f);
    EXPECT_FLOAT_EQ(other.GetVoiceVolume(), 20.0f);
    EXPECT_FLOAT_EQ(other.GetAmbientVolume(), 30.0f);
    EXPECT_FLOAT_EQ(other.GetSfx3dVolume(), 40.0f);

    EXPECT_TRUE(core.StopAllSoundManagers());
    EXPECT_FALSE(own.IsSndPlaying("beep"));
    EXPECT_FALSE(other.IsSndPlaying("beep"));

    // This bank is a local variable, so it has to leave the registry before it goes out of scope.
    // A second removal finds nothing, answers false and writes to the log.
    EXPECT_TRUE(core.UnRegisterSoundManager(&other));
    EXPECT_FALSE(core.UnRegisterSoundManager(&other));
    EXPECT_NE(folder.Log().find("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n"),
              std::string::npos);
    EXPECT_EQ(core.GetSoundManagerCount(), 1u);
}

TEST_F(CoreSoundTest, BuildingTheMenuScreenStopsEveryBanksSoundsFirst)
{
    TestCore& core = Created();
    CSoundManagerEx& own = *core.GetSoundBank();
    CSoundManagerEx other;
    ASSERT_TRUE(core.RegisterSoundManager(&other));
    // The sound plays in both banks, so a stop that reached only the core's own would be noticed.
    for (CSoundManagerEx* bank : {&own, &other}) {
        ASSERT_TRUE(bank->CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
        ASSERT_TRUE(bank->PlaySound("beep", -1, true));
    }
    // No menu screen can be made here: the stop comes before that all the same.
    EXPECT_FALSE(core.BuildMenuScreen());
    EXPECT_FALSE(own.IsSndPlaying("beep"));
    EXPECT_FALSE(other.IsSndPlaying("beep"));
    // The registry must not keep the address of a local bank after the test.
    EXPECT_TRUE(core.UnRegisterSoundManager(&other));
}

TEST_F(CoreSoundTest, InterfacesAndDecorsOwnRegisteredBanks)
{
    FillServiceSlots();
    folder.root.Write("Datas/CMN/CMN/Scp/Other.scp", RecordingScript("OTHER"));
    TestCore& core = Created();
    // An interface's bank tells its script, and goes with it.
    {
        CInterface other(640, 480);
        ASSERT_TRUE(other.Create("Scp\\Other.scp"));
        CSoundManagerEx* bank = other.GetSoundBank();
        ASSERT_NE(bank, nullptr);
        EXPECT_TRUE(core.IsSoundManagerRegistered(bank));
        // The bank is tied to the interface's own script, which is how the end of a sound reaches
        // that script's SoundNotify.
        EXPECT_EQ(bank->GetNotifyScript(), other.GetScriptHandle());
        EXPECT_NE(bank->GetNotifyScript(), CSoundManagerEx::NoScript);
        // The time given to the interface is handed on to its bank unchanged as the clock for
        // fades.
        other.Update(5000);
        EXPECT_EQ(bank->GetFadeClock(), 5000);
        other.Destroy();
        EXPECT_EQ(other.GetSoundBank(), nullptr);
        // The bank is gone by now; its address is only compared and never followed.
        EXPECT_FALSE(core.IsSoundManagerRegistered(bank));
    }
    // A decor's bank lives while the decor is active, known to the current interface.
    CDecor decor;
    decor.Init(nullptr, "Hall");
    decor.Activate();
    CSoundManagerEx* bank = decor.GetSoundBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(core.IsSoundManagerRegistered(bank));
    // The interface is given the place where the decor keeps its bank, not the bank, since a
    // second activation puts another bank there.
    EXPECT_EQ(core.GetCurInterface()->GetDecorSoundBank(), decor.GetSoundBankPlace());
    ASSERT_TRUE(bank->CreateSound("drip", "snd\\beep.wav", Ambient, false, true));
    ASSERT_TRUE(bank->PlaySound("drip", -1, false));
    // The entry is made by hand; the last check of this test shows that the list outlives the
    // bank.
    decor.GetLoadedSounds()["drip"] = "drip";
    // One second after the start at 100, so the fade clock has a new time to take over.
    g_seconds = 101.0;
    decor.UpdateClock();
    EXPECT_EQ(bank->GetFadeClock(), static_cast<std::int32_t>(core.GetGameTime()));
    // A second activation replaces the bank: the core's and the decor's stay registered.
    EXPECT_EQ(core.GetSoundManagerCount(), 2u);
    decor.Activate();
    EXPECT_EQ(core.GetSoundManagerCount(), 2u);
    // The variable bank still points to the replaced bank, so the new one is asked for again. It
    // is empty: drip went with the old bank.
    EXPECT_FALSE(decor.GetSoundBank()->HasSound("drip"));
    decor.Deactivate();
    EXPECT_EQ(decor.GetSoundBank(), nullptr);
    EXPECT_EQ(core.GetSoundManagerCount(), 1u);
    EXPECT_EQ(core.GetCurInterface()->GetDecorSoundBank(), nullptr);
    EXPECT_EQ(decor.GetLoadedSounds().size(), 1u);
}

TEST_F(CoreSoundTest, AnInterfaceReloadedWhileItsBankTellsOfASoundRetiresTheBank)
{
    // Reloading runs the script's text again, and "Heard or 0" keeps the count across that instead
    // of starting over.
    folder.root.Write("Datas/CMN/CMN/Scp/Reloading.scp",
                      "RELOADING = {}\nHeard = Heard or 0\nfunction RELOADING.SoundNotify(name, first, second, value)\n"
                      "  Heard = Heard + 1\n  ReloadInterface()\nend\n");
    TestCore& core = Created();
    lua_State* state = core.GetScriptManager().GetLuaState();
    lua_register(state, "ReloadInterface", ReloadFromScript);
    CInterface reloading(640, 480);
    // The function that the script calls finds the interface to reload through this global.
    g_reloaded = &reloading;
    ASSERT_TRUE(reloading.Create("Scp\\Reloading.scp"));
    CSoundManagerEx* bank = reloading.GetSoundBank();
    ASSERT_TRUE(bank->CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
    ASSERT_TRUE(bank->PlaySound("beep", 1, false));
    // The end of the sound reaches the script from the bank's update inside the interface's:
    // the bank goes once that update is over, and the new one is registered in its place.
    double heard = 0;
    // The sound lasts about 50 ms, so its end falls in the third step of 20 ms. Twelve steps leave
    // ample room, and the loop stops at the first notice.
    for (int i = 0; i < 12 && heard == 0; ++i) {
        // The output and the game clock move on by the same 20 ms before the update, which then
        // sees the sound as ended.
        Mix(441);
        g_seconds += 0.02;
        reloading.Update(core.GetGameTime());
        lua_getglobal(state, "Heard");
        heard = lua_tonumber(state, -1);
        lua_pop(state, 1);
    }
    // Exactly one notice arrives, and no retired object is left waiting, so the old bank has been
    // deleted. The count of 2 is the core's bank and the new one.
    EXPECT_EQ(heard, 1.0);
    EXPECT_EQ(core.GetRetiredObjects().GetCount(), 0u);
    ASSERT_NE(reloading.GetSoundBank(), nullptr);
    EXPECT_TRUE(core.IsSoundManagerRegistered(reloading.GetSoundBank()));
    EXPECT_EQ(core.GetSoundManagerCount(), 2u);
    // The global is cleared before the interface it points to goes out of scope.
    g_reloaded = nullptr;
}

TEST_F(CoreSoundTest, DialogueLinesSpeakThroughTheBankTheyAreGiven)
{
    TestCore& core = Created();
    CInterface& ui = *core.GetMainInterface();
    CSoundManagerEx& bank = *core.GetSoundBank();
    ASSERT_TRUE(ui.PlayDialog("", 0, 2, nullptr, &bank)) << folder.Log();
    // The sound of a dialogue line is named after the line's number.
    EXPECT_EQ(ui.GetDialogSoundName(), "2");
    EXPECT_TRUE(bank.IsSndPlaying("2"));
    EXPECT_EQ(bank.GetSounds().at("2")->GetCategory(), Voice);
    EXPECT_TRUE(ui.IsModal());

    struct Case {
        std::int32_t line;
        CSoundManagerEx* bank;
        const char* message;
    };
    const Case cases[] = {
        {9, &bank, "Error ( CInterface \\ PlayDialog ) : Invalide handle (9) !"},
        {1, nullptr, "Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de 1 invalide !"},
        {3, &bank, "Erreur ( CInterface \\ PlayDialog ) : Erreur création son snd\\absent.wav pour réplique 3 !"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ui.PlayDialog("", 0, c.line, nullptr, c.bank));
        EXPECT_NE(folder.Log().find(c.message), std::string::npos) << c.message;
    }
    EXPECT_EQ(bank.GetSounds().size(), 1u);
}

// The interface script records what SoundNotify tells it.
const char* const SoundInterfaceScript = R"(INTERFACE = {}
Events = {}
function INTERFACE.Initialize() end
function INTERFACE.SoundNotify(name, first, second, value)
  table.insert(Events, name .. '|' .. first .. '|' .. second .. '|' .. value)
end
)";

TEST_F(CoreSoundTest, MainRoadFromTheCoresBankToTheScriptAndTheOutput)
{
    FillServiceSlots();
    // The sounds come from an archive through the manifest: a WAV, an APC stream, and the
    // Ogg file a missing WAV gives way to.
    ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk);
    const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
    CBigFileWriter writer;
    // The scripts are cut at strlen, so no closing zero goes into the archive. There is no
    // snd\door.wav, only the Ogg file of that name.
    const std::pair<const char*, Bytes> members[] = {
        {"Scp\\Global.scp", Bytes(GlobalScriptText, GlobalScriptText + std::strlen(GlobalScriptText))},
        {"Scp\\Interface.scp", Bytes(SoundInterfaceScript, SoundInterfaceScript + std::strlen(SoundInterfaceScript))},
        {"Txt\\Fendral.bin", texts},
        {"snd\\beep.wav", WaveFile(Flat(1102), 1, Rate)},
        {"snd\\music.apc", EncodeApc(Flat(3 * Rate), Rate, false)},
        {"ogg\\door.ogg", VorbisFile(Tone(Rate, 1), 1, Rate)},
    };
    std::string manifest = "SetGameVersion(1.0.0)\nAddBigFile(\"cmn_cmn.bf\",0,1)\n";
    // Each file goes into the archive and into the manifest under the same name, which ties the
    // two together.
    for (const auto& [name, bytes] : members) {
        writer.AddFile(name, bytes, CBigFileWriter::Storage::Compressed);
        manifest += std::string("AddFile(\"") + name + "\",0,1)\n";
    }
    // Writing an empty file first creates the folders, so that Save can put the archive in its
    // place.
    folder.root.Write("Install/cd1/cmn_cmn.bf", "");
    ASSERT_TRUE(writer.Save(folder.root.Path() + "/Install/cd1/cmn_cmn.bf"));
    folder.root.Write("Install/CMN/CMN/INS/Install.ins", manifest);
    folder.Set("DEVMODE", "0");
    folder.Set("PATH", (folder.root.Path() + "/Install").c_str(), "INSTALL");
    TestCore& core = folder.MakeCore();
    // The path is kept in a variable because info holds only a pointer to its characters, which
    // have to last until Create has run.
    std::string dataPath = folder.DataFolder();
    CCoreCreateInfo info;
    info.developmentDataPath = dataPath.c_str();
    info.mainInterface = new CInterface(640, 480);
    info.textDatabase = "Txt\\Fendral.bin";
    info.fontCount = 1;
    info.fonts = &folder.font;
    ASSERT_TRUE(core.Create(&info)) << folder.Log();
    CSoundManagerEx& bank = *core.GetSoundBank();
    // One frame: 20 ms of sound mixed, then the core's render step.
    auto frame = [&] {
        // The sound is mixed and the clock moved before Render, so the core sees a sound that
        // ended within these 20 ms in the same frame.
        std::vector<std::int16_t> out = Mix(441);
        g_seconds += 0.02;
        core.Render();
        return Peak(out);
    };

    // PlaySnd with a count of 3: two repeats, then the end, each heard in the output.
    ASSERT_TRUE(bank.CreateSound("beep", "snd\\beep.wav", Sfx, true, true)) << folder.Log();
    // Three plays of 50 ms take 150 ms, and the twelve frames below cover 240 ms. The script hears
    // two notices with 1 in second place for the repeats, then one with 0 there for the end.
    ASSERT_TRUE(bank.PlaySound("beep", 3, false));
    int loudest = 0;
    for (int i = 0; i < 12; ++i)
        loudest = std::max(loudest, frame());
    // The samples have a level of 8000, so a peak above 7000 means that the sound is played at
    // nearly full volume.
    EXPECT_GT(loudest, 7000);
    EXPECT_EQ(TakeScriptEvents(core.GetScriptManager()),
              (std::vector<std::string>{"beep|1|0|0", "beep|1|0|0", "beep|0|1|0"}));
    // Having ended, the sound is no longer in the bank.
    EXPECT_FALSE(bank.HasSound("beep"));
    EXPECT_LT(frame(), 10);

    // A stream that fades in over 200 ms, halved by the ambiance volume, then stopped.
    ASSERT_TRUE(bank.CreateStream("music", "snd\\music.apc", Ambient, false));
    // The fade lasts ten frames. The first frame covers only its first 20 ms and stays below half,
    // while the one measured as full comes after fifteen frames, or 300 ms. The stream is three
    // seconds long and does not end during the test.
    ASSERT_TRUE(bank.FadeInSound("music", 200, 0, 100, -1)) << folder.Log();
    const int first = frame();
    for (int i = 0; i < 14; ++i)
        frame();
    const int full = frame();
    EXPECT_LT(first, full / 2);
    EXPECT_GT(full, 7000);
    core.SetVolumeAmbient(50.0f);
    // One frame passes unmeasured after the change of volume, so the next one is mixed wholly at
    // the new level.
    frame();
    const int half = frame();
    // With a full level of 8000, 4040 is expected, and full / 50 allows 160 either way.
    EXPECT_NEAR(half, full * 50 / 99, full / 50);
    ASSERT_TRUE(bank.StopSound("music"));
    EXPECT_LT(frame(), 10);
    // A stop is told with 2 as the last value, where the beep that ended by itself gave 0.
    EXPECT_EQ(TakeScriptEvents(core.GetScriptManager()), (std::vector<std::string>{"music|0|1|2"}));

    // A missing WAV plays its Ogg file, from the archive too.
    ASSERT_TRUE(bank.CreateSound("door", "snd\\door.wav", Sfx, false, true)) << folder.Log();
    ASSERT_TRUE(bank.PlaySound("door", 1, false));
    // The limit only has to tell sound from silence, which stays below 10 in the checks above.
    EXPECT_GT(frame(), 1000);
}

} // namespace
