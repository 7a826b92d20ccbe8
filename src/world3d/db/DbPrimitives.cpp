/*
 * Encodes the values that records are made of: texts, vectors, rotations, boxes and text lists.
 * Larger values are built from smaller ones, so a change to the vector functions reaches both
 * kinds of box as well. A read that runs out of bytes throws from CDbReader and can leave its
 * target half filled.
 */
#include "world3d/db/DbPrimitives.h"

#include <algorithm>
#include <cmath>

// Any value passes; only a file of fewer than four bytes fails here.
void SkipDbHeader(CDbReader& in) { in.U32(); }

void ReadDbString(CDbReader& in, std::string& text)
{
    // All L bytes are consumed even when the text ends sooner: L = 4 with a, b, 0, c gives "ab",
    // and the next read starts after c.
    const std::size_t length = in.U32();
    const std::span<const std::uint8_t> bytes = in.Bytes(length);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    text.assign(bytes.begin(), end);
}

void WriteDbString(ByteWriter& out, const std::string& text)
{
    out.U32(std::uint32_t(text.size() + 1));
    out.Text(text);
    out.U8(0);
}

void ReadDbVector(CDbReader& in, C3DVector& vector)
{
    vector.x = in.F32();
    vector.y = in.F32();
    vector.z = in.F32();
}

void WriteDbVector(ByteWriter& out, const C3DVector& vector)
{
    out.F32(vector.x);
    out.F32(vector.y);
    out.F32(vector.z);
}

void ReadDbQuaternion(CDbReader& in, CQuaternion& rotation)
{
    rotation.x = in.F32();
    rotation.y = in.F32();
    rotation.z = in.F32();
    rotation.w = in.F32();
}

void WriteDbQuaternion(ByteWriter& out, const CQuaternion& rotation)
{
    out.F32(rotation.x);
    out.F32(rotation.y);
    out.F32(rotation.z);
    out.F32(rotation.w);
}

void ReadDbOrientedBox(CDbReader& in, COrientedBox& box)
{
    ReadDbVector(in, box.centre);
    for (int i = 0; i < 3; ++i) {
        ReadDbVector(in, box.axes[i]);
        box.halfLengths[i] = in.F32();
    }
    // Half the box's diagonal: half extents 1, 2 and 2 give 3.
    const float* h = box.halfLengths;
    box.radius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
}

void WriteDbOrientedBox(ByteWriter& out, const COrientedBox& box)
{
    WriteDbVector(out, box.centre);
    for (int i = 0; i < 3; ++i) {
        WriteDbVector(out, box.axes[i]);
        out.F32(box.halfLengths[i]);
    }
}

void ReadDbBox(CDbReader& in, CAABB& box)
{
    ReadDbVector(in, box.min);
    ReadDbVector(in, box.max);
}

void WriteDbBox(ByteWriter& out, const CAABB& box)
{
    WriteDbVector(out, box.min);
    WriteDbVector(out, box.max);
}

// An empty text still takes its four-byte length, so a count of 10 with 39 bytes left is refused.
void ReadDbStringList(CDbReader& in, std::vector<std::string>& list) { in.List(list, 4, ReadDbString); }

void WriteDbStringList(ByteWriter& out, const std::vector<std::string>& list) { WriteDbList(out, list, WriteDbString); }
