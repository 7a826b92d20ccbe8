/*
 * Enlarges movie frames by 5/4 or 8/5 in both directions, and blends or dithers blocks of pixels
 * onto a destination. Scaling unpacks pixels into Channels, mixes neighbours across each source
 * row into a scratch buffer, then mixes those rows downward and packs the result. Blending and
 * dithering go pixel by pixel through ForEachPixel. Source rows are packed without padding, and a
 * pitch counts destination pixels, not bytes. ScaleFrameChecked tests the buffers before it
 * scales; the other routines take sizes as given, so their callers must make sure that both
 * buffers are large enough.
 */
#include "display/surface/FrameScalers.h"

#include "display/surface/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

//-- Pixels split into channels (blue, green, red, fourth), each on its own bits

struct Channels {
    // Values stay at the depth of their layout, for instance 0 to 31 for a 5-bit channel, and are
    // not widened to 8 bits for scaling.
    std::uint16_t c[4];
};

std::uint16_t Load16(const std::uint8_t* p)
{
    std::uint16_t v;
    // Copying bytes avoids any demand on the alignment or the type of the buffer behind p.
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(std::uint8_t* p, unsigned v)
{
    auto value = static_cast<std::uint16_t>(v);
    std::memcpy(p, &value, 2);
}

struct Layout15 {
    static constexpr unsigned Bytes = 2;
    static Channels Load(const std::uint8_t* p)
    {
        unsigned v = Load16(p);
        return {{std::uint16_t(v & 31), std::uint16_t((v >> 5) & 31), std::uint16_t(v >> 10), 0}};
    }
    static void Store(std::uint8_t* p, const Channels& c) { Store16(p, c.c[0] | (c.c[1] << 5) | (c.c[2] << 10)); }
};

struct Layout16 {
    static constexpr unsigned Bytes = 2;
    static Channels Load(const std::uint8_t* p)
    {
        unsigned v = Load16(p);
        // 0xFFFF splits into 31, 63 and 31: green has one bit more than in Layout15, which moves
        // red up to bit 11.
        return {{std::uint16_t(v & 31), std::uint16_t((v >> 5) & 63), std::uint16_t(v >> 11), 0}};
    }
    static void Store(std::uint8_t* p, const Channels& c) { Store16(p, c.c[0] | (c.c[1] << 5) | (c.c[2] << 11)); }
};

struct Layout32 {
    static constexpr unsigned Bytes = 4;
    static Channels Load(const std::uint8_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static void Store(std::uint8_t* p, const Channels& c)
    {
        // The narrowing loses nothing after Mix, whose result never exceeds the larger of two byte
        // inputs.
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(c.c[i]);
    }
};

// "r8g8b8" read as 32-bit: the three bytes copied.
struct Layout24As32 {
    // Used only as an input layout, hence no Store. The fourth channel is 0, so the fourth byte of
    // the enlarged pixels is 0 too.
    static constexpr unsigned Bytes = 3;
    static Channels Load(const std::uint8_t* p) { return {{p[0], p[1], p[2], 0}}; }
};

// "r8g8b8" read as "r5g6b5": the top bits kept, no rounding.
struct Layout24As16 {
    static constexpr unsigned Bytes = 3;
    static Channels Load(const std::uint8_t* p)
    {
        // Brings the channels to the depths Layout16 packs: bytes of 255 become 31, 63 and 31.
        return {{std::uint16_t(p[0] >> 3), std::uint16_t(p[1] >> 2), std::uint16_t(p[2] >> 3), 0}};
    }
};

//-- Enlargement weights: output k of a group = (wa x input a + wb x input b) >> shift

struct Tap {
    // a and b are positions within the group of inputs. The two weights must add up to 1 << shift,
    // or brightness would change and a channel could spill into its neighbour when packed. Where
    // wb is 0, b must still be a valid position, because it is read all the same.
    std::uint8_t a, wa, b, wb;
};

struct Ratio {
    unsigned in;
    unsigned out;
    unsigned shift;
    // Only the first out entries are used; the 5/4 table fills five and leaves the rest zero.
    std::array<Tap, 8> taps;
};

// Inputs 100 and 200 at positions 0 and 1 give (1 * 100 + 3 * 200) >> 2 = 175 for the second
// output.
constexpr Ratio FiveFourths{4, 5, 2, {{{0, 4, 0, 0}, {0, 1, 1, 3}, {1, 2, 2, 2}, {2, 3, 3, 1}, {3, 4, 3, 0}}}};
constexpr Ratio EightFifths16{
    5,
    8,
    3,
    {{{0, 8, 0, 0}, {0, 5, 1, 3}, {1, 8, 1, 0}, {1, 1, 2, 7}, {2, 7, 3, 1}, {3, 8, 3, 0}, {3, 3, 4, 5}, {4, 8, 4, 0}}}};
// The 32-bit routine weighs its fourth output 2 : 6 where the 16-bit ones weigh it 1 : 7.
constexpr Ratio EightFifths32{
    5,
    8,
    3,
    {{{0, 8, 0, 0}, {0, 5, 1, 3}, {1, 8, 1, 0}, {1, 2, 2, 6}, {2, 7, 3, 1}, {3, 8, 3, 0}, {3, 3, 4, 5}, {4, 8, 4, 0}}}};

Channels Mix(const Tap& tap, unsigned shift, const Channels& a, const Channels& b)
{
    Channels r;
    // The shift truncates: 5-bit inputs 31 and 30 weighed 1 : 3 give 121 >> 2 = 30.
    for (int i = 0; i < 4; ++i)
        r.c[i] = static_cast<std::uint16_t>((tap.wa * a.c[i] + tap.wb * b.c[i]) >> shift);
    return r;
}

// Dividing first counts whole groups only, as the loop in EnlargeRow does. A width of 642 at 4 to
// 5 would give 160 groups and 800 pixels.
constexpr unsigned OutputWidth(const Ratio& ratio) { return MovieFrameWidth / ratio.in * ratio.out; }

template <class In>
void EnlargeRow(const Ratio& ratio, const std::uint8_t* source, Channels* row)
{
    // Five is the largest input group among the ratios. Loading it once spares unpacking a pixel
    // again for each output that uses it, and no output reaches into the next group.
    Channels group[5];
    for (unsigned g = 0; g < MovieFrameWidth / ratio.in; ++g) {
        for (unsigned i = 0; i < ratio.in; ++i)
            group[i] = In::Load(source + (g * ratio.in + i) * In::Bytes);
        for (unsigned k = 0; k < ratio.out; ++k) {
            const Tap& tap = ratio.taps[k];
            row[g * ratio.out + k] = Mix(tap, ratio.shift, group[tap.a], group[tap.b]);
        }
    }
}

// Each group of source rows is enlarged across into the scratch rows, then down into the
// destination lines. The scratch (5 rows of 1024 pixels, 40 KB) lives on the stack of the
// call: the movie player scales every frame, and a block per call from the heap cost an
// allocation a frame, while one shared block would tie the scalers to one thread.
template <class In, class Out>
void Scale(const Ratio& ratio, const void* source, void* destination, DWORD rows, DWORD pitch)
{
    // Both the stride of the scratch rows and their capacity, so OutputWidth of a ratio must not
    // exceed it. Likewise, the five rows match the largest input group.
    constexpr unsigned Width = 1024;
    std::array<Channels, 5 * Width> scratch;
    const unsigned outWidth = OutputWidth(ratio);
    auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    const std::size_t sourceRow = std::size_t(MovieFrameWidth) * In::Bytes;
    const std::size_t lineBytes = std::size_t(pitch) * Out::Bytes;
    // Source rows that do not fill a group are dropped: at 4 to 5, 482 rows make 120 groups and
    // 600 lines.
    for (DWORD group = 0; group < rows / ratio.in; ++group) {
        // from moves on through the whole frame, group after group, while the scratch rows are
        // filled again from the first.
        for (unsigned r = 0; r < ratio.in; ++r, from += sourceRow)
            EnlargeRow<In>(ratio, from, &scratch[r * Width]);
        for (unsigned k = 0; k < ratio.out; ++k, to += lineBytes) {
            const Tap& tap = ratio.taps[k];
            const Channels* a = &scratch[tap.a * Width];
            const Channels* b = &scratch[tap.b * Width];
            // The same taps serve down as across. This pass works on values already truncated by
            // the first, so a pixel mixed both ways is rounded down twice.
            for (unsigned x = 0; x < outWidth; ++x)
                Out::Store(to + x * Out::Bytes, Mix(tap, ratio.shift, a[x], b[x]));
        }
    }
}

// Divides evenly by 4 and by 5, so neither ratio drops a row.
constexpr DWORD FullFrameRows = 480;

//-- Blending: per channel (destination x (256 - a) + source x a) / 256

unsigned Blend(unsigned destination, unsigned source, unsigned alpha)
{
    // Alpha runs from 0, which keeps the destination, to 256, which gives the source exactly. At
    // 255 the result falls just short: 255 over 0 gives 254. Above 256 the unsigned subtraction
    // would wrap.
    return (destination * (256 - alpha) + source * alpha) >> 8;
}

// 16-bit channels widened to the top of a byte, low bits 0.
Channels Widen16(unsigned v)
{
    return {{std::uint16_t((v & 31) << 3), std::uint16_t(((v >> 5) & 63) << 2), std::uint16_t((v >> 11) << 3), 0}};
}

// Bit 15 is masked off and takes no part in the blend.
Channels Widen15(unsigned v)
{
    return {
        {std::uint16_t((v & 31) << 3), std::uint16_t(((v >> 5) & 31) << 3), std::uint16_t(((v >> 10) & 31) << 3), 0}};
}

// Only the top 5 bits of every channel survive: green of "r5g6b5" keeps its lowest bit 0.
unsigned Narrow16(unsigned b, unsigned g, unsigned r) { return (b >> 3) | ((g >> 3) << 6) | ((r >> 3) << 11); }

// Puts back what Widen15 took apart, with bit 15 clear. Inputs must not exceed 255, or they would
// run into the next channel.
unsigned Narrow15(unsigned b, unsigned g, unsigned r) { return (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10); }

// Calls pixel(source pixel pointer, destination pixel pointer) for width / step x step
// pixels of each row.
template <unsigned SourceBytes, unsigned DestinationBytes, class Pixel>
void ForEachPixel(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch, unsigned step,
                  Pixel pixel)
{
    auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    // Pixels past the last whole step are left unwritten: a width of 7 with a step of 2 handles 6.
    const DWORD used = width / step * step;
    for (DWORD y = 0; y < height; ++y) {
        // Rows advance by the full width, not by used, so skipped pixels do not shift the next
        // row.
        const std::uint8_t* s = from + std::size_t(y) * width * SourceBytes;
        std::uint8_t* d = to + std::size_t(y) * pitch * DestinationBytes;
        for (DWORD x = 0; x < used; ++x)
            pixel(s + x * SourceBytes, d + x * DestinationBytes, y, x);
    }
}

//-- Ordered dither

struct DitherOffsets {
    std::uint8_t b, g, r;
};

constexpr DitherOffsets DitherTable[4][4] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

unsigned Dither(unsigned value, unsigned offset, unsigned keptBits)
{
    // The offset less 3 moves the value by -3 to +4 before the low bits are cut, and both ends are
    // clamped so that nothing wraps. Value 100 kept to 5 bits gives 97 >> 3 = 12 with offset 0,
    // but 104 >> 3 = 13 with offset 7.
    unsigned v = std::min(value + offset, 255u);
    v = v > 3 ? v - 3 : 0;
    return v >> (8 - keptBits);
}

// The table row is the count of rows still to convert, this one included, modulo 4.
const DitherOffsets& DitherEntry(DWORD height, DWORD y, DWORD x) { return DitherTable[(height - y) % 4][x % 4]; }

} // namespace

// The destination must have room for 480 / 4 * 5 = 600 lines of pitch pixels.
void ScaleFullFrame15(const void* source, void* destination, DWORD pitch)
{
    ScaleFrame15(source, destination, FullFrameRows, pitch);
}

void ScaleFullFrame16(const void* source, void* destination, DWORD pitch)
{
    ScaleFrame16(source, destination, FullFrameRows, pitch);
}

// Writes 480 / 5 * 8 = 768 lines.
void ScaleFullFrame15Wide(const void* source, void* destination, DWORD pitch)
{
    ScaleFrame15Wide(source, destination, FullFrameRows, pitch);
}

void ScaleFullFrame16Wide(const void* source, void* destination, DWORD pitch)
{
    ScaleFrame16Wide(source, destination, FullFrameRows, pitch);
}

void ScaleFrame15(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout15, Layout15>(FiveFourths, source, destination, rows, pitch);
}

void ScaleFrame16(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout16, Layout16>(FiveFourths, source, destination, rows, pitch);
}

// The channels are cut to their 16-bit depths on loading, so the mixing works on 5-bit and 6-bit
// values, not on the full bytes.
void ScaleFrame24To16(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout24As16, Layout16>(FiveFourths, source, destination, rows, pitch);
}

void ScaleFrame15Wide(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout15, Layout15>(EightFifths16, source, destination, rows, pitch);
}

void ScaleFrame16Wide(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout16, Layout16>(EightFifths16, source, destination, rows, pitch);
}

void ScaleFrame32(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout32, Layout32>(FiveFourths, source, destination, rows, pitch);
}

void ScaleFrame24To32(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout24As32, Layout32>(FiveFourths, source, destination, rows, pitch);
}

void ScaleFrame32Wide(const void* source, void* destination, DWORD rows, DWORD pitch)
{
    Scale<Layout32, Layout32>(EightFifths32, source, destination, rows, pitch);
}

void BlendRows32PixelAlpha(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch)
{
    // The step of 2 leaves the last pixel of an odd-width row as it was.
    ForEachPixel<4, 4>(source, destination, width, height, pitch, 2,
                       [](const std::uint8_t* s, std::uint8_t* d, DWORD, DWORD) {
                           unsigned alpha = s[3];
                           for (int i = 0; i < 3; ++i)
                               d[i] = static_cast<std::uint8_t>(Blend(d[i], s[i], alpha));
                           // The destination's fourth byte counts as 0.
                           d[3] = static_cast<std::uint8_t>(Blend(0, s[3], alpha));
                       });
}

void BlendRows32PixelAlphaTo16(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch)
{
    ForEachPixel<4, 2>(
        source, destination, width, height, pitch, 2, [](const std::uint8_t* s, std::uint8_t* d, DWORD, DWORD) {
            // The destination is widened to the byte scale of the source before the two are mixed.
            // Even at alpha 0 the pixel is packed again, which clears its lowest green bit.
            Channels w = Widen16(Load16(d));
            unsigned alpha = s[3];
            Store16(d, Narrow16(Blend(w.c[0], s[0], alpha), Blend(w.c[1], s[1], alpha), Blend(w.c[2], s[2], alpha)));
        });
}

// One alpha, 0 to 256, serves the whole block, and the fourth byte is blended like the colours.
void BlendRows32(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch)
{
    ForEachPixel<4, 4>(source, destination, width, height, pitch, 2,
                       [alpha](const std::uint8_t* s, std::uint8_t* d, DWORD, DWORD) {
                           for (int i = 0; i < 4; ++i)
                               d[i] = static_cast<std::uint8_t>(Blend(d[i], s[i], alpha));
                       });
}

void BlendRows16(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch)
{
    ForEachPixel<2, 2>(
        source, destination, width, height, pitch, 2, [alpha](const std::uint8_t* s, std::uint8_t* d, DWORD, DWORD) {
            // Both sides are widened, so even alpha 256 does not copy the source exactly: its
            // lowest green bit is lost in Narrow16.
            Channels a = Widen16(Load16(d));
            Channels b = Widen16(Load16(s));
            Store16(d,
                    Narrow16(Blend(a.c[0], b.c[0], alpha), Blend(a.c[1], b.c[1], alpha), Blend(a.c[2], b.c[2], alpha)));
        });
}

void BlendRows15(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch)
{
    ForEachPixel<2, 2>(
        source, destination, width, height, pitch, 2, [alpha](const std::uint8_t* s, std::uint8_t* d, DWORD, DWORD) {
            // With 5 bits in each channel, widening and narrowing lose no colour; alpha 256 copies
            // the source except for bit 15, which becomes 0.
            Channels a = Widen15(Load16(d));
            Channels b = Widen15(Load16(s));
            Store16(d,
                    Narrow15(Blend(a.c[0], b.c[0], alpha), Blend(a.c[1], b.c[1], alpha), Blend(a.c[2], b.c[2], alpha)));
        });
}

void DitherRows32To15(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch)
{
    // The step of 4 cuts the width to whole spans of the dither table. The fourth source byte is
    // not used.
    ForEachPixel<4, 2>(source, destination, width, height, pitch, 4,
                       [height](const std::uint8_t* s, std::uint8_t* d, DWORD y, DWORD x) {
                           const DitherOffsets& o = DitherEntry(height, y, x);
                           Store16(d,
                                   Dither(s[0], o.b, 5) | (Dither(s[1], o.g, 5) << 5) | (Dither(s[2], o.r, 5) << 10));
                       });
}

void DitherRows32To16(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch)
{
    ForEachPixel<4, 2>(source, destination, width, height, pitch, 4,
                       [height](const std::uint8_t* s, std::uint8_t* d, DWORD y, DWORD x) {
                           const DitherOffsets& o = DitherEntry(height, y, x);
                           // Green keeps 6 bits, so the same offsets act on steps of 4 instead of
                           // 8 and can move it by more than one level.
                           Store16(d,
                                   Dither(s[0], o.b, 5) | (Dither(s[1], o.g, 6) << 5) | (Dither(s[2], o.r, 5) << 11));
                       });
}

namespace {

// The ratio and byte sizes must agree with the layouts and table that the routine itself uses:
// ScaleFrameChecked computes its limits from these fields, not from the routine.
struct ScalerEntry {
    void (*routine)(const void*, void*, DWORD, DWORD);
    const Ratio* ratio;
    unsigned inputBytes;
    unsigned outputBytes;
};

ScalerEntry EntryOf(EFrameScaler scaler)
{
    switch (scaler) {
    case EFrameScaler::Frame15:
        return {ScaleFrame15, &FiveFourths, 2, 2};
    case EFrameScaler::Frame16:
        return {ScaleFrame16, &FiveFourths, 2, 2};
    case EFrameScaler::Frame24To16:
        return {ScaleFrame24To16, &FiveFourths, 3, 2};
    case EFrameScaler::Frame15Wide:
        return {ScaleFrame15Wide, &EightFifths16, 2, 2};
    case EFrameScaler::Frame16Wide:
        return {ScaleFrame16Wide, &EightFifths16, 2, 2};
    case EFrameScaler::Frame32:
        return {ScaleFrame32, &FiveFourths, 4, 4};
    case EFrameScaler::Frame24To32:
        return {ScaleFrame24To32, &FiveFourths, 3, 4};
    // Leaves the switch for the return at the end, which also gives a result for a value outside
    // the enumeration.
    case EFrameScaler::Frame32Wide:
        break;
    }
    return {ScaleFrame32Wide, &EightFifths32, 4, 4};
}

} // namespace

bool ScaleFrameChecked(EFrameScaler scaler, std::span<const std::uint8_t> frame, DWORD rows,
                       Tarnwel::CSurface& destination, DWORD row, DWORD column)
{
    ScalerEntry entry = EntryOf(scaler);
    const Ratio& ratio = *entry.ratio;
    // Only the bytes per pixel are compared, so a 15-bit scaler is accepted on a 16-bit surface of
    // the same size; the caller must choose the scaler that fits the format.
    if (destination.bits == nullptr || GetPixelFormat(destination.format).BytesPerPixel() != entry.outputBytes)
        return false;
    // The signed comparison also refuses a negative pitch. column is compared with the width
    // before it is subtracted, since the unsigned difference would wrap.
    if (destination.pitch < static_cast<LONG>(destination.width) || column > destination.width ||
        destination.width - column < OutputWidth(ratio) || row >= destination.height)
        return false;
    // Counting the whole rows held by the frame avoids a product of rows and bytes that could
    // overflow.
    if (frame.size() / (std::size_t(MovieFrameWidth) * entry.inputBytes) < rows)
        return false;
    // A frame too tall for the space is cut at the bottom, not refused. With 480 rows at 4 to 5,
    // placed at row 10 of 600 lines, min(120, 118) groups take 472 source rows to 590 lines.
    DWORD groups = std::min(rows / ratio.in, (destination.height - row) / ratio.out);
    if (groups == 0)
        return false;
    // row and column are in destination pixels, so the sum is scaled to bytes once, at the end.
    auto* target = static_cast<std::uint8_t*>(destination.bits) +
                   (std::size_t(row) * destination.pitch + column) * entry.outputBytes;
    entry.routine(frame.data(), target, groups * ratio.in, static_cast<DWORD>(destination.pitch));
    return true;
}
