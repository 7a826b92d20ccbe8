#pragma once

// The table of every pixel layout the engine knows. Surfaces, textures, images and display
// modes name their layout by the row's index, the pixel-format id.

#include "foundation/Color.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/Types.h"

#include <array>
#include <string_view>

enum EPixelFormat : DWORD {
    PF_UNKNOWN = 0,
    PF_P1 = 1,
    PF_P2 = 2,
    PF_P4 = 3,
    PF_P8 = 4,
    PF_P16 = 5,
    PF_A8P8 = 6,
    PF_R3G3B2 = 7,
    PF_B3G3R2 = 8,
    PF_X1R5G5B5 = 9,
    PF_X1B5G5R5 = 10,
    PF_R5G6B5 = 11,
    PF_B5G6R5 = 12,
    PF_R4G4B4 = 13,
    PF_A4R4G4B4 = 14,
    PF_R4G4B4A4 = 15,
    PF_A1R5G5B5 = 16,
    PF_A1B5G5R5 = 17,
    PF_R5G5B5A1 = 18,
    PF_R3G3B2A8 = 19,
    PF_B3G3R2A8 = 20,
    PF_A8R3G3B2 = 21,
    PF_A8B3G3R2 = 22,
    PF_R8B8 = 23,
    PF_G8B8 = 24,
    PF_R8G8B8 = 25,
    PF_B8G8R8 = 26,
    PF_X8R8G8B8 = 27,
    PF_X8B8G8R8 = 28,
    PF_R8G8B8X8 = 29,
    PF_B8G8R8X8 = 30,
    PF_A8R8G8B8 = 31,
    PF_A8B8G8R8 = 32,
    PF_R8G8B8A8 = 33,
    PF_B8G8R8A8 = 34,
    PF_A8 = 35,
    PF_L8 = 36,
    PF_L16 = 37,
    PF_A4L4 = 38,
    PF_A8L8 = 39,
    PF_L8A8 = 40,
    PF_V8U8 = 41,
    PF_V16U16 = 42,
    PF_Q8W8V8U8 = 43,
    PF_L6V5U5 = 44,
    PF_L8V8U8 = 45,
    PF_X8L8V8U8 = 46,
    PF_D16 = 47,
    PF_D24 = 48,
    PF_D24X8 = 49,
    PF_X8D24 = 50,
    PF_D32 = 51,
    PF_Z16 = 52,
    PF_Z24 = 53,
    PF_Z24X8 = 54,
    PF_X8Z24 = 55,
    PF_Z32 = 56,
    PF_S8 = 57,
    PF_S16 = 58,
    PF_S24 = 59,
    PF_S32 = 60,
    PF_D15S1 = 61,
    PF_S1D15 = 62,
    PF_D24S8 = 63,
    PF_Z24S8 = 64,
    PF_S8D24 = 65,
    PF_DXT1 = 66,
    PF_DXT2 = 67,
    PF_DXT3 = 68,
    PF_DXT4 = 69,
    PF_DXT5 = 70,
    PF_JPEG8 = 71,
    PF_JPEG24 = 72,
    PF_UYVY = 73,
    PF_YUY2 = 74,
    PF_LINA8R8G8B8 = 75,
    PF_LINX8R8G8B8 = 76,
    PF_LINR5G6B5 = 77,
    PF_LINX1R5G5B5 = 78,
    PF_LINA1R5G5B5 = 79,
    PF_LINA1B5G5R5 = 80,
    PF_LINA4R4G4B4 = 81,
    PF_LINA8 = 82,
    PF_LINP8 = 83,
    PF_LINL8 = 84,
    PF_LINA8L8 = 85,
    PF_LINV8U8 = 86,
    PF_LINL6V5U5 = 87,
    PF_LINX8L8V8U8 = 88,
    PF_LINQ8W8V8U8 = 89,
    PF_LINV16U16 = 90,
    PF_LINZ16 = 91,
    PF_LINZ24X8 = 92,
    PF_LINZ24S8 = 93,
    PF_LINA8B8G8R8 = 94,
    PF_LINB8G8R8A8 = 95,
    PF_LINR4G4B4A4 = 96,
    PF_LINR5G5B5A1 = 97,
    PF_LINR8G8B8A8 = 98,
    PF_LINL16 = 99,
    PF_LINR8B8 = 100,
    PF_LING8B8 = 101,
    PF_LIND16 = 102,
    PF_LIND24X8 = 103,
    PF_LIND24S8 = 104,
    PF_COUNT = 105,
};

// Flag bits of a row.
constexpr DWORD PffRgb = 0x1;   // c0, c1, c2 are red, green, blue
constexpr DWORD PffYuv = 0x2;   // packed 4:2:2
constexpr DWORD PffAlpha = 0x4; // alpha in c3
constexpr DWORD PffDepth = 0x8; // depth in c3, stencil in c0
constexpr DWORD PffCompressed = 0x10;
constexpr DWORD PffFourcc = 0x20;
constexpr DWORD PffPalette = 0x40;    // index in c0, alpha in c3
constexpr DWORD PffLuminance = 0x100; // luminance in c2, alpha in c3
constexpr DWORD PffStencil = 0x200;
constexpr DWORD PffBump = 0x400;
constexpr DWORD PffZbuffer = 0x800;
constexpr DWORD PffLinear = 0x1000;

struct PixelFormatInfo {
    DWORD id;
    const char* name;
    DWORD flags;
    DWORD bitsPerPixel; // 0 for the DXT rows
    DWORD fourCC;
    DWORD c0, c1, c2, c3;

    bool Has(DWORD flag) const { return (flags & flag) != 0; }
    DWORD BytesPerPixel() const { return bitsPerPixel / 8; }
};

extern const std::array<PixelFormatInfo, PF_COUNT> PixelFormatTable;

// The row of an id; ids outside the table read the "unknown" row, since they reach here
// from image headers and display settings.
const PixelFormatInfo& GetPixelFormat(DWORD id);

// Width of the run of set bits that starts at the lowest set bit; 0 for 0.
unsigned CountMaskBits(DWORD mask);
// Position of the lowest set bit; 0 for 0.
unsigned LowestSetBit(DWORD mask);
// Right by count when positive, left by -count when negative; counts taken modulo 32.
DWORD ShiftBits(DWORD value, int count);

// The lowest id whose row matches all seven fields exactly; 0 when none does.
DWORD FindPixelFormat(DWORD bitsPerPixel, DWORD flags, DWORD fourCC, DWORD c0, DWORD c1, DWORD c2, DWORD c3);
// The lowest id of that exact (case-sensitive) name; 0 when none has it.
DWORD FindPixelFormatByName(std::string_view name);

// The pixel value of a colour (alpha in the top byte, then red, green, blue) in a format;
// the caller stores its low bits. Alpha is never placed. Palette formats take the colour
// as the index itself.
DWORD PackColor(DWORD format, DWORD argb);
inline DWORD PackColor(DWORD format, const CColor& color) { return PackColor(format, color.value); }

DWORD FormatFromD3DFormat(D3DFORMAT format);
D3DFORMAT D3DFormatFromFormat(DWORD format);
