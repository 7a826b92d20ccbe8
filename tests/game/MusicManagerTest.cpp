// The game's music over the core's own bank on the stepped output: the two ambient channels
// taking turns, the fade that turns round, the loop delays, the override and its end, with
// the game clock moved by the test.

#include "GameFolder.h"

#include "game/MusicManager.h"
#include "sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* First = CMusicManager::StreamNames[0];
constexpr const char* Second = CMusicManager::StreamNames[1];
constexpr const char* Override = CMusicManager::StreamNames[2];
// 20 ms of the output a frame.
constexpr std::size_t FrameSamples = GameFolder::SoundRate / 50;

class MusicManagerTest : public testing::Test, public GameFolder {
protected:
    void SetUp() override
    {
        Store("snd\\a.ogg", Ogg(5.0));
        Store("snd\\b.ogg", Ogg(5.0));
        Store("snd\\short.ogg", Ogg(0.2));
        Store("snd\\other.ogg", Ogg(0.3));
        ASSERT_TRUE(StartGame()) << Log();
        music = game->GetMusicManager();
        bank = game->GetSoundBank();
        ASSERT_NE(music, nullptr);
        ASSERT_NE(bank, nullptr);
    }

    static std::string Ogg(double seconds)
    {
        const Bytes file =
            VorbisFile(Tone(static_cast<std::size_t>(seconds * SoundRate), 1), 1, static_cast<long>(SoundRate));
        return std::string(file.begin(), file.end());
    }

    // Frames of 20 ms: the output mixed, the clock on, the bank's and (when told) the music's
    // update. The loudest sample mixed.
    int Frames(int count, bool updateMusic = true)
    {
        int peak = 0;
        for (int i = 0; i < count; ++i) {
            std::vector<std::int16_t> out(2 * FrameSamples);
            EXPECT_TRUE(DSoundOutput::Step(out.data(), FrameSamples));
            for (std::int16_t sample : out)
                peak = std::max(peak, std::abs(int(sample)));
            g_gameSeconds += 0.02;
            bank->Update(game->GetGameTime());
            if (updateMusic)
                music->Update();
        }
        return peak;
    }
    // Frames until the stream has stopped; false when it still plays after count frames.
    bool FramesUntilStopped(const char* stream, int count = 200, bool updateMusic = true)
    {
        for (int i = 0; i < count; ++i) {
            if (!Playing(stream))
                return true;
            Frames(1, updateMusic);
        }
        return !Playing(stream);
    }

    bool Playing(const char* stream) const { return bank->HasSound(stream) && bank->IsSndPlaying(stream); }
    int Volume(const char* stream) const { return bank->GetSoundVolume(stream); }
    // The running fade of the stream, or null.
    const SoundFade* FadeOf(const char* stream) const
    {
        if (!bank->HasSound(stream))
            return nullptr;
        const CSound* sound = bank->GetSounds().at(stream).get();
        for (const SoundFade& fade : bank->GetFades())
            if (fade.sound == sound)
                return &fade;
        return nullptr;
    }
    float Cleans() const
    {
        float value = 0.0f;
        ScriptGetGlobalNumber("CleanCalls", value);
        return value;
    }

    CMusicManager* music = nullptr;
    CSoundManagerEx* bank = nullptr;
};

TEST_F(MusicManagerTest, FirstPieceOnChannelZeroTheNextOnChannelOne)
{
    music->Playmusic("snd\\a.ogg", 80);
    EXPECT_EQ(music->GetCurrentChannel(), 0);
    EXPECT_EQ(music->GetFileName(0), "snd\\a.ogg");
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    ASSERT_NE(FadeOf(First), nullptr);
    EXPECT_EQ(FadeOf(First)->start, 0u);
    EXPECT_EQ(FadeOf(First)->target, 80u);
    // 80 volume units over the fade-in time of 2000 ms.
    EXPECT_FLOAT_EQ(FadeOf(First)->rate, 40.0f);
    EXPECT_GT(Frames(10), 0);
    EXPECT_TRUE(music->IsMusicPlaying());

    music->Playmusic("snd\\b.ogg", 60);
    EXPECT_EQ(music->GetCurrentChannel(), 1);
    EXPECT_EQ(music->GetFileName(1), "snd\\b.ogg");
    EXPECT_EQ(music->GetVolume(1), 60);
    ASSERT_NE(FadeOf(Second), nullptr);
    EXPECT_GT(FadeOf(Second)->rate, 0.0f);
    // The first fades out over the fade-out time of 5000 ms from where it stood.
    ASSERT_NE(FadeOf(First), nullptr);
    EXPECT_EQ(FadeOf(First)->target, 0u);
    EXPECT_LT(FadeOf(First)->rate, 0.0f);

    // The same file again changes nothing.
    Frames(5);
    const int volume = Volume(Second);
    const CSound* sound = bank->GetSounds().at(Second).get();
    music->Playmusic("snd\\b.ogg", 20);
    EXPECT_EQ(music->GetCurrentChannel(), 1);
    EXPECT_EQ(music->GetVolume(1), 60);
    EXPECT_EQ(bank->GetSounds().at(Second).get(), sound);
    EXPECT_EQ(Volume(Second), volume);
    EXPECT_NE(FadeOf(Second), nullptr);
}

TEST_F(MusicManagerTest, TheSameFileAfterItEndedPlaysAgainAtTheGivenVolume)
{
    music->Playmusic("snd\\short.ogg", 80);
    ASSERT_TRUE(FramesUntilStopped(First, 200, false));
    music->Playmusic("snd\\short.ogg", 55);
    EXPECT_TRUE(Playing(First));
    EXPECT_EQ(Volume(First), 55);
    EXPECT_EQ(music->GetVolume(0), 55);
    EXPECT_EQ(music->GetCurrentChannel(), 0);
}

TEST_F(MusicManagerTest, ChangingToThePieceStillFadingOutTurnsItsFadeRound)
{
    music->Playmusic("snd\\a.ogg", 80);
    Frames(60);
    music->Playmusic("snd\\b.ogg", 80);
    Frames(25);
    const int fadingVolume = Volume(First);
    ASSERT_TRUE(Playing(First));
    ASSERT_LT(fadingVolume, 80);
    const CSound* sound = bank->GetSounds().at(First).get();

    music->Playmusic("snd\\a.ogg", 90);
    EXPECT_EQ(music->GetCurrentChannel(), 0);
    EXPECT_EQ(bank->GetSounds().at(First).get(), sound);
    ASSERT_NE(FadeOf(First), nullptr);
    EXPECT_EQ(FadeOf(First)->start, static_cast<std::uint32_t>(fadingVolume));
    EXPECT_EQ(FadeOf(First)->target, 90u);
    EXPECT_GT(FadeOf(First)->rate, 0.0f);
    ASSERT_NE(FadeOf(Second), nullptr);
    EXPECT_LT(FadeOf(Second)->rate, 0.0f);
}

TEST_F(MusicManagerTest, LoopDelaysDecideWhatFollowsTheEndOfAPiece)
{
    struct Case {
        std::int32_t delay;
        int loopMode;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, -1}, Case{3, 0}, Case{-5, -1}}) {
        music->SetLoopDelay(c.delay);
        EXPECT_EQ(music->GetLoopMode(), c.loopMode) << c.delay;
    }

    // Delay 3: played again once the whole-second game time has moved on by 3.
    music->SetLoopDelay(3);
    music->Playmusic("snd\\short.ogg", 100);
    ASSERT_TRUE(FramesUntilStopped(First));
    Frames(1);
    ASSERT_EQ(music->GetState(), CMusicManager::WaitingToReplay);
    EXPECT_LE(game->GetGameSeconds() - music->GetReplayStart(), 1u);
    while (game->GetGameSeconds() - music->GetReplayStart() < 3) {
        EXPECT_EQ(music->GetState(), CMusicManager::WaitingToReplay);
        EXPECT_FALSE(Playing(First));
        Frames(1);
    }
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    EXPECT_TRUE(Playing(First));
    EXPECT_EQ(Cleans(), 0.0f);
}

TEST_F(MusicManagerTest, APiecePlayedOnceEndsWithTheScriptsCleanUpAndAClean)
{
    music->SetFadeInTime(100);
    music->Playmusic("snd\\short.ogg", 100);
    ASSERT_TRUE(FramesUntilStopped(First));
    Frames(1);
    EXPECT_EQ(Cleans(), 1.0f);
    EXPECT_EQ(music->GetState(), CMusicManager::Idle);
    EXPECT_EQ(music->GetCurrentChannel(), 1);
    EXPECT_EQ(music->GetFileName(0), "");
    EXPECT_EQ(music->GetLoopDelay(), CMusicManager::PlayOnce);
    EXPECT_FALSE(bank->HasSound(First));
    // The fade times stay.
    EXPECT_EQ(music->GetFadeInTime(), 100);
}

TEST_F(MusicManagerTest, APieceWithLoopDelayZeroNeverEnds)
{
    music->SetLoopDelay(0);
    music->Playmusic("snd\\short.ogg", 100);
    // Five times the piece's length.
    Frames(50);
    EXPECT_TRUE(Playing(First));
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    EXPECT_EQ(Cleans(), 0.0f);
}

TEST_F(MusicManagerTest, AnOverridePausesTheAmbientMusicUntilItEnds)
{
    music->Playmusic("snd\\a.ogg", 80);
    Frames(110);
    ASSERT_EQ(Volume(First), 80);
    music->PlayOverride("snd\\short.ogg", 70);
    EXPECT_TRUE(music->IsOverride());
    EXPECT_EQ(music->GetFileName(CMusicManager::OverrideChannel), "snd\\short.ogg");
    EXPECT_EQ(music->GetState(), CMusicManager::Paused);
    ASSERT_NE(FadeOf(Override), nullptr);
    EXPECT_FLOAT_EQ(FadeOf(Override)->rate, 35.0f);
    ASSERT_NE(FadeOf(First), nullptr);
    // 80 volume units over the fade-out time of 5000 ms.
    EXPECT_FLOAT_EQ(FadeOf(First)->rate, -16.0f);

    // The override plays once and goes; the ambient music comes back from 0.
    ASSERT_TRUE(FramesUntilStopped(Override));
    Frames(1);
    EXPECT_FALSE(music->IsOverride());
    EXPECT_FALSE(bank->HasSound(Override));
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    EXPECT_TRUE(Playing(First));
    ASSERT_NE(FadeOf(First), nullptr);
    EXPECT_EQ(FadeOf(First)->target, 80u);
    EXPECT_LE(Volume(First), 2);
}

TEST_F(MusicManagerTest, AmbientMusicAskedForDuringAnOverrideWaitsForItsEnd)
{
    music->PlayOverride("snd\\short.ogg", 70);
    EXPECT_EQ(music->GetState(), CMusicManager::OverridePlaying);
    music->Playmusic("snd\\b.ogg", 60);
    EXPECT_EQ(music->GetCurrentChannel(), 1);
    EXPECT_EQ(music->GetFileName(1), "snd\\b.ogg");
    EXPECT_TRUE(bank->HasSound(Second));
    EXPECT_FALSE(Playing(Second));

    ASSERT_TRUE(FramesUntilStopped(Override));
    Frames(1);
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    EXPECT_TRUE(Playing(Second));
    ASSERT_NE(FadeOf(Second), nullptr);
    EXPECT_EQ(FadeOf(Second)->target, 60u);
}

// The override keeps the name of what it plays, so asking for it again restarts nothing.
TEST_F(MusicManagerTest, AnotherOverrideTakesItsNameAndIsNotRestartedByTheSameRequest)
{
    Store("snd\\long.ogg", Ogg(3.0));
    Store("snd\\next.ogg", Ogg(3.0));
    music->PlayOverride("snd\\long.ogg", 70);
    Frames(10);
    music->PlayOverride("snd\\next.ogg", 70);
    EXPECT_EQ(music->GetFileName(CMusicManager::OverrideChannel), "snd\\next.ogg");
    EXPECT_EQ(Volume(Override), 0);
    Frames(10);
    const int volume = Volume(Override);
    ASSERT_GT(volume, 0);
    music->PlayOverride("snd\\next.ogg", 70);
    EXPECT_EQ(Volume(Override), volume);
    EXPECT_TRUE(Playing(Override));
}

TEST_F(MusicManagerTest, AFileThatCannotBeOpenedIsAPieceThatEnded)
{
    music->Playmusic("snd\\absent.ogg", 80);
    Frames(1);
    EXPECT_EQ(music->GetState(), CMusicManager::Idle);
    EXPECT_EQ(Cleans(), 1.0f);

    music->PlayOverride("snd\\absent.ogg", 80);
    Frames(1);
    EXPECT_FALSE(music->IsOverride());
}

TEST_F(MusicManagerTest, PauseResumeVolumeAndStop)
{
    music->Playmusic("snd\\a.ogg", 80);
    Frames(110);
    music->ChangeMusicVolume(40);
    ASSERT_NE(FadeOf(First), nullptr);
    EXPECT_FLOAT_EQ(FadeOf(First)->rate, -40.0f);
    EXPECT_EQ(music->GetVolume(0), 80);

    music->PauseMusic();
    EXPECT_EQ(music->GetState(), CMusicManager::Paused);
    EXPECT_LT(FadeOf(First)->rate, 0.0f);
    music->ResumeMusic();
    EXPECT_EQ(music->GetState(), CMusicManager::Playing);
    EXPECT_EQ(FadeOf(First)->start, 0u);
    EXPECT_EQ(FadeOf(First)->target, 80u);
    Frames(10);

    // An empty file fades the piece out and the manager goes idle, playing once from then on.
    music->SetLoopDelay(3);
    music->Playmusic("", 0);
    EXPECT_EQ(music->GetState(), CMusicManager::Idle);
    EXPECT_EQ(music->GetLoopDelay(), CMusicManager::PlayOnce);
    EXPECT_LT(FadeOf(First)->rate, 0.0f);

    music->PlayOverride("snd\\a.ogg", 50);
    Frames(10);
    music->StopOverride();
    ASSERT_NE(FadeOf(Override), nullptr);
    EXPECT_LT(FadeOf(Override)->rate, 0.0f);

    music->Clean();
    EXPECT_FALSE(music->IsMusicPlaying());
    for (const char* stream : {First, Second, Override})
        EXPECT_FALSE(bank->HasSound(stream)) << stream;
    // Nothing to replay once cleaned; a replay of a made stream starts it.
    music->Replay(0, 100);
    EXPECT_FALSE(Playing(First));
    music->Playmusic("snd\\a.ogg", 80);
    bank->StopSound(First);
    music->Replay(0, 500);
    EXPECT_TRUE(Playing(First));
    EXPECT_FLOAT_EQ(FadeOf(First)->rate, 200.0f);
    music->Replay(7, 500);
}

TEST(MusicManagerWithoutBank, IsTakenAndPlaysNothing)
{
    CMusicManager music(nullptr);
    music.Playmusic("a.ogg", 80);
    music.Playmusic("", 0);
    music.PlayOverride("a.ogg", 80);
    music.PauseMusic();
    music.ResumeMusic();
    music.ChangeMusicVolume(10);
    music.StopOverride();
    music.Replay(0, 100);
    EXPECT_FALSE(music.IsMusicPlaying());
    music.Clean();
    EXPECT_EQ(music.GetState(), CMusicManager::Idle);
}

} // namespace
