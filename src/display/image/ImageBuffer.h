#pragma once

// The engine's work surface in system memory: one block holding an image and optionally
// its chain of mip levels (the first level aligned on 64 bytes), or a palette followed by
// a one-level image. Decode target of the image readers, movie frames and panorama faces.

#include "display/surface/MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <cstddef>
#include <memory>

// The largest side of a picture that the image readers accept from a file header.
constexpr DWORD MaxImageSide = 8192;

// width x height x bytesPerPixel in size; false when the product does not fit.
bool ImageBytes(std::size_t width, std::size_t height, std::size_t bytesPerPixel, std::size_t& size);

class CImageBuffer : public Tarnwel::CSurface {
public:
    CImageBuffer() = default;
    CImageBuffer(DWORD width, DWORD height, const EPixelFormat& format, LONG pitch, DWORD levels);
    CImageBuffer(DWORD width, DWORD height, const EPixelFormat& format, DWORD paletteWidth, DWORD paletteHeight,
                 const EPixelFormat& paletteFormat);
    ~CImageBuffer() override;

    // Describes level 0 .. levels - 1; a level at or beyond the level count changes nothing.
    void VirtualLock(DWORD level) override;
    void VirtualUnlock() override;

    // Both free the previous pixels first, whatever the size.
    void Recreate(DWORD width, DWORD height, const EPixelFormat& format, LONG pitch, DWORD levels);
    void RecreateWithPalette(DWORD width, DWORD height, const EPixelFormat& format, DWORD paletteWidth,
                             DWORD paletteHeight, const EPixelFormat& paletteFormat);
    // Allocates for the current description. When the size overflows or memory runs out
    // the buffer stays empty: bits null, which callers test.
    void Allocate();
    // Frees everything; width, height, format and level count keep their values.
    void Release();

    CMemorySurface& GetPalette() { return m_palette; }
    bool IsEmpty() const { return m_storage == nullptr; }

private:
    void FreeStorage();
    std::byte* AlignedStart() const;
    // Byte offset of a mip level from the aligned start.
    std::size_t LevelOffset(DWORD level) const;

    std::unique_ptr<std::byte[]> m_storage;
    CMemorySurface m_palette;
    void* m_savedBits = nullptr;
    DWORD m_savedWidth = 0;
    DWORD m_savedHeight = 0;
    LONG m_savedPitch = 0;
};
