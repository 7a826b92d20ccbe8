#pragma once

// Holds one reference on a COM-style object (anything with Release) and gives it back when it
// goes out of scope, so a test that stops at a failed ASSERT leaks no device. Not a shared
// pointer: it never adds a reference of its own and cannot be copied.

#include "platform/win32/Types.h"

#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference the caller holds.
    explicit ComPtr(T* object) : m_object(object) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Where a creating call writes its new reference; the one held before is given back first.
    T** Out()
    {
        Reset();
        return &m_object;
    }

    // Gives the reference back now and answers what Release answered; 0 when none was held.
    ULONG Reset()
    {
        T* object = std::exchange(m_object, nullptr);
        return object != nullptr ? object->Release() : 0;
    }

private:
    T* m_object = nullptr;
};
