#pragma once

// Critical sections: re-entrant locks, as on Windows.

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
