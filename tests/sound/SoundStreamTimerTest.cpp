// Streams in timer mode: real 5 ms multimedia timers on the free-running output's clock, and
// stops that meet a timer callback while it runs or waits for the notification lock.

#include "SoundTestLibrary.h"
#include "StreamSource.h"

namespace {

class SoundStreamTimerTest : public SoundTestLibrary {
protected:
    // Long enough for any machine, never reached when the timers work.
    static constexpr DWORD Patience = 20000;

    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        DSoundOutput::SetMode(DSoundOutput::Mode::FreeRunning, OutputRate);
        m_library.SetClock(nullptr);
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread | CSoundLibrary::NotifyByTimer);
    }

    StreamHandleRecord* Stream(RampSource& source, DWORD chunkCount, DWORD chunkSize)
    {
        m_library.SetStreamChunks(chunkCount, chunkSize);
        StreamHandleRecord* handle = nullptr;
        EXPECT_TRUE(m_library.CreateStream2DEx(RampSource::Callbacks, "ramp", 0x20, &handle, &RampSource::Info,
                                               &RampSource::Read, &RampSource::Seek, &RampSource::Close, &source))
            << m_library.GetErrorText();
        return handle;
    }
};

TEST_F(SoundStreamTimerTest, TimersRefillTheStreamToItsEnd)
{
    RampSource source;
    source.ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Buffers of 8 chunks of 2,048 bytes (about 0.19 s); three buffers and a half of data.
    source.frames = 8 * 2048 * 7 / 2 / 4;
    StreamHandleRecord* handle = Stream(source, 8, 2048);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(WaitForSingleObject(source.ended, Patience), WAIT_OBJECT_0);
    EXPECT_EQ(source.ends, 1);
    // Every byte was read once, one chunk a refill after the first buffer-full.
    DWORD read = 0;
    EXPECT_EQ(m_library.GetStreamReadPosition(handle, &read), static_cast<long>(source.Bytes()));
    EXPECT_EQ(source.at, source.frames);
    EXPECT_GE(source.refills, static_cast<int>((source.Bytes() - 8 * 2048) / 2048));
    EXPECT_TRUE(m_library.StopStream(handle));
    CloseHandle(source.ended);
}

TEST_F(SoundStreamTimerTest, StopStreamWhileTheTimerFires)
{
    // Chunks of 256 bytes: a refill is due at nearly every tick of the timer.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RampSource source;
        source.refilled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        source.frames = 1000000;
        StreamHandleRecord* handle = Stream(source, 8, 256);
        ASSERT_NE(handle, nullptr);
        for (int refill = 0; refill < 1 + round % 4; ++refill)
            ASSERT_EQ(WaitForSingleObject(source.refilled, Patience), WAIT_OBJECT_0);
        EXPECT_TRUE(m_library.StopStream(handle));
        int refills = source.refills;
        EXPECT_EQ(source.closes, 1);
        // Nothing of the stream runs once it is stopped. A refill between the last wait and
        // the stop may have left the event set: only a signal after the stop counts.
        ResetEvent(source.refilled);
        EXPECT_EQ(WaitForSingleObject(source.refilled, 20), WAIT_TIMEOUT);
        EXPECT_EQ(source.refills, refills);
        CloseHandle(source.refilled);
    }
}

} // namespace
