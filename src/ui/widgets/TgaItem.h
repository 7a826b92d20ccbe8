#pragma once

// The TGA picture widget: one TGA file read once into a surface of its own, at the picture's
// natural size, and copied onto its target surface every frame, scaled by the screen over the
// main interface's size. A file that cannot be read shows a small checkerboard instead. The
// core's mask is one.

#include "core/ui/TgaItemBase.h"
#include "display/surface/ClipRect.h"
#include "display/surface/DirectDrawSurface.h"

#include <cstdint>

class CTgaItem : public CTgaItemBase {
public:
    // The checkerboard that stands for a picture that cannot be read: its side, and its cells'.
    static constexpr DWORD PlaceholderSide = 32;
    static constexpr DWORD PlaceholderCell = 2;

    CTgaItem() = default;
    ~CTgaItem() override;

    // Drops the picture's device objects, then what CItem::Reset drops; nothing is drawn
    // until the next Create.
    void Reset() override;
    void OnPaint() override;

    // Keeps the colour, reads the file (the checkerboard when it cannot) and places the
    // widget at (x, y) with the picture's size in screen fractions. False when CItem::Init
    // fails, or when the device refuses even the checkerboard's surface.
    bool Create(const char* name, const char* file, Tarnwel::CSurface* surface, float x, float y,
                const std::uint32_t* colour) override;

    // The destination rectangle OnPaint copies the picture into; false when it lies wholly
    // off the target surface or there is nothing to draw.
    bool GetPaintRect(CClipRect& rect);

    Tarnwel::CDirectDrawSurface& GetPicture() { return m_picture; }
    std::uint32_t GetKeyColour() const { return m_keyColour; }
    bool IsCreated() const { return m_created; }

private:
    void Load(const char* file);
    // True when the file's pixels are in the picture.
    bool ReadPicture(const char* file);
    void MakePlaceholder();

    Tarnwel::CDirectDrawSurface m_picture;
    std::uint32_t m_keyColour = 0;
    bool m_created = false;
};
