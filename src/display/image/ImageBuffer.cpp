/*
 * Keeps one zero-filled heap block behind a surface description, laid out either as a chain of mip
 * levels or as a palette followed by one image. Recreating stores the new description first and
 * then sizes the block from it; a refused size or a failed allocation leaves the pixel pointer
 * null while the description stays. Locking a level points the inherited surface fields at that
 * level and unlocking puts the saved ones back. There is one set of saved fields, so locks must
 * not nest.
 */
#include "display/image/ImageBuffer.h"

#include "foundation/DebugLog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

using Tarnwel::SurfaceOwnsMemory;

namespace {

constexpr std::size_t Alignment = 64;

// Tests by division before multiplying, because an unsigned product would wrap silently. A zero b
// skips the division, and result is untouched on failure.
bool Multiply(std::size_t a, std::size_t b, std::size_t& result)
{
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b)
        return false;
    result = a * b;
    return true;
}

bool Add(std::size_t a, std::size_t b, std::size_t& result)
{
    if (a > std::numeric_limits<std::size_t>::max() - b)
        return false;
    result = a + b;
    return true;
}

std::size_t BytesPerPixel(DWORD format) { return GetPixelFormat(format).BytesPerPixel(); }

std::unique_ptr<std::byte[]> AllocateZeroed(std::size_t size)
{
    // memset, not value-initialisation, which the sanitizer build zeroes byte by byte.
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size]);
    if (bytes)
        std::memset(bytes.get(), 0, size);
    return bytes;
}

} // namespace

bool ImageBytes(std::size_t width, std::size_t height, std::size_t bytesPerPixel, std::size_t& size)
{
    std::size_t pixels = 0;
    return Multiply(width, height, pixels) && Multiply(pixels, bytesPerPixel, size);
}

CImageBuffer::CImageBuffer(DWORD width, DWORD height, const EPixelFormat& format, LONG pitch, DWORD levels)
{
    Recreate(width, height, format, pitch, levels);
}

CImageBuffer::CImageBuffer(DWORD width, DWORD height, const EPixelFormat& format, DWORD paletteWidth,
                           DWORD paletteHeight, const EPixelFormat& paletteFormat)
{
    RecreateWithPalette(width, height, format, paletteWidth, paletteHeight, paletteFormat);
}

CImageBuffer::~CImageBuffer() = default;

void CImageBuffer::FreeStorage()
{
    m_storage.reset();
    bits = nullptr;
}

// Rounds the block's address up to the next multiple of 64. An address 16 past a multiple moves
// (64 - 16) % 64 = 48 bytes; an aligned one moves 0 thanks to the outer remainder.
std::byte* CImageBuffer::AlignedStart() const
{
    auto address = reinterpret_cast<std::uintptr_t>(m_storage.get());
    return m_storage.get() + ((Alignment - address % Alignment) % Alignment);
}

void CImageBuffer::Recreate(DWORD width, DWORD height, const EPixelFormat& format, LONG pitch, DWORD levels)
{
    FreeStorage();
    Set(width, height, format, pitch, SurfaceOwnsMemory, levels);
    Allocate();
}

// Frees first, so every early return leaves bits null. The pitch counts pixels, not bytes, and its
// sign gives only the row direction.
void CImageBuffer::Allocate()
{
    FreeStorage();
    // No level holds no pixels: handing out the alignment slack would let a reader write a
    // whole picture into 63 bytes.
    if (levels == 0)
        return;
    std::size_t rowPixels = static_cast<std::size_t>(std::labs(static_cast<long>(pitch)));
    // Rows narrower than the width (a width past what a pitch can hold) would be overrun.
    if (rowPixels < width)
        return;
    std::size_t levelSize = 0;
    if (!ImageBytes(rowPixels, height, BytesPerPixel(format), levelSize))
        return;
    std::size_t total = 0;
    // A level has half the sides of the one before, hence a quarter of its bytes. For 8 x 8 pixels
    // of 4 bytes and 3 levels: 256 + 64 + 16 = 336, then 63 more for the alignment.
    for (DWORD level = 0; level < levels; ++level, levelSize >>= 2)
        if (!Add(total, levelSize, total))
            return;
    if (!Add(total, Alignment - 1, total))
        return;
    m_storage = AllocateZeroed(total);
    if (!m_storage)
        return;
    std::byte* start = AlignedStart();
    // With a negative pitch row 0 is the last in memory, so that adding the pitch walks back
    // towards the start. Pitch -4, height 3 and 4 bytes a pixel put bits at 4 * 4 * 2 = 32.
    if (pitch < 0 && height > 0)
        start += rowPixels * BytesPerPixel(format) * (height - 1);
    bits = start;
}

void CImageBuffer::RecreateWithPalette(DWORD width, DWORD height, const EPixelFormat& format, DWORD paletteWidth,
                                       DWORD paletteHeight, const EPixelFormat& paletteFormat)
{
    FreeStorage();
    m_palette.Release();
    Set(width, height, format, 0, SurfaceOwnsMemory, 1);
    std::size_t paletteSize = 0;
    std::size_t imageSize = 0;
    std::size_t total = 0;
    if (!ImageBytes(paletteWidth, paletteHeight, BytesPerPixel(paletteFormat), paletteSize) ||
        !ImageBytes(width, height, BytesPerPixel(format), imageSize) || !Add(paletteSize, imageSize, total))
        return;
    m_storage = AllocateZeroed(total);
    if (!m_storage)
        return;
    m_palette.Attach(paletteWidth, paletteHeight, paletteFormat, m_storage.get());
    bits = m_storage.get() + paletteSize;
}

void CImageBuffer::Release()
{
    m_palette.Release();
    FreeStorage();
    Reset();
}

// Works from the current width and height, so it needs the level 0 description. For 8 x 8 pixels
// of 4 bytes, level 2 starts at 256 + 64 = 320.
std::size_t CImageBuffer::LevelOffset(DWORD level) const
{
    // Within the block Allocate sized, so no sum here can overflow.
    std::size_t size = std::size_t(width) * height * BytesPerPixel(format);
    std::size_t offset = 0;
    for (DWORD i = 0; i < level && size != 0; ++i, size >>= 2)
        offset += size;
    return offset;
}

// Saves the fields before any return, so the matching unlock is valid even when the level was
// refused.
void CImageBuffer::VirtualLock(DWORD level)
{
    m_savedBits = bits;
    m_savedWidth = width;
    m_savedHeight = height;
    m_savedPitch = pitch;
    if (levels == 1)
        return;
    if (level >= levels || !m_storage) {
#ifndef NDEBUG
        DebugLog("CImageBuffer::VirtualLock level %u of %u\n", level, levels);
#endif
        return;
    }
    // The offset must be taken before width and height shrink below.
    bits = AlignedStart() + LevelOffset(level);
    // Shifting a 32-bit value by 32 or more is undefined, so such levels get size 0.
    width = level < 32 ? width >> level : 0;
    height = level < 32 ? height >> level : 0;
    pitch = static_cast<LONG>(width);
}

void CImageBuffer::VirtualUnlock()
{
    bits = m_savedBits;
    width = m_savedWidth;
    height = m_savedHeight;
    // The saved pitch, not the width: a one-level buffer may have wider or upward rows.
    pitch = m_savedPitch;
}
