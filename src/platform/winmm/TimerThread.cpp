/*
 * Runs timer callbacks one at a time on a detached thread, ordered by due time and then by id.
 * Set, Kill and the clock calls share m_lock with that thread, which releases it around each
 * callback so that a callback can set or kill timers itself. m_wake makes the thread look at its
 * timers again; m_idle wakes callers waiting for a callback to end. With a stepped clock,
 * OnClockAdvance holds its caller until nothing is due.
 */
#include "platform/winmm/TimerThread.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace WinmmDetail {

namespace {

std::int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TimerThread& TimerThread::Get()
{
    // Never destroyed: timers may still be killed by objects that go at exit.
    static TimerThread& thread = *new TimerThread;
    return thread;
}

TimerThread::TimerThread()
{
    std::thread worker([this] { Run(); });
    // Must be read before detach, which clears the thread object's id; Kill compares against it.
    m_threadId = worker.get_id();
    worker.detach();
    DSoundOutput::SetClockListener(this);
}

std::int64_t TimerThread::Now() const
{
    if (!m_audio)
        return MonotonicMs();
    // Rounds down to whole milliseconds: 66150 frames at 44100 Hz give 1500.
    return static_cast<std::int64_t>(m_frames * 1000 / m_rate);
}

UINT TimerThread::Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic)
{
    std::lock_guard hold(m_lock);
    // The counter skips 0 when it wraps, since 0 means failure to callers and "none running" in
    // m_running.
    UINT id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    // A period of 0 would spin the thread: it becomes the clock's smallest step.
    UINT period = std::max<UINT>(delay, 1);
    m_timers.push_back(Timer{id, period, periodic, callback, user, Now() + delay});
    m_wake.notify_all();
    return id;
}

bool TimerThread::Kill(UINT id)
{
    if (id == 0)
        return false;
    std::unique_lock hold(m_lock);
    auto found = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    bool known = found != m_timers.end() || m_running == id;
    if (found != m_timers.end())
        m_timers.erase(found);
    // A one-shot has left the list by the time its callback runs, so m_running is checked as well.
    // The timer thread itself must not wait here: it would wait for its own callback to return.
    if (known && std::this_thread::get_id() != m_threadId)
        m_idle.wait(hold, [this, id] { return m_running != id; });
    m_idle.notify_all();
    return known;
}

TimerThread::Timer* TimerThread::NextDue(std::int64_t now)
{
    Timer* next = nullptr;
    for (Timer& timer : m_timers) {
        if (timer.due > now)
            continue;
        if (!next || timer.due < next->due || (timer.due == next->due && timer.id < next->id))
            next = &timer;
    }
    return next;
}

void TimerThread::Run()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        std::int64_t now = Now();
        if (Timer* due = NextDue(now)) {
            // A copy, because the callback may change m_timers while the lock is released. A
            // periodic timer advances from its due time, not from now, so late callbacks add no
            // drift.
            Timer fired = *due;
            if (fired.periodic)
                due->due += fired.period;
            else
                m_timers.erase(m_timers.begin() + (due - m_timers.data()));
            m_running = fired.id;
            hold.unlock();
            fired.callback(fired.id, 0, fired.user, 0, 0);
            hold.lock();
            m_running = 0;
            m_idle.notify_all();
            continue;
        }
        m_idle.notify_all();
        // Audio time moves only through the clock calls, which notify m_wake, so a timeout would
        // serve no purpose.
        if (m_audio || m_timers.empty()) {
            m_wake.wait(hold);
            continue;
        }
        std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
        for (const Timer& timer : m_timers)
            earliest = std::min(earliest, timer.due);
        m_wake.wait_for(hold, std::chrono::milliseconds(earliest - now));
    }
}

// Keeps each timer's remaining time across a clock change: due at 5200 with the old clock at 5000
// becomes 1200 when the new clock reads 1000.
void TimerThread::Rebase(std::int64_t before)
{
    std::int64_t after = Now();
    for (Timer& timer : m_timers)
        timer.due += after - before;
    m_wake.notify_all();
}

void TimerThread::OnClockStart(std::uint64_t frames, DWORD rate, bool stepped)
{
    std::lock_guard hold(m_lock);
    std::int64_t before = Now();
    m_audio = true;
    m_stepped = stepped;
    m_frames = frames;
    m_rate = rate == 0 ? 1 : rate;
    Rebase(before);
}

void TimerThread::OnClockStop()
{
    std::lock_guard hold(m_lock);
    std::int64_t before = Now();
    m_audio = false;
    m_stepped = false;
    Rebase(before);
}

std::uint64_t TimerThread::OnClockAdvance(std::uint64_t frames)
{
    std::unique_lock hold(m_lock);
    m_frames = frames;
    m_wake.notify_all();
    if (!m_stepped)
        return std::numeric_limits<std::uint64_t>::max();
    // The step goes on once every timer due by now has run.
    m_idle.wait(hold, [this] { return m_running == 0 && !NextDue(Now()); });
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    for (const Timer& timer : m_timers) {
        // Rounds up so that Now() has reached the due time at that frame: 11 ms at 22050 Hz is
        // 242.55 frames, so 243; at 242, Now() would still read 10.
        auto dueFrame = (static_cast<std::uint64_t>(timer.due) * m_rate + 999) / 1000;
        next = std::min(next, dueFrame);
    }
    return next;
}

} // namespace WinmmDetail
