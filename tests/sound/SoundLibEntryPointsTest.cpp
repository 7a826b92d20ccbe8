// The sound library's plain entry points: a manager made, opened, played through and freed by
// them alone, the DirectSound calls reached the same way.

#include "SoundTestLibrary.h"

#include "platform/win32/Events.h"
#include "platform/win32/Sync.h"
#include "sound/SoundLibEntryPoints.h"

#include <string>

namespace {

// Destroys the manager first and hands over to the base fixture afterwards. A test just stores
// what it creates in m_manager; if it stops before SoundLib_Create, the pointer is still null,
// which SoundLib_Destroy accepts.
class SoundLibEntryPointsTest : public SoundTestLibrary {
protected:
    void TearDown() override
    {
        SoundLib_Destroy(m_manager);
        SoundTestLibrary::TearDown();
    }

    CSoundLibrary* m_manager = nullptr;
};

} // namespace

TEST_F(SoundLibEntryPointsTest, AManagerDrivenThroughThePlainFunctions)
{
    m_manager = SoundLib_Create();
    ASSERT_NE(m_manager, nullptr);
    ASSERT_TRUE(SoundLib_Open(m_manager, CSoundLibrary::LibraryVersion));
    ASSERT_GE(SoundLib_GetDeviceCount(m_manager), 1);
    SoundDeviceRecord* device = SoundLib_GetDevice(m_manager, 0);
    ASSERT_TRUE(SoundLib_OpenDevice(m_manager, nullptr, device, CSoundLibrary::Mode2D));
    EXPECT_NE(SoundLib_GetDirectSound(m_manager), nullptr);
    // A failure reads back through the same road.
    EXPECT_FALSE(SoundLib_OpenDevice(m_manager, nullptr, device, CSoundLibrary::Mode2D));
    // The refused second open leaves the first one in force: the same device plays the sound
    // below.
    EXPECT_EQ(SoundLib_GetLastError(m_manager), CSoundLibrary::ErrorAlreadyOpened);
    EXPECT_NE(std::string(SoundLib_GetErrorText(m_manager)).find("already Opened"), std::string::npos);

    PcmSource source = Constant(4000, 8000);
    SoundRecord sound;
    // source goes along with the three callbacks that read it. m_manager outlives both locals,
    // since it is destroyed in TearDown, so SoundLib_FreeSound has to come before the test ends.
    ASSERT_TRUE(SoundLib_LoadSound(m_manager, "tone", &sound, &PcmSource::Info, &PcmSource::Read, &PcmSource::Close,
                                   &source, 0));
    int index = -1;
    ASSERT_TRUE(SoundLib_Play2DHandle(m_manager, &sound, 0, &index));
    EXPECT_TRUE(SoundLib_IsIndexPlaying(m_manager, index));
    std::vector<std::int16_t> out = Step(100);
    // The output is interleaved stereo: 100 frames give 200 samples, and out[100] is the left
    // sample of frame 50.
    EXPECT_NEAR(out[100], 8000, 2);
    // The buffer's own call: 100 frames of mono 16-bit played.
    DWORD play = 0;
    // The position counts bytes, not frames. The write cursor is not wanted, so its pointer is
    // null.
    ASSERT_EQ(SoundLib_DSBuffer_GetCurrentPosition(SoundLib_GetInstanceBuffer(m_manager, index), &play, nullptr),
              DS_OK);
    EXPECT_EQ(play, 200u);
    ASSERT_TRUE(SoundLib_SetIndexVolume(m_manager, index, 0));
    out = Step(100);
    EXPECT_EQ(out[100], 0);
    // Things are undone in the reverse order of their making: the playing instance, its handle,
    // the sound, then the device.
    ASSERT_TRUE(SoundLib_StopIndex(m_manager, index));
    EXPECT_FALSE(SoundLib_IsIndexPlaying(m_manager, index));
    ASSERT_TRUE(SoundLib_ReleaseHandle(m_manager, index));
    ASSERT_TRUE(SoundLib_FreeSound(m_manager, &sound));
    ASSERT_TRUE(SoundLib_CloseDevice(m_manager));
    EXPECT_FALSE(SoundLib_CloseDevice(m_manager));
    EXPECT_EQ(SoundLib_GetLastError(m_manager), CSoundLibrary::ErrorNotOpenedForClose);
    // Null is allowed, and the fixture destroys the manager.
    SoundLib_Destroy(nullptr);
}

TEST_F(SoundLibEntryPointsTest, CaptureAndNotificationCallsForwardTheirResults)
{
    IDirectSoundCapture* capture = nullptr;
    ASSERT_EQ(DirectSoundCaptureCreate(nullptr, &capture, nullptr), DS_OK);
    // DirectSound requires the caller to fill in dwSize before asking for capabilities.
    DSCCAPS caps{sizeof(DSCCAPS), 0, 0, 0};
    EXPECT_EQ(SoundLib_DSCapture_GetCaps(capture, &caps), DS_OK);
    EXPECT_EQ(caps.dwChannels, 2u);
    // The interface's own refusal comes back unchanged.
    EXPECT_EQ(SoundLib_DSCapture_CreateCaptureBuffer(capture, nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    capture->Release();

    m_manager = SoundLib_Create();
    ASSERT_TRUE(SoundLib_OpenEx(m_manager, CSoundLibrary::LibraryVersion, 0));
    ASSERT_TRUE(SoundLib_OpenDevice(m_manager, nullptr, SoundLib_GetDevice(m_manager, 0), CSoundLibrary::Mode2D));
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, OutputRate, OutputRate * 2, 2, 16, 0};
    // 200 bytes of 16-bit mono make 100 frames, so the 150 frames stepped below run past the end.
    DSBUFFERDESC desc{DSBUFFERDESC_RecordSize, DSBCAPS_CTRLPOSITIONNOTIFY, 200, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(SoundLib_DS_CreateSoundBuffer(SoundLib_GetDirectSound(m_manager), &desc, &buffer, nullptr), DS_OK);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    HANDLE stopped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, stopped};
    // Positions have to be set while the buffer is stopped, hence before Play.
    EXPECT_EQ(SoundLib_DSNotify_SetNotificationPositions(notify, 1, &position), DS_OK);
    ASSERT_EQ(SoundLib_DSBuffer_Play(buffer, 0, 0, 0), DS_OK);
    Step(150);
    // Played without looping, the buffer has stopped by itself by now. The zero timeout polls the
    // event without waiting.
    EXPECT_EQ(WaitForSingleObject(stopped, 0), WAIT_OBJECT_0);
    // The buffer goes before the event it signals is closed.
    notify->Release();
    buffer->Release();
    CloseHandle(stopped);
}
