#pragma once

// Critical sections: re-entrant locks, as on Windows. Semaphores and threads, waitable with the
// events' WaitForSingleObject and closed with their CloseHandle.

#include "platform/win32/Events.h"

#include <cstdint>
#include <mutex>
#include <optional>

struct CRITICAL_SECTION {
    std::optional<std::recursive_mutex> mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
// The owning thread may enter again; each Enter needs its Leave.
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// The section must not be held; it may be initialised again afterwards.
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// The exit code of a thread that still runs.
constexpr DWORD STILL_ACTIVE = 259;

// Null when initial is outside 0..maximum or maximum is below 1; the name is ignored.
HANDLE CreateSemaphoreA(void* attributes, LONG initial, LONG maximum, LPCSTR name);
// FALSE, leaving the count as it was, when it would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release, LONG* previous);

// Starts procedure(argument) on a thread of its own; the handle closes itself when the thread
// ends, as the run time's does. -1 when no thread can start.
std::uintptr_t _beginthread(void (*procedure)(void*), unsigned stackSize, void* argument);
// The same with an exit code; the caller closes the handle. 0 when no thread can start. The
// stack size, the initial flag and the id pointer are ignored.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*procedure)(void*), void* argument,
                              unsigned initFlag, unsigned* threadId);
// STILL_ACTIVE while the thread runs, then its procedure's result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
