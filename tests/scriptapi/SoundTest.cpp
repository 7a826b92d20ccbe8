// The sound, video and sequence family through the real host: named sounds of the core's bank
// on the stepped output, each bound refused before the bank is asked, the category volumes
// heard in the mix, the menu screen's sounds, the queued movie and the replay of a recording.

#include "ScriptCore.h"

#include "base/ByteWriter.h"
#include "core/CoreCommand.h"
#include "core/InputRecorder.h"
#include "core/ui/MenuBase.h"
#include "platform/dsound/SoundOutput.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "MonoWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A tenth of a second at this rate is 2205 frames, the default step of Peak. The wave written in
// SetUp is made with the same constant, so a change here moves the output and the test sound
// together and leaves Peak's default behind.
constexpr DWORD Rate = 22050;

// The core's sound library mixes on demand: set before the core starts it.
struct SteppedOutput {
    SteppedOutput()
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, Rate);
        DSoundOutput::SetMasterGain(1.0f);
    }
    // Runs after the core is gone, because bases are destroyed in reverse order, so the device
    // mode comes back once nothing of this test's core is left to use the stepped one.
    ~SteppedOutput() { DSoundOutput::SetMode(DSoundOutput::Mode::Device); }
};

// The menu screen as the video and the scripts drive its sounds.
class RecordingMenu : public CMenuBase {
public:
    // Of the overrides, the two sound calls below leave a trace in g_calls; the rest are inert
    // answers that make the class concrete.
    bool Create(const char*, const char*, const char*, float) override { return true; }
    void PauseSound(const char* name) override { g_calls.push_back(std::string("PauseSound ") + name); }
    void ResumeSound(const char* name) override { g_calls.push_back(std::string("ResumeSound ") + name); }
    void Update(std::uint32_t) override {}
    void Draw() override {}
    void Refresh() override {}
    void ReCreate() override {}
    bool PlayAnimSprite(const char*, const char*, std::int32_t) override { return false; }
    std::int32_t StopAnimSprite(const char*) override { return -1; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
};

// The order of the bases matters: SteppedOutput is constructed before ScriptCore, so the output
// mode is already set when the core comes up. Swapping them would start the core's sound library
// in the mode set before.
class SoundFunctions : public SteppedOutput, public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        // The core is built in a base constructor, where a fatal assertion cannot be used, so its
        // outcome is checked here and the log is shown on failure.
        ASSERT_TRUE(created) << TakeLog();
        ASSERT_NE(core->GetSoundBank(), nullptr);
        root.Write("Datas/CMN/CMN/Snd/beep.wav", MonoWave(Rate, Rate, 8000));
    }
    void TearDown() override
    {
        // The factors are static to CSound and outlive the core. Without this reset the 50 or 0
        // that a test sets would still scale the mix of the next test in the process.
        for (auto setter :
             {&CSound::SetSfxFactor, &CSound::SetVoiceFactor, &CSound::SetAmbientFactor, &CSound::SetSfx3dFactor})
            setter(1.0f);
    }

    // Dereferences without a check, since SetUp has already stopped the test if there is no bank.
    CSoundManagerEx& Bank() { return *core->GetSoundBank(); }

    // Runs the rows in order on the same core, so a row sees what the earlier ones did: the same
    // CreateSnd twice gives 0, then -1. A mismatch is reported with its snippet and the remaining
    // rows still run.
    void Check(const std::vector<std::pair<const char*, const char*>>& cases)
    {
        for (const auto& [body, expected] : cases)
            EXPECT_EQ(RunLua(body), expected) << body;
    }

    // The loudest sample of the next frames of the mix.
    static int Peak(std::size_t frames = 2205)
    {
        // Two interleaved samples per frame: 2205 frames need 4410 values.
        std::vector<std::int16_t> out(2 * frames);
        // Stepping moves the mix forward, so two calls in a row measure two successive stretches
        // of sound. The check is non-fatal because a fatal one cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        int peak = 0;
        // Widened to int before the absolute value, as -32768 has no positive counterpart in 16
        // bits.
        for (std::int16_t sample : out)
            peak = std::max(peak, std::abs(int(sample)));
        return peak;
    }
};

//-- Named sounds

TEST_F(SoundFunctions, CreationsCheckTheirFlagsAndCategories)
{
    // The path is unescaped twice: four backslashes here are two in the Lua source and one in the
    // string the function receives. The rows fix the accepted values: the flag is 0 or 1, and
    // category 3 passes for CreateSnd but not for CreateStream.
    Check({{"return CreateSnd('beep', 'Snd\\\\beep.wav', 0, 0)", "0"},
           {"return CreateSnd('beep', 'Snd\\\\beep.wav', 0, 0)", "-1"},
           {"return CreateSnd('b3', 'Snd\\\\beep.wav', 1, 3)", "0"},
           {"return CreateSnd('b4', 'Snd\\\\beep.wav', 0, 4)", "-1"},
           {"return CreateSnd('b5', 'Snd\\\\beep.wav', 2, 0)", "-1"},
           {"return CreateSnd('b6', 'Snd\\\\beep.wav', 0, -1)", "-1"},
           {"return CreateSnd('b7', nil, 0, 0)", "-1"},
           {"return CreateSnd(nil, 'Snd\\\\beep.wav', 0, 0)", "-1"},
           {"return CreateStream('s3', 'Snd\\\\beep.wav', 0, 3)", "-1"},
           {"return CreateStream('s4', 'Snd\\\\beep.wav', 2, 0)", "-1"},
           {"return CreateStream(nil, 'Snd\\\\beep.wav', 0, 0)", "-1"}});
    for (const char* name : {"beep", "b3"})
        EXPECT_TRUE(Bank().HasSound(name)) << name;
    for (const char* name : {"b4", "b5", "b6", "b7", "s3", "s4"})
        EXPECT_FALSE(Bank().HasSound(name)) << name;
    // Refused before the bank is asked: it would have said so.
    EXPECT_EQ(TakeLog(), "");

    // A file that is not there, or outside the data folder, is a missing file.
    Check({{"return CreateSnd('b8', 'Snd\\\\absent.wav', 0, 0)", "-1"},
           {"return CreateSnd('b9', '..\\\\..\\\\Bin\\\\config.ini', 0, 0)", "-1"}});
    EXPECT_FALSE(Bank().HasSound("b9"));
    // Drops whatever the two failed creations logged, so that the exact comparison below sees the
    // stream's line alone.
    TakeLog();
    EXPECT_EQ(RunLua("return CreateStream('s5', '', 0, 0)"), "-1");
    EXPECT_EQ(TakeLog(), "Erreur( CSoundManagerEx \\ CreateStream ) : Argument invalide !\n");
    // A missing argument is not a refused one: it raises a Lua error, where nil in the rows above
    // gives -1.
    EXPECT_EQ(RunLua("return CreateSnd('b10', 'Snd\\\\beep.wav', 0)"), "error: error in function 'CreateSnd'.");
}

// Each bound refused leaves the bank unasked; the same call within its bounds reaches the bank,
// which reports the name it does not hold.
TEST_F(SoundFunctions, BoundsAreCheckedBeforeTheBankIsAsked)
{
    struct BoundCase {
        const char* body;
        bool asked;
    };
    // Most bounds are tried on both sides: volume 100 is asked and 101 is not, frequency 1 and
    // 44100 are asked while 0 and 44101 are not, and a play count of -1 is asked while -2 is not.
    const BoundCase cases[] = {
        {"PlaySnd('ghost', -2)", false},
        {"PlaySnd('ghost', -1)", true},
        {"PlaySnd('ghost', 3)", true},
        {"SetVolumeSnd('ghost', 101)", false},
        {"SetVolumeSnd('ghost', -1)", false},
        {"SetVolumeSnd('ghost', 100)", true},
        {"SetFrequencySnd('ghost', 0)", false},
        {"SetFrequencySnd('ghost', 44101)", false},
        {"SetFrequencySnd('ghost', -5)", false},
        {"SetFrequencySnd('ghost', 44100)", true},
        {"SetFrequencySnd('ghost', 1)", true},
        {"SetPanSnd('ghost', 101)", false},
        {"SetPanSnd('ghost', -1)", false},
        {"SetPanSnd('ghost', 0)", true},
        {"FadeInSnd('ghost', 500, 101, 20, 1)", false},
        {"FadeInSnd('ghost', 500, 0, 101, 1)", false},
        {"FadeInSnd('ghost', 500, 0, 20, -2)", false},
        {"FadeInSnd('ghost', 500, 0, 20, 1)", true},
        {"FadeOutSnd('ghost', 500, 101, 0)", false},
        {"FadeOutSnd('ghost', 500, 20, -1)", false},
        {"FadeOutSnd('ghost', 500, 20, 0)", true},
        {"PlaySnd3dEntity('ghost', -2, 'gd', 'Idle')", false},
        {"PlaySnd3dEntity('ghost', 1, 'gd', 'Idle')", false}, // no current scene
        {"StopSnd('ghost')", true},
        {"PauseSound('ghost')", true},
        {"ResumeSnd('ghost')", true},
        {"PlaySnd(nil, 1)", false},
        {"StopSnd(nil)", false},
        {"DestroySnd(nil)", false},
        {"SetVolumeSnd(nil, 50)", false},
    };
    for (const BoundCase& c : cases) {
        // Both kinds of row return -1, so the result cannot tell a refused bound from an unknown
        // name. The log can, and taking it in each pass also empties it for the next row.
        EXPECT_EQ(RunLua(std::string("return ") + c.body), "-1") << c.body;
        EXPECT_EQ(!TakeLog().empty(), c.asked) << c.body;
    }
    // The two getters differ for an unknown name: the volume gives -1, but the pan gives 0, which
    // is also a valid pan. A pan of 0 therefore does not show that the sound exists.
    Check({{"return GetVolumeSnd('ghost')", "-1"},
           {"return GetPanSnd('ghost')", "0"},
           {"return GetVolumeSnd(nil)", "-1"},
           {"return GetPanSnd(nil)", "-1"}});
    EXPECT_EQ(RunLua("return PlaySnd('ghost')"), "error: error in function 'PlaySnd'.");
}

TEST_F(SoundFunctions, ASoundPlaysStopsAndTakesItsSettings)
{
    Check({{"return CreateSnd('beep', 'Snd\\\\beep.wav', 0, 0)", "0"}, {"return PlaySnd('beep', -1)", "0"}});
    EXPECT_TRUE(Bank().IsSndPlaying("beep"));
    Check({{"return SetVolumeSnd('beep', 40)", "0"},
           {"return GetVolumeSnd('beep')", "40"},
           {"return SetPanSnd('beep', 30)", "0"},
           {"return GetPanSnd('beep')", "30"},
           {"return SetFrequencySnd('beep', 44100)", "0"},
           {"return PauseSound('beep')", "0"},
           {"return ResumeSnd('beep')", "0"},
           {"return StopSnd('beep')", "0"}});
    // Stopped but still held by the bank, since it was created with the auto-destroy flag at 0;
    // the volume of 40 is still there to be read below.
    EXPECT_FALSE(Bank().IsSndPlaying("beep"));
    // A refused volume changes nothing.
    Check({{"return SetVolumeSnd('beep', 101)", "-1"}, {"return GetVolumeSnd('beep')", "40"}});
    TakeLog();

    // The bank compares the fade's two volumes, with its line.
    EXPECT_EQ(RunLua("return FadeInSnd('beep', 1000, 80, 20, 1)"), "-1");
    // Compared byte for byte, accents included, so saving this source in another encoding would
    // break the match.
    EXPECT_EQ(TakeLog(),
              "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être inférieur au volume final !\n");
    // The refused fade must not have started the sound, which was stopped above.
    EXPECT_FALSE(Bank().IsSndPlaying("beep"));
    // The mirrored rule: a fade out from 20 up to 80 is refused, as the fade in from 80 down to 20
    // was.
    EXPECT_EQ(RunLua("return FadeOutSnd('beep', 1000, 20, 80)"), "-1");
    EXPECT_NE(TakeLog(), "");
    Check({{"return FadeInSnd('beep', 1000, 20, 80, 1)", "0"}, {"return FadeOutSnd('beep', 1000, 80, 20)", "0"}});
    // Starting the fade out does not stop the sound at once, and no step of the output has run
    // since.
    EXPECT_TRUE(Bank().IsSndPlaying("beep"));

    // An auto-destroy sound goes with its stop.
    Check({{"return CreateSnd('once', 'Snd\\\\beep.wav', 1, 1)", "0"},
           {"return PlaySnd('once', 1)", "0"},
           {"return StopSnd('once')", "0"},
           {"return StopSnd('once')", "-1"},
           {"return DestroySnd('beep')", "0"},
           {"return DestroySnd('beep')", "-1"}});
    // The first stop removed this one, which is why the second returned -1. The other sound
    // outlived its stop and needed DestroySnd.
    EXPECT_FALSE(Bank().HasSound("once"));
    EXPECT_FALSE(Bank().HasSound("beep"));
    TakeLog();
}

//-- Category volumes

TEST_F(SoundFunctions, CategoryVolumesAreSetForEveryBankAndHeard)
{
    // The refused 101 and -1 leave the effects volume at 100, the value the last row reads back.
    Check({{"return SetVolumeVoice(50)", "0"},
           {"return GetVolumeVoice()", "50"},
           {"return SetVolumeAmbient(0)", "0"},
           {"return GetVolumeAmbient()", "0"},
           {"return SetVolumeSfx3d(100)", "0"},
           {"return GetVolumeSfx3d()", "100"},
           {"return SetVolumeSfx(101)", "-1"},
           {"return SetVolumeSfx(-1)", "-1"},
           {"return GetVolumeSfx()", "100"}});

    // Half the effects' volume is heard as the sound's own volume at half.
    Check({{"return CreateSnd('beep', 'Snd\\\\beep.wav', 0, 0)", "0"}, {"return PlaySnd('beep', -1)", "0"}});
    // This step is thrown away, so that the next one, the one measured, lies wholly after the
    // change. The same is done after both volume changes below.
    Peak();
    const int full = Peak();
    // With a silent mix the comparisons below would mean nothing, so the test stops here.
    ASSERT_GT(full, 0);
    EXPECT_EQ(RunLua("return SetVolumeSfx(50)"), "0");
    Peak();
    const int halved = Peak();
    // Checked as quieter but not silent rather than as exactly half, so no particular curve from
    // volume to gain is assumed.
    EXPECT_LT(halved, full);
    EXPECT_GT(halved, 0);
    Check({{"return SetVolumeSfx(100)", "0"}, {"return SetVolumeSnd('beep', 50)", "0"}});
    Peak();
    // The effects at 50 with the sound's own volume untouched must peak like the effects at 100
    // with its own at 50.
    EXPECT_EQ(Peak(), halved);
    EXPECT_EQ(RunLua("return StopSnd('beep')"), "0");
}

//-- The menu screen, movies and sequences

TEST_F(SoundFunctions, MenuSoundsNeedTheMenuScreen)
{
    Check({{"return PauseSoundMenu('Music')", "-1"}, {"return ResumeSoundMenu('Music')", "-1"}});
    core->SetMenuScreen(new RecordingMenu);
    // The list is shared by the recording fakes, so it is emptied before the calls that are
    // compared whole.
    g_calls.clear();
    Check({{"return PauseSoundMenu('Music')", "0"},
           {"return ResumeSoundMenu('Music')", "0"},
           {"return PauseSoundMenu(nil)", "-1"}});
    // Two entries for three calls: the nil name was refused before it reached the menu.
    EXPECT_EQ(g_calls, (Calls{"PauseSound Music", "ResumeSound Music"}));
}

// The commands are read from the queue without running a frame, which is why no video is playing
// yet after three accepted calls.
TEST_F(SoundFunctions, StartVideoQueuesThePlayCommand)
{
    Check({{"return StartVideo('Mov\\\\intro.qmv', 'Txt\\\\intro.sub')", "0"},
           {"return StartVideo('Mov\\\\outro.qmv', '')", "0"},
           {"return StartVideo('Mov\\\\outro.qmv', nil)", "0"},
           {"return StartVideo(nil, '')", "-1"},
           {"return IsVideoPlaying()", "0"}});
    Calls commands;
    // Flattens a command to its type followed by its arguments in brackets, so that order, count
    // and empty arguments all show in one comparison.
    for (const CCoreCommand& command : core->GetCommands()) {
        std::string text = std::to_string(command.type);
        for (const std::string& arg : command.args)
            text += " [" + arg + "]";
        commands.push_back(text);
    }
    // Three commands from four calls, as the nil movie queued nothing. A nil subtitle file gives
    // the same command as an empty one.
    EXPECT_EQ(commands,
              (Calls{"2 [Mov\\intro.qmv] [-1] [-1] [-1] [-1] [Txt\\intro.sub]",
                     "2 [Mov\\outro.qmv] [-1] [-1] [-1] [-1] []", "2 [Mov\\outro.qmv] [-1] [-1] [-1] [-1] []"}));

    EXPECT_TRUE(core->IsAmbianceDuringVideo());
    // The trailing return gives the snippet a known result; the effect itself is read from the
    // core.
    EXPECT_EQ(RunLua("DisableAmbianceDuringVideo() return 0"), "0");
    EXPECT_FALSE(core->IsAmbianceDuringVideo());
    EXPECT_EQ(RunLua("EnableAmbianceDuringVideo() return 0"), "0");
    EXPECT_TRUE(core->IsAmbianceDuringVideo());
    EXPECT_EQ(core->GetSubTitleBaseTime(), 100.0f);
    EXPECT_EQ(RunLua("SubTitleBaseTime(250.5) return 0"), "0");
    // 250.5 is exact in a float, so plain equality holds.
    EXPECT_EQ(core->GetSubTitleBaseTime(), 250.5f);
}

TEST_F(SoundFunctions, PlaySequenceReplaysARecording)
{
    ASSERT_NE(core->GetInputRecorder(), nullptr);
    // A missing recording and a nil name both leave no sequence running, without raising an error.
    Check({{"PlaySequence('Scp\\\\absent.rec') return IsSequenceRunning()", "0"},
           {"PlaySequence(nil) return IsSequenceRunning()", "0"}});
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    CInputEvent{CInputEvent::Mouse, 1, 0, 0, 10}.Write(out);
    CInputEvent{}.Write(out);
    // Built from the iterator range, which keeps zero bytes that a C string would end at.
    root.Write("Datas/CMN/CMN/Scp/click.rec", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(RunLua("PlaySequence('Scp\\\\click.rec') return IsSequenceRunning()"), "1");
    EXPECT_EQ(core->GetInputRecorder()->GetEvents().front(), (CInputEvent{CInputEvent::Mouse, 1, 0, 0, 10}));
    core->GetInputRecorder()->StopMouseDelay();
}

} // namespace
