// Timer mode on the free-running output's clock, with real 5 ms multimedia timers: streams
// refilled to their end, stops that meet a timer callback while it runs or waits for the
// notification lock, and a main thread that loads, plays and frees while one-shots and
// notification lists end on the timer thread (run under ThreadSanitizer too).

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

    // A sound loaded, played and freed again, as a scene's sounds come and go.
    void LoadPlayFree(PcmSource& source)
    {
        SoundRecord sound;
        ASSERT_TRUE(Load(sound, source, "cycle")) << m_library.GetErrorText();
        ASSERT_TRUE(m_library.Play2D(&sound, 0)) << m_library.GetErrorText();
        ASSERT_TRUE(m_library.FreeSound(&sound));
    }

    static void SignalFired(CSoundLibrary*, CSoundBufferRecord* buffer, LONG)
    {
        SetEvent(static_cast<HANDLE>(CSoundLibrary::FiringEntryUser(buffer)));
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

TEST_F(SoundStreamTimerTest, MainThreadPlaysAndFreesWhileOneShotsEndOnTheTimerThread)
{
    constexpr int OneShots = 1000;
    constexpr DWORD InFlight = 8;
    constexpr int CyclesPerRound = 64;
    // 5 ms one-shots, and a stream of 256-byte chunks refilled beside them.
    PcmSource shot = Constant(110, 300);
    PcmSource cycle = Constant(100, 200);
    RampSource ramp;
    ramp.frames = 1000000;
    StreamHandleRecord* stream = Stream(ramp, 8, 256);
    ASSERT_NE(stream, nullptr);
    const DWORD streamBytes = 8 * 256;

    int started = 0;
    const DWORD deadline = timeGetTime() + Patience;
    for (;;) {
        for (int i = 0; i < CyclesPerRound; ++i)
            LoadPlayFree(cycle);
        // The plays above freed every one-shot that had ended: what is left still plays.
        const DWORD playing = (m_library.GetBufferMemoryUsed() - streamBytes) / shot.Bytes();
        if (started == OneShots && playing == 0)
            break;
        for (DWORD live = playing; started < OneShots && live < InFlight; ++live, ++started)
            ASSERT_TRUE(m_library.PlayOnce("shot", &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, &shot))
                << m_library.GetErrorText();
        ASSERT_LT(timeGetTime(), deadline) << started << " one-shots started, " << playing << " playing";
    }
    EXPECT_EQ(shot.closes, OneShots);
    EXPECT_GT(ramp.refills, 0);
    EXPECT_TRUE(m_library.StopStream(stream));
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
}

TEST_F(SoundStreamTimerTest, StopsReleasesAndNewListsMeetAListThatEndsOnTheTimerThread)
{
    struct Case {
        const char* name;
        void (*after)(CSoundLibrary& library, CSoundBufferRecord* record, NotificationEntry& entry);
    };
    const Case cases[] = {
        {"stop", [](CSoundLibrary& library, CSoundBufferRecord* record,
                    NotificationEntry&) { EXPECT_TRUE(library.StopBuffer(record)); }},
        {"a new list", [](CSoundLibrary& library, CSoundBufferRecord* record,
                          NotificationEntry& entry) { EXPECT_TRUE(library.SetNotifications(record, 1, &entry)); }},
        {"release", [](CSoundLibrary&, CSoundBufferRecord*, NotificationEntry&) {}},
    };
    PcmSource pcm = Constant(2205, 300);
    for (int round = 0; round < 30; ++round) {
        const Case& c = cases[round % 3];
        SCOPED_TRACE(c.name);
        SoundRecord sound;
        ASSERT_TRUE(Load(sound, pcm, "listed"));
        CSoundBufferRecord* record =
            m_library.GetBuffer(&sound, CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify);
        ASSERT_NE(record, nullptr) << m_library.GetErrorText();
        HANDLE fired = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        NotificationEntry entry{NotificationEntry::Bytes, 64 + 16 * round, &SignalFired, fired, 0};
        ASSERT_TRUE(m_library.SetNotifications(record, 1, &entry));
        ASSERT_TRUE(m_library.StartBuffer(record, 0, 0));
        ASSERT_EQ(WaitForSingleObject(fired, Patience), WAIT_OBJECT_0);
        // The check that fired is now ending the list in place.
        c.after(m_library, record, entry);
        EXPECT_TRUE(m_library.FreeSound(&sound));
        CloseHandle(fired);
    }
}

} // namespace
