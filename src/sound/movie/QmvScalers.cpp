/*
 * Enlarges pictures 640 pixels wide to 800 or 1024 pixels and copies clipped rectangles between
 * pictures. The public scalers pick a pixel type, a weight table and channel masks and hand them
 * to Scale, which works group by group: ScaleRow stretches a few source rows sideways into
 * scratch, then the same weights blend those rows downwards. Mix does the blending in both passes.
 * The rectangle copies share CopyClipped, which moves pixels unchanged. Nothing is kept between
 * calls.
 */
#include "sound/movie/QmvScalers.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

// The channel masks of a layout: each channel is weighted alone, so no carry crosses into
// the next.
constexpr std::uint32_t Masks555[] = {0x7C00, 0x03E0, 0x001F};
// Green has six bits here, so 63 blended with 0 at weights 1 and 3 gives 63 >> 2 = 15.
constexpr std::uint32_t Masks565[] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint32_t Masks32[] = {0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF};

// Blends two pixels without unpacking them: each channel stays at its own place in the word, and
// the closing mask drops the fraction bits that the shift pushes into the channel below. As wa +
// wb is 1 << shift, no result exceeds its mask. In 5-5-5 with weights 1 and 3, blue 31 against 0
// gives 31 >> 2 = 7.
template <typename Pixel>
Pixel Mix(Pixel a, Pixel b, int wa, int wb, int shift, std::span<const std::uint32_t> masks)
{
    // 64 bits, because the top channel of a 32-bit pixel, 0xFF000000, times a weight such as 7
    // overflows 32.
    std::uint64_t out = 0;
    for (std::uint32_t mask : masks)
        out |= ((std::uint64_t(a & mask) * std::uint64_t(wa) + std::uint64_t(b & mask) * std::uint64_t(wb)) >> shift) &
               mask;
    return static_cast<Pixel>(out);
}

template <typename Pixel, int In, int Out>
void ScaleRow(const Pixel* source, Pixel* destination, const QmvScalerWeight (&weights)[Out], int shift,
              std::span<const std::uint32_t> masks)
{
    // At 4 to 5, group 1 reads pixels 4 to 7 and writes 5 to 9; output pixel 6 is (p4 + 3 x p5) >>
    // 2.
    for (int group = 0; group < QmvScalerSourceWidth / In; ++group) {
        const Pixel* in = source + group * In;
        Pixel* out = destination + group * Out;
        for (const QmvScalerWeight& w : weights) {
            // With wb 0 the pixel is copied and its neighbour is not read. The last weight of a
            // table relies on this: its first is In - 1, so the neighbour would lie outside the
            // group.
            const Pixel a = in[w.first];
            out[&w - weights] = w.wb == 0 ? a : Mix(a, in[w.first + 1], w.wa, w.wb, shift, masks);
        }
    }
}

// Each group of In source rows goes through the horizontal pass into In scratch rows, which
// the vertical pass weights into Out destination rows.
template <typename Pixel, int In, int Out>
void Scale(const Pixel* source, Pixel* destination, int rows, int pitch, const QmvScalerWeight (&weights)[Out],
           int shift, std::span<const std::uint32_t> masks)
{
    // 640 / 4 x 5 = 800, or 640 / 5 x 8 = 1024. The pitch must be at least this, or output rows
    // overwrite each other.
    constexpr int Wide = QmvScalerSourceWidth / In * Out;
    std::vector<Pixel> scratch(std::size_t{In} * Wide);
    // 480 rows make 120 groups and 600 output rows at 4 to 5, or 96 groups and 768 output rows at
    // 5 to 8.
    for (int group = 0; group < rows / In; ++group) {
        for (int row = 0; row < In; ++row)
            ScaleRow<Pixel, In, Out>(source + std::size_t(group * In + row) * QmvScalerSourceWidth,
                                     scratch.data() + std::size_t(row) * Wide, weights, shift, masks);
        // Starts once the group's scratch rows are complete, since an output row may blend two
        // neighbours.
        for (const QmvScalerWeight& w : weights) {
            Pixel* out = destination + std::size_t(group * Out + (&w - weights)) * std::size_t(pitch);
            const Pixel* a = scratch.data() + std::size_t(w.first) * Wide;
            const Pixel* b = w.wb == 0 ? a : a + Wide;
            for (int x = 0; x < Wide; ++x)
                out[x] = w.wb == 0 ? a[x] : Mix(a[x], b[x], w.wa, w.wb, shift, masks);
        }
    }
}

// Narrows the rectangle in two steps and copies what remains row by row. Left -10, right 50 and x
// 5 first become left 0 and x 15; a clip from 20 to 40 then skips 5 more columns, so source
// columns 5 to 24 land on 20 to 39. The clip must lie inside the destination, as no other bound is
// applied there.
template <typename Pixel>
void CopyClipped(const Pixel* source, int width, int height, QmvCopyRect rectangle, Pixel* destination, int pitch,
                 int x, int y, QmvCopyRect clip)
{
    // Cut to the picture; the destination position moves with the rectangle's corner.
    const int left = std::max(rectangle.left, 0);
    const int top = std::max(rectangle.top, 0);
    x += left - rectangle.left;
    y += top - rectangle.top;
    int right = std::min(rectangle.right, width);
    int bottom = std::min(rectangle.bottom, height);
    // Then to the destination's clip, on both sides.
    const int skipX = std::max(clip.left - x, 0);
    const int skipY = std::max(clip.top - y, 0);
    x += skipX;
    y += skipY;
    // Right and bottom stay source coordinates: the room left in the clip is counted from the
    // first column and row kept.
    right = std::min(right, left + skipX + (clip.right - x));
    bottom = std::min(bottom, top + skipY + (clip.bottom - y));
    const int columns = right - (left + skipX);
    const int rows = bottom - (top + skipY);
    // Areas that do not meet give zero or negative counts, so this test must precede the casts to
    // std::size_t.
    if (columns <= 0 || rows <= 0)
        return;
    for (int row = 0; row < rows; ++row)
        std::memcpy(destination + std::size_t(y + row) * std::size_t(pitch) + std::size_t(x),
                    source + std::size_t(top + skipY + row) * std::size_t(width) + std::size_t(left + skipX),
                    std::size_t(columns) * sizeof(Pixel));
}

} // namespace

void ScaleMovie555To800(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch)
{
    // These weights are in quarters, hence the shift of 2.
    Scale<std::uint16_t, 4, 5>(source, destination, rows, pitch, QmvWeights800, 2, Masks555);
}

void ScaleMovie565To800(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch)
{
    Scale<std::uint16_t, 4, 5>(source, destination, rows, pitch, QmvWeights800, 2, Masks565);
}

void ScaleMovie32To800(const std::uint32_t* source, std::uint32_t* destination, int rows, int pitch)
{
    Scale<std::uint32_t, 4, 5>(source, destination, rows, pitch, QmvWeights800, 2, Masks32);
}

void ScaleMovie555To1024(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch)
{
    // These weights are in eighths, hence the shift of 3.
    Scale<std::uint16_t, 5, 8>(source, destination, rows, pitch, QmvWeights1024, 3, Masks555);
}

void ScaleMovie565To1024(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch)
{
    Scale<std::uint16_t, 5, 8>(source, destination, rows, pitch, QmvWeights1024, 3, Masks565);
}

void ScaleMovie32To1024(const std::uint32_t* source, std::uint32_t* destination, int rows, int pitch)
{
    Scale<std::uint32_t, 5, 8>(source, destination, rows, pitch, QmvWeights1024, 3, Masks32);
}

void ScaleMovie555To800Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch)
{
    ScaleMovie555To800(source, destination, QmvScalerFixedRows, pitch);
}

void ScaleMovie565To800Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch)
{
    ScaleMovie565To800(source, destination, QmvScalerFixedRows, pitch);
}

void ScaleMovie555To1024Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch)
{
    ScaleMovie555To1024(source, destination, QmvScalerFixedRows, pitch);
}

void ScaleMovie565To1024Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch)
{
    ScaleMovie565To1024(source, destination, QmvScalerFixedRows, pitch);
}

void CopyRectClipped32(const std::uint32_t* source, int width, int height, QmvCopyRect rectangle,
                       std::uint32_t* destination, int pitch, int x, int y, QmvCopyRect clip)
{
    CopyClipped(source, width, height, rectangle, destination, pitch, x, y, clip);
}

void CopyRectClipped16(const std::uint16_t* source, int width, int height, QmvCopyRect rectangle,
                       std::uint16_t* destination, int pitch, int x, int y, QmvCopyRect clip)
{
    CopyClipped(source, width, height, rectangle, destination, pitch, x, y, clip);
}
