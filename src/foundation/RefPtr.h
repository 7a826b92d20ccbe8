#pragma once

#include "foundation/Object.h"

#include <utility>

// One reference to a CReferenceCountedObject: taking a non-null object adds a reference,
// letting it go (reset, reassignment, destruction) releases one, and the last one deletes it.
// Copies hold references of their own; a move hands the reference over.
template <typename T>
class CRefPtr {
public:
    CRefPtr() = default;
    // Takes a reference of its own: a new object (count 0) then has one holder.
    explicit CRefPtr(T* object) : m_object(object) { AddReference(); }
    CRefPtr(const CRefPtr& other) : m_object(other.m_object) { AddReference(); }
    CRefPtr(CRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~CRefPtr() { Release(); }

    CRefPtr& operator=(const CRefPtr& other)
    {
        CRefPtr copy(other);
        Swap(copy);
        return *this;
    }
    CRefPtr& operator=(CRefPtr&& other) noexcept
    {
        CRefPtr taken(std::move(other));
        Swap(taken);
        return *this;
    }

    void Reset(T* object = nullptr)
    {
        CRefPtr taken(object);
        Swap(taken);
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Swap(CRefPtr& other) noexcept { std::swap(m_object, other.m_object); }
    void AddReference()
    {
        if (m_object != nullptr)
            m_object->IncrementReferenceCount();
    }
    void Release()
    {
        if (m_object != nullptr)
            std::exchange(m_object, nullptr)->DecrementReferenceCount();
    }

    T* m_object = nullptr;
};
