/*
 * Supplies elapsed time from the steady clock, which changes to the wall clock do not disturb, and
 * the calendar date from the system clock. An installed time source replaces timeGetTime alone;
 * the performance counter and Sleep keep to real time.
 */
#include "platform/win32/Time.h"

#include <chrono>
#include <ctime>
#include <sched.h>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
TimeSource g_timeSource = nullptr;
void* g_timeContext = nullptr;
} // namespace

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
    // The counter is in nanoseconds, so a difference of 2,500,000 divided by this is 2.5 ms.
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

DWORD timeGetTime()
{
    if (g_timeSource)
        return g_timeSource(g_timeContext);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, wrapping about every 49.7 days. Unsigned differences survive the
    // wrap: 5 - 4294967290 gives 11.
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds)
{
    // A sleep of zero length need not give up the processor, so the yield is explicit.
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

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // std::tm stops at whole seconds, so the milliseconds come from the same instant's remainder.
    const auto sinceSecond = now.time_since_epoch() % std::chrono::seconds(1);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
}
