/*
 * Builds semaphores and threads on the shared KernelObject record, whose mutex guards the count
 * and exit code. A thread runs detached and holds a reference to its own record; when its
 * procedure returns, it stores the result, wakes the waiters and drops that reference. A caller
 * that must close the handle holds a second one.
 */
#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"

#include <functional>
#include <system_error>
#include <thread>

using Win32Detail::AsObject;
using Win32Detail::KernelObject;

namespace {

// Null for a handle of another kind, so a thread passed to ReleaseSemaphore gets FALSE.
KernelObject* AsKind(HANDLE handle, KernelObject::Kind kind)
{
    KernelObject* object = AsObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

// The thread's own reference keeps the record until it has said it ended.
void Finish(KernelObject* thread, DWORD exitCode)
{
    {
        // The inner block frees the mutex before Unreference, which may destroy the record that
        // contains it.
        std::lock_guard lock(thread->mutex);
        thread->exitCode = exitCode;
        thread->count = 1;
        thread->changed.notify_all();
    }
    Win32Detail::Unreference(thread);
}

// callerReferences is 1 when the caller will close the handle and 0 when the thread alone owns the
// record. With 0 the record may be gone before this returns, so the result may be tested and
// converted but not read through.
KernelObject* Start(std::function<DWORD()> body, int callerReferences)
{
    auto* thread = new KernelObject(KernelObject::Kind::Thread);
    thread->manualReset = true;
    thread->exitCode = STILL_ACTIVE;
    // Set before the thread starts, since it may finish and drop its reference at once.
    thread->references = callerReferences + 1;
    try {
        std::thread([thread, body = std::move(body)] { Finish(thread, body()); }).detach();
    } catch (const std::system_error&) {
        // No thread ran, so no reference will be dropped and the record is deleted directly.
        delete thread;
        return nullptr;
    }
    return thread;
}

} // namespace

HANDLE CreateSemaphoreA(void*, LONG initial, LONG maximum, LPCSTR)
{
    if (maximum < 1 || initial < 0 || initial > maximum)
        return nullptr;
    auto* semaphore = new KernelObject(KernelObject::Kind::Semaphore);
    semaphore->count = initial;
    semaphore->maximum = maximum;
    return semaphore;
}

BOOL ReleaseSemaphore(HANDLE handle, LONG release, LONG* previous)
{
    KernelObject* semaphore = AsKind(handle, KernelObject::Kind::Semaphore);
    if (!semaphore || release < 1)
        return FALSE;
    std::lock_guard lock(semaphore->mutex);
    // Compares with the room left: a count of 3 with maximum 5 leaves 2, so releasing 3 is
    // refused.
    if (release > semaphore->maximum - semaphore->count)
        return FALSE;
    if (previous)
        *previous = static_cast<LONG>(semaphore->count);
    semaphore->count += release;
    // One release can let several waiters through, so all are woken.
    semaphore->changed.notify_all();
    return TRUE;
}

std::uintptr_t _beginthread(void (*procedure)(void*), unsigned, void* argument)
{
    if (!procedure)
        return static_cast<std::uintptr_t>(-1);
    KernelObject* thread = Start(
        [procedure, argument] {
            procedure(argument);
            return DWORD{0};
        },
        0);
    return thread ? reinterpret_cast<std::uintptr_t>(thread) : static_cast<std::uintptr_t>(-1);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*procedure)(void*), void* argument, unsigned, unsigned*)
{
    if (!procedure)
        return 0;
    KernelObject* thread = Start([procedure, argument] { return DWORD{procedure(argument)}; }, 1);
    return reinterpret_cast<std::uintptr_t>(thread);
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode)
{
    KernelObject* thread = AsKind(handle, KernelObject::Kind::Thread);
    if (!thread || !exitCode)
        return FALSE;
    std::lock_guard lock(thread->mutex);
    *exitCode = thread->exitCode;
    return TRUE;
}
