#pragma once

// The Windows clocks and waits, on the monotonic clock.

#include "platform/win32/Types.h"

// Counts of a monotonic clock and their rate (counts per second); both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds of the monotonic clock, wrapping at 2^32 like the Windows call.
DWORD timeGetTime();
// Puts a clock of the tests' own behind timeGetTime (null goes back to the real one).
using TimeSource = DWORD (*)(void* context);
void SetTimeSource(TimeSource source, void* context);

// Sleep(0) gives the rest of the time slice away, as on Windows.
void Sleep(DWORD milliseconds);
// Returns TRUE: POSIX does not say whether another thread was waiting.
BOOL SwitchToThread();

// A calendar date and time of day, the month and the day of the week counting as Windows
// counts them (January is 1, Sunday is 0).
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// The date and time now in the host's time zone.
void GetLocalTime(LPSYSTEMTIME time);
