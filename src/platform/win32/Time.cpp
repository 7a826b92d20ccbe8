#include "platform/win32/Time.h"

#include <chrono>
#include <sched.h>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
TimeSource g_timeSource = nullptr;
void* g_timeContext = nullptr;
std::atomic<TestClock*> g_testClock = nullptr;
} // namespace

void SetTestClock(TestClock* clock) { g_testClock = clock; }

void SetTimeSource(TimeSource source, void* context)
{
    g_timeSource = source;
    g_timeContext = context;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

DWORD timeGetTime()
{
    if (TestClock* clock = g_testClock)
        return clock->now;
    if (g_timeSource)
        return g_timeSource(g_timeContext);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds)
{
    if (TestClock* clock = g_testClock) {
        clock->now += milliseconds;
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}
