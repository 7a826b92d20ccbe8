/*
 * Describes every pixel format the surfaces use in one constant table, and answers questions from
 * it. Converters take a row by id through GetPixelFormat and derive shifts and widths from its
 * masks with LowestSetBit and CountMaskBits; PackColor uses the same helpers to build a single
 * pixel. The searches go the other way, from a description or a name to an id, and a second,
 * smaller table ties ids to Direct3D codes. Nothing here changes after start-up, and a failed
 * lookup gives an "unknown" value rather than an error.
 */
#include "display/surface/PixelFormat.h"

#include <bit>

// A row's id must equal its position, because GetPixelFormat indexes with it; a row put in the
// middle shifts all later ones. What c0 to c3 hold depends on the kind of format: red, green, blue
// and alpha for RGB, the index in c0 for palettes, luminance in c2 for "l8" and its relatives, and
// stencil in c0 with depth in c3 for the depth formats.
const std::array<PixelFormatInfo, PF_COUNT> PixelFormatTable = {{
    // id, name, flags, bits per pixel, FourCC, c0, c1, c2, c3
    {0, "unknown", 0x0000, 0, 0xFFFFFFFF, 0, 0, 0, 0},
    {1, "p1", 0x0040, 1, 0, 0x1, 0, 0, 0},
    {2, "p2", 0x0040, 2, 0, 0x3, 0, 0, 0},
    {3, "p4", 0x0040, 4, 0, 0xF, 0, 0, 0},
    {4, "p8", 0x0040, 8, 0, 0xFF, 0, 0, 0},
    {5, "p16", 0x0040, 16, 0, 0xFFFF, 0, 0, 0},
    {6, "a8p8", 0x0044, 16, 0, 0xFF, 0, 0, 0xFF00},
    {7, "r3g3b2", 0x0001, 8, 0, 0xE0, 0x1C, 0x3, 0},
    {8, "b3g3r2", 0x0001, 8, 0, 0x3, 0x1C, 0xE0, 0},
    {9, "x1r5g5b5", 0x0001, 16, 0, 0x7C00, 0x3E0, 0x1F, 0},
    {10, "x1b5g5r5", 0x0001, 16, 0, 0x1F, 0x3E0, 0x7C00, 0},
    {11, "r5g6b5", 0x0001, 16, 0, 0xF800, 0x7E0, 0x1F, 0},
    {12, "b5g6r5", 0x0001, 16, 0, 0x1F, 0x7E0, 0xF800, 0},
    {13, "r4g4b4", 0x0001, 16, 0, 0xF00, 0xF0, 0xF, 0},
    {14, "a4r4g4b4", 0x0005, 16, 0, 0xF00, 0xF0, 0xF, 0xF000},
    {15, "r4g4b4a4", 0x0005, 16, 0, 0xF000, 0xF00, 0xF0, 0xF},
    {16, "a1r5g5b5", 0x0005, 16, 0, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {17, "a1b5g5r5", 0x0005, 16, 0, 0x1F, 0x3E0, 0x7C00, 0x8000},
    {18, "r5g5b5a1", 0x0005, 16, 0, 0xF800, 0x7C0, 0x3E, 0x1},
    {19, "r3g3b2a8", 0x0005, 16, 0, 0xE000, 0x1C00, 0x300, 0xFF},
    {20, "b3g3r2a8", 0x0005, 16, 0, 0x300, 0x1C00, 0xE000, 0xFF},
    {21, "a8r3g3b2", 0x0005, 16, 0, 0xE0, 0x1C, 0x3, 0xFF00},
    {22, "a8b3g3r2", 0x0005, 16, 0, 0x3, 0x1C, 0xE0, 0xFF00},
    {23, "r8b8", 0x0001, 16, 0, 0xFF00, 0, 0xFF, 0},
    {24, "g8b8", 0x0001, 16, 0, 0, 0xFF00, 0xFF, 0},
    {25, "r8g8b8", 0x0001, 24, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {26, "b8g8r8", 0x0001, 24, 0, 0xFF, 0xFF00, 0xFF0000, 0},
    {27, "x8r8g8b8", 0x0001, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {28, "x8b8g8r8", 0x0001, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0},
    {29, "r8g8b8x8", 0x0001, 32, 0, 0xFF000000, 0xFF0000, 0xFF00, 0},
    {30, "b8g8r8x8", 0x0001, 32, 0, 0xFF00, 0xFF0000, 0xFF000000, 0},
    {31, "a8r8g8b8", 0x0005, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {32, "a8b8g8r8", 0x0005, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {33, "r8g8b8a8", 0x0005, 32, 0, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {34, "b8g8r8a8", 0x0005, 32, 0, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
    {35, "a8", 0x0004, 8, 0, 0, 0, 0, 0xFF},
    {36, "l8", 0x0100, 8, 0, 0, 0, 0xFF, 0},
    {37, "l16", 0x0100, 16, 0, 0, 0, 0xFFFF, 0},
    {38, "a4l4", 0x0104, 8, 0, 0, 0, 0xF, 0xF0},
    {39, "a8l8", 0x0104, 16, 0, 0, 0, 0xFF, 0xFF00},
    {40, "l8a8", 0x0104, 16, 0, 0, 0, 0xFF00, 0xFF},
    {41, "v8u8", 0x0400, 16, 0, 0xFF, 0xFF00, 0, 0},
    {42, "v16u16", 0x0400, 32, 0, 0xFFFF, 0xFFFF0000, 0, 0},
    {43, "q8w8v8u8", 0x0400, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {44, "l6v5u5", 0x0500, 16, 0, 0x1F, 0x3E0, 0xFC00, 0},
    {45, "l8v8u8", 0x0500, 24, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {46, "x8l8v8u8", 0x0500, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {47, "d16", 0x0008, 16, 0, 0, 0, 0, 0xFFFF},
    {48, "d24", 0x0008, 24, 0, 0, 0, 0, 0xFFFFFF},
    {49, "d24x8", 0x0008, 32, 0, 0, 0, 0, 0xFFFFFF00},
    {50, "x8d24", 0x0008, 32, 0, 0, 0, 0, 0xFFFFFF},
    {51, "d32", 0x0008, 32, 0, 0, 0, 0, 0xFFFFFFFF},
    {52, "z16", 0x0808, 16, 0, 0, 0, 0, 0xFFFF},
    {53, "z24", 0x0808, 24, 0, 0, 0, 0, 0xFFFFFF},
    {54, "z24x8", 0x0808, 32, 0, 0, 0, 0, 0xFFFFFF00},
    {55, "x8z24", 0x0808, 32, 0, 0, 0, 0, 0xFFFFFF},
    {56, "z32", 0x0808, 32, 0, 0, 0, 0, 0xFFFFFFFF},
    {57, "s8", 0x0200, 8, 0, 0xFF, 0, 0, 0},
    {58, "s16", 0x0200, 16, 0, 0xFFFF, 0, 0, 0},
    {59, "s24", 0x0200, 24, 0, 0xFFFFFF, 0, 0, 0},
    {60, "s32", 0x0200, 32, 0, 0xFFFFFFFF, 0, 0, 0},
    {61, "d15s1", 0x0208, 16, 0, 0x1, 0, 0, 0xFFFE},
    {62, "s1d15", 0x0208, 16, 0, 0x8000, 0, 0, 0x7FFF},
    {63, "d24s8", 0x0208, 32, 0, 0xFF, 0, 0, 0xFFFFFF00},
    {64, "z24s8", 0x0A08, 32, 0, 0xFF, 0, 0, 0xFFFFFF00},
    {65, "s8d24", 0x0208, 32, 0, 0xFF000000, 0, 0, 0xFFFFFF},
    {66, "dxt1", 0x0030, 0, MakeFourCC('D', 'X', 'T', '1'), 0, 0, 0, 0},
    {67, "dxt2", 0x0030, 0, MakeFourCC('D', 'X', 'T', '2'), 0, 0, 0, 0},
    {68, "dxt3", 0x0030, 0, MakeFourCC('D', 'X', 'T', '3'), 0, 0, 0, 0},
    {69, "dxt4", 0x0030, 0, MakeFourCC('D', 'X', 'T', '4'), 0, 0, 0, 0},
    {70, "dxt5", 0x0030, 0, MakeFourCC('D', 'X', 'T', '5'), 0, 0, 0, 0},
    {71, "jpeg8", 0x0010, 8, 0, 0, 0, 0, 0},
    {72, "jpeg24", 0x0010, 24, 0, 0, 0, 0, 0},
    {73, "uyvy", 0x0002, 16, 0, 0, 0, 0, 0xFFFF},
    {74, "yuy2", 0x0002, 16, 0, 0, 0, 0, 0xFFFF},
    {75, "lina8r8g8b8", 0x1005, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {76, "linx8r8g8b8", 0x1001, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {77, "linr5g6b5", 0x1001, 16, 0, 0xF800, 0x7E0, 0x1F, 0},
    {78, "linx1r5g5b5", 0x1001, 16, 0, 0x7C00, 0x3E0, 0x1F, 0},
    {79, "lina1r5g5b5", 0x1005, 16, 0, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {80, "lina1b5g5r5", 0x1005, 16, 0, 0x1F, 0x3E0, 0x7C00, 0x8000},
    {81, "lina4r4g4b4", 0x1005, 16, 0, 0xF00, 0xF0, 0xF, 0xF000},
    {82, "lina8", 0x1004, 8, 0, 0, 0, 0, 0xFF},
    {83, "linp8", 0x1040, 8, 0, 0xFF, 0, 0, 0},
    {84, "linl8", 0x1100, 8, 0, 0, 0, 0xFF, 0},
    {85, "lina8l8", 0x1104, 16, 0, 0, 0, 0xFF, 0xFF00},
    {86, "linv8u8", 0x1400, 16, 0, 0xFF, 0xFF00, 0, 0},
    {87, "linl6v5u5", 0x1500, 16, 0, 0x1F, 0x3E0, 0xFC00, 0},
    {88, "linx8l8v8u8", 0x1500, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {89, "linq8w8v8u8", 0x1400, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {90, "linv16u16", 0x0400, 32, 0, 0xFFFF, 0xFFFF0000, 0, 0},
    {91, "linz16", 0x0808, 16, 0, 0, 0, 0, 0xFFFF},
    {92, "linz24x8", 0x1808, 32, 0, 0, 0, 0, 0xFFFFFF00},
    {93, "linz24s8", 0x1A08, 32, 0, 0xFF, 0, 0, 0xFFFFFF00},
    {94, "lina8b8g8r8", 0x1005, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {95, "linb8g8r8a8", 0x1005, 32, 0, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
    {96, "linr4g4b4a4", 0x1005, 16, 0, 0xF000, 0xF00, 0xF0, 0xF},
    {97, "linr5g5b5a1", 0x1005, 16, 0, 0xF800, 0x7C0, 0x3E, 0x1},
    {98, "linr8g8b8a8", 0x1005, 32, 0, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {99, "linl16", 0x1100, 16, 0, 0, 0, 0xFFFF, 0},
    {100, "linr8b8", 0x1001, 16, 0, 0xFF00, 0, 0xFF, 0},
    {101, "ling8b8", 0x1001, 16, 0, 0, 0xFF00, 0xFF, 0},
    {102, "lind16", 0x1008, 16, 0, 0, 0, 0, 0xFFFF},
    {103, "lind24x8", 0x1008, 32, 0, 0, 0, 0, 0xFFFFFF00},
    {104, "lind24s8", 0x1208, 32, 0, 0xFF, 0, 0, 0xFFFFFF00},
}};

// An id past the table falls back to row 0, so the reference is valid for any input. That row has
// 0 bits and empty masks, which callers can test for.
const PixelFormatInfo& GetPixelFormat(DWORD id) { return PixelFormatTable[id < PF_COUNT ? id : PF_UNKNOWN]; }

// An empty mask gives 0, not the 32 that countr_zero would return, so the result can be used
// directly as a shift count.
unsigned LowestSetBit(DWORD mask) { return mask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mask)); }

unsigned CountMaskBits(DWORD mask)
{
    // Moves the mask down to bit 0 and counts the run of ones from there: 0x7E0 >> 5 is 0x3F, so
    // 6. A mask with a gap would count only its lowest run; the masks in the table have none.
    return mask == 0 ? 0 : static_cast<unsigned>(std::countr_one(mask >> LowestSetBit(mask)));
}

// A positive count shifts right and a negative one left: 0xFF00 with 8 gives 0xFF, and 0xFF with
// -8 gives 0xFF00 again. Only the low five bits of the distance are used, which keeps the shift
// defined, so a distance of 32 leaves the value as it is.
DWORD ShiftBits(DWORD value, int count)
{
    if (count > 0)
        return value >> (count & 31);
    if (count < 0)
        return value << (-count & 31);
    return value;
}

DWORD FindPixelFormat(DWORD bitsPerPixel, DWORD flags, DWORD fourCC, DWORD c0, DWORD c1, DWORD c2, DWORD c3)
{
    for (const PixelFormatInfo& row : PixelFormatTable) {
        // All seven fields must match exactly, flags included, so "r5g6b5" and "linr5g6b5" stay
        // apart although their masks are equal. Where two rows share all seven, as "uyvy" and
        // "yuy2" do, the lower id is returned.
        if (row.bitsPerPixel == bitsPerPixel && row.flags == flags && row.fourCC == fourCC && row.c0 == c0 &&
            row.c1 == c1 && row.c2 == c2 && row.c3 == c3)
            return row.id;
    }
    return PF_UNKNOWN;
}

DWORD FindPixelFormatByName(std::string_view name)
{
    for (const PixelFormatInfo& row : PixelFormatTable) {
        // The comparison is exact and case-sensitive, and the table's names are all lower case.
        // Asking for "unknown" gives the same result as a name that is not found.
        if (name == row.name)
            return row.id;
    }
    return PF_UNKNOWN;
}

namespace {

// An 8-bit component cut to the channel's width and moved to its place.
DWORD PlaceComponent(DWORD component, DWORD mask)
{
    if (mask == 0)
        return 0;
    // Drops the low bits that do not fit, without rounding: 0x80 under the mask 0x7E0 is 0x80 >> 2
    // = 0x20, then 0x20 << 5 = 0x400. The mask may be at most 8 bits wide, or the right shift
    // count would wrap below zero; the table's RGB colour masks keep to that.
    return (component >> (8 - CountMaskBits(mask))) << LowestSetBit(mask);
}

} // namespace

DWORD PackColor(DWORD format, DWORD argb)
{
    const PixelFormatInfo& info = GetPixelFormat(format);
    const DWORD red = (argb >> 16) & 0xFF;
    const DWORD green = (argb >> 8) & 0xFF;
    const DWORD blue = argb & 0xFF;
    // For a palette format the argument is taken as the pixel itself and returned unchanged, not
    // matched against any colours.
    if (info.Has(PffPalette))
        return argb;
    // The alpha byte of argb is not used, so formats with alpha get those bits clear: 0xFFFF8040
    // gives 0x00FF8040 in "a8r8g8b8" and 0xFC08 in "r5g6b5".
    if (info.Has(PffRgb))
        return PlaceComponent(red, info.c0) | PlaceComponent(green, info.c1) | PlaceComponent(blue, info.c2);
    // The weights add up to 10, so white stays 255 and the result fits in 8 bits. Red 255, green
    // 128 and blue 64 give (765 + 768 + 64) / 10 = 159.
    if (info.Has(PffLuminance))
        return (3 * red + 6 * green + blue) / 10;
    return 0;
}

namespace {

// One pairing serves both directions: codes are unique in the list, while an id may appear under
// more than one code.
struct D3DFormatPair {
    D3DFORMAT d3d;
    DWORD id;
};

// Direct3D codes and their rows; "d16" and "d32" each have two codes.
constexpr D3DFormatPair D3DFormats[] = {
    {D3DFMT_R8G8B8, PF_R8G8B8},
    {D3DFMT_A8R8G8B8, PF_A8R8G8B8},
    {D3DFMT_X8R8G8B8, PF_X8R8G8B8},
    {D3DFMT_R5G6B5, PF_R5G6B5},
    {D3DFMT_X1R5G5B5, PF_X1R5G5B5},
    {D3DFMT_A1R5G5B5, PF_A1R5G5B5},
    {D3DFMT_A4R4G4B4, PF_A4R4G4B4},
    {D3DFMT_R3G3B2, PF_R3G3B2},
    {D3DFMT_A8, PF_A8},
    {D3DFMT_A8R3G3B2, PF_A8R3G3B2},
    {D3DFMT_X4R4G4B4, PF_R4G4B4},
    {D3DFMT_A8P8, PF_A8P8},
    {D3DFMT_P8, PF_P8},
    {D3DFMT_L8, PF_L8},
    {D3DFMT_A8L8, PF_A8L8},
    {D3DFMT_A4L4, PF_A4L4},
    {D3DFMT_V8U8, PF_V8U8},
    {D3DFMT_L6V5U5, PF_L6V5U5},
    {D3DFMT_X8L8V8U8, PF_X8L8V8U8},
    {D3DFMT_D16_LOCKABLE, PF_D16},
    {D3DFMT_D32, PF_D32},
    {D3DFMT_D15S1, PF_D15S1},
    {D3DFMT_D24S8, PF_D24S8},
    {D3DFMT_D24X8, PF_D24X8},
    {D3DFMT_D16, PF_D16},
    {D3DFMT_D32F_LOCKABLE, PF_D32},
    {D3DFMT_UYVY, PF_UYVY},
    {D3DFMT_YUY2, PF_YUY2},
    {D3DFMT_DXT1, PF_DXT1},
    {D3DFMT_DXT2, PF_DXT2},
    {D3DFMT_DXT3, PF_DXT3},
    {D3DFMT_DXT4, PF_DXT4},
    {D3DFMT_DXT5, PF_DXT5},
};

} // namespace

DWORD FormatFromD3DFormat(D3DFORMAT format)
{
    for (const D3DFormatPair& pair : D3DFormats) {
        // Each code is listed once, so the order of the rows does not affect this direction.
        if (pair.d3d == format)
            return pair.id;
    }
    return PF_UNKNOWN;
}

D3DFORMAT D3DFormatFromFormat(DWORD format)
{
    // Depth goes back to the device in its lockable form.
    if (format == PF_D16)
        return D3DFMT_D16_LOCKABLE;
    // This test has to come before the search, which would meet D3DFMT_D32 first. A surface that
    // arrived as D3DFMT_D32 therefore goes back as the lockable floating-point code, not the one
    // it came with.
    if (format == PF_D32)
        return D3DFMT_D32F_LOCKABLE;
    // Past the two depth cases each id has a single row, so the first match is the only one.
    for (const D3DFormatPair& pair : D3DFormats) {
        if (pair.id == format)
            return pair.d3d;
    }
    // Formats without a listed code end here, among them the "lin" ones.
    return D3DFMT_UNKNOWN;
}
