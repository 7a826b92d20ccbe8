#pragma once

// One colour laid over the whole finished frame: added to every pixel (a light or colour
// wash), or blended over it with the colour's alpha (a fade). With Direct3D it draws one
// coloured quad; in the core's software rendering it copies the screen surface, adds the
// colour to every pixel with saturation (alpha and mode unused) and copies it back.

#include "display/surface/DirectDrawSurface.h"
#include "foundation/Color.h"

#include <array>
#include <cstdint>

class CColorFilter {
public:
    static constexpr std::uint32_t Additive = 0;
    // Components of a 16-bit pixel's add tables: 5-bit colour components by pixel bytes.
    static constexpr int TableComponents = 32;
    static constexpr int TableBytes = 256;
    using AddTable = std::array<std::array<std::uint32_t, TableBytes>, TableComponents>;

    // blendMode: Additive, or any other value for the colour blended with its alpha.
    explicit CColorFilter(std::uint32_t blendMode) : m_blendMode(blendMode) {}
    virtual ~CColorFilter();
    CColorFilter(const CColorFilter&) = delete;
    CColorFilter& operator=(const CColorFilter&) = delete;

    // Keeps the colour; in software rendering makes the filter's surface at the screen's size
    // in the core's texture format, with the add tables of its pixels. Returns true.
    bool Create(const CColor* colour);
    void SetColor(const CColor* colour) { m_colour = *colour; }
    void Release() { m_surface.Release(); }
    // Lays the colour over the frame drawn so far, before it is presented.
    void Draw();

    // 16 builds the add tables for 5-6-5 pixels, 15 for 5-5-5 pixels; any other value leaves
    // them as they are.
    static void BuildAddTables(int bits);
    // Adds components of 5 bits (0 to 31) to each pixel of a block, saturating each channel;
    // pitch in pixels. AddColor16 reads the add tables, which must match the pixels' layout.
    static void AddColor32(void* bits, int red, int green, int blue, int width, int height, int pitch);
    static void AddColor16(void* bits, int red, int green, int blue, int width, int height, int pitch);

    static const AddTable& GetBlueTable() { return s_blue; }
    static const AddTable& GetGreenTable() { return s_green; }
    static const AddTable& GetRedTable() { return s_red; }

    CColor GetColor() const { return m_colour; }
    std::uint32_t GetBlendMode() const { return m_blendMode; }
    Tarnwel::CDirectDrawSurface& GetSurface() { return m_surface; }

private:
    bool HasSurface() const;
    // The surface and the tables of its pixels; nothing when the surface cannot be made.
    void CreateSurface();
    void DrawDirect3D() const;
    void DrawSoftware();

    // Shared by every filter, as the surfaces of all filters have one format.
    static AddTable s_blue;
    static AddTable s_green;
    static AddTable s_red;

    Tarnwel::CDirectDrawSurface m_surface;
    CColor m_colour;
    std::uint32_t m_blendMode;
};
