#pragma once

#include "base/ByteWriter.h"
#include "foundation/Camera.h"
#include "geometry/AABB.h"
#include "world3d/db/DbReader.h"

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// The primitive encodings of ".db" files, shared by the record readers and writers. A text
// is its length L counting a terminating zero byte, then L bytes.

void SkipDbHeader(CDbReader& in);

// The bytes before the first zero (all of them when none is zero); L = 0 is the empty text.
void ReadDbString(CDbReader& in, std::string& text);
// L = length + 1, the bytes, one zero byte.
void WriteDbString(ByteWriter& out, const std::string& text);

// Centre, then three axes each followed by its half extent; the radius is not stored and is
// recomputed from the half extents on reading.
void ReadDbOrientedBox(CDbReader& in, COrientedBox& box);
void WriteDbOrientedBox(ByteWriter& out, const COrientedBox& box);

// An axis-aligned box: minimum, then maximum.
void ReadDbBox(CDbReader& in, CAABB& box);
void WriteDbBox(ByteWriter& out, const CAABB& box);

void ReadDbVector(CDbReader& in, C3DVector& vector);
void WriteDbVector(ByteWriter& out, const C3DVector& vector);
void ReadDbQuaternion(CDbReader& in, CQuaternion& rotation);
void WriteDbQuaternion(ByteWriter& out, const CQuaternion& rotation);

void ReadDbStringList(CDbReader& in, std::vector<std::string>& list);
void WriteDbStringList(ByteWriter& out, const std::vector<std::string>& list);

// A list of plain little-endian elements: the count, then the elements as one block.
template <typename T>
void WriteDbBlock(ByteWriter& out, const std::vector<T>& list)
{
    static_assert(std::is_trivially_copyable_v<T> && std::endian::native == std::endian::little);
    out.U32(std::uint32_t(list.size()));
    out.Bytes(list.data(), list.size() * sizeof(T));
}

// A list of elements written one by one by write(out, element).
template <typename T, typename Write>
void WriteDbList(ByteWriter& out, const std::vector<T>& list, Write write)
{
    out.U32(std::uint32_t(list.size()));
    for (const T& element : list)
        write(out, element);
}

// One section: the entry count, then per entry the name and the record, read into the map's
// entry of that name. A name met twice reads its second record over the first one.
template <typename Record, typename Read>
void ReadDbMap(CDbReader& in, std::map<std::string, Record>& map, Read read)
{
    // Every entry holds at least its name's length and four bytes of record.
    const std::size_t count = in.Count(8);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        ReadDbString(in, name);
        read(in, map[name]);
    }
}

// One section in key order.
template <typename Record, typename Write>
void WriteDbMap(ByteWriter& out, const std::map<std::string, Record>& map, Write write)
{
    out.U32(std::uint32_t(map.size()));
    for (const auto& [name, record] : map) {
        WriteDbString(out, name);
        write(out, record);
    }
}
