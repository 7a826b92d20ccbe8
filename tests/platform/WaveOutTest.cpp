// waveOut over the stepped output: queued blocks play in order as one voice of the mixer, each
// comes back with WOM_DONE from the device's own thread, and the volume, rate, pause and reset
// act on what is mixed.

#include "DirectSoundTestDevice.h"

#include "platform/win32/Sync.h"
#include "platform/winmm/WaveOut.h"

#include <mutex>
#include <vector>

namespace {

// Long enough for any machine, never reached when the layer works.
constexpr DWORD Patience = 20000;

// What the device's thread hands back.
struct Done {
    std::mutex lock;
    std::vector<WAVEHDR*> headers;
    std::vector<UINT> messages;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);

    ~Done() { CloseHandle(event); }

    static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
    {
        auto* done = reinterpret_cast<Done*>(instance);
        {
            std::lock_guard hold(done->lock);
            done->messages.push_back(message);
            done->headers.push_back(reinterpret_cast<WAVEHDR*>(header));
        }
        SetEvent(done->event);
    }
    // Waits until count blocks came back.
    std::vector<WAVEHDR*> WaitFor(std::size_t count)
    {
        for (;;) {
            {
                std::lock_guard hold(lock);
                if (headers.size() >= count)
                    return headers;
            }
            if (WaitForSingleObject(event, Patience) != WAIT_OBJECT_0)
                return {};
        }
    }
};

// A block of frames of one 16-bit value on every channel.
struct Block {
    Block(std::size_t frames, std::int16_t value, WORD channels = 1) : samples(frames * channels, value)
    {
        header.lpData = reinterpret_cast<LPSTR>(samples.data());
        header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    }
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
};

class WaveOutTest : public DirectSoundTestDevice {
protected:
    void TearDown() override
    {
        if (m_device) {
            waveOutReset(m_device);
            EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
        }
        DirectSoundTestDevice::TearDown();
    }

    void Open(WORD channels = 1)
    {
        WAVEFORMATEX format = Format(channels, OutputRate);
        ASSERT_EQ(waveOutOpen(&m_device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Done::Callback),
                              reinterpret_cast<DWORD_PTR>(&m_done), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }

    void Queue(Block& block)
    {
        ASSERT_EQ(waveOutPrepareHeader(m_device, &block.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(m_device, &block.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    // The left and right values of frames mixed frames.
    static std::vector<std::int16_t> Mix(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    HWAVEOUT m_device = nullptr;
    Done m_done;
};

TEST_F(WaveOutTest, BlocksPlayInOrderAndComeBackDone)
{
    Open();
    Block first(100, 1000);
    Block second(50, -2000);
    Queue(first);
    Queue(second);
    EXPECT_TRUE(second.header.dwFlags & WHDR_INQUEUE);
    std::vector<std::int16_t> out = Mix(200);
    for (std::size_t frame = 0; frame < 200; ++frame) {
        const std::int16_t expected = frame < 100 ? 1000 : frame < 150 ? -2000 : 0;
        ASSERT_EQ(out[2 * frame], expected) << frame;
        ASSERT_EQ(out[2 * frame + 1], expected) << frame;
    }
    std::vector<WAVEHDR*> done = m_done.WaitFor(2);
    ASSERT_EQ(done, (std::vector<WAVEHDR*>{&first.header, &second.header}));
    EXPECT_EQ(m_done.messages, (std::vector<UINT>{WOM_DONE, WOM_DONE}));
    for (const Block* block : {&first, &second})
        EXPECT_EQ(block->header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    // A block written after the queue ran dry plays at once. Mixing past its end hands it
    // back: a block still queued when the test ends would be written to after it is gone.
    Block third(10, 500);
    Queue(third);
    out = Mix(11);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[19], 500);
    EXPECT_EQ(out[20], 0);
    EXPECT_EQ(m_done.WaitFor(3).size(), 3u);
}

TEST_F(WaveOutTest, VolumeRateAndMasterGainShapeTheMix)
{
    Open(2);
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(m_device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    // Left full, right at half.
    ASSERT_EQ(waveOutSetVolume(m_device, 0x8000FFFF), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutGetVolume(m_device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x8000FFFFu);
    DSoundOutput::SetMasterGain(0.5f);
    Block loud(100, 8000, 2);
    Queue(loud);
    std::vector<std::int16_t> out = Mix(10);
    EXPECT_EQ(out[0], 4000);
    EXPECT_NEAR(out[1], 2000, 1);
    DSoundOutput::SetMasterGain(1.0f);
    // Half the rate: the 90 frames left last 180 output frames.
    ASSERT_EQ(waveOutSetPlaybackRate(m_device, 0x8000), MMSYSERR_NOERROR);
    DWORD rate = 0;
    ASSERT_EQ(waveOutGetPlaybackRate(m_device, &rate), MMSYSERR_NOERROR);
    EXPECT_EQ(rate, 0x8000u);
    out = Mix(200);
    EXPECT_EQ(out[2 * 178], 8000);
    EXPECT_EQ(out[2 * 181], 0);
    EXPECT_EQ(m_done.WaitFor(1).size(), 1u);
}

TEST_F(WaveOutTest, PauseRestartAndReset)
{
    Open();
    Block block(100, 1000);
    Queue(block);
    Mix(40);
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    std::vector<std::int16_t> out = Mix(100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 200);
    ASSERT_EQ(waveOutRestart(m_device), MMSYSERR_NOERROR);
    // The 60 frames left play on.
    out = Mix(100);
    EXPECT_EQ(out[2 * 59], 1000);
    EXPECT_EQ(out[2 * 60], 0);
    ASSERT_EQ(m_done.WaitFor(1).size(), 1u);

    Block first(100, 1000);
    Block second(100, 1000);
    Queue(first);
    Queue(second);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &first.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(m_device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    // Both come back unplayed, and nothing plays any more.
    EXPECT_EQ(m_done.WaitFor(3).size(), 3u);
    out = Mix(50);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 100);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &first.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(first.header.dwFlags, WHDR_DONE);
}

TEST_F(WaveOutTest, RefusedCalls)
{
    HWAVEOUT device = nullptr;
    WAVEFORMATEX format = Format(1, OutputRate);
    WAVEFORMATEX bad = Format(3, OutputRate);
    EXPECT_EQ(waveOutOpen(&device, 5, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, 0x00050000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    Open();
    Block block(10, 1);
    EXPECT_EQ(waveOutWrite(m_device, &block.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutPrepareHeader(m_device, &block.header, 12), MMSYSERR_INVALPARAM);
    HWAVEOUT closed = m_device;
    ASSERT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    m_device = nullptr;
    EXPECT_EQ(waveOutSetVolume(closed, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(closed), MMSYSERR_INVALHANDLE);
}

} // namespace
