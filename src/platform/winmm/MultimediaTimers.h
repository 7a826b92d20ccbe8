#pragma once

// The multimedia timers: periodic and one-shot callbacks, all run on one timer thread of the
// layer. While the DirectSound layer's stepped or free-running output runs, the timers keep
// its audio clock, so a stepped output fires every due timer, in order, between its mixes.

#include "platform/win32/Types.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0x0;
constexpr UINT TIME_PERIODIC = 0x1;

// Calls callback(id, 0, user, 0, 0) after delay milliseconds, and every delay milliseconds
// after that with TIME_PERIODIC; the resolution is ignored. 0 for a null callback.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Returns once no callback of the timer runs, unless called from that timer's own callback.
// TIMERR_NOCANDO for an id that names no timer.
MMRESULT timeKillEvent(UINT id);
// Accepted, without effect: the timers keep their period.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
