/*
 * Expands block-compressed textures into 32-bit ARGB texels. DecodeBlocks sizes the output, walks
 * the compressed rows and hands each block to DecodeBlock, which splits it by format. The colour
 * half writes whole texels and the alpha half, where there is one, then replaces their top byte,
 * so the colours must be decoded first. Every block is decoded in full into a scratch array, from
 * which only the part inside the picture is copied.
 */
#include "platform/raster/BlockDecoder.h"

#include "platform/raster/RasterPixels.h"

#include <algorithm>
#include <cstring>

namespace {

struct Channels {
    std::uint32_t r, g, b;
};

Channels From565(std::uint32_t c)
{
    // c comes from two bytes, so c >> 11 is at most 31 and needs no mask.
    return {Raster::Expand5(c >> 11), Raster::Expand6((c >> 5) & 63), Raster::Expand5(c & 31)};
}

// (wa a + wb b) / (wa + wb), rounded, channel by channel, opaque.
std::uint32_t Mix(const Channels& a, const Channels& b, std::uint32_t wa, std::uint32_t wb)
{
    const std::uint32_t sum = wa + wb;
    // Adding half the sum rounds to nearest: 255 and 0 weighted 2 to 1 give (510 + 1) / 3 = 170.
    // With weights 1 and 0 a channel passes unchanged.
    const auto mix = [&](std::uint32_t x, std::uint32_t y) { return (wa * x + wb * y + sum / 2) / sum; };
    return 0xFF000000u | mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
}

std::uint64_t LoadLittle(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    // Runs from the last byte down, so that p[0] ends lowest: bytes 34 12 load as 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The colour half of a block, as opaque texels but for the transparent index of DXT1.
void DecodeColors(const std::uint8_t* p, bool dxt1, std::uint32_t texels[16])
{
    const auto c0 = static_cast<std::uint32_t>(LoadLittle(p, 2));
    const auto c1 = static_cast<std::uint32_t>(LoadLittle(p + 2, 2));
    const Channels a = From565(c0), b = From565(c1);
    std::uint32_t palette[4] = {Mix(a, b, 1, 0), Mix(a, b, 0, 1), 0, 0};
    // The raw 16-bit values are compared, not the expanded colours. When they are equal, DXT1
    // takes the other branch, where palette[3] keeps its initial 0, the transparent black.
    if (!dxt1 || c0 > c1) {
        palette[2] = Mix(a, b, 2, 1);
        palette[3] = Mix(a, b, 1, 2);
    } else {
        palette[2] = Mix(a, b, 1, 1);
    }
    const auto indices = static_cast<std::uint32_t>(LoadLittle(p + 4, 4));
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(std::uint32_t& texel, std::uint32_t alpha) { texel = (texel & 0x00FFFFFFu) | alpha << 24; }

void DecodeExplicitAlpha(const std::uint8_t* p, std::uint32_t texels[16])
{
    const std::uint64_t bits = LoadLittle(p, 8);
    // Times 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes 255.
    for (int i = 0; i < 16; ++i)
        SetAlpha(texels[i], static_cast<std::uint32_t>((bits >> (4 * i)) & 15) * 17);
}

void DecodeInterpolatedAlpha(const std::uint8_t* p, std::uint32_t texels[16])
{
    const std::uint32_t a0 = p[0], a1 = p[1];
    std::uint32_t alphas[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    // With a0 = 255 and a1 = 0, index 2 gets (6 * 255 + 3) / 7 = 219. The other branch fills only
    // slots 2 to 5, so 6 and 7 keep their initial 0 and 255.
    if (a0 > a1) {
        for (std::uint32_t i = 1; i <= 6; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (std::uint32_t i = 1; i <= 4; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    }
    const std::uint64_t bits = LoadLittle(p + 2, 6);
    for (int i = 0; i < 16; ++i)
        SetAlpha(texels[i], alphas[(bits >> (3 * i)) & 7]);
}

} // namespace

void DecodeBlock(D3DFORMAT format, const std::uint8_t* block, std::uint32_t texels[16])
{
    switch (format) {
    case D3DFMT_DXT1:
        DecodeColors(block, true, texels);
        return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        DecodeColors(block + 8, false, texels);
        DecodeExplicitAlpha(block, texels);
        return;
    // DXT4 and DXT5 arrive here, as would any code not listed above.
    default:
        DecodeColors(block + 8, false, texels);
        DecodeInterpolatedAlpha(block, texels);
        return;
    }
}

void DecodeBlocks(const PixelStore& compressed, PixelStore& decoded)
{
    const unsigned width = compressed.width, height = compressed.height;
    if (!decoded.Allocate(*FindFormat(D3DFMT_A8R8G8B8), width, height))
        return;
    const D3DFORMAT format = compressed.info->format;
    const unsigned blockBytes = compressed.info->blockBytes;
    std::uint32_t texels[16];
    for (unsigned top = 0; top < height; top += 4) {
        // Rows of the compressed store are rows of blocks: texel row 8 is in Row(2).
        const std::uint8_t* block = compressed.Row(top / 4);
        for (unsigned left = 0; left < width; left += 4, block += blockBytes) {
            DecodeBlock(format, block, texels);
            // Blocks at the right and bottom edges of a level narrower than 4 are cut.
            const unsigned columns = std::min(4u, width - left), rows = std::min(4u, height - top);
            // A level 6 wide copies 2 columns of its second block, while the source still steps 4
            // texels a row.
            for (unsigned y = 0; y < rows; ++y)
                std::memcpy(decoded.Row(top + y) + left * 4u, texels + 4 * y, columns * 4u);
        }
    }
}
