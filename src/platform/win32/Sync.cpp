/*
 * Initialising constructs the recursive mutex inside the section and deleting destroys it;
 * entering and leaving need it present.
 */
#include "platform/win32/Sync.h"

void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->mutex.emplace(); }

void EnterCriticalSection(LPCRITICAL_SECTION section) { section->mutex->lock(); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { section->mutex->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { section->mutex.reset(); }
