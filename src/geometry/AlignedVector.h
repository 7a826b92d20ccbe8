/*
 * Manages one raw block by hand: reserve replaces it with a larger one, and the adding methods go
 * through reserve, directly or by way of Grow, before they construct elements in place. Size and
 * capacity count elements, and the slots between them hold no live ones. Since elements need no
 * destruction, removing them only lowers the size. Growth moves the block, so pointers and
 * iterators taken earlier stop being valid.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of plain elements whose storage always begins on a 64-byte boundary, so
// the per-vertex and per-face arrays of the engine meshes start on a cache line. An empty
// array owns no storage; a full one grows to its size plus the larger of its size and 1; a
// copy gets storage of its own, of the source's size.
template <typename T>
class AlignedVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the elements are moved as bytes and never destroyed one by one");

public:
    static constexpr std::size_t Alignment = 64;

    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    AlignedVector() = default;
    AlignedVector(std::initializer_list<T> values)
    {
        reserve(values.size());
        for (const T& value : values)
            push_back(value);
    }
    AlignedVector(const AlignedVector& other)
    {
        reserve(other.m_size);
        CopyElements(other.m_data, other.m_size);
    }
    // The source is left empty with no storage and can be filled again.
    AlignedVector(AlignedVector&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    ~AlignedVector() { Free(m_data); }

    AlignedVector& operator=(const AlignedVector& other)
    {
        if (this == &other)
            return *this;
        // Emptied first so that reserve does not copy elements about to be overwritten. A block
        // that is already large enough is used again.
        clear();
        reserve(other.m_size);
        CopyElements(other.m_data, other.m_size);
        return *this;
    }
    AlignedVector& operator=(AlignedVector&& other) noexcept
    {
        // The old block ends up in the local and is freed with it on return. Assigning an array to
        // itself also works, as its block goes out and comes back.
        AlignedVector taken(std::move(other));
        std::swap(m_data, taken.m_data);
        std::swap(m_size, taken.m_size);
        std::swap(m_capacity, taken.m_capacity);
        return *this;
    }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    // Needs at least one element; like the index operators, it checks nothing.
    T& back() { return m_data[m_size - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        // Allocated before the old block is freed, so if the allocation throws, the array is
        // unchanged.
        T* data = Allocate(capacity);
        if (m_size != 0)
            std::memcpy(static_cast<void*>(data), m_data, m_size * sizeof(T));
        Free(m_data);
        m_data = data;
        m_capacity = capacity;
    }

    void push_back(const T& value)
    {
        const T copy = value; // value may live in the storage that growing frees
        Grow();
        ::new (static_cast<void*>(m_data + m_size)) T(copy);
        ++m_size;
    }

    // Inserts value before position; returns where it now stands.
    T* insert(const T* position, const T& value)
    {
        // The position is turned into an index because Grow may free the block it points into. It
        // may equal end(), which appends.
        const std::size_t at = static_cast<std::size_t>(position - m_data);
        const T copy = value;
        Grow();
        // The ranges overlap, hence memmove: inserting at index 1 of 3 elements shifts two of them
        // to indexes 2 and 3.
        std::memmove(static_cast<void*>(m_data + at + 1), m_data + at, (m_size - at) * sizeof(T));
        ::new (static_cast<void*>(m_data + at)) T(copy);
        ++m_size;
        return m_data + at;
    }

    // New elements are value-initialised.
    void resize(std::size_t size)
    {
        // Reserves exactly the size asked for, with no spare room. A smaller size only lowers the
        // count and keeps the storage.
        reserve(size);
        for (std::size_t i = m_size; i < size; ++i)
            ::new (static_cast<void*>(m_data + i)) T();
        m_size = size;
    }

    void assign(std::size_t size, const T& value)
    {
        clear();
        reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            ::new (static_cast<void*>(m_data + i)) T(value);
        m_size = size;
    }

    // Each element converted from the source's in order.
    template <std::input_iterator Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            ::new (static_cast<void*>(m_data + m_size++)) T(*first);
    }

    // Keeps the storage.
    void clear() { m_size = 0; }

    // Arrays of different length are unequal; otherwise the elements are compared with their own
    // operator, not as bytes, and capacity plays no part.
    bool operator==(const AlignedVector& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    static T* Allocate(std::size_t capacity)
    {
        return static_cast<T*>(::operator new (capacity * sizeof(T), std::align_val_t{Alignment}));
    }
    static void Free(T* data)
    {
        // Memory from the aligned operator new must go back through the delete with the same
        // alignment.
        if (data != nullptr)
            ::operator delete (static_cast<void*>(data), std::align_val_t{Alignment});
    }

    void Grow()
    {
        // Five push_backs on an empty array take the capacity through 1, 2, 4 and 8; the 1 gets it
        // off zero.
        if (m_size == m_capacity)
            reserve(m_size + std::max<std::size_t>(m_size, 1));
    }

    // The caller must have reserved room for count elements. An empty source may have a null
    // pointer, so memcpy is skipped for it.
    void CopyElements(const T* source, std::size_t count)
    {
        if (count != 0)
            std::memcpy(static_cast<void*>(m_data), source, count * sizeof(T));
        m_size = count;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
