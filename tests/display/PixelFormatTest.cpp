/*
 * Checks the pixel format table and the functions that read it: mask helpers, lookups by
 * description and by name, colour packing and the Direct3D code translation. The first test turns
 * the name of a row into masks through MasksFromName and compares the row with them, so a new row
 * is checked without a new case. Rows whose names spell no channels drop out of that comparison,
 * and the second test pins a selection of them by literal values. The tests keep no state between
 * them and can run in any order.
 */
#include "display/surface/PixelFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <set>
#include <string>

namespace {

// The masks a row's name spells out, channels listed from the most significant bit down;
// the letter decides the column ("x" carries none).
struct NamedMasks {
    // Indexed like c0 to c3 of a table row.
    DWORD c[4] = {0, 0, 0, 0};
    // Width of the channels placed so far, which is also the lowest bit of the next one.
    DWORD bits = 0;
};

// Splits the name into letter and width pairs, then places them from the last pair up. For
// "r5g6b5", b takes 0x1F, g 0x7E0 and r 0xF800, and bits ends at 16. On false, out may be partly
// filled and must not be used.
bool MasksFromName(std::string name, NamedMasks& out)
{
    // Left in place, the prefix would fail the digit check below, and the row would skip its mask
    // comparison.
    if (name.rfind("lin", 0) == 0)
        name = name.substr(3);
    struct Channel {
        char letter;
        DWORD width;
    };
    std::vector<Channel> channels;
    for (std::size_t i = 0; i < name.size();) {
        const char letter = name[i++];
        // A letter without a width means that the name is no channel list: "dxt1" stops at its
        // "d". The cast is needed because isdigit is undefined for negative char values.
        if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
        DWORD width = 0;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
            width = width * 10 + DWORD(name[i++] - '0');
        channels.push_back({letter, width});
    }
    for (auto it = channels.rbegin(); it != channels.rend(); ++it) {
        // Shifting 1u by 32 is undefined, so a channel of the full width gets its mask directly.
        const DWORD mask = (it->width == 32 ? 0xFFFFFFFFu : ((1u << it->width) - 1)) << out.bits;
        out.bits += it->width;
        // Each letter's position here selects its entry in columns. Luminance shares column 2 with
        // blue, palette index and stencil share column 0 with red, and depth shares column 3 with
        // alpha. "d24s8" gives c0 = 0xFF and c3 = 0xFFFFFF00.
        const std::string column = "rgbalpdszuvwqx";
        const int columns[] = {0, 1, 2, 3, 2, 0, 3, 0, 3, 0, 1, 2, 3, -1};
        const auto at = column.find(it->letter);
        if (at == std::string::npos)
            return false;
        if (columns[at] >= 0)
            out.c[columns[at]] |= mask;
    }
    return true;
}

} // namespace

TEST(PixelFormatTable, RowsAgreeWithTheirNames)
{
    // Lookup by name can give every row back only if no name occurs twice.
    std::set<std::string> names;
    for (DWORD id = 0; id < PF_COUNT; ++id) {
        const PixelFormatInfo& row = PixelFormatTable[id];
        const std::string name = row.name;
        SCOPED_TRACE(name);
        EXPECT_EQ(row.id, id);
        EXPECT_TRUE(names.insert(name).second) << "name used twice";

        const DWORD masks[] = {row.c0, row.c1, row.c2, row.c3};
        DWORD all = 0;
        for (DWORD mask : masks) {
            EXPECT_EQ(all & mask, 0u) << "channels overlap";
            all |= mask;
            // CountMaskBits stops at the end of the lowest run: 0xF0F0 counts 4, while popcount
            // gives 8. The two agree only for a mask without gaps.
            EXPECT_EQ(CountMaskBits(mask), DWORD(std::popcount(mask))) << "mask with a gap";
            // At 32 bits every mask fits, and the shift below would be undefined.
            if (row.bitsPerPixel < 32) {
                EXPECT_LT(mask, 1u << row.bitsPerPixel) << "mask outside the pixel";
            }
        }

        EXPECT_EQ(row.Has(PffZbuffer), name.find('z') != std::string::npos);
        // These two rows carry the prefix but not the flag, so their descriptions equal those of
        // v16u16 and z16; the lookup test below relies on that.
        const bool linear = name.rfind("lin", 0) == 0 && name != "linv16u16" && name != "linz16";
        EXPECT_EQ(row.Has(PffLinear), linear);
        // A non-zero c3 alone does not mean alpha: it also holds depth, the "q" channel and the
        // 0xFFFF of the YUV rows.
        EXPECT_EQ(row.Has(PffAlpha), row.c3 != 0 &&
                                         (row.flags & (PffRgb | PffLuminance | PffPalette | PffAlpha)) != 0 &&
                                         !row.Has(PffDepth));
        const DWORD fourCC = name.rfind("dxt", 0) == 0 ? MakeFourCC('D', 'X', 'T', name[3])
                             : id == PF_UNKNOWN        ? 0xFFFFFFFFu
                                                       : 0u;
        EXPECT_EQ(row.fourCC, fourCC);

        NamedMasks named;
        if (!MasksFromName(name, named))
            continue; // unknown, dxt, jpeg and the YUV rows spell no channels
        // Sums below 8 stay as they are; others round up to whole bytes: 12 gives 19 / 8 = 2,
        // times 8 = 16.
        EXPECT_EQ(row.bitsPerPixel, named.bits < 8 ? named.bits : (named.bits + 7) / 8 * 8); // "r4g4b4" pads to 16
        // Any bump row with an 8-bit c0 leaves here, so its masks are held only to the overlap,
        // gap and range checks above.
        if (row.Has(PffBump) && CountMaskBits(row.c0) == 8)
            continue; // "l8v8u8" and "x8l8v8u8" hold their masks in another order
        EXPECT_EQ(row.c0, named.c[0]);
        EXPECT_EQ(row.c1, named.c[1]);
        EXPECT_EQ(row.c2, named.c[2]);
        EXPECT_EQ(row.c3, named.c[3]);
    }
}

TEST(PixelFormatTable, RowsThatSpellNoChannels)
{
    struct Case {
        DWORD id;
        DWORD flags, bits, c3;
    };
    const Case cases[] = {
        {PF_UNKNOWN, 0, 0, 0},    {PF_DXT1, 0x30, 0, 0},      {PF_DXT5, 0x30, 0, 0},      {PF_JPEG8, 0x10, 8, 0},
        {PF_JPEG24, 0x10, 24, 0}, {PF_UYVY, 0x2, 16, 0xFFFF}, {PF_YUY2, 0x2, 16, 0xFFFF},
    };
    for (const Case& c : cases) {
        const PixelFormatInfo& row = PixelFormatTable[c.id];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.flags, c.flags);
        EXPECT_EQ(row.bitsPerPixel, c.bits);
        // The OR is zero only when all three masks are.
        EXPECT_EQ(row.c0 | row.c1 | row.c2, 0u);
        EXPECT_EQ(row.c3, c.c3);
    }
}

TEST(PixelFormatTable, IdsOutsideTheTableReadTheUnknownRow)
{
    for (DWORD id : {DWORD(PF_COUNT), DWORD(200), 0xFFFFFFFFu}) {
        // Addresses are compared, so a copy of the unknown row would not pass.
        EXPECT_EQ(&GetPixelFormat(id), &PixelFormatTable[PF_UNKNOWN]);
        EXPECT_EQ(PackColor(id, 0xFFFFFFFF), 0u);
        EXPECT_EQ(D3DFormatFromFormat(id), D3DFMT_UNKNOWN);
    }
    EXPECT_EQ(&GetPixelFormat(PF_LIND24S8), &PixelFormatTable[104]);
}

TEST(PixelFormatMasks, WidthPositionAndShift)
{
    struct Case {
        DWORD mask;
        unsigned width, lowest;
    };
    // An empty mask and a mask starting at bit 0 both give a lowest bit of 0; only the width tells
    // them apart.
    const Case cases[] = {{0x7E0, 6, 5},       {0xF0F0, 4, 4},      {0, 0, 0},
                          {0xFFFFFFFF, 32, 0}, {0x80000000, 1, 31}, {0x1, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountMaskBits(c.mask), c.width) << std::hex << c.mask;
        EXPECT_EQ(LowestSetBit(c.mask), c.lowest) << std::hex << c.mask;
    }
    // Positive counts shift right and negative ones left.
    EXPECT_EQ(ShiftBits(0xF0, 4), 0xFu);
    EXPECT_EQ(ShiftBits(0xF0, -4), 0xF00u);
    EXPECT_EQ(ShiftBits(0xF0, 0), 0xF0u);
    EXPECT_EQ(ShiftBits(0xF0, 36), 0xFu); // counts taken modulo 32
    // The shift is unsigned: copies of the top bit would give 0xFFFFFFFF.
    EXPECT_EQ(ShiftBits(0x80000000, 31), 1u);
}

TEST(PixelFormatLookup, ByDescriptionGivesTheLowestMatchingId)
{
    for (const PixelFormatInfo& row : PixelFormatTable) {
        const DWORD found = FindPixelFormat(row.bitsPerPixel, row.flags, row.fourCC, row.c0, row.c1, row.c2, row.c3);
        // These three rows have the same description as a row with a lower id, and the lower id
        // wins.
        const DWORD expected = row.id == PF_YUY2        ? PF_UYVY
                               : row.id == PF_LINV16U16 ? PF_V16U16
                               : row.id == PF_LINZ16    ? PF_Z16
                                                        : row.id;
        EXPECT_EQ(found, expected) << row.name;
    }
    // The unknown row has 0xFFFFFFFF as its fourCC, so this description matches no row and
    // PF_UNKNOWN is the answer for a miss.
    EXPECT_EQ(FindPixelFormat(0, 0, 0, 0, 0, 0, 0), PF_UNKNOWN);
    EXPECT_EQ(FindPixelFormat(32, PffRgb, 0, 0xFF0000, 0xFF00, 0xFF, 1), PF_UNKNOWN);
}

TEST(PixelFormatLookup, ByExactName)
{
    for (const PixelFormatInfo& row : PixelFormatTable)
        EXPECT_EQ(FindPixelFormatByName(row.name), row.id);
    EXPECT_EQ(FindPixelFormatByName("a8r8g8b8"), DWORD(PF_A8R8G8B8));
    // Case, length and an empty name all count as a miss. A miss reads the same as the unknown
    // row's own name.
    EXPECT_EQ(FindPixelFormatByName("A8R8G8B8"), DWORD(PF_UNKNOWN));
    EXPECT_EQ(FindPixelFormatByName("a8r8g8b"), DWORD(PF_UNKNOWN));
    EXPECT_EQ(FindPixelFormatByName(""), DWORD(PF_UNKNOWN));
}

TEST(PixelFormatPack, ColoursIntoEachKindOfRow)
{
    struct Case {
        DWORD format;
        DWORD argb;
        DWORD expected;
    };
    // Channels keep their top bits: for r5g6b5, 0xFF >> 3 = 31, 0x80 >> 2 = 32 and 0x40 >> 3 = 8.
    // Palette formats take the value as an index, unchanged. Pure red gives luminance 76 and pure
    // green 153, about 0.3 and 0.6 of 255.
    const Case cases[] = {
        {PF_R5G6B5, 0x00FF8040, (31u << 11) | (32u << 5) | 8u},
        {PF_A8R8G8B8, 0x00FF8040, 0x00FF8040},
        {PF_A8R8G8B8, 0x80FF8040, 0x00FF8040}, // alpha is never placed
        {PF_X1R5G5B5, 0xFFFFFFFF, 0x7FFF},
        {PF_B8G8R8, 0x00123456, 0x563412},
        {PF_R8G8B8A8, 0xFF123456, 0x12345600},
        {PF_R8B8, 0x00123456, 0x1256},
        {PF_R3G3B2, 0x00FFFFFF, 0xFF},
        {PF_L8, 0x00FF0000, 76},
        {PF_L8, 0x00FFFFFF, 255},
        {PF_A8L8, 0xFF00FF00, 153}, // luminance is not placed by its mask
        {PF_P8, 7, 7},
        {PF_A8P8, 0x1234, 0x1234},
        {PF_A8, 0xFFFFFFFF, 0},
        {PF_D16, 0xFFFFFFFF, 0},
        {PF_DXT1, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColor(c.format, c.argb), c.expected) << PixelFormatTable[c.format].name;
}

TEST(PixelFormatDirect3D, CodesBothWays)
{
    struct Case {
        D3DFORMAT code;
        DWORD id;
        D3DFORMAT back;
    };
    // The two directions are not inverses: D3DFMT_D16 comes back as the lockable code, and
    // D3DFMT_D32 as the lockable float one.
    const Case cases[] = {
        {D3DFMT_UNKNOWN, PF_UNKNOWN, D3DFMT_UNKNOWN},
        {D3DFMT_R8G8B8, PF_R8G8B8, D3DFMT_R8G8B8},
        {D3DFMT_A8R8G8B8, PF_A8R8G8B8, D3DFMT_A8R8G8B8},
        {D3DFMT_X8R8G8B8, PF_X8R8G8B8, D3DFMT_X8R8G8B8},
        {D3DFMT_R5G6B5, PF_R5G6B5, D3DFMT_R5G6B5},
        {D3DFMT_X1R5G5B5, PF_X1R5G5B5, D3DFMT_X1R5G5B5},
        {D3DFMT_A1R5G5B5, PF_A1R5G5B5, D3DFMT_A1R5G5B5},
        {D3DFMT_A4R4G4B4, PF_A4R4G4B4, D3DFMT_A4R4G4B4},
        {D3DFMT_R3G3B2, PF_R3G3B2, D3DFMT_R3G3B2},
        {D3DFMT_A8, PF_A8, D3DFMT_A8},
        {D3DFMT_A8R3G3B2, PF_A8R3G3B2, D3DFMT_A8R3G3B2},
        {D3DFMT_X4R4G4B4, PF_R4G4B4, D3DFMT_X4R4G4B4},
        {D3DFMT_A8P8, PF_A8P8, D3DFMT_A8P8},
        {D3DFMT_P8, PF_P8, D3DFMT_P8},
        {D3DFMT_L8, PF_L8, D3DFMT_L8},
        {D3DFMT_A8L8, PF_A8L8, D3DFMT_A8L8},
        {D3DFMT_A4L4, PF_A4L4, D3DFMT_A4L4},
        {D3DFMT_V8U8, PF_V8U8, D3DFMT_V8U8},
        {D3DFMT_L6V5U5, PF_L6V5U5, D3DFMT_L6V5U5},
        {D3DFMT_X8L8V8U8, PF_X8L8V8U8, D3DFMT_X8L8V8U8},
        {D3DFMT_D16_LOCKABLE, PF_D16, D3DFMT_D16_LOCKABLE},
        {D3DFMT_D16, PF_D16, D3DFMT_D16_LOCKABLE},
        {D3DFMT_D32, PF_D32, D3DFMT_D32F_LOCKABLE},
        {D3DFMT_D32F_LOCKABLE, PF_D32, D3DFMT_D32F_LOCKABLE},
        {D3DFMT_D15S1, PF_D15S1, D3DFMT_D15S1},
        {D3DFMT_D24S8, PF_D24S8, D3DFMT_D24S8},
        {D3DFMT_D24X8, PF_D24X8, D3DFMT_D24X8},
        {D3DFMT_UYVY, PF_UYVY, D3DFMT_UYVY},
        {D3DFMT_YUY2, PF_YUY2, D3DFMT_YUY2},
        {D3DFMT_DXT1, PF_DXT1, D3DFMT_DXT1},
        {D3DFMT_DXT3, PF_DXT3, D3DFMT_DXT3},
        {D3DFMT_DXT5, PF_DXT5, D3DFMT_DXT5},
        // Codes whose layout has a row but no translation.
        {D3DFMT_V16U16, PF_UNKNOWN, D3DFMT_UNKNOWN},
        {D3DFMT_A8B8G8R8, PF_UNKNOWN, D3DFMT_UNKNOWN},
        {D3DFMT_X8B8G8R8, PF_UNKNOWN, D3DFMT_UNKNOWN},
        {D3DFMT_Q8W8V8U8, PF_UNKNOWN, D3DFMT_UNKNOWN},
        {D3DFMT_INDEX16, PF_UNKNOWN, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        const DWORD id = FormatFromD3DFormat(c.code);
        EXPECT_EQ(id, c.id) << c.code;
        EXPECT_EQ(D3DFormatFromFormat(id), c.back) << c.code;
    }
    // These ids have table rows but no Direct3D code, so a caller must expect D3DFMT_UNKNOWN for a
    // valid id.
    for (DWORD id : {PF_LINA8R8G8B8, PF_LINR5G6B5, PF_LIND16, PF_Z16, PF_D24, PF_V16U16, PF_A8B8G8R8})
        EXPECT_EQ(D3DFormatFromFormat(id), D3DFMT_UNKNOWN) << PixelFormatTable[id].name;
}
