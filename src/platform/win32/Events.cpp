/*
 * Implements events, and the waiting and closing that other kernel objects share, on a mutex, a
 * condition variable and a count. A wait ends once the count is above 0; SetEvent and ResetEvent
 * switch an event's count between 1 and 0. Each object is reference counted and is deleted when
 * its last reference goes.
 */
#include "platform/win32/Events.h"

#include "platform/win32/KernelObject.h"

#include <chrono>

namespace Win32Detail {

KernelObject* AsObject(HANDLE handle)
{
    auto* object = static_cast<KernelObject*>(handle);
    return object && object->tag == KernelObject::LiveTag ? object : nullptr;
}

void Unreference(KernelObject* object)
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    object->tag = 0;
    delete object;
}

} // namespace Win32Detail

using Win32Detail::AsObject;
using Win32Detail::KernelObject;

namespace {

KernelObject* AsEvent(HANDLE handle)
{
    KernelObject* object = AsObject(handle);
    return object && object->kind == KernelObject::Kind::Event ? object : nullptr;
}

} // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    auto* event = new KernelObject(KernelObject::Kind::Event);
    event->manualReset = manualReset != FALSE;
    event->count = initialState != FALSE ? 1 : 0;
    return event;
}

BOOL SetEvent(HANDLE handle)
{
    KernelObject* event = AsEvent(handle);
    if (!event)
        return FALSE;
    // Notified under the lock: a woken waiter may close the event as soon as the lock is free.
    std::lock_guard lock(event->mutex);
    // Assigned, not added to: setting an auto-reset event twice before anyone waits still lets
    // only one waiter through.
    event->count = 1;
    // Wakes every waiter, though with an auto-reset event the first to take the lock uses up the
    // count and the others find it 0 and sleep on.
    event->changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    KernelObject* event = AsEvent(handle);
    if (!event)
        return FALSE;
    std::lock_guard lock(event->mutex);
    event->count = 0;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelObject* object = AsObject(handle);
    if (!object)
        return WAIT_FAILED;
    std::unique_lock lock(object->mutex);
    auto isSignalled = [object] { return object->count > 0; };
    if (milliseconds == INFINITE)
        object->changed.wait(lock, isSignalled);
    else if (!object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled))
        return WAIT_TIMEOUT;
    // Still under the lock that saw the count above 0, so two waiters cannot both take the same
    // one.
    if (!object->manualReset)
        --object->count;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    KernelObject* object = AsObject(handle);
    if (!object)
        return FALSE;
    // Gives up one reference only; the object lives on while another is held.
    Win32Detail::Unreference(object);
    return TRUE;
}
