// The main thread loads, plays, stops and frees while the checks of the timer thread run, on
// the free-running output's clock: one-shots that end there, a stream refilled there, and
// notification lists that end in place there (run under ThreadSanitizer too).

#include "SoundTestLibrary.h"
#include "StreamSource.h"

namespace {

class SoundTimerThreadTest : public SoundTestLibrary {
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

TEST_F(SoundTimerThreadTest, MainThreadPlaysAndFreesWhileOneShotsEndOnTheTimerThread)
{
    constexpr int OneShots = 1000;
    constexpr DWORD InFlight = 8;
    constexpr int CyclesPerRound = 64;
    // 5 ms one-shots, and a looping stream of 256-byte chunks refilled beside them.
    PcmSource shot = Constant(110, 300);
    PcmSource cycle = Constant(100, 200);
    RampSource ramp;
    ramp.frames = 30000;
    m_library.SetStreamChunks(8, 256);
    StreamHandleRecord* stream = nullptr;
    ASSERT_TRUE(m_library.CreateStream2DEx(RampSource::Callbacks, "ramp", 0x21, &stream, &RampSource::Info,
                                           &RampSource::Read, &RampSource::Seek, &RampSource::Close, &ramp))
        << m_library.GetErrorText();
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

TEST_F(SoundTimerThreadTest, StopsReleasesAndNewListsMeetAListThatEndsOnTheTimerThread)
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
