/*
 * Forwards timer calls to the one shared TimerThread and turns its answers into API codes; of the
 * flags only TIME_PERIODIC matters, and period requests simply succeed.
 */
#include "platform/winmm/MultimediaTimers.h"

#include "platform/winmm/TimerThread.h"

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (!callback)
        return 0;
    return WinmmDetail::TimerThread::Get().Set(delay, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT id) { return WinmmDetail::TimerThread::Get().Kill(id) ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }

MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }
