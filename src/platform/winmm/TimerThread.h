#pragma once

// The one thread that runs every multimedia timer of the process, and the clock it keeps: the
// monotonic clock, or the audio clock of the DirectSound layer's own outputs while one runs.

#include "platform/dsound/SoundOutput.h"
#include "platform/winmm/MultimediaTimers.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace WinmmDetail {

class TimerThread final : public DSoundOutput::ClockListener {
public:
    static TimerThread& Get();

    UINT Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic);
    bool Kill(UINT id);

    void OnClockStart(std::uint64_t frames, DWORD rate, bool stepped) override;
    void OnClockStop() override;
    std::uint64_t OnClockAdvance(std::uint64_t frames) override;

private:
    struct Timer {
        UINT id;
        UINT period;
        bool periodic;
        LPTIMECALLBACK callback;
        DWORD_PTR user;
        // Milliseconds of the clock in use.
        std::int64_t due;
    };

    TimerThread();
    void Run();
    // Needs the lock held.
    std::int64_t Now() const;
    Timer* NextDue(std::int64_t now);
    void Rebase(std::int64_t before);

    std::mutex m_lock;
    // Wakes the thread: a timer or the clock changed.
    std::condition_variable m_wake;
    // Wakes the waiting kills and steps: a callback ended or nothing is due any more.
    std::condition_variable m_idle;
    std::vector<Timer> m_timers;
    UINT m_nextId = 1;
    UINT m_running = 0;
    bool m_audio = false;
    bool m_stepped = false;
    std::uint64_t m_frames = 0;
    DWORD m_rate = 1;
    std::thread::id m_threadId;
};

} // namespace WinmmDetail
