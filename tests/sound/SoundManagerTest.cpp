// Start-up of the sound system, its open modes, and the mixer volume of its three lines.

#include "SoundBankFixture.h"

namespace {

using SoundManagerTest = SoundBankFixture;

TEST_F(SoundManagerTest, MixingValueChoosesTheOpenMode)
{
    struct Case {
        const char* mixing; // null: no key
        DWORD mode;
    };
    // The whole value has to be the single letter s, in either case. A doubled letter, a leading
    // space, another value or a missing key gives the normal mode.
    const Case cases[] = {
        {"s", CSoundManager::SoftwareOpenMode}, {"S", CSoundManager::SoftwareOpenMode},
        {"ss", CSoundManager::OpenMode},        {" s", CSoundManager::OpenMode},
        {"1", CSoundManager::OpenMode},         {nullptr, CSoundManager::OpenMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mixing ? c.mixing : "(absent)");
        // Each round starts with an empty memo, so the null row really runs without the key.
        m_link.memo.clear();
        if (c.mixing)
            m_link.memo["Mixing"] = c.mixing;
        Start();
        EXPECT_EQ(g_soundLibrary.GetFlags(), c.mode);
        EXPECT_EQ(g_soundLibrary.UsesSoftwareBuffers(), c.mode == CSoundManager::SoftwareOpenMode);
        // The library is global, so it is closed here before the next round starts it in another
        // mode.
        g_soundLibrary.Close();
    }
}

TEST_F(SoundManagerTest, StartUpPlacesTheListenerAndGivesTheVolumeBack)
{
    ASSERT_TRUE(CSoundManager::SetWaveVolume(0.5f));
    Start();
    EXPECT_TRUE(g_soundLibrary.IsDeviceOpen());
    EXPECT_NE(g_soundLibrary.GetListener(), nullptr);
    float volume = 0.0f;
    ASSERT_TRUE(CSoundManager::GetWaveVolume(volume));
    // The volume is kept as one byte: 0.5 times 255 is 127.5, cut to 127.
    EXPECT_FLOAT_EQ(volume, 127.0f / 255.0f);
    EXPECT_TRUE(CSoundManager::Close());
    EXPECT_FALSE(g_soundLibrary.IsDeviceOpen());
    // The second Close has no device left. It returns false and writes the library's error text to
    // the log.
    EXPECT_FALSE(CSoundManager::Close());
    EXPECT_TRUE(Logged("Erreur donné par CSoundManager::Close() : SoundManager Error")) << Log();
}

// Breaks start-up at two points, an empty device list and a missing listener, and checks the log
// line, the volume and that no device is open.
TEST_F(SoundManagerTest, FailedStartUpSaysWhereAndGivesTheVolumeBack)
{
    struct Case {
        const char* name;
        void (*fault)();
        const char* line;
    };
    const Case cases[] = {
        {"no usable device",
         [] {
             // With both devices off the list is empty, so start-up fails on fetching device 0,
             // before any open.
             DSoundOutput::SetDeviceUsable(0, false);
             DSoundOutput::SetDeviceUsable(1, false);
         },
         "Erreur donné par CSoundManager::GetDevice(0) : SoundManager Error"},
        {"no listener", [] { DSoundOutput::SetListenerAvailable(false); },
         "Erreur donné par CSoundManager::Open :SoundManager Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CSoundManager::SetWaveVolume(0.5f));
        c.fault();
        EXPECT_FALSE(CSoundManager::Initialize(nullptr));
        EXPECT_TRUE(Logged(c.line)) << Log();
        // 32639 is 127 times 257, the byte 127 in both halves of the word. The gain is therefore
        // the one set before the failed start.
        EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), 32639.0f / 65535.0f);
        EXPECT_FALSE(g_soundLibrary.IsDeviceOpen());
        // The failed start can leave the library open without a device, so it is closed before the
        // switches go back.
        g_soundLibrary.Close();
        DSoundOutput::SetDeviceUsable(0, true);
        DSoundOutput::SetDeviceUsable(1, true);
        DSoundOutput::SetListenerAvailable(true);
    }
}

TEST_F(SoundManagerTest, LineVolumesWriteBothBytesAndReadTheHighOne)
{
    struct Case {
        float volume;
        DWORD written;
        float read;
    };
    // 1.0 becomes the byte 255 and, doubled into both halves, 65535; 0.5 becomes 127 and 32639.
    // Reading takes the high byte over 255, so 0.5 comes back as 127/255.
    const Case cases[] = {
        {1.0f, 65535, 1.0f},
        {0.5f, 32639, 127.0f / 255.0f},
        {0.0f, 0, 0.0f},
        // Outside 0..1 the value is clamped.
        {1.5f, 65535, 1.0f},
        {-0.5f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(CSoundManager::SetWaveVolume(c.volume));
        EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), float(c.written) / 65535.0f);
        // -1 is outside the range, so a getter that succeeds without writing would be noticed.
        float read = -1.0f;
        ASSERT_TRUE(CSoundManager::GetWaveVolume(read));
        EXPECT_FLOAT_EQ(read, c.read);
    }
}

TEST_F(SoundManagerTest, CompactDiscAndLineInputVolumesAreKeptAndComeBack)
{
    // Each line keeps its own volume; the wave output's stays the master gain.
    ASSERT_TRUE(CSoundManager::SetWaveVolume(1.0f));
    ASSERT_TRUE(CSoundManager::SetCDVolume(0.25f));
    ASSERT_TRUE(CSoundManager::SetLineInVolume(0.75f));
    float cd = -1.0f;
    float lineIn = -1.0f;
    ASSERT_TRUE(CSoundManager::GetCDVolume(cd));
    ASSERT_TRUE(CSoundManager::GetLineInVolume(lineIn));
    // The allowance is one step of the byte: 0.25 times 255 is 63.75, kept as 63, which reads back
    // as about 0.247.
    EXPECT_NEAR(cd, 0.25f, 1.0f / 255.0f);
    EXPECT_NEAR(lineIn, 0.75f, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), 1.0f);

    // What the program found at its start comes back at its end, every line.
    CMixerVolumes volumes;
    // Save takes down all three lines. The settings that follow move every one of them, so a line
    // that Restore missed would show.
    ASSERT_TRUE(volumes.Save());
    ASSERT_TRUE(CSoundManager::SetWaveVolume(0.5f));
    ASSERT_TRUE(CSoundManager::SetCDVolume(1.0f));
    ASSERT_TRUE(CSoundManager::SetLineInVolume(0.0f));
    ASSERT_TRUE(volumes.Restore());
    EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), 1.0f);
    ASSERT_TRUE(CSoundManager::GetCDVolume(cd));
    ASSERT_TRUE(CSoundManager::GetLineInVolume(lineIn));
    EXPECT_NEAR(cd, 0.25f, 1.0f / 255.0f);
    EXPECT_NEAR(lineIn, 0.75f, 1.0f / 255.0f);
}

// Plays one beep and changes the wave volume in the middle of it, comparing the peaks before and
// after.
TEST_F(SoundManagerTest, MasterGainScalesTheMixedSound)
{
    Start();
    ASSERT_TRUE(m_bank.CreateSound("beep", "snd\\beep.wav", Sfx, false, true));
    ASSERT_TRUE(m_bank.PlaySound("beep", 1, false));
    const int full = Peak(Step(400));
    // Guards the comparison below, which silence on both sides would also pass.
    ASSERT_GT(full, 7000);
    ASSERT_TRUE(CSoundManager::SetWaveVolume(0.5f));
    const int half = Peak(Step(400));
    // The gain is 32639/65535, slightly under one half. The product is worked out in integers, and
    // 2 allows for rounding.
    EXPECT_NEAR(half, full * 32639 / 65535, 2);
}

} // namespace
