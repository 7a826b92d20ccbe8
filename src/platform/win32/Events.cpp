#include "platform/win32/Events.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Tells our events from any other pointer handed in.
constexpr std::uint32_t EventTag = 0x45564E54;

struct Event {
    std::uint32_t tag = EventTag;
    bool manualReset = false;
    bool set = false;
    std::mutex mutex;
    std::condition_variable changed;
};

Event* AsEvent(HANDLE handle)
{
    auto* event = static_cast<Event*>(handle);
    return event && event->tag == EventTag ? event : nullptr;
}

} // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    auto* event = new Event;
    event->manualReset = manualReset != FALSE;
    event->set = initialState != FALSE;
    return event;
}

BOOL SetEvent(HANDLE handle)
{
    Event* event = AsEvent(handle);
    if (!event)
        return FALSE;
    {
        std::lock_guard lock(event->mutex);
        event->set = true;
    }
    event->changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    Event* event = AsEvent(handle);
    if (!event)
        return FALSE;
    std::lock_guard lock(event->mutex);
    event->set = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    Event* event = AsEvent(handle);
    if (!event)
        return WAIT_FAILED;
    std::unique_lock lock(event->mutex);
    auto isSet = [event] { return event->set; };
    if (milliseconds == INFINITE)
        event->changed.wait(lock, isSet);
    else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet))
        return WAIT_TIMEOUT;
    if (!event->manualReset)
        event->set = false;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    Event* event = AsEvent(handle);
    if (!event)
        return FALSE;
    event->tag = 0;
    delete event;
    return TRUE;
}
