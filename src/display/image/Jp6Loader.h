#pragma once

// Reader of the JP6 panorama container: a 110-byte header with a directory of six faces,
// each a JPEG stream (in version 0x00020001 inside a "JPG" chunk, followed by optional "AL"
// alpha and "ZBF" chunks), and the older version 0x00010000 of bare streams. Faces are
// handed out in the order "ft", "bk", "up", "dn", "lf", "rt". Reads through a CJpegDecoder
// bound to a file id of the core's file manager, or to bytes in memory. Failures are
// reported by results only.

#include "display/image/JpegDecoder.h"
#include "display/surface/Surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

struct Jp6Entry {
    std::uint32_t entrySize = 0;
    std::uint32_t offset = 0;
    std::int32_t size = 0;
    std::uint32_t flags = 0;
};

constexpr std::uint32_t Jp6VersionChunks = 0x00020001;
constexpr std::uint32_t Jp6VersionBare = 0x00020000;
constexpr std::uint32_t Jp6VersionOne = 0x00010000;
constexpr std::size_t Jp6HeaderSize = 110;
constexpr std::size_t Jp6VersionOneHeaderSize = 40;
constexpr std::size_t Jp6ErrorTextSize = 46;
constexpr std::uint32_t Jp6FlagJpeg = 0x40;
constexpr std::uint32_t Jp6FlagDepth = 0x80;  // "ZBF"
constexpr std::uint32_t Jp6FlagAlpha = 0x100; // "AL"

struct Jp6Header {
    std::uint32_t version = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t faces = 0;
    std::array<Jp6Entry, 6> entries{};
};

class CJP6Loader {
public:
    CJP6Loader() = default;
    CJP6Loader(const CJP6Loader&) = delete;
    CJP6Loader& operator=(const CJP6Loader&) = delete;
    // Closes a file still open, so no id is left behind.
    virtual ~CJP6Loader();

    // Copies the text of an error code into text, Jp6ErrorTextSize bytes at most with its
    // terminating zero, in code page 1252; always false.
    virtual bool GetErrorText(int code, char* text);
    // Accepts "v2.00.00" only; every other operation does nothing until then.
    virtual bool CheckVersion(const char* version);
    // True when the header was understood. A version 0x00010000 file takes its face size
    // from the first face's JPEG header.
    virtual bool Open(const char* fileName);
    // The same over a whole file held in memory, which must outlive the reading.
    bool Open(std::span<const std::uint8_t> bytes);
    // Decodes the next face into a locked "r8g8b8" surface of the header's size, pitch = width.
    virtual bool ReadFace(Tarnwel::CSurface* surface);
    // After ReadFace: the face's chunk of the kind (0x100 "AL") into a locked surface of
    // four bytes a pixel. A face without one makes the surface opaque and gives false.
    virtual bool ReadExtra(Tarnwel::CSurface* surface, std::uint32_t kind);
    virtual void Close();

    std::uint16_t GetWidth() const { return m_header.width; }
    std::uint16_t GetHeight() const { return m_header.height; }

private:
    bool ReadHeader();
    bool ReadVersionOne();
    bool ReadVersionTwo();
    bool SizeFromFirstFace();
    bool ReadChunkHead(char (&tag)[4], std::uint32_t& length);
    bool FaceFits(const Jp6Entry& entry) const;
    void CloseFile();

    Jp6Header m_header;
    int m_faceLimit = 6;
    int m_faceIndex = 0;
    std::uint32_t m_fileSize = 0;
    std::uint32_t m_fileId = 0;
    bool m_versionAccepted = false;
    std::unique_ptr<CJpegDecoder> m_dataFile;
};

// Decodes an "AL" payload of (count, value) pairs into the fourth byte of the surface's
// pixels, count + 1 pixels a pair, running on across row ends; stops at the last pixel,
// and also at a row end once the payload is used up. An odd last byte is ignored.
void DecodeJp6Alpha(const std::uint8_t* payload, std::size_t size, Tarnwel::CSurface* surface);
