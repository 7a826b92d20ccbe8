#pragma once

// Writers of ".db" bytes in any file and record version, for fixtures the project's writer
// (always version 18) cannot make.

#include "base/ByteWriter.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"
#include "world3d/db/DbScene.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

class DbBytes {
public:
    DbBytes() = default;
    DbBytes(const DbBytes&) = delete;
    DbBytes& operator=(const DbBytes&) = delete;

    DbBytes& U32(std::uint32_t value)
    {
        m_out.U32(value);
        return *this;
    }
    DbBytes& F32(float value)
    {
        m_out.F32(value);
        return *this;
    }
    DbBytes& Text(std::string_view text)
    {
        m_out.U32(std::uint32_t(text.size() + 1));
        m_out.Text(text);
        m_out.U8(0);
        return *this;
    }
    DbBytes& Vector(const C3DVector& v) { return F32(v.x).F32(v.y).F32(v.z); }
    DbBytes& Rotation(const CQuaternion& q) { return F32(q.x).F32(q.y).F32(q.z).F32(q.w); }
    DbBytes& Raw(std::initializer_list<std::uint8_t> bytes)
    {
        for (std::uint8_t b : bytes)
            m_out.U8(b);
        return *this;
    }
    template <typename T>
    DbBytes& Block(std::initializer_list<T> list)
    {
        m_out.U32(std::uint32_t(list.size()));
        for (const T& element : list)
            m_out.Bytes(&element, sizeof element);
        return *this;
    }
    DbBytes& Texts(std::initializer_list<std::string_view> texts)
    {
        m_out.U32(std::uint32_t(texts.size()));
        for (std::string_view text : texts)
            Text(text);
        return *this;
    }
    // A centre, three axes each with its half extent.
    DbBytes& Box(const C3DVector& centre, float h0, float h1, float h2)
    {
        return Vector(centre).Vector({1, 0, 0}).F32(h0).Vector({0, 1, 0}).F32(h1).Vector({0, 0, 1}).F32(h2);
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
    ByteWriter m_out{m_bytes};
};

// What the fixture mesh records hold where their version carries it.
struct OldMeshOptions {
    bool skinBoneNames = true;
    std::uint32_t faceNormals = 1; // item 11 of records below version 6
};

// One triangle at z = 2 in a mesh record of any version, every item given a value of its
// own so that a misplaced read shows.
void WriteOldMesh(DbBytes& out, std::uint32_t version, const OldMeshOptions& options = {});

// A whole scene with a record in every section, written by the project's writer.
CDbScene EveryRecordScene();

// The scene read from bytes; fails the test on an exception.
CDbScene Loaded(const std::vector<std::uint8_t>& bytes);
