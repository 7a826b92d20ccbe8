/*
 * Describes the pixel formats in one constant table and converts colours and depths to and from
 * their stored bits. Callers look a format up with FindFormat and pass the entry to the other
 * functions, which derive shifts and field widths from its masks and bit counts. A new format with
 * contiguous masks of up to 16 bits therefore needs only a table row.
 */
#include "platform/raster/FormatInfo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// The initialiser is positional, here and in the helpers below, so it must follow the order of
// FormatInfo's fields.
constexpr FormatInfo Color(D3DFORMAT f, int bits, DWORD a, DWORD r, DWORD g, DWORD b)
{
    return {f, static_cast<std::uint8_t>(bits), 0, a, r, g, b, 0, 0, false, false};
}

// Without masks HasColorMasks is false, and packing a colour into such a format would give 0.
constexpr FormatInfo Plain(D3DFORMAT f, int bits) { return Color(f, bits, 0, 0, 0, 0); }

// bitsPerPixel stays 0, so sizes must come from blockBytes.
constexpr FormatInfo Block(D3DFORMAT f, int bytes)
{
    return {f, 0, static_cast<std::uint8_t>(bytes), 0, 0, 0, 0, 0, 0, false, false};
}

// Depth and stencil bits may add up to less than the pixel: D24X4S4 leaves 4 bits between them
// unused.
constexpr FormatInfo Depth(D3DFORMAT f, int bits, int depth, int stencil, bool isFloat, bool lockable)
{
    return {f,
            static_cast<std::uint8_t>(bits),
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(depth),
            static_cast<std::uint8_t>(stencil),
            isFloat,
            lockable};
}

// The array's length is deduced from the rows. FindFormat returns the first match, so a second row
// for the same code would never be found.
constexpr std::array Formats = {
    Color(D3DFMT_R8G8B8, 24, 0, 0xFF0000, 0xFF00, 0xFF),
    Color(D3DFMT_A8R8G8B8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF),
    Color(D3DFMT_X8R8G8B8, 32, 0, 0xFF0000, 0xFF00, 0xFF),
    Color(D3DFMT_R5G6B5, 16, 0, 0xF800, 0x7E0, 0x1F),
    Color(D3DFMT_X1R5G5B5, 16, 0, 0x7C00, 0x3E0, 0x1F),
    Color(D3DFMT_A1R5G5B5, 16, 0x8000, 0x7C00, 0x3E0, 0x1F),
    Color(D3DFMT_A4R4G4B4, 16, 0xF000, 0xF00, 0xF0, 0xF),
    Color(D3DFMT_R3G3B2, 8, 0, 0xE0, 0x1C, 0x3),
    Color(D3DFMT_A8, 8, 0xFF, 0, 0, 0),
    Color(D3DFMT_A8R3G3B2, 16, 0xFF00, 0xE0, 0x1C, 0x3),
    Color(D3DFMT_X4R4G4B4, 16, 0, 0xF00, 0xF0, 0xF),
    Color(D3DFMT_A2B10G10R10, 32, 0xC0000000, 0x3FF, 0xFFC00, 0x3FF00000),
    Color(D3DFMT_A8B8G8R8, 32, 0xFF000000, 0xFF, 0xFF00, 0xFF0000),
    Color(D3DFMT_X8B8G8R8, 32, 0, 0xFF, 0xFF00, 0xFF0000),
    Color(D3DFMT_A2R10G10B10, 32, 0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF),
    Plain(D3DFMT_G16R16, 32),
    Plain(D3DFMT_A16B16G16R16, 64),
    Plain(D3DFMT_A8P8, 16),
    Plain(D3DFMT_P8, 8),
    Plain(D3DFMT_L8, 8),
    Plain(D3DFMT_A8L8, 16),
    Plain(D3DFMT_A4L4, 8),
    Plain(D3DFMT_V8U8, 16),
    Plain(D3DFMT_L6V5U5, 16),
    Plain(D3DFMT_X8L8V8U8, 32),
    Plain(D3DFMT_Q8W8V8U8, 32),
    Plain(D3DFMT_V16U16, 32),
    Plain(D3DFMT_A2W10V10U10, 32),
    Plain(D3DFMT_UYVY, 16),
    Plain(D3DFMT_YUY2, 16),
    Block(D3DFMT_DXT1, 8),
    Block(D3DFMT_DXT2, 16),
    Block(D3DFMT_DXT3, 16),
    Block(D3DFMT_DXT4, 16),
    Block(D3DFMT_DXT5, 16),
    Depth(D3DFMT_D16_LOCKABLE, 16, 16, 0, false, true),
    Depth(D3DFMT_D32, 32, 32, 0, false, false),
    Depth(D3DFMT_D15S1, 16, 15, 1, false, false),
    Depth(D3DFMT_D24S8, 32, 24, 8, false, false),
    Depth(D3DFMT_D24X8, 32, 24, 0, false, false),
    Depth(D3DFMT_D24X4S4, 32, 24, 4, false, false),
    Depth(D3DFMT_D16, 16, 16, 0, false, false),
    Depth(D3DFMT_D32F_LOCKABLE, 32, 32, 0, true, true),
    Depth(D3DFMT_D24FS8, 32, 24, 8, true, false),
};

// Scales an 8-bit channel to a field of `bits` bits, replicating high bits when widening.
DWORD ScaleFrom8(DWORD value, int bits)
{
    // Narrowing truncates: 0xFF becomes 31 in 5 bits, and 0x7F becomes 0 in 1 bit.
    if (bits <= 8)
        return value >> (8 - bits);
    // For 9 to 16 bits. Refilling the low bits from the top keeps full intensity full: 255 in 10
    // bits is 1020 | 3 = 1023.
    return (value << (bits - 8)) | (value >> (16 - bits));
}

DWORD ScaleTo8(DWORD value, int bits)
{
    if (bits >= 8)
        return value >> (bits - 8);
    const DWORD max = (1u << bits) - 1u;
    // Rounded to nearest, so the largest field value reaches 255. A 5-bit 16 gives (4080 + 15) /
    // 31 = 132, which ScaleFrom8 turns back into 16.
    return (value * 255u + max / 2u) / max;
}

DWORD PackChannel(DWORD mask, DWORD value8)
{
    if (mask == 0)
        return 0;
    // Mask bits must be contiguous, since their count is taken as the field's width. The green
    // mask 0x7E0 gives shift 5 and 6 bits.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return (ScaleFrom8(value8, bits) << shift) & mask;
}

DWORD UnpackChannel(DWORD mask, DWORD pixel, DWORD missing)
{
    // An empty mask has to leave here: its width of 0 would make ScaleTo8 divide by zero.
    if (mask == 0)
        return missing;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return ScaleTo8((pixel & mask) >> shift, bits);
}

// Shifting a 32-bit value by 32 is undefined, so the full width that D32 asks for is handled
// apart.
DWORD LowBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

} // namespace

std::size_t FormatInfo::RowBytes(unsigned width) const
{
    // Partial blocks count whole: a DXT1 row 5 texels wide takes 2 blocks, 16 bytes. Widening
    // before the arithmetic keeps large widths from wrapping where size_t is 64 bits.
    if (IsCompressed())
        return (static_cast<std::size_t>(width) + 3) / 4 * blockBytes;
    return (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
}

unsigned FormatInfo::StorageRows(unsigned height) const
{
    // Rounded up in 64 bits: the largest heights would wrap to no rows at all.
    return IsCompressed() ? static_cast<unsigned>((std::uint64_t{height} + 3) / 4) : height;
}

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& info : Formats)
        if (info.format == format)
            return &info;
    return nullptr;
}

DWORD PackFormatColor(const FormatInfo& info, DWORD color)
{
    return PackChannel(info.alphaMask, color >> 24) | PackChannel(info.redMask, (color >> 16) & 0xFF) |
           PackChannel(info.greenMask, (color >> 8) & 0xFF) | PackChannel(info.blueMask, color & 0xFF);
}

DWORD UnpackFormatColor(const FormatInfo& info, DWORD pixel)
{
    // Only a missing alpha reads as full; missing colours read as 0, so an A8 pixel unpacks to
    // black with its own alpha.
    return (UnpackChannel(info.alphaMask, pixel, 0xFF) << 24) | (UnpackChannel(info.redMask, pixel, 0) << 16) |
           (UnpackChannel(info.greenMask, pixel, 0) << 8) | UnpackChannel(info.blueMask, pixel, 0);
}

// For depth formats only: D24S8 gives 0xFFFFFF << 8 = 0xFFFFFF00, and D15S1 gives 0xFFFE.
DWORD DepthMask(const FormatInfo& info) { return LowBits(info.depthBits) << (info.bitsPerPixel - info.depthBits); }

DWORD StencilMask(const FormatInfo& info) { return LowBits(info.stencilBits); }

DWORD PackDepthStencil(const FormatInfo& info, float z, DWORD stencil)
{
    // Depths outside 0 to 1 are clamped first, as they would otherwise overflow the integer field.
    const float clamped = std::clamp(z, 0.0f, 1.0f);
    DWORD depth = 0;
    if (info.floatDepth) {
        // A float depth keeps the top bits of the 32-bit float.
        depth = std::bit_cast<DWORD>(clamped) >> (32 - info.depthBits);
    } else {
        // Scaled in double, because a float cannot hold 0xFFFFFFFF exactly. A depth of 0.5 in D16
        // is 32767.5 and rounds to 32768.
        const double scale = static_cast<double>(LowBits(info.depthBits));
        depth = static_cast<DWORD>(std::lround(static_cast<double>(clamped) * scale));
    }
    const int shift = info.bitsPerPixel - info.depthBits;
    // Stencil bits beyond the field are dropped, so they cannot spill into the depth: 3 is stored
    // as 1 in D15S1.
    return ((depth << shift) & DepthMask(info)) | (stencil & StencilMask(info));
}
