#pragma once

// Windows events: manual-reset or auto-reset flags that threads wait on, with time-outs.

#include "platform/win32/Types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Security attributes and names are ignored: our events are never shared between programs.
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 once the event is set (an auto-reset event is then cleared), a semaphore's
// count is above 0 (it then drops by one) or a thread has ended; WAIT_TIMEOUT after the
// time-out, WAIT_FAILED for a handle that is none of the layer's objects.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Closes an event, a semaphore or a thread handle (the thread runs on); nobody may still
// wait on it.
BOOL CloseHandle(HANDLE object);
