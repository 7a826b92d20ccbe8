/*
 * Checks the storage rules of AlignedVector: where a block starts, how the capacity grows, and
 * what copying, inserting and clearing do to it. One template repeats the growth test for several
 * element sizes, and a second test uses plain numbers to follow the contents.
 */
#include "geometry/AlignedVector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

template <std::size_t Size>
struct Bytes {
    // Zeroed so that the bytes after the first, which the growth test never sets, are defined when
    // two vectors are compared.
    std::uint8_t b[Size] = {};
    bool operator==(const Bytes&) const = default;
};

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

// Appends one by one from empty: every storage it takes starts on 64 bytes, and the
// capacity grows to size + max(size, 1).
template <typename T>
void ExpectAlignedThroughGrowth()
{
    AlignedVector<T> v;
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
    // The first push gives 0 + 1 = 1, the second 1 + 1 = 2, the third 2 + 2 = 4 and the fifth 4 +
    // 4 = 8; the other pushes fit in what is there.
    const std::size_t capacities[] = {1, 2, 4, 4, 8, 8, 8, 8};
    for (std::size_t i = 0; i < 8; ++i) {
        T value;
        value.b[0] = std::uint8_t(i);
        v.push_back(value);
        EXPECT_TRUE(Aligned(v.data())) << sizeof(T) << " at " << i;
        EXPECT_EQ(v.capacity(), capacities[i]) << sizeof(T) << " at " << i;
    }
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(v[i].b[0], i);
    const AlignedVector<T> copy = v;
    EXPECT_TRUE(Aligned(copy.data()));
    EXPECT_NE(copy.data(), v.data());
    EXPECT_EQ(copy.capacity(), v.size());
    EXPECT_TRUE(copy == v);
}

} // namespace

TEST(AlignedVector, StorageStartsOn64BytesForEveryElementSizeThroughGrowth)
{
    ExpectAlignedThroughGrowth<Bytes<1>>();
    ExpectAlignedThroughGrowth<Bytes<2>>();
    ExpectAlignedThroughGrowth<Bytes<4>>();
    ExpectAlignedThroughGrowth<Bytes<8>>();
    // 12 does not divide 64, so only the start of the storage is aligned, not each element.
    ExpectAlignedThroughGrowth<Bytes<12>>();
    ExpectAlignedThroughGrowth<Bytes<16>>();
}

TEST(AlignedVector, ClearKeepsTheStorageAndInsertShiftsTheRest)
{
    AlignedVector<std::uint16_t> v = {1, 2, 4};
    v.insert(v.begin() + 2, 3);
    v.insert(v.begin(), 0);
    v.insert(v.end(), 5);
    EXPECT_TRUE(v == (AlignedVector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
    // An element of the array itself, inserted while the array grows.
    AlignedVector<std::uint16_t> full = {7};
    // The argument refers into the vector's own storage, so its value must survive the move to a
    // larger block.
    full.push_back(full[0]);
    full.insert(full.begin(), full[1]);
    EXPECT_TRUE(full == (AlignedVector<std::uint16_t>{7, 7, 7}));

    const std::uint16_t* storage = v.data();
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.data(), storage);
    // The kept storage last held 0, 1, 2 in these places, so resize has to write the zeros itself.
    v.resize(3);
    EXPECT_TRUE(v == (AlignedVector<std::uint16_t>{0, 0, 0}));
    const AlignedVector<std::uint16_t> empty;
    const AlignedVector<std::uint16_t> emptyCopy = empty;
    EXPECT_EQ(emptyCopy.data(), nullptr);
}
