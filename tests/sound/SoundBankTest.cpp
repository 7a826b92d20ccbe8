// The named sound bank: play counts and repeats with their notifications, stops, fades on the
// banks' own fade clocks, category volumes, names, scripts that change the bank while it tells
// them, the voices, the 3D listener and the refused arguments.

#include "SoundBankFixture.h"

#include "foundation/Transform.h"
#include "sound/Sound3DParams.h"

#include <cmath>
#include <numbers>

namespace {

using Notification = SoundLinkDouble::Notification;

// Drives one bank through plays, stops, fades and script callbacks, and compares what the sound
// link's double recorded with the notifications expected. Tests start from a running library with
// notify script 7 set on m_bank. Time moves in two ways: Run mixes 441 frames and advances the
// clock by 20 ms per step, so sounds really play out, while direct Update calls move just the
// bank's clock, which is enough for fades and the listener. m_link.notifications keeps growing
// until it is cleared, so tests with several rounds clear it between them.
class SoundBankTest : public SoundBankFixture {
protected:
    // Differs from the 9 used for the interface's script, so that a notification shows which of
    // the two was told.
    static constexpr std::uint32_t Script = 7;

    // The base must run first: it selects the stepped output and writes the sound files that the
    // library started by Start works on.
    void SetUp() override
    {
        SoundBankFixture::SetUp();
        Start();
        m_bank.SetNotifyScript(Script);
    }

    // The two flags are the repeat and the end, and a notification expected here carries exactly
    // one of them.
    static Notification Repeated(const char* name, std::uint8_t category = Sfx)
    {
        return {Script, name, true, false, category};
    }
    static Notification Ended(const char* name, std::uint8_t category = Sfx)
    {
        return {Script, name, false, true, category};
    }

    // The library volume of the sound's playing buffers, in hundredths of a decibel.
    LONG BufferVolume(const char* name)
    {
        const CSound* sound = m_bank.GetSounds().at(name).get();
        // A negative slot holds no buffer. The first slot that has one answers for the whole
        // sound.
        for (int slot : sound->GetRecord().slots)
            if (IDirectSoundBuffer* buffer = slot >= 0 ? g_soundLibrary.GetInstanceBuffer(slot) : nullptr) {
                // DirectSound volumes run from -10000 to 0, so 1 cannot be mistaken for a volume
                // that was read.
                LONG volume = 1;
                EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
                return volume;
            }
        // The helper returns a value, so it cannot use a fatal assertion; it records the failure
        // and returns the impossible volume.
        ADD_FAILURE() << "no buffer for " << name;
        return 1;
    }
};

// A count of n gives n - 1 repeats and one end: 3 tells repeat, repeat, end. A count of 0 plays
// once, like 1, and -1 never ends.
TEST_F(SoundBankTest, PlayCountsRepeatAndTellTheScripts)
{
    struct Case {
        int count;
        bool loop;
        std::vector<Notification> expected;
        bool playingAfter;
    };
    const std::vector<Notification> forever(4, Repeated("beep"));
    const Case cases[] = {
        {3, false, {Repeated("beep"), Repeated("beep"), Ended("beep")}, false},
        {1, false, {Ended("beep")}, false},
        {0, false, {Ended("beep")}, false},
        {3, true, {Repeated("beep"), Repeated("beep"), Ended("beep")}, false},
        // Without the loop flag the bank restarts it each time it ends.
        {-1, false, forever, true},
        // With it the library loops it, and nobody is told.
        {-1, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.loop ? " loop" : ""));
        m_link.notifications.clear();
        ASSERT_TRUE(m_bank.CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
        ASSERT_TRUE(m_bank.PlaySound("beep", c.count, c.loop));
        // Each play lasts 2.5 steps and its end is seen at the next step: four ends.
        Run(14);
        std::vector<Notification> told = m_link.notifications;
        // Only the endless case is trimmed, so that a further repeat would not matter. Taking the
        // smaller size keeps a shortfall visible: three repeats stay three and fail against four.
        if (c.count == -1 && !c.loop)
            told.resize(std::min<std::size_t>(told.size(), 4));
        EXPECT_EQ(told, c.expected);
        EXPECT_EQ(m_bank.IsSndPlaying("beep"), c.playingAfter);
        // The sound was made without auto-destroy, so it stays in the bank after ending and would
        // block the next case from using its name.
        ASSERT_TRUE(m_bank.DestroySound("beep"));
    }
}

TEST_F(SoundBankTest, StreamsRepeatAndEndAsWholeSoundsDo)
{
    // Longer than one stream buffer, so that it really streams; and one that fits in one.
    for (const char* file : {"snd\\stream.apc", "snd\\long.apc"}) {
        SCOPED_TRACE(file);
        m_link.notifications.clear();
        ASSERT_TRUE(m_bank.CreateStream("music", file, Ambient, true));
        ASSERT_TRUE(m_bank.PlaySound("music", 2, false)) << g_soundLibrary.GetErrorText();
        // 200 steps of 20 ms are 4 s, enough for two plays of the longer file: 2 x 1.5 s = 3 s.
        Run(200);
        EXPECT_EQ(m_link.notifications,
                  (std::vector<Notification>{Repeated("music", Ambient), Ended("music", Ambient)}));
        EXPECT_FALSE(m_bank.HasSound("music"));
        // The files hold a constant level of 8000, so a peak below 10 shows that nothing of the
        // stream is still being mixed.
        EXPECT_LT(Peak(Step(441)), 10);
    }
}

TEST_F(SoundBankTest, EndedAutoDestroySoundLeavesTheBank)
{
    ASSERT_TRUE(m_bank.CreateSound("beep", "snd\\beep.wav", Sfx, true, true));
    ASSERT_TRUE(m_bank.PlaySound("beep", 1, false));
    // The 50 ms sound runs out during the third step of 20 ms; the fourth is spare.
    Run(4);
    EXPECT_EQ(m_link.notifications, std::vector<Notification>{Ended("beep")});
    EXPECT_FALSE(m_bank.HasSound("beep"));
    EXPECT_FALSE(m_bank.IsSndPlaying("beep"));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <beep> !\n"));
}

TEST_F(SoundBankTest, StopTellsTheScriptsEvenOfAnIdleSound)
{
    m_link.interfaceScript = 9;
    ASSERT_TRUE(m_bank.CreateSound("kept", "snd\\beep.wav", Ambient, false, true));
    ASSERT_TRUE(m_bank.CreateSound("gone", "snd\\beep.wav", Sfx, true, true));
    // Neither sound was ever played, yet stopping succeeds and both scripts are told of an end.
    EXPECT_TRUE(m_bank.StopSound("kept"));
    EXPECT_TRUE(m_bank.StopSound("gone"));
    // The current interface's script hears it after the notify script.
    const std::vector<Notification> expected = {
        Ended("kept", Ambient), {9, "kept", false, true, Ambient}, Ended("gone"), {9, "gone", false, true, Sfx}};
    EXPECT_EQ(m_link.notifications, expected);
    EXPECT_TRUE(m_bank.HasSound("kept"));
    // A stop removes an auto-destroy sound just as a natural end does.
    EXPECT_FALSE(m_bank.HasSound("gone"));

    // An interface whose script is the notify script hears it once.
    m_link.notifications.clear();
    m_link.interfaceScript = Script;
    m_bank.StopAllSounds();
    // "gone" has already left the bank, so only "kept" is told of, and once rather than twice.
    EXPECT_EQ(m_link.notifications, std::vector<Notification>{Ended("kept", Ambient)});
}

TEST_F(SoundBankTest, EachBankStepsItsFadesOnItsOwnClock)
{
    ASSERT_TRUE(m_bank.CreateSound("music", "snd\\long.wav", Ambient, true, true));
    // An endless library loop sends no notifications of its own, so the empty list at the end
    // speaks for the fade alone.
    ASSERT_TRUE(m_bank.PlaySound("music", -1, true));
    ASSERT_TRUE(m_bank.FadeOutSound("music", 2000, 100, 0));
    // The bank's first update only starts its clock.
    m_bank.Update(5000);
    EXPECT_EQ(m_bank.GetFadeClock(), 5000);
    EXPECT_EQ(m_bank.GetSoundVolume("music"), 100);
    // A fade-out from 100 to 0 over 2000 ms loses 50 units a second.
    m_bank.Update(6000);
    EXPECT_EQ(m_bank.GetSoundVolume("music"), 50);
    // Another bank updated first in a frame leaves this one its whole step.
    CSoundManagerEx other;
    other.Update(6500);
    EXPECT_EQ(other.GetFadeClock(), 6500);
    EXPECT_EQ(m_bank.GetFadeClock(), 6000);
    // 500 ms at 50 units a second take off 25, from 50 to 25. Had the banks shared one clock, it
    // would already stand at 6500 and this step would be zero.
    m_bank.Update(6500);
    EXPECT_EQ(m_bank.GetSoundVolume("music"), 25);
    // At 0 it stops, silently, and the auto-destroy sound leaves.
    m_bank.Update(7000);
    EXPECT_FALSE(m_bank.HasSound("music"));
    EXPECT_TRUE(m_bank.GetFades().empty());
    // Unlike StopSound, the stop at the end of a fade-out tells no script.
    EXPECT_TRUE(m_link.notifications.empty());
}

TEST_F(SoundBankTest, FadeCasesAndTheirRefusals)
{
    ASSERT_TRUE(m_bank.CreateSound("a", "snd\\long.wav", Sfx, false, true));
    ASSERT_TRUE(m_bank.CreateSound("b", "snd\\long.wav", Sfx, true, true));
    // Starts the bank's clock, so that the later updates step the fades by their full difference.
    m_bank.Update(1000);

    EXPECT_FALSE(m_bank.FadeInSound("a", 1000, 80, 20, 1));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être inférieur au volume "
                       "final !\n"));
    EXPECT_FALSE(m_bank.FadeOutSound("a", 1000, 20, 80));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être supérieur au volume "
                       "final !\n"));
    // A refused fade-in does not start the sound.
    EXPECT_FALSE(m_bank.IsSndPlaying("a"));

    // Equal volumes are accepted by both and never end.
    ASSERT_TRUE(m_bank.FadeInSound("a", 1000, 60, 60, -1));
    m_bank.Update(9000);
    // 8000 ms have passed for a fade of 1000 ms, and it is still listed.
    ASSERT_EQ(m_bank.GetFades().size(), 1u);
    EXPECT_EQ(m_bank.GetSoundVolume("a"), 60);
    EXPECT_TRUE(m_bank.IsSndPlaying("a"));

    // Playing during a fade-out puts the start volume back.
    ASSERT_TRUE(m_bank.FadeOutSound("a", 2000, 80, 0));
    // 80 units over 2000 ms are 40 a second, so one second after 9000 the volume is 80 - 40 = 40.
    m_bank.Update(10000);
    EXPECT_EQ(m_bank.GetSoundVolume("a"), 40);
    ASSERT_TRUE(m_bank.PlaySound("a", -1, true));
    EXPECT_EQ(m_bank.GetSoundVolume("a"), 80);
    // Playing drops the sound's fades, so no later update can pull the restored volume down again.
    EXPECT_TRUE(m_bank.GetFades().empty());

    // A fade of no duration is over at once: a fade-in at its target, a fade-out stopped.
    ASSERT_TRUE(m_bank.FadeInSound("a", 0, 10, 70, -1));
    // Read without an Update in between: the target is set within the call.
    EXPECT_EQ(m_bank.GetSoundVolume("a"), 70);
    EXPECT_TRUE(m_bank.IsSndPlaying("a"));
    ASSERT_TRUE(m_bank.PlaySound("b", -1, true));
    // With equal volumes even a fade of no duration does not stop the sound.
    ASSERT_TRUE(m_bank.FadeOutSound("b", 0, 50, 50));
    EXPECT_TRUE(m_bank.IsSndPlaying("b"));
    // A negative duration counts as none. The sound stops within the call and, being auto-destroy,
    // leaves the bank.
    ASSERT_TRUE(m_bank.FadeOutSound("b", -5, 50, 0));
    EXPECT_FALSE(m_bank.HasSound("b"));
    EXPECT_TRUE(m_bank.GetFades().empty());
    EXPECT_TRUE(m_link.notifications.empty());
}

TEST_F(SoundBankTest, CategoryVolumeReachesEverySoundOfItsCategory)
{
    CSoundManagerEx other;
    ASSERT_TRUE(m_bank.CreateSound("effect", "snd\\long.wav", Sfx, false, true));
    ASSERT_TRUE(other.CreateSound("effect", "snd\\long.wav", Sfx, false, true));
    ASSERT_TRUE(m_bank.CreateSound("wind", "snd\\long.wav", Ambient, false, true));
    for (CSoundManagerEx* bank : {&m_bank, &other})
        ASSERT_TRUE(bank->PlaySound("effect", -1, true));
    ASSERT_TRUE(m_bank.PlaySound("wind", -1, true));
    // The expected value comes from the library's own conversion, so the test does not repeat the
    // decibel formula.
    EXPECT_EQ(BufferVolume("effect"), CSoundLibrary::ToDecibels(0, 100, 99));

    // As the core does: every registered bank is told.
    for (CSoundManagerEx* bank : {&m_bank, &other})
        EXPECT_TRUE(bank->SetSfxVolume(50.0f));
    // BufferVolume looks in m_bank only; the other bank's new volume is checked through its getter
    // below.
    EXPECT_EQ(BufferVolume("effect"), CSoundLibrary::ToDecibels(0, 100, 50));
    EXPECT_EQ(BufferVolume("wind"), CSoundLibrary::ToDecibels(0, 100, 99));
    EXPECT_FLOAT_EQ(other.GetSfxVolume(), 50.0f);
    // The category volume acts on the buffer and leaves the sound's own volume alone.
    EXPECT_EQ(m_bank.GetSoundVolume("effect"), 100);

    EXPECT_FALSE(m_bank.SetSfxVolume(150.0f));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ SetSfxVolume ) : Argument invalide !\n"));
    EXPECT_FALSE(m_bank.SetVoiceVolume(-1.0f));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ SetVoiceVolume ) : Argument invalide !\n"));
    // A refused value leaves the previous one in force.
    EXPECT_FLOAT_EQ(m_bank.GetSfxVolume(), 50.0f);
    EXPECT_FLOAT_EQ(m_bank.GetVoiceVolume(), 100.0f);
    // TearDown empties only m_bank, so the local bank's sound is removed here.
    ASSERT_TRUE(other.DestroySound("effect"));
}

TEST_F(SoundBankTest, NamesAreUniqueAndCaseSensitive)
{
    ASSERT_TRUE(m_bank.CreateSound("Door", "snd\\beep.wav", Sfx, false, true));
    // A volume other than the initial 100 marks this sound, so a refused creation that replaced or
    // reset it would show.
    ASSERT_TRUE(m_bank.SetSoundVolume("Door", 30));
    EXPECT_FALSE(m_bank.CreateSound("Door", "snd\\long.wav", Voice, false, true));
    EXPECT_FALSE(m_bank.CreateStream("Door", "snd\\long.wav", Voice, false));
    EXPECT_EQ(m_bank.GetSounds().at("Door")->GetFileName(), "snd\\beep.wav");
    EXPECT_EQ(m_bank.GetSoundVolume("Door"), 30);
    EXPECT_TRUE(m_bank.CreateSound("door", "snd\\long.wav", Sfx, false, true));
    EXPECT_EQ(m_bank.GetSounds().size(), 2u);
    EXPECT_EQ(m_bank.GetSoundVolume("door"), 100);
}

TEST_F(SoundBankTest, FailedCreationsLeaveTheBankAsItWas)
{
    m_data.Root().Write("Datas/CMN/CMN/snd/damaged.wav", "RIFF\x04\0\0\0WAVEjunk");
    // Lies three levels above Datas/CMN/CMN, so the path with three steps up names a file that
    // exists.
    m_data.Root().Write("secret.wav", "x");
    for (const char* file : {"snd\\beep.mp3", "snd\\absent.wav", "snd\\damaged.wav", "..\\..\\..\\secret.wav"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(m_bank.CreateSound("x", file, Sfx, true, true));
        // A stream does not open its file when created, so a bad one is accepted here and fails at
        // the play.
        ASSERT_TRUE(m_bank.CreateStream("s", file, Sfx, true));
        EXPECT_FALSE(m_bank.PlaySound("s", 1, false));
        // A failed play leaves even an auto-destroy stream in the bank.
        EXPECT_TRUE(m_bank.DestroySound("s"));
        EXPECT_TRUE(m_bank.GetSounds().empty());
    }
    EXPECT_FALSE(m_bank.CreateStream("s", "", Sfx, true));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ CreateStream ) : Argument invalide !\n"));
    EXPECT_TRUE(m_link.notifications.empty());
}

TEST_F(SoundBankTest, RefusedArgumentsSayWhichOperation)
{
    ASSERT_TRUE(m_bank.CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
    // Lambdas without captures convert to plain function pointers. Getters are turned into a bool
    // by comparing with the value they give on refusal: -1 for the volume, 0 for pitch and
    // panning.
    struct Case {
        const char* operation;
        bool (*call)(CSoundManagerEx&, const char*);
    };
    const Case cases[] = {
        {"CreateSound", [](CSoundManagerEx& b, const char* n) { return b.CreateSound(n, n, Sfx, false, true); }},
        {"IsSndPlaying", [](CSoundManagerEx& b, const char* n) { return b.IsSndPlaying(n); }},
        {"PlaySound", [](CSoundManagerEx& b, const char* n) { return b.PlaySound(n, 1, false); }},
        {"StopSound", [](CSoundManagerEx& b, const char* n) { return b.StopSound(n); }},
        {"PauseSound", [](CSoundManagerEx& b, const char* n) { return b.PauseSound(n); }},
        {"ResumeSound", [](CSoundManagerEx& b, const char* n) { return b.ResumeSound(n); }},
        {"SetSoundPitch", [](CSoundManagerEx& b, const char* n) { return b.SetSoundPitch(n, 2); }},
        {"SetSoundPanning", [](CSoundManagerEx& b, const char* n) { return b.SetSoundPanning(n, 20); }},
        {"SetPlayPositionSnd", [](CSoundManagerEx& b, const char* n) { return b.SetPlayPositionSnd(n, 10u); }},
        {"SetSoundVolume", [](CSoundManagerEx& b, const char* n) { return b.SetSoundVolume(n, 20u); }},
        {"GetSoundVolume", [](CSoundManagerEx& b, const char* n) { return b.GetSoundVolume(n) != -1; }},
        {"GetSoundPitch", [](CSoundManagerEx& b, const char* n) { return b.GetSoundPitch(n) != 0; }},
        {"GetSoundPanning", [](CSoundManagerEx& b, const char* n) { return b.GetSoundPanning(n) != 0; }},
        {"Update3DInfo", [](CSoundManagerEx& b, const char* n) { return b.Update3DInfo(n, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_FALSE(c.call(m_bank, nullptr));
        // The log is never cleared between cases, so the operation's name in the text is what ties
        // a message to its case. The search stops before the message's ending, which may differ
        // between operations.
        EXPECT_TRUE(Logged(std::string("Erreur( CSoundManagerEx \\ ") + c.operation + " ) : Argument invalide"))
            << Log();
        // A name not in the bank is looked up and not found.
        EXPECT_FALSE(c.call(m_bank, "absent"));
    }
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <absent> !\n"));
    // Null and empty names are refused with different messages.
    EXPECT_FALSE(m_bank.DestroySound(nullptr));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( ptr ) !\n"));
    EXPECT_FALSE(m_bank.DestroySound(""));
    EXPECT_TRUE(Logged("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n"));
    EXPECT_FALSE(m_bank.DestroySound("absent"));
    EXPECT_FALSE(m_bank.SetSoundVolume("beep", 101));
    EXPECT_EQ(m_bank.GetSounds().size(), 1u);
    EXPECT_TRUE(m_link.notifications.empty());
}

TEST_F(SoundBankTest, ScriptsMayChangeTheBankWhileTheyAreTold)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(m_bank.CreateSound(name, "snd\\beep.wav", Sfx, true, true));
    // "a" ends and its script destroys it, destroys "b" (which ended too) and makes "d".
    m_link.onNotify = [&](const Notification& n) {
        // Without this guard the notifications for "c" and "d" would run the changes again.
        if (n.name != "a")
            return;
        // Succeeds because an ended auto-destroy sound is still in the bank while its script is
        // told. The bank must then cope with its sound being gone when the call returns.
        EXPECT_TRUE(m_bank.DestroySound("a"));
        EXPECT_TRUE(m_bank.DestroySound("b"));
        EXPECT_TRUE(m_bank.CreateSound("d", "snd\\beep.wav", Sfx, false, true));
        EXPECT_TRUE(m_bank.PlaySound("d", 1, false));
    };
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(m_bank.PlaySound(name, 1, false));
    // 160 ms: the first three end at the third step, and "d", started then, has time for its own
    // 50 ms.
    Run(8);
    // Nobody hears of "b", gone before its turn; "c" ends as it would have.
    const std::vector<Notification> expected = {Ended("a"), Ended("c"), Ended("d")};
    EXPECT_EQ(m_link.notifications, expected);
    EXPECT_FALSE(m_bank.HasSound("c"));
    EXPECT_TRUE(m_bank.HasSound("d"));

    // A stop whose script replays the auto-destroy sound it was told of.
    m_link.notifications.clear();
    ASSERT_TRUE(m_bank.CreateSound("e", "snd\\beep.wav", Sfx, true, true));
    m_link.onNotify = [&](const Notification& n) {
        if (n.name == "e") {
            // The replay is accepted because "e" is still in the bank at this point, but the
            // removal after the notification goes ahead all the same.
            EXPECT_TRUE(m_bank.PlaySound("e", 1, false));
        }
    };
    EXPECT_TRUE(m_bank.StopSound("e"));
    EXPECT_FALSE(m_bank.HasSound("e"));
    // The replay is cut off with the sound, so no second end is told.
    EXPECT_EQ(m_link.notifications, std::vector<Notification>{Ended("e")});
}

TEST_F(SoundBankTest, DestroyingTheVoicesTellsTheScriptsInNameOrder)
{
    for (bool withScript : {true, false}) {
        SCOPED_TRACE(withScript);
        m_link.notifications.clear();
        m_bank.SetNotifyScript(withScript ? Script : CSoundManagerEx::NoScript);
        // Created in reverse, so that name order and creation order differ.
        ASSERT_TRUE(m_bank.CreateSound("line2", "snd\\beep.wav", Voice, false, true));
        ASSERT_TRUE(m_bank.CreateSound("line1", "snd\\beep.wav", Voice, false, true));
        ASSERT_TRUE(m_bank.CreateSound("door", "snd\\beep.wav", Sfx, false, true));
        // Only one of the voices plays; the idle one is told of as well.
        ASSERT_TRUE(m_bank.PlaySound("line1", -1, true));
        m_bank.DestroyVoiceSounds();
        const std::vector<Notification> expected = {Ended("line1", Voice), Ended("line2", Voice)};
        EXPECT_EQ(m_link.notifications, withScript ? expected : std::vector<Notification>{});
        EXPECT_EQ(m_bank.GetSounds().size(), 1u);
        EXPECT_TRUE(m_bank.HasSound("door"));
        m_bank.DestroyAllSounds();
        // Destroying all sounds also forgets the notify script, so each round sets it anew.
        EXPECT_EQ(m_bank.GetNotifyScript(), CSoundManagerEx::NoScript);
    }
}

TEST_F(SoundBankTest, ListenerFollowsTheSceneCamera)
{
    CTransform camera(CTransform::Root, {1.0f, 2.0f, 3.0f},
                      CQuaternion({0.0f, 1.0f, 0.0f}, std::numbers::pi_v<float> / 2), 1.0f);
    m_link.sceneCamera = &camera;
    // A reference to the library's live record, so the checks below see what each update wrote.
    const DS3DLISTENER& listener = g_soundLibrary.GetListenerRecord().parameters;
    m_bank.Update(1000);
    // The first update leaves the listener at the origin; the next, 20 ms later, moves it.
    EXPECT_EQ(listener.vPosition.x, 0.0f);
    m_bank.Update(1020);
    EXPECT_FLOAT_EQ(listener.vPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(listener.vPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(listener.vPosition.z, 3.0f);
    const C3DVector front = RotateVector(camera.GetRotation(CTransform::Root), {0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(listener.vOrientFront.x, front.x, 1e-6);
    // The quarter turn brings this component close to zero, where a fixed tolerance is steadier
    // than a relative one.
    EXPECT_NEAR(listener.vOrientFront.z, front.z, 1e-6);
    // A quarter turn about y carries the z axis onto the x axis; the sign is left open.
    EXPECT_GT(std::fabs(front.x), 0.99f);
    // The turn is about y itself, so up stays up.
    EXPECT_FLOAT_EQ(listener.vOrientTop.y, 1.0f);
    // Without a 3D scene it stays where it is.
    m_link.sceneCamera = nullptr;
    m_bank.Update(1040);
    EXPECT_FLOAT_EQ(listener.vPosition.x, 1.0f);
}

TEST_F(SoundBankTest, SoundsPlayOnSpriteEntities)
{
    Sound3DParams params;
    g_soundLibrary.Init3DParams(&params);
    g_soundLibrary.Set3DPosition(&params, 5.0f, 0.0f, 0.0f);
    // Only this entity and point pair is known to the double, so "hand" on the same entity finds
    // nothing.
    m_link.entities[{"guard", "mouth"}] = &params;
    ASSERT_TRUE(m_bank.CreateSound("grunt", "snd\\long.wav", Sfx3d, false, true));
    EXPECT_FALSE(m_bank.PlaySnd3dEntity("grunt", 1, "guard", "hand"));
    // A failed lookup of the entity must not start the sound without a position.
    EXPECT_FALSE(m_bank.IsSndPlaying("grunt"));
    EXPECT_TRUE(m_bank.PlaySnd3dEntity("grunt", 1, "guard", "mouth"));
    EXPECT_TRUE(m_bank.IsSndPlaying("grunt"));
    // Shows that the play took a 3D buffer and not a plain one.
    EXPECT_TRUE(
        g_soundLibrary.IsBuffer3D(g_soundLibrary.GetInstance(m_bank.GetSounds().at("grunt")->GetRecord().slots[0])));
    EXPECT_TRUE(m_bank.Update3DInfo("grunt", &params));
}

} // namespace
