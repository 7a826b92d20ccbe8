#pragma once

// The Windows clocks and waits, on the monotonic clock.

#include "platform/win32/Types.h"

#include <atomic>

// Counts of a monotonic clock and their rate (counts per second); both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds of the monotonic clock, wrapping at 2^32 like the Windows call.
DWORD timeGetTime();
// Puts a clock of the tests' own behind timeGetTime (null goes back to the real one).
using TimeSource = DWORD (*)(void* context);
void SetTimeSource(TimeSource source, void* context);

// A clock of the tests' own: while it is installed timeGetTime reads it, ahead of any time
// source, and Sleep moves it on instead of waiting, so that no test sleeps. Not owned; null
// goes back to the real clock and the real waits.
struct TestClock {
    std::atomic<DWORD> now{0};
};
void SetTestClock(TestClock* clock);

// Sleep(0) gives the rest of the time slice away, as on Windows.
void Sleep(DWORD milliseconds);
// Returns TRUE: POSIX does not say whether another thread was waiting.
BOOL SwitchToThread();
