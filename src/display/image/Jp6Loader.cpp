/*
 * Reads a picture of six JPEG faces, from a file or from memory, with an optional alpha plane for
 * each face. A version string must be accepted before either open does anything. Opening turns one
 * of two header layouts into a single table of six entries in one fixed face order, and closes the
 * source again if the header is refused. Faces are then decoded one after another through a
 * running index, and the extra data of a face is asked for after that face has been read, since it
 * looks at the entry just behind the index.
 */
#include "display/image/Jp6Loader.h"

#include "base/ByteReader.h"
#include "display/image/ImageBuffer.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// "JP6" and a NUL open every version; the reader looks at the three letters.
bool ReadMagic(ByteReader& in)
{
    // Takes all four bytes, so the caller's next read starts at the version word.
    const std::span<const std::uint8_t> magic = in.Bytes(4);
    return magic.size() == 4 && magic[0] == 'J' && magic[1] == 'P' && magic[2] == '6';
}

// Stored order "bk", "dn", "ft", "lf", "rt", "up"; handed out "ft", "bk", "up", "dn", "lf", "rt".
constexpr int ReadingOrder[6] = {2, 0, 5, 1, 3, 4};
// Version 1 stores "up", "dn", "lf", "rt", "ft", "bk": stored offset of each reading position.
constexpr int VersionOneOrder[6] = {4, 5, 0, 1, 2, 3};
// Indexed by reading position, unlike the offsets, which are looked up through VersionOneOrder.
constexpr std::uint32_t VersionOneFlags[6] = {0x41, 0x42, 0x44, 0x48, 0x50, 0x60};

struct ErrorText {
    int code;
    const char* text;
};

// In the engine's code page (1252), as the text layer reads them.
constexpr ErrorText ErrorTexts[] = {
    {-8110, "Erreur d'\xe9"
            "criture !"},
    {-8109, "Erreur flux invalide !"},
    {-8108, "Erreur pointeur de fichier null !"},
    {-8107, "Erreur Format de couleur inconnu !"},
    {-8106, "Erreur Source de donn\xe9 inconnu !"},
    {-8105, "Erreur interne !"},
    {-8104, "Erreur decompression des donn\xe9"
            "es impossible !"},
    {-8103, "Erreur Lecture des donn\xe9s impossible !"},
    {-8102, "Erreur allocation buffer de lecture !"},
    {-8101, "Erreur de lecture !"},
};

CFileManager& Files() { return CCoreLink::Get().GetFileManager(); }

// Sixteen pixels a step, four to a vector: a face may be 8192 pixels a side, and byte by byte
// the fill of six such faces took seconds (in the fuzz build, every loop test is traced too).
using PixelQuad = std::uint32_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "the alpha byte is the high byte of a pixel");

// Copies in and out because a row need not be aligned for a vector. The OR sets the high byte of
// four pixels and keeps their colours.
void MakeQuadOpaque(std::uint8_t* pixels)
{
    PixelQuad quad;
    std::memcpy(&quad, pixels, sizeof quad);
    quad |= 0xFF000000u;
    std::memcpy(pixels, &quad, sizeof quad);
}

// Each row is done in shrinking steps: a width of 23 takes one step of 16, one of 4 and three
// single pixels, so nothing past the width is written.
void MakeOpaque(Tarnwel::CSurface* surface)
{
    if (surface == nullptr || surface->bits == nullptr || GetPixelFormat(surface->format).BytesPerPixel() != 4)
        return;
    auto* bits = static_cast<std::uint8_t*>(surface->bits);
    for (DWORD y = 0; y < surface->height; ++y) {
        std::uint8_t* row = bits + std::ptrdiff_t(y) * surface->pitch * 4;
        DWORD x = 0;
        for (; x + 16 <= surface->width; x += 16)
            for (DWORD quad = 0; quad < 4; ++quad)
                MakeQuadOpaque(row + (x + quad * 4) * 4);
        for (; x + 4 <= surface->width; x += 4)
            MakeQuadOpaque(row + x * 4);
        for (; x < surface->width; ++x)
            row[x * 4 + 3] = 0xFF;
    }
}

} // namespace

// The payload is a list of byte pairs, a run length less one and an alpha value, so a run covers 1
// to 256 pixels. Runs carry over row ends: on a surface 3 wide, the pairs 4, 0x80 and 0, 0xFF fill
// row 0 and two pixels of row 1 with 0x80, then the last pixel with 0xFF. Pixels that the payload
// does not reach keep their alpha.
void DecodeJp6Alpha(const std::uint8_t* payload, std::size_t size, Tarnwel::CSurface* surface)
{
    // With a width of 0 the row-end test below would never match and x would run on without limit.
    if (surface == nullptr || surface->bits == nullptr || surface->width == 0 ||
        GetPixelFormat(surface->format).BytesPerPixel() != 4)
        return;
    auto* bits = static_cast<std::uint8_t*>(surface->bits);
    std::size_t used = 0;
    unsigned remaining = 0;
    std::uint8_t value = 0;
    for (DWORD y = 0, x = 0; y < surface->height;) {
        if (remaining == 0) {
            if (used + 2 > size)
                return;
            remaining = payload[used] + 1u;
            value = payload[used + 1];
            used += 2;
        }
        // The pitch is in pixels and may be negative, hence the signed product; byte 3 of a pixel
        // is its alpha.
        bits[(std::ptrdiff_t(y) * surface->pitch + x) * 4 + 3] = value;
        --remaining;
        if (++x == surface->width) {
            x = 0;
            ++y;
            if (used >= size)
                return;
        }
    }
}

CJP6Loader::~CJP6Loader() { CloseFile(); }

// The caller's buffer must hold Jp6ErrorTextSize bytes: longer texts are cut to leave room for the
// NUL. Unknown codes get the general text, and the result is false in every case.
bool CJP6Loader::GetErrorText(int code, char* text)
{
    const char* found = "Erreur inconu !";
    for (const ErrorText& e : ErrorTexts)
        if (e.code == code)
            found = e.text;
    if (text == nullptr)
        return false;
    const std::size_t length = std::min(std::strlen(found), Jp6ErrorTextSize - 1);
    std::memcpy(text, found, length);
    text[length] = '\0';
    return false;
}

// The answer is remembered and gates opening, reading and Close; a later call with another string
// shuts them again.
bool CJP6Loader::CheckVersion(const char* version)
{
    m_versionAccepted = version != nullptr && std::strcmp(version, "v2.00.00") == 0;
    return m_versionAccepted;
}

// The decoder goes first because it was opened on this file id. A memory source leaves the id at
// 0, so only the decoder is dropped, and calling this twice is harmless.
void CJP6Loader::CloseFile()
{
    m_dataFile.reset();
    if (m_fileId != 0)
        Files().Close(m_fileId);
    m_fileId = 0;
}

bool CJP6Loader::Open(const char* fileName)
{
    if (!m_versionAccepted)
        return false;
    CloseFile();
    if (!Files().Open(m_fileId, fileName, "rb")) {
        CloseFile();
        return false;
    }
    m_dataFile = std::make_unique<CJpegDecoder>();
    m_dataFile->OpenDataFile(m_fileId);
    return ReadHeader();
}

bool CJP6Loader::Open(std::span<const std::uint8_t> bytes)
{
    if (!m_versionAccepted)
        return false;
    CloseFile();
    m_dataFile = std::make_unique<CJpegDecoder>();
    m_dataFile->OpenMemory(bytes);
    return ReadHeader();
}

// Peeks at the version word in bytes 4 to 7, then rewinds, because both layout readers take the
// header from its first byte.
bool CJP6Loader::ReadHeader()
{
    m_faceIndex = 0;
    // Needed before the layout readers run: version 1 uses it as the end of the last face.
    m_fileSize = m_dataFile->GetSize();
    m_header = Jp6Header{};
    std::uint8_t version[4];
    m_dataFile->Seek(4, false);
    bool understood = m_dataFile->Read(version, 4);
    m_dataFile->Seek(0, false);
    if (understood) {
        m_header.version = ByteReader(version, sizeof version).U32();
        if (m_header.version == Jp6VersionOne)
            understood = ReadVersionOne();
        else if (m_header.version == Jp6VersionChunks || m_header.version == Jp6VersionBare)
            understood = ReadVersionTwo();
        else
            understood = false;
    }
    if (!understood)
        CloseFile();
    return understood;
}

bool CJP6Loader::ReadVersionOne()
{
    std::uint8_t bytes[Jp6VersionOneHeaderSize];
    if (!m_dataFile->Read(bytes, sizeof bytes))
        return false;
    ByteReader in(bytes, sizeof bytes);
    if (!ReadMagic(in) || in.U32() != Jp6VersionOne)
        return false;
    in.Skip(8);
    std::uint32_t offsets[7];
    for (int i = 0; i < 6; ++i)
        offsets[i] = in.U32();
    // The file size acts as a seventh offset, so the last stored face gets its length by the same
    // subtraction as the others.
    offsets[6] = m_fileSize;
    // Each face reaches to the next offset: offsets out of order or outside the file would
    // give negative or oversized faces.
    for (int i = 0; i < 6; ++i)
        if (offsets[i] < Jp6VersionOneHeaderSize || offsets[i] > offsets[i + 1])
            return false;
    // Position 0 takes stored face 4: with offsets[4] = 5000 and offsets[5] = 7000 its entry
    // starts at 5000 and is 2000 bytes long.
    for (int k = 0; k < 6; ++k) {
        int stored = VersionOneOrder[k];
        m_header.entries[k] = {16, offsets[stored], std::int32_t(offsets[stored + 1] - offsets[stored]),
                               VersionOneFlags[k]};
    }
    m_header.bitsPerPixel = 24;
    m_header.faces = 6;
    return SizeFromFirstFace();
}

// The version 1 header holds no picture size: the first face's JPEG header gives it, so
// the buffer a caller sizes from GetWidth and GetHeight fits the faces.
bool CJP6Loader::SizeFromFirstFace()
{
    m_dataFile->Seek(static_cast<std::int32_t>(m_header.entries[0].offset), false);
    if (!m_dataFile->ReadHeader())
        return false;
    std::uint32_t width = m_dataFile->GetWidth();
    std::uint32_t height = m_dataFile->GetHeight();
    // The upper limit also makes the narrowing to 16 bits below lossless.
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide)
        return false;
    m_header.width = static_cast<std::uint16_t>(width);
    m_header.height = static_cast<std::uint16_t>(height);
    return true;
}

// Entry offsets and sizes are taken over unchecked here; FaceFits tests each one when its face is
// used.
bool CJP6Loader::ReadVersionTwo()
{
    std::uint8_t bytes[Jp6HeaderSize];
    if (!m_dataFile->Read(bytes, sizeof bytes))
        return false;
    ByteReader in(bytes, sizeof bytes);
    if (!ReadMagic(in))
        return false;
    in.Skip(4);
    m_header.width = in.U16();
    m_header.height = in.U16();
    m_header.bitsPerPixel = in.U8();
    m_header.faces = in.U8();
    std::array<Jp6Entry, 6> stored;
    // A braced list evaluates its reads from left to right, so the fields follow the stored order.
    for (Jp6Entry& e : stored)
        e = {in.U32(), in.U32(), in.I32(), in.U32()};
    for (int k = 0; k < 6; ++k)
        m_header.entries[k] = stored[ReadingOrder[k]];
    // Callers size their face buffer from these before any face is read.
    return m_header.width != 0 && m_header.height != 0 && m_header.width <= MaxImageSide &&
           m_header.height <= MaxImageSide;
}

// Compares with the bytes left after the offset, since offset plus size could wrap. In a file of
// 1000 bytes, an entry at 900 may have a size of 100 but not 101. The offset test must come first
// to keep the subtraction from going below zero.
bool CJP6Loader::FaceFits(const Jp6Entry& entry) const
{
    return entry.size >= 0 && entry.offset <= m_fileSize && std::uint32_t(entry.size) <= m_fileSize - entry.offset;
}

// The stored length counts its own four bytes but not the tag: the payload is length - 4 bytes and
// the whole chunk length + 4. Refusing lengths below 4 lets callers subtract without wrapping.
bool CJP6Loader::ReadChunkHead(char (&tag)[4], std::uint32_t& length)
{
    std::uint8_t head[8];
    if (!m_dataFile->Read(head, sizeof head))
        return false;
    ByteReader in(head, sizeof head);
    in.Copy(tag, 4);
    length = in.U32();
    return length >= 4;
}

// A face refused by a check does not advance the index, so the next call meets the same entry
// again.
bool CJP6Loader::ReadFace(Tarnwel::CSurface* surface)
{
    if (!m_versionAccepted || m_faceIndex >= m_faceLimit || !m_dataFile)
        return false;
    const Jp6Entry& entry = m_header.entries[m_faceIndex];
    if (!FaceFits(entry))
        return false;
    m_dataFile->Seek(static_cast<std::int32_t>(entry.offset), false);
    std::uint32_t size = static_cast<std::uint32_t>(entry.size);
    // An odd version number means that the face data starts with a chunk head; otherwise the whole
    // entry is the JPEG stream.
    if (m_header.version & 1) {
        char tag[4];
        std::uint32_t length = 0;
        if (!ReadChunkHead(tag, length) || std::memcmp(tag, "JPG", 4) != 0)
            return false;
        // The stream stays inside its face's data.
        if (size < 8 || length - 4 > size - 8)
            return false;
        // Narrows the decoder to this chunk's payload, leaving out chunks that follow it in the
        // entry. An entry of 108 bytes with a length of 104 passes exactly: 100 bytes of payload
        // after a head of 8.
        size = length - 4;
    }
    m_dataFile->SetDataSize(size);
    m_dataFile->Open();
    // Advanced here so that ReadExtra finds this face at m_faceIndex - 1.
    ++m_faceIndex;
    m_dataFile->Decode(surface);
    return true;
}

bool CJP6Loader::ReadExtra(Tarnwel::CSurface* surface, std::uint32_t kind)
{
    // Face index 0: no face has been read, so no entry to look at.
    if (!m_versionAccepted || m_faceIndex == 0 || m_faceIndex > m_faceLimit || !m_dataFile)
        return false;
    const Jp6Entry& entry = m_header.entries[m_faceIndex - 1];
    // A face without alpha still needs its alpha bytes filled, so the surface is made opaque
    // although the result is false.
    if ((entry.flags & kind) == 0) {
        if (kind == Jp6FlagAlpha)
            MakeOpaque(surface);
        return false;
    }
    if ((m_header.version & 1) == 0)
        return false;
    m_dataFile->Seek(static_cast<std::int32_t>(entry.offset), false);
    if (entry.size <= 0)
        return true;
    if (!FaceFits(entry))
        return false;
    // Sums are kept in 64 bits, so a length near the 32-bit limit cannot wrap past the check in
    // the loop.
    const std::uint64_t faceSize = static_cast<std::uint32_t>(entry.size);
    std::uint64_t walked = 0;
    // Walks the chunks from the start of the entry, so the JPEG chunk is met first in the usual
    // layout and skipped by its length.
    while (walked < faceSize) {
        char tag[4];
        std::uint32_t length = 0;
        // A length below 4 would walk backwards; one past the face's end would leave it.
        if (!ReadChunkHead(tag, length) || walked + length + 4 > faceSize)
            return false;
        if (kind != Jp6FlagAlpha && kind != Jp6FlagDepth)
            return false;
        // Already bounded by the face's size, which limits the allocation below.
        std::uint32_t payload = length - 4;
        if (kind == Jp6FlagAlpha && std::memcmp(tag, "AL\0\0", 4) == 0) {
            std::vector<std::uint8_t> block(payload);
            if (!m_dataFile->Read(block.data(), payload))
                return false;
            DecodeJp6Alpha(block.data(), block.size(), surface);
        } else {
            // A "ZBF" chunk carries nothing the engine uses.
            m_dataFile->Seek(static_cast<std::int32_t>(payload), true);
        }
        // Tag and length field take 8 bytes and the payload length - 4, so a chunk with length 104
        // moves the walk on by 108.
        walked += length + 4;
    }
    return true;
}

// Does nothing while the version is not accepted; the destructor calls CloseFile directly and so
// releases the source regardless.
void CJP6Loader::Close()
{
    if (!m_versionAccepted || !m_dataFile)
        return;
    m_faceIndex = 0;
    CloseFile();
}
