#pragma once

// The kernel32 process and thread services the engine calls, on POSIX.

#include "platform/win32/Types.h"

#include <string>
#include <vector>

// Writes text to standard error, where a Windows debugger would show it.
void OutputDebugStringA(LPCSTR text);

// Copies the running executable's path, in the engine's backslash form ("\usr\games\fendral"),
// into buffer. Returns the length copied without its terminating zero, or size when the
// path was cut to size - 1 characters, or 0 when the path cannot be read.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Returns the process's arguments as one Windows command line (see JoinCommandLine).
LPCSTR GetCommandLineA();

namespace Win32Detail {
// Joins words into a command line that the engine's splitter gives back as the same words:
// joined by a blank, a word holding a blank or a tab (or an empty word) between double
// quotes. A double quote cannot be carried inside a word, so it is left out.
std::string JoinCommandLine(const std::vector<std::string>& words);
} // namespace Win32Detail

// Thread priorities: recorded per thread and passed on to the scheduler as far as an
// unprivileged process may (raising a thread above normal usually fails silently).
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Returns the pseudo handle that stands for the calling thread.
HANDLE GetCurrentThread();
// Only the calling thread's pseudo handle is accepted; any other gives the error value.
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
