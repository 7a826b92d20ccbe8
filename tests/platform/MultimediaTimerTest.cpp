// The multimedia timers on the stepped audio clock: due timers fire in order between the
// mixes, and a kill waits for a running callback unless the callback kills its own timer.

#include "DirectSoundTestDevice.h"

#include "platform/win32/Sync.h"
#include "platform/winmm/MultimediaTimers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class MultimediaTimerTest : public DirectSoundTestDevice {
protected:
    // Steps the output by at least milliseconds of audio.
    static void StepMs(DWORD milliseconds)
    {
        // Two samples make a frame, and the frame count is rounded up so that the step is never
        // shorter than asked. At a rate of 44100, 8 ms would be 352.8 frames and become 353.
        std::vector<std::int16_t> out(2 * ((OutputRate * milliseconds + 999) / 1000));
        ASSERT_TRUE(DSoundOutput::Step(out.data(), out.size() / 2));
    }
};

// fired and atFrame grow together, so equal indexes describe the same call. A killOwn of 0 matches
// no timer, since a timer that was set has a nonzero id.
struct Log {
    std::vector<UINT> fired;
    std::vector<std::uint64_t> atFrame;
    UINT killOwn = 0;
};

// user carries the address of a Log, which therefore has to outlive the timer.
void Record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* log = reinterpret_cast<Log*>(user);
    log->fired.push_back(id);
    log->atFrame.push_back(DSoundOutput::GetFramesMixed());
    // A kill normally waits for the running callback. Here that would be a wait for itself, so
    // this call has to return at once.
    if (log->killOwn == id) {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
}

TEST_F(MultimediaTimerTest, DueTimersFireInOrderOnTheAudioClock)
{
    struct Case {
        const char* name;
        UINT flags;
        bool killOwn;
        std::size_t firesIn100Ms;
    };
    const Case cases[] = {
        {"periodic", TIME_PERIODIC, false, 10},
        {"one-shot", TIME_ONESHOT, false, 1},
        {"periodic killed from its own callback", TIME_PERIODIC, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        std::uint64_t start = DSoundOutput::GetFramesMixed();
        UINT id = timeSetEvent(10, 0, &Record, reinterpret_cast<DWORD_PTR>(&log), c.flags);
        ASSERT_NE(id, 0u);
        if (c.killOwn)
            log.killOwn = id;
        // 8 ms falls short of the 10 ms period, so nothing may fire yet. The 92 ms that follow
        // complete the 100 ms the table counts on.
        StepMs(8);
        EXPECT_TRUE(log.fired.empty());
        StepMs(92);
        ASSERT_EQ(log.fired.size(), c.firesIn100Ms);
        // Each fires within a millisecond of its time (the clock counts whole milliseconds),
        // not a stretch later.
        const std::uint64_t millisecond = OutputRate / 1000 + 1;
        for (std::size_t i = 0; i < log.atFrame.size(); ++i) {
            // The due time in frames, counted from the start of this case: the third call (i = 2)
            // is due 30 ms in, which at a rate of 48000 would be 1440 frames.
            std::uint64_t due = start + 10 * (i + 1) * OutputRate / 1000;
            EXPECT_GE(log.atFrame[i] + millisecond, due);
            EXPECT_LE(log.atFrame[i], due + millisecond);
        }
        // Succeeds only while the timer still exists: a one-shot is gone after firing, and a timer
        // that killed itself cannot be killed again. For the plain periodic case it also ends the
        // timer before log goes out of scope.
        MMRESULT killed = timeKillEvent(id);
        EXPECT_EQ(killed, c.flags == TIME_PERIODIC && !c.killOwn ? TIMERR_NOERROR : TIMERR_NOCANDO);
    }
    EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeSetEvent(5, 0, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
}

TEST_F(MultimediaTimerTest, TwoTimersDueInOneStepFireInTheirOrder)
{
    Log log;
    // The later timer is set first, so firing in order of creation would fail the test.
    UINT late = timeSetEvent(7, 0, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_ONESHOT);
    UINT early = timeSetEvent(3, 0, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_ONESHOT);
    StepMs(20);
    EXPECT_EQ(log.fired, (std::vector<UINT>{early, late}));
}

// Both events are manual-reset and stay signalled once set, so it does not matter whether the wait
// or the set comes first.
struct Blocking {
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> running{false};
    ~Blocking()
    {
        CloseHandle(entered);
        CloseHandle(release);
    }
};

void Block(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* blocking = reinterpret_cast<Blocking*>(user);
    blocking->running = true;
    SetEvent(blocking->entered);
    WaitForSingleObject(blocking->release, INFINITE);
    blocking->running = false;
}

TEST_F(MultimediaTimerTest, KillWaitsForTheRunningCallback)
{
    Blocking blocking;
    UINT id = timeSetEvent(5, 0, &Block, reinterpret_cast<DWORD_PTR>(&blocking), TIME_PERIODIC);
    // The step runs on its own thread because the callback blocks until release is set, and this
    // thread has to stay free to set it.
    std::thread stepper([] { StepMs(6); });
    ASSERT_EQ(WaitForSingleObject(blocking.entered, INFINITE), WAIT_OBJECT_0);
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        // The callback has left by the time the kill returns.
        EXPECT_FALSE(blocking.running.load());
        killed = true;
    });
    // This holds whether or not the killer thread has started yet: the callback is still held by
    // release, and killed is set only after the kill has returned.
    EXPECT_FALSE(killed.load());
    SetEvent(blocking.release);
    killer.join();
    stepper.join();
    EXPECT_TRUE(killed.load());
}

} // namespace
