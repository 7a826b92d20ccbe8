/*
 * Builds a JP6 file in memory. The constructor reserves the header's space, WriteChunk appends
 * chunks and notes their offsets and flags, and Finish works out the face sizes and copies the
 * header into the reserved space. Faces take their index from the order of the JPEG chunks, and
 * depth or alpha chunks belong to the face written last.
 */
#include "pictures/Jp6Writer.h"

#include "base/ByteWriter.h"

#include <algorithm>

namespace {

constexpr std::uint32_t StoredFlags[6] = {0x41, 0x42, 0x44, 0x48, 0x50, 0x60};

} // namespace

// Starting with Jp6HeaderSize zero bytes makes every later m_file.size() a true file offset.
CJp6Writer::CJp6Writer(std::uint16_t width, std::uint16_t height) : m_file(Jp6HeaderSize, 0)
{
    m_header.version = Jp6VersionChunks;
    m_header.width = width;
    m_header.height = height;
    m_header.bitsPerPixel = 24;
    m_header.faces = 6;
    // 16 is the size of one entry as Finish writes it, four 32-bit fields.
    for (int k = 0; k < 6; ++k)
        m_header.entries[k] = {16, 0, 0, StoredFlags[k]};
}

void CJp6Writer::Append(std::span<const std::uint8_t> bytes) { ByteWriter(m_file).Bytes(bytes); }

// The head is eight bytes: the tag padded with zeros to four, then a length that EndChunk fills
// in. Only one start is remembered, so chunks cannot nest.
bool CJp6Writer::BeginChunk(std::string_view tag)
{
    if (tag.size() > 3)
        return false;
    m_chunkStart = m_file.size();
    std::uint8_t head[8] = {};
    for (std::size_t i = 0; i < tag.size(); ++i)
        head[i] = static_cast<std::uint8_t>(tag[i]);
    Append(head);
    return true;
}

void CJp6Writer::EndChunk()
{
    // The length counts its own four bytes but not the tag: 100 bytes of data give 104.
    ByteWriter(m_file).PatchU32(m_chunkStart + 4, static_cast<std::uint32_t>(m_file.size() - m_chunkStart - 4));
}

bool CJp6Writer::WriteChunk(std::uint32_t kind, std::span<const std::uint8_t> data)
{
    if (kind == Jp6FlagJpeg) {
        if (m_faceIndex >= 6)
            return false;
        Jp6Entry& entry = m_header.entries[m_faceIndex++];
        entry.flags |= Jp6FlagJpeg;
        // Taken before BeginChunk, so the offset points at the chunk's tag, not at the JPEG data.
        entry.offset = static_cast<std::uint32_t>(m_file.size());
        BeginChunk("JPG");
        Append(data);
        EndChunk();
        return true;
    }
    // Refused before the first face, as there is no entry to flag yet.
    if ((kind != Jp6FlagDepth && kind != Jp6FlagAlpha) || m_faceIndex == 0 || data.empty())
        return false;
    m_header.entries[m_faceIndex - 1].flags |= kind;
    BeginChunk(kind == Jp6FlagDepth ? "ZBF" : "AL");
    Append(data);
    EndChunk();
    return true;
}

std::vector<std::uint8_t> CJp6Writer::Finish()
{
    // A face reaches to the next written face, the last one to the end of the file.
    for (int k = 0; k < m_faceIndex; ++k) {
        // With faces at 200 and 700 and a file of 1500 bytes, the sizes are 500 and 800, including
        // any depth and alpha chunks. Faces never written keep offset and size 0.
        std::uint32_t end =
            k + 1 < m_faceIndex ? m_header.entries[k + 1].offset : static_cast<std::uint32_t>(m_file.size());
        m_header.entries[k].size = static_cast<std::int32_t>(end - m_header.entries[k].offset);
    }
    std::vector<std::uint8_t> header;
    ByteWriter out(header);
    // Four bytes take in the literal's terminating zero.
    out.Bytes("JP6", 4);
    out.U32(m_header.version);
    out.U16(m_header.width);
    out.U16(m_header.height);
    out.U8(m_header.bitsPerPixel);
    out.U8(m_header.faces);
    for (const Jp6Entry& e : m_header.entries) {
        out.U32(e.entrySize);
        out.U32(e.offset);
        out.I32(e.size);
        out.U32(e.flags);
    }
    // Overwrites the reserved bytes in place, so the header must not outgrow Jp6HeaderSize or it
    // would run into the first chunk.
    std::copy(header.begin(), header.end(), m_file.begin());
    return m_file;
}
