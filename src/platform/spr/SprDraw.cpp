#include "platform/spr/SprDraw.h"

#include "base/ByteReader.h"

#include <algorithm>

namespace Spr {

namespace {

constexpr int Opaque = 31;

struct Color {
    int c[4]; // red, green, blue, opacity 0..31
};

// The per-pixel helpers are inlined at every level: called, each one's arrays would be
// reached through memory the sanitizers check again for every channel of every pixel.
[[gnu::always_inline]] inline Color PixelColor(const Image& image, const std::uint8_t* pixel)
{
    const std::uint8_t* p = image.encoding == Encoding::Direct ? pixel : image.palette + 4 * *pixel;
    return {{p[2], p[1], p[0], p[3]}};
}

std::size_t PixelSize(const Image& image) { return image.encoding == Encoding::Direct ? 4 : 1; }

// Opacity 0..31 as a weight out of 256.
int Weight(int opacity) { return (opacity + 1) * 8; }

[[gnu::always_inline]] inline std::uint32_t Pack(const Color& color, const Layout& layout, int alpha255)
{
    std::uint32_t value = std::uint32_t(color.c[0] >> layout.loss[0]) << layout.shift[0] |
                          std::uint32_t(color.c[1] >> layout.loss[1]) << layout.shift[1] |
                          std::uint32_t(color.c[2] >> layout.loss[2]) << layout.shift[2];
    if (layout.loss[3] < 8)
        value |= std::uint32_t(alpha255 >> layout.loss[3]) << layout.shift[3];
    return value;
}

template <int I>
[[gnu::always_inline]] inline int Channel(std::uint32_t pixel, const Layout& layout)
{
    const std::uint32_t mask = 0xFFu >> layout.loss[I];
    return int((pixel >> layout.shift[I]) & mask) << layout.loss[I];
}

// Channel I of the colour drawn over the pixel with the weight out of 256.
template <int I>
[[gnu::always_inline]] inline int Mix(const Color& color, std::uint32_t pixel, const Layout& layout, int weight)
{
    const int below = Channel<I>(pixel, layout);
    return below + ((color.c[I] - below) * weight >> 8);
}

// Walks the visible pixels of the image drawn at (x, y) inside the clip, calling
// plot(row pointer into the target, column, colour) for each.
template <typename Pixel, typename Plot>
void ForEachPixel(const Image& image, const SprTarget& target, int x, int y, Plot plot)
{
    const int rowBegin = std::max(0, target.clipTop - y);
    const int rowEnd = std::min(image.height, target.clipBottom - y);
    const int colBegin = std::max(0, target.clipLeft - x);
    const int colEnd = std::min(image.width, target.clipRight - x);
    if (rowBegin >= rowEnd || colBegin >= colEnd)
        return;
    const std::size_t pixelSize = PixelSize(image);
    // One reader for the whole image: each row seeks to its runs through the row table.
    ByteReader in(image.data);
    for (int row = rowBegin; row < rowEnd; ++row) {
        in.Seek(4 * std::size_t(row));
        in.Seek(in.U32());
        const int spans = in.U16();
        Pixel* line = static_cast<Pixel*>(target.bits) + std::ptrdiff_t(y + row) * target.pitch;
        int col = 0;
        for (int s = 0; s < spans && col < colEnd; ++s) {
            col += in.U16();
            const int count = in.U16();
            const std::uint8_t* pixels = in.Bytes(std::size_t(count) * pixelSize).data();
            const int first = std::max(col, colBegin);
            const int last = std::min(col + count, colEnd);
            for (int c = first; c < last; ++c)
                plot(line + x + c, PixelColor(image, pixels + (c - col) * pixelSize));
            col += count;
        }
    }
}

template <typename Pixel>
void Blend(const Image& image, const SprTarget& target, int x, int y, int level, const Layout& displayLayout)
{
    // A copy of its own: each pixel written could otherwise alias the layout's fields, which
    // would then be read again for every channel.
    const Layout layout = displayLayout;
    const int levelWeight = Weight(level);
    ForEachPixel<Pixel>(image, target, x, y, [&](Pixel* out, const Color& color) {
        const int weight = Weight(color.c[3]) * levelWeight >> 8;
        if (color.c[3] == 0)
            return;
        if (weight >= 256) {
            *out = Pixel(Pack(color, layout, 255));
            return;
        }
        const Color mixed = {{Mix<0>(color, *out, layout, weight), Mix<1>(color, *out, layout, weight),
                              Mix<2>(color, *out, layout, weight), color.c[3]}};
        *out = Pixel(Pack(mixed, layout, 255));
    });
}

template <typename Pixel>
void Copy(const Image& image, const SprTarget& clip, int x, int y, int tx, int ty, const Layout& layout)
{
    const SprRect part = ClipImage(image, x, y, clip);
    if (part.width <= 0 || part.height <= 0)
        return;
    for (int row = 0; row < part.height; ++row) {
        Pixel* line = static_cast<Pixel*>(clip.bits) + std::ptrdiff_t(ty + row) * clip.pitch + tx;
        std::fill(line, line + part.width, Pixel(0));
    }
    SprTarget texture = {clip.bits, clip.pitch, ty, ty + part.height, tx, tx + part.width};
    const int drawX = x + image.x - part.x + tx;
    const int drawY = y + image.y - part.y + ty;
    // Premultiplied: an opaque draw blends with (one, inverse source alpha), which then mixes
    // part-opaque pixels with what lies below instead of adding their whole colour.
    ForEachPixel<Pixel>(image, texture, drawX, drawY, [&](Pixel* out, const Color& color) {
        if (color.c[3] == 0)
            return;
        const int alpha = color.c[3] * 255 / Opaque;
        Color scaled = color;
        for (int i = 0; i < 3; ++i)
            scaled.c[i] = (color.c[i] * alpha + 127) / 255;
        *out = Pixel(Pack(scaled, layout, alpha));
    });
}

} // namespace

Layout TextureLayoutOf(TextureLayout layout, const Layout& display)
{
    switch (layout) {
    case TextureLayout::Argb4444:
        return {2, {8, 4, 0, 12}, {4, 4, 4, 4}};
    case TextureLayout::Argb8888:
        return {4, {16, 8, 0, 24}, {0, 0, 0, 0}};
    case TextureLayout::Display:
        break;
    }
    return display;
}

SprRect ClipImage(const Image& image, int x, int y, const SprTarget& clip)
{
    const int left = std::max(x + image.x, clip.clipLeft);
    const int top = std::max(y + image.y, clip.clipTop);
    const int right = std::min(x + image.x + image.width, clip.clipRight);
    const int bottom = std::min(y + image.y + image.height, clip.clipBottom);
    if (image.Empty() || right <= left || bottom <= top)
        return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

void BlendImage(const Image& image, const SprTarget& target, int x, int y, int level, const Layout& layout)
{
    if (image.Empty() || !target.bits)
        return;
    if (layout.bytesPerPixel == 4)
        Blend<std::uint32_t>(image, target, x + image.x, y + image.y, level, layout);
    else
        Blend<std::uint16_t>(image, target, x + image.x, y + image.y, level, layout);
}

void CopyToTexture(const Image& image, const SprTarget& target, int x, int y, int tx, int ty, const Layout& layout)
{
    if (image.Empty() || !target.bits)
        return;
    if (layout.bytesPerPixel == 4)
        Copy<std::uint32_t>(image, target, x, y, tx, ty, layout);
    else
        Copy<std::uint16_t>(image, target, x, y, tx, ty, layout);
}

bool HitsPixel(const Image& image, int px, int py)
{
    if (px < 0 || py < 0 || px >= image.width || py >= image.height)
        return false;
    ByteReader in(image.data);
    in.Seek(4 * std::size_t(py));
    in.Seek(in.U32());
    const int spans = in.U16();
    int col = 0;
    const std::size_t pixelSize = PixelSize(image);
    for (int s = 0; s < spans; ++s) {
        col += in.U16();
        const int count = in.U16();
        const std::uint8_t* pixels = in.Bytes(std::size_t(count) * pixelSize).data();
        if (px < col)
            return false;
        if (px < col + count)
            return PixelColor(image, pixels + (px - col) * pixelSize).c[3] != 0;
        col += count;
    }
    return false;
}

} // namespace Spr
