#pragma once

// The engine's small data-file object over one file id of the file manager (a loose file
// or an archive member), and at the same time the context that decodes a JPEG stream read
// from that file into a 24-bit surface. Every Open is followed by exactly one Decode: the
// stream lives between the two. The record never opens or closes the id itself.

#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"
#include "platform/ijl/Ijl.h"

#include <cstdint>
#include <span>
#include <vector>

class CFileManager;

class CJpegDecoder {
public:
    // Binds to an id that CFileManager::Open returned; the data size becomes the file's size.
    void OpenDataFile(std::uint32_t fileId);
    // Binds to bytes held in memory instead, read-only, as if they were a file; they must
    // outlive the binding.
    void OpenMemory(std::span<const std::uint8_t> bytes);

    // True when exactly count bytes were read; count 0 is true without touching the file.
    bool Read(void* buffer, std::uint32_t count);
    // True when all count bytes were written (loose files only).
    bool Write(const void* buffer, std::uint32_t count);
    // From the current position when relative, else from the start.
    void Seek(std::int32_t offset, bool relative);
    // The position; 0 without an id, -1 when the id is not open.
    std::int32_t Tell();
    // The file's size, the position unchanged; 0 without an open file.
    std::uint32_t GetSize();

    // Reads data-size bytes from the position and the JPEG header: width and height are
    // then known. A short read, or a picture past MaxImageSide a side, gives a negative
    // result and leaves width and height 0; the Decode that follows logs that result and
    // only frees.
    int Open();
    // Decodes into a locked "r8g8b8", "x8r8g8b8" or "a8r8g8b8" surface (alpha 255) of
    // exactly the picture's width and height with pitch = width, blue first; a surface that
    // does not fit is refused with the log line.
    // Frees the stream and the library state in every case. True when the picture was
    // decoded whole.
    bool Decode(Tarnwel::CSurface* surface);

    // Scans markers from the position to the frame header; false at the end of the data
    // before one (the format then stays "unknown").
    bool ReadHeader();

    void SetDataSize(std::uint32_t size) { m_dataSize = size; }
    std::uint32_t GetDataSize() const { return m_dataSize; }
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    EPixelFormat GetFormat() const { return m_format; }

private:
    bool ReadMemory(void* buffer, std::uint32_t count);
    // Open's work; its result is kept for the Decode that follows.
    int ReadStream();
    // The marker code, or -1 at the end of the data.
    int ReadMarker();
    bool SkipSegment();
    bool ReadFrameHeader();
    bool ReadByte(std::uint8_t& byte);
    bool ReadBigEndian16(std::uint16_t& value);

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    EPixelFormat m_format = PF_UNKNOWN;
    std::uint32_t m_dataSize = 0;
    std::vector<std::uint8_t> m_data;
    JPEG_CORE_PROPERTIES m_properties;
    bool m_opened = false; // Open read the stream and its header
    int m_openResult = IJL_OK;
    std::uint32_t m_fileId = 0;
    CFileManager* m_fileManager = nullptr;
    bool m_inMemory = false;
    std::span<const std::uint8_t> m_memory;
    std::int64_t m_memoryPosition = 0;
};
