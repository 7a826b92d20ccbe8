/*
 * Replaces the program's global operator new and delete with forms over malloc and free that
 * remember the largest size requested. The size is recorded before malloc runs, so a refused
 * request counts too. A test resets the maximum, runs its code and then reads it; all threads
 * share the one value.
 */
#include "world3d/LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_largest{0};

void* AllocateOrNull(std::size_t size) noexcept
{
    std::size_t seen = g_largest.load();
    // A failed exchange reloads seen, so the loop ends once this size or a larger one is stored.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which Allocate would report as bad_alloc.
    return std::malloc(size == 0 ? 1 : size);
}

void* Allocate(std::size_t size)
{
    if (void* p = AllocateOrNull(size))
        return p;
    throw std::bad_alloc();
}

} // namespace

std::size_t LargestAllocation() { return g_largest.load(); }
void ResetLargestAllocation() { g_largest = 0; }

// Every form is replaced, so that each allocation meets the release of its own kind.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
