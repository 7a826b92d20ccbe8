/*
 * Checks how DirectSound objects are listed, created, configured and released, and how their
 * lifetime starts and stops the sound output behind them. The static switches of DSoundOutput pick
 * the output mode and the usable devices; each test sets the mode before it creates its object,
 * and the fixture restores both afterwards. Where the output runs by itself, progress is measured
 * by its count of mixed frames rather than by sleeping for a fixed time. The stepped mode moves on
 * by explicit calls instead, which gives exact counts.
 */
#include "platform/dsound/DirectSound.h"
#include "platform/dsound/SoundOutput.h"
#include "support/ComPtr.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// One enumeration callback, copied so that it can be examined after the enumeration has returned.
// When hasGuid is false the guid is all zero and means nothing.
struct Listed {
    bool hasGuid;
    GUID guid;
    std::string description;
};

// Enumeration callback that appends to the vector passed as context; TRUE keeps the enumeration
// going.
BOOL Collect(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context)
{
    (void)module;
    auto* listed = static_cast<std::vector<Listed>*>(context);
    listed->push_back({guid != nullptr, guid ? *guid : GUID{}, description});
    return TRUE;
}

// Counts its calls and answers FALSE, which must end the enumeration after the first entry.
BOOL StopAtFirst(GUID*, LPCSTR, LPCSTR, LPVOID context)
{
    ++*static_cast<int*>(context);
    return FALSE;
}

// Waits for the audio clock of a running output to move on; false when it has not within a
// generous bound, so a stuck output fails instead of hanging.
bool AudioClockAdvances(std::uint64_t frames)
{
    // The wait is relative to the present count, because the counter need not be at zero when a
    // test begins.
    std::uint64_t start = DSoundOutput::GetFramesMixed();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (DSoundOutput::GetFramesMixed() < start + frames) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The mode and the usable flags are static, so a test that changed them would otherwise affect the
// next one.
class DirectSoundDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        for (unsigned i = 0; i < 2; ++i)
            DSoundOutput::SetDeviceUsable(i, true);
    }
};

TEST_F(DirectSoundDeviceTest, EnumerationListsThePrimaryDriverThenTheSoundCard)
{
    std::vector<Listed> listed;
    ASSERT_EQ(DirectSoundEnumerateA(&Collect, &listed), DS_OK);
    ASSERT_EQ(listed.size(), 2u);
    // The primary driver is the entry without an identifier, and creating with a null device asks
    // for the same one.
    EXPECT_FALSE(listed[0].hasGuid);
    EXPECT_EQ(listed[0].description, "Primary Sound Driver");
    EXPECT_TRUE(listed[1].hasGuid);

    int calls = 0;
    ASSERT_EQ(DirectSoundEnumerateA(&StopAtFirst, &calls), DS_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(DirectSoundEnumerateA(nullptr, nullptr), DSERR_INVALIDPARAM);

    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped);
    struct Case {
        const GUID* device;
        unsigned unusable; // index of the device made unusable; 2 for none
        HRESULT result;
    };
    GUID unknown = listed[1].guid;
    // One flipped bit is enough to make an identifier that matches neither listed entry.
    unknown.Data1 ^= 1;
    // A null device depends on index 0 and the card's identifier on index 1. That is why the card
    // still opens with device 0 unusable, while the null device does not fall back to the card.
    const Case cases[] = {
        {nullptr, 2, DS_OK},          {&listed[1].guid, 2, DS_OK}, {&unknown, 2, DSERR_NODRIVER},
        {nullptr, 0, DSERR_NODRIVER}, {&listed[1].guid, 0, DS_OK}, {&listed[1].guid, 1, DSERR_NODRIVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unusable " << c.unusable);
        // Both flags are written for each case, so nothing carries over from the one before; 2
        // matches neither index and leaves both usable.
        for (unsigned i = 0; i < 2; ++i)
            DSoundOutput::SetDeviceUsable(i, i != c.unusable);
        ComPtr<IDirectSound> directSound;
        EXPECT_EQ(DirectSoundCreate(c.device, directSound.Out(), nullptr), c.result);
        EXPECT_EQ(static_cast<bool>(directSound), c.result == DS_OK);
    }
}

TEST_F(DirectSoundDeviceTest, TheDeviceMixesInSoftwareAndKeepsItsSettings)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped);
    ComPtr<IDirectSound> directSound;
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK);

    DSCAPS caps{};
    // The caller states the record size up front: 96 is accepted, and 92 is refused below.
    caps.dwSize = 96;
    ASSERT_EQ(directSound->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 0u);
    EXPECT_EQ(caps.dwMaxHwMixingStreamingBuffers, 0u);
    EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARY16BIT);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, DSBFREQUENCY_MAX);
    caps.dwSize = 92;
    EXPECT_EQ(directSound->GetCaps(&caps), DSERR_INVALIDPARAM);

    // The valid levels run from 1 to 4, so 0 and 5 are the nearest values outside. Both calls fail
    // and leave no level set, which is why Compact is refused next.
    for (DWORD level : {0u, 5u})
        EXPECT_EQ(directSound->SetCooperativeLevel(nullptr, level), DSERR_INVALIDPARAM);
    EXPECT_EQ(directSound->Compact(), DSERR_PRIOLEVELNEEDED);
    for (DWORD level = DSSCL_NORMAL; level <= DSSCL_WRITEPRIMARY; ++level)
        EXPECT_EQ(directSound->SetCooperativeLevel(nullptr, level), DS_OK);
    // The loop ended on the highest level, and with that Compact is allowed.
    EXPECT_EQ(directSound->Compact(), DS_OK);

    DWORD speakers = 0;
    ASSERT_EQ(directSound->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_STEREO);
    ASSERT_EQ(directSound->SetSpeakerConfig(DSSPEAKER_HEADPHONE), DS_OK);
    ASSERT_EQ(directSound->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_HEADPHONE);
    EXPECT_EQ(directSound->SetSpeakerConfig(9), DSERR_INVALIDPARAM);
    EXPECT_EQ(directSound->Initialize(nullptr), DSERR_ALREADYINITIALIZED);

    // References: the primary buffer keeps its DirectSound object alive.
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ComPtr<IDirectSoundBuffer> primary;
    ASSERT_EQ(directSound->CreateSoundBuffer(&desc, primary.Out(), nullptr), DS_OK);
    // Three references: the one held by directSound, the one held by the primary buffer and the
    // one just added. After Release and Reset only the buffer's is left, hence 1; the final 0 is
    // the buffer's own count.
    EXPECT_EQ(directSound->AddRef(), 3u);
    EXPECT_EQ(directSound->Release(), 2u);
    EXPECT_EQ(directSound.Reset(), 1u);
    EXPECT_EQ(primary.Reset(), 0u);
}

TEST_F(DirectSoundDeviceTest, TheSteppedOutputRunsOnlyWhileADirectSoundObjectLives)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, 11025);
    // Two stereo frames take four samples.
    std::int16_t out[4];
    EXPECT_FALSE(DSoundOutput::Step(out, 2));
    ComPtr<IDirectSound> directSound;
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK);
    EXPECT_EQ(DSoundOutput::GetRate(), 11025u);
    // Taken as a starting point so that the check holds whatever was mixed before.
    std::uint64_t before = DSoundOutput::GetFramesMixed();
    EXPECT_TRUE(DSoundOutput::Step(out, 2));
    EXPECT_EQ(DSoundOutput::GetFramesMixed(), before + 2);
    directSound.Reset();
    EXPECT_FALSE(DSoundOutput::Step(out, 2));
}

TEST_F(DirectSoundDeviceTest, AFreeRunningOutputPlaysABufferToItsEnd)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::FreeRunning, 22050);
    ComPtr<IDirectSound> directSound;
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    desc.dwBufferBytes = 441 * 2; // 20 ms
    desc.lpwfxFormat = &format;
    ComPtr<IDirectSoundBuffer> buffer;
    ASSERT_EQ(directSound->CreateSoundBuffer(&desc, buffer.Out(), nullptr), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // The buffer needs 441 frames; the extra 220, about 10 ms at this rate, give the output time
    // to notice the end and clear the playing status.
    ASSERT_TRUE(AudioClockAdvances(441 + 2 * 110));
    // Starts nonzero so that the zero expected below must have been written by GetStatus.
    DWORD status = 1;
    DWORD play = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(status, 0u);
    // A finished one-shot leaves its cursor at the buffer's length, 882, and not back at zero.
    EXPECT_EQ(play, desc.dwBufferBytes);
}

// The game's thread changes buffers while the output's thread mixes them: the two meet under the
// mixer's lock (run under the ThreadSanitizer preset to see it hold).
TEST_F(DirectSoundDeviceTest, ChangesFromTheGameThreadMeetTheMixingThread)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::FreeRunning, 22050);
    ComPtr<IDirectSound> directSound;
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    // The volume, frequency and 3D calls in the loop need their control flags, and the software
    // location lets the buffer be duplicated.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = 4410;
    desc.lpwfxFormat = &format;
    ComPtr<IDirectSoundBuffer> buffer;
    ASSERT_EQ(directSound->CreateSoundBuffer(&desc, buffer.Out(), nullptr), DS_OK);
    ComPtr<IDirectSound3DBuffer> face;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(face.Out())), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    std::uint64_t start = DSoundOutput::GetFramesMixed();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop lasts until 2000 frames have been mixed, however many rounds that takes, so the
    // changes really overlap with mixing.
    for (int round = 0; DSoundOutput::GetFramesMixed() < start + 2000; ++round) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // The remainders keep the values in range: volume from 0 to -99, frequency from 11025 to
        // 12024.
        ASSERT_EQ(buffer->SetVolume(-(round % 100)), DS_OK);
        ASSERT_EQ(buffer->SetFrequency(11025 + round % 1000), DS_OK);
        ASSERT_EQ(face->SetPosition(static_cast<float>(round % 10), 0, 1, DS3D_IMMEDIATE), DS_OK);
        LPVOID region = nullptr;
        DWORD bytes = 0;
        // Locks at the moving write cursor, so the offset is ignored. Without a second region a
        // lock near the end yields fewer than 64 bytes, which is why the fill uses the returned
        // count.
        ASSERT_EQ(buffer->Lock(0, 64, &region, &bytes, nullptr, nullptr, DSBLOCK_FROMWRITECURSOR), DS_OK);
        std::memset(region, round & 0xFF, bytes);
        ASSERT_EQ(buffer->Unlock(region, bytes, nullptr, 0), DS_OK);
        // The duplicate is released at the end of the round, possibly while it is still being
        // mixed.
        ComPtr<IDirectSoundBuffer> duplicate;
        ASSERT_EQ(directSound->DuplicateSoundBuffer(buffer.Get(), duplicate.Out()), DS_OK);
        ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
        DSoundOutput::SetMasterGain(round % 2 ? 1.0f : 0.5f);
    }
    // The master gain is static too and the fixture does not reset it, so the test does.
    DSoundOutput::SetMasterGain(1.0f);
}

// The real output: SDL2 audio (the dummy driver in the test programs) takes the mix in real time.
TEST_F(DirectSoundDeviceTest, TheDeviceOutputFeedsSdlAudio)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    ComPtr<IDirectSound> directSound;
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK);
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
    // The opened device may settle the rate, so only a lower bound is checked.
    EXPECT_GE(DSoundOutput::GetRate(), 8000u);
    EXPECT_TRUE(AudioClockAdvances(2048));
    directSound.Reset();
    // Releasing the last object also shuts down SDL's audio subsystem, and the next creation has
    // to bring it up again.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    ASSERT_EQ(DirectSoundCreate(nullptr, directSound.Out(), nullptr), DS_OK) << "the output starts again";
    EXPECT_TRUE(AudioClockAdvances(2048));
}

} // namespace
