/*
 * Turns text rendered over a key colour into coverage and blends it onto a surface of another
 * pixel format. CompositeTextSoftware cuts the clip to the text surface, locks both surfaces and
 * walks the clip in tiles; each tile is cut to the destination, then converted row by row with
 * TextPixelsToAlpha and blended pixel by pixel. The conversion picks the key again from the text
 * colour, so the text must have been rendered over TextKeyColor of the same colour.
 */
#include "display/text/TextComposite.h"

#include "display/surface/PixelAccess.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD TransparentWhite = 0x00FFFFFF;
constexpr DWORD OpaqueWhite = 0xFFFFFFFF;
constexpr DWORD RgbMask = 0x00FFFFFF;

// The bit position of the strongest of red, green and blue; ties go to green, then blue.
int StrongestChannelShift(const CColor& color)
{
    const DWORD r = color.Red();
    const DWORD g = color.Green();
    const DWORD b = color.Blue();
    if (g >= r && g >= b)
        return 8;
    if (b >= r)
        return 0;
    return 16;
}

DWORD Blend(DWORD source, DWORD destination, DWORD alpha)
{
    DWORD out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const DWORD s = (source >> shift) & 0xFF;
        const DWORD d = (destination >> shift) & 0xFF;
        // Adding 127 rounds to nearest: source 200 over 100 at alpha 96 gives 35227 / 255 = 138,
        // where plain division gives 137. alpha must not exceed 255, or 255 - alpha wraps.
        out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

CColor TextKeyColor(const CColor& color)
{
    // The choice keeps the strongest channel at least 127 away from the key, so the divisor c - k
    // in TextPixelsToAlpha is never zero.
    const DWORD strongest = std::max({color.Red(), color.Green(), color.Blue()});
    return CColor(strongest > 128 ? 0xFF000000u : 0xFFFFFFFFu);
}

void TextPixelsToAlpha(std::span<const DWORD> pixels, std::span<DWORD> texels, const CColor& color)
{
    const bool blackKey = TextKeyColor(color).Red() == 0;
    const DWORD key = blackKey ? 0 : RgbMask;
    const int shift = StrongestChannelShift(color);
    const int c = static_cast<int>((color.value >> shift) & 0xFF);
    const int k = blackKey ? 0 : 255;
    const int scale = blackKey ? 192 : 255;
    const DWORD text = color.value & RgbMask;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const DWORD p = pixels[i] & RgbMask;
        if (p == key) {
            texels[i] = TransparentWhite;
        } else if (p == text) {
            // Tested apart from the formula, which would give light text only 192 in its full
            // colour.
            texels[i] = OpaqueWhite;
        } else {
            const int channel = static_cast<int>((p >> shift) & 0xFF);
            // Under dark text both differences are negative and the quotient positive: c = 0 and
            // channel 128 give -127 * 255 / -255 = 127. Under light text c = 255 and channel 128
            // give 128 * 192 / 255 = 96.
            const int alpha = std::clamp((channel - k) * scale / (c - k), 0, 255);
            texels[i] = static_cast<DWORD>(alpha) << 24 | RgbMask;
        }
    }
}

LONG TextTileSize(LONG width, LONG height)
{
    const LONG side = std::max(width, height);
    // The comparison is strict, so a side of 16 already takes 32, and 128 or more takes 256.
    for (LONG size = 16; size < 256; size *= 2)
        if (side < size)
            return size;
    return 256;
}

void ForEachTextTile(const CClipRect& clip, const std::function<void(const CClipRect& tile)>& visit)
{
    if (clip.IsEmpty())
        return;
    const LONG size = TextTileSize(clip.Width(), clip.Height());
    // Edges are inclusive, hence <= and the - 1: with size 256, a clip from 0 to 299 gives 0..255
    // and 256..299.
    for (LONG left = clip.left; left <= clip.right; left += size)
        for (LONG top = clip.top; top <= clip.bottom; top += size)
            visit(CClipRect(left, top, std::min(left + size - 1, clip.right), std::min(top + size - 1, clip.bottom)));
}

void CompositeTextSoftware(Tarnwel::CSurface& textSurface, const CClipRect& clip, Tarnwel::CSurface& destination, int x,
                           int y, const CColor& color)
{
    const PixelFormatInfo& textFormat = GetPixelFormat(textSurface.format);
    const PixelFormatInfo& destinationFormat = GetPixelFormat(destination.format);
    const DWORD destinationBytes = destinationFormat.BytesPerPixel();
    if (textFormat.BytesPerPixel() != 4 || destinationBytes == 0)
        return;
    const CClipResult source =
        ClipToArea(clip, static_cast<LONG>(textSurface.width), static_cast<LONG>(textSurface.height));
    if (!source.valid)
        return;

    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&textSurface, Tarnwel::SurfaceLockRead);
    locks.Lock(&destination, Tarnwel::SurfaceLockWrite);
    // The results of Lock are not looked at; null bits stop the copy here.
    if (textSurface.bits == nullptr || destination.bits == nullptr)
        return;

    const PixelFormatInfo& argb = GetPixelFormat(PF_A8R8G8B8);
    // unpack brings a destination pixel into a8r8g8b8 order for Blend, and pack takes the mixture
    // back.
    const PixelAccess::ChannelMoves unpack = PixelAccess::ColorMoves(argb, destinationFormat, false);
    const PixelAccess::ChannelMoves pack = PixelAccess::ColorMoves(destinationFormat, argb, false);
    const DWORD textColor = color.value & RgbMask;
    std::vector<DWORD> texels;
    ForEachTextTile(source.rect, [&](const CClipRect& tile) {
        // The tile as it lands on the destination, cut to it.
        const CClipRect landing(tile.left + x, tile.top + y, tile.right + x, tile.bottom + y);
        const CClipResult target =
            ClipToArea(landing, static_cast<LONG>(destination.width), static_cast<LONG>(destination.height));
        if (!target.valid)
            return;
        const LONG width = target.rect.Width();
        texels.resize(static_cast<std::size_t>(width));
        for (LONG row = target.rect.top; row <= target.rect.bottom; ++row) {
            // Subtracting x and y leads back from the destination to the text surface. The pitch
            // is added to a DWORD pointer, so for the text surface it counts pixels, not bytes.
            const auto* pixels = static_cast<const DWORD*>(textSurface.bits) +
                                 static_cast<std::ptrdiff_t>(row - y) * textSurface.pitch + (target.rect.left - x);
            TextPixelsToAlpha(std::span(pixels, static_cast<std::size_t>(width)), texels, color);
            std::uint8_t* out = PixelAccess::Row(destination, destinationBytes, static_cast<std::size_t>(row));
            for (LONG i = 0; i < width; ++i) {
                // Coverage 192 in a colour with alpha 128 gives 96. Zero leaves the destination
                // pixel unread and unwritten.
                const DWORD alpha = (texels[static_cast<std::size_t>(i)] >> 24) * color.Alpha() / 255;
                if (alpha == 0)
                    continue;
                const auto at = static_cast<std::size_t>(target.rect.left + i);
                const DWORD below = unpack.Apply(PixelAccess::LoadAny(out, at, destinationBytes)) & RgbMask;
                const DWORD mixed = pack.Apply(Blend(textColor, below, alpha));
                switch (destinationBytes) {
                case 1:
                    PixelAccess::Store<1>(out, at, mixed);
                    break;
                case 2:
                    PixelAccess::Store<2>(out, at, mixed);
                    break;
                case 3:
                    PixelAccess::Store<3>(out, at, mixed);
                    break;
                default:
                    PixelAccess::Store<4>(out, at, mixed);
                    break;
                }
            }
        }
    });
}
