#pragma once

// Builds a JP6 container (version 0x00020001) in memory: for each of the six faces, in the
// stored order "bk", "dn", "ft", "lf", "rt", "up", a "JPG" chunk holding a ready-made JPEG
// stream, then its optional "ZBF" (kind 0x80) and "AL" (kind 0x100) chunks.

#include "display/image/Jp6Loader.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class CJp6Writer {
public:
    CJp6Writer(std::uint16_t width, std::uint16_t height);

    // Kind 0x40 starts the next face; 0x80 and 0x100 belong to the face written last.
    // False for a seventh face, an extra chunk before any face, or empty extra data.
    bool WriteChunk(std::uint32_t kind, std::span<const std::uint8_t> data);
    // Completes the directory and returns the file.
    std::vector<std::uint8_t> Finish();

    // A chunk's head and payload; the tag holds at most three characters.
    bool BeginChunk(std::string_view tag);
    void EndChunk();

private:
    void Append(std::span<const std::uint8_t> bytes);

    std::vector<std::uint8_t> m_file;
    Jp6Header m_header;
    int m_faceIndex = 0;
    std::size_t m_chunkStart = 0;
};
