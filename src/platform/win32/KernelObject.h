#pragma once

// What every waitable handle of the layer points at: events, semaphores and threads share one
// record, so WaitForSingleObject and CloseHandle take any of them. A record lives while its
// handle is open or its thread runs.

#include "platform/win32/Types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Win32Detail {

struct KernelObject {
    // Tells our objects from any other pointer handed in.
    static constexpr std::uint32_t LiveTag = 0x4B4F424A;

    enum class Kind { Event, Semaphore, Thread };

    explicit KernelObject(Kind kind) : kind(kind) {}

    std::uint32_t tag = LiveTag;
    Kind kind;
    // A waiter takes one unit unless the object is manual-reset (a manual-reset event, an
    // ended thread): an event holds 0 or 1, a semaphore up to maximum.
    bool manualReset = false;
    long count = 0;
    long maximum = 1;
    DWORD exitCode = 0;
    std::mutex mutex;
    std::condition_variable changed;
    // The open handle, and the thread while it runs.
    std::atomic<int> references{1};
};

// Null for anything that is not a live object of the layer.
KernelObject* AsObject(HANDLE handle);
// Drops one reference; the last frees the record.
void Unreference(KernelObject* object);

} // namespace Win32Detail
