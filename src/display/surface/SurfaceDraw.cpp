/*
 * Draws straight into the memory of a surface: pixels, filled rectangles, text, lines and a
 * checkerboard. A drawing call first cuts its clip rectangle to the surface, then WithPen packs
 * the colour and hands the drawing lambda a Pen for the surface's pixel size. The pen stores
 * without a bounds test, so the cutting has to come first. Lines pass through ClipLine and then
 * Bresenham, and an outline is four such lines. The font is the one piece of state kept between
 * calls, and text on every surface reads it.
 */
#include "display/surface/SurfaceDraw.h"

#include "display/text/BuiltInFont.h"
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using Tarnwel::CSurface;

namespace {

// The font in use, program-wide; SurfaceSetFont overwrites it.
struct Font {
    std::array<BYTE, BuiltInFontSize> glyphs = BuiltInFont;
    DWORD cellWidth = 10;
    DWORD cellHeight = 16;
};
Font font;

// Bytes a pixel of the format takes when drawing into it is allowed, 0 when it is not.
DWORD DrawableBytes(DWORD format)
{
    const PixelFormatInfo& info = GetPixelFormat(format);
    const DWORD bits = info.bitsPerPixel;
    // A palette index is stored in one or two bytes, so a palette format of any other size counts
    // as not drawable.
    if (info.Has(PffPalette))
        return bits == 8 || bits == 16 ? bits / 8 : 0;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits / 8 : 0;
}

// Writes one packed value into a locked surface; callers keep x and y inside it.
template <int Bytes>
struct Pen {
    std::uint8_t* bits;
    // Distance between rows in bytes, not pixels; WithPen has already multiplied the pitch by the
    // pixel size.
    std::ptrdiff_t rowBytes;
    DWORD value;

    void Put(LONG x, LONG y) const { PixelAccess::Store<Bytes>(bits + y * rowBytes, std::size_t(x), value); }
    void Row(LONG y, LONG left, LONG right) const
    {
        // The row address is worked out once for the whole run. Both ends are written, and left >
        // right writes nothing.
        std::uint8_t* row = bits + y * rowBytes;
        for (LONG x = left; x <= right; ++x)
            PixelAccess::Store<Bytes>(row, std::size_t(x), value);
    }
};

// Packs the colour once and runs draw with a pen of the surface's pixel size; nothing for a
// format that is not drawn or a surface without pixels.
template <class Draw>
void WithPen(CSurface& surface, DWORD argb, Draw&& draw)
{
    const DWORD bytes = DrawableBytes(surface.format);
    if (bytes == 0 || surface.bits == nullptr)
        return;
    auto* bits = static_cast<std::uint8_t*>(surface.bits);
    // The pitch counts pixels, so it is scaled here: a pitch of 640 at 3 bytes a pixel gives rows
    // 1920 bytes apart. Widening before the multiplication keeps the product out of 32-bit
    // arithmetic.
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(surface.pitch) * std::ptrdiff_t(bytes);
    const DWORD value = PackColor(surface.format, argb);
    // The pixel size is a template argument of the pen, so the choice is made once per call and
    // not once per pixel. The lambda passed in must therefore compile for all four pens.
    switch (bytes) {
    case 1:
        draw(Pen<1>{bits, rowBytes, value});
        break;
    case 2:
        draw(Pen<2>{bits, rowBytes, value});
        break;
    case 3:
        draw(Pen<3>{bits, rowBytes, value});
        break;
    default:
        draw(Pen<4>{bits, rowBytes, value});
        break;
    }
}

// The part of a clip rectangle that lies on the surface.
CClipRect VisibleClip(const CSurface& surface, const CClipRect& clip)
{
    // The valid flag of ClipToArea is dropped here, so callers must test the result with IsEmpty
    // or Inside before they write.
    return ClipToArea(clip, LONG(surface.width), LONG(surface.height)).rect;
}

bool Inside(const CClipRect& clip, LONG x, LONG y)
{
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

// Truncation toward zero; a value beyond the integers becomes the nearest one, which lies
// outside every clip rectangle anyway.
LONG Truncate(float value)
{
    // The comparison is negated so that NaN, which fails every comparison, also ends up here
    // instead of reaching the cast, where it would be undefined.
    if (!(value > float(INT_MIN)))
        return INT_MIN;
    // float(INT_MAX) rounds up to 2147483648, so whatever passes this test is at most the next
    // lower float, 2147483520, and fits a LONG.
    if (!(value < float(INT_MAX)))
        return INT_MAX;
    return LONG(value);
}

// One bit for each edge the point lies beyond: 1 right, 2 left, 4 top, 8 bottom, and 0 inside. Two
// codes that share a bit belong to points beyond the same edge, which is what ClipLine's quick
// rejection rests on.
unsigned Outcode(const CClipRect& clip, LONG x, LONG y)
{
    unsigned code = 0;
    if (x < clip.left)
        code |= 2;
    else if (x > clip.right)
        code |= 1;
    if (y < clip.top)
        code |= 4;
    else if (y > clip.bottom)
        code |= 8;
    return code;
}

// Moves the end (x, y) onto the clip edge it lies beyond, along the line from (fx, fy); the
// point on a top or bottom edge wins over one on a side. False when neither lies on the edge.
bool MoveEnd(const CClipRect& clip, LONG fx, LONG fy, LONG& x, LONG& y)
{
    // ClipLine has already rejected segments with both ends beyond the same edge, so dx is not
    // zero when x is outside, nor dy when y is outside. The divisions below depend on that.
    const float dx = float(x - fx);
    const float dy = float(y - fy);
    bool moved = false;
    LONG nx = x;
    LONG ny = y;
    if (x > clip.right || x < clip.left) {
        const LONG edge = x > clip.right ? clip.right : clip.left;
        // With a clip of 0 to 99 both ways, the line from (50, 50) to (150, 100) meets x = 99 at
        // 49 * 0.5 + 50 + 0.5 = 75, so the end becomes (99, 75). The crossing with y = 99 would be
        // at x = 148 and is refused.
        const LONG atEdge = Truncate(float(edge - fx) * (dy / dx) + float(fy) + 0.5f);
        if (atEdge >= clip.top && atEdge <= clip.bottom) {
            nx = edge;
            ny = atEdge;
            moved = true;
        }
    }
    if (y > clip.bottom || y < clip.top) {
        const LONG edge = y > clip.bottom ? clip.bottom : clip.top;
        const LONG atEdge = Truncate(float(edge - fy) * (dx / dy) + float(fx) + 0.5f);
        if (atEdge >= clip.left && atEdge <= clip.right) {
            nx = atEdge;
            ny = edge;
            moved = true;
        }
    }
    // x and y are written only now, because the top and bottom test above still needs the end
    // where it was.
    if (moved) {
        x = nx;
        y = ny;
    }
    return moved;
}

// Integer Bresenham over both ends; put receives every pixel. The walk runs along the axis
// of the larger extent, in increasing order, and steps the other axis.
template <class Put>
void Bresenham(LONG x0, LONG y0, LONG x1, LONG y1, Put&& put)
{
    const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
    LONG a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
    LONG a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    // Sorting by the leading axis makes a line cover the same pixels whichever end is given first.
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const auto plot = [&](LONG a, LONG b) { steep ? put(b, a) : put(a, b); };
    const LONG step = b1 <= b0 ? -1 : 1;
    const long long across = std::abs(b1 - b0);
    const long long along = a1 - a0;
    // From (0, 0) to (4, 2) the error starts at 0 and then alternates between -4 and 0, which
    // plots (0,0), (1,1), (2,1), (3,2), (4,2). The error is 64 bits wide because doubling a long
    // extent could overflow a LONG.
    long long error = 2 * across - along;
    LONG b = b0;
    plot(a0, b);
    for (LONG a = a0 + 1; a <= a1; ++a) {
        if (error >= 0) {
            b += step;
            error += 2 * (across - along);
        } else {
            error += 2 * across;
        }
        plot(a, b);
    }
}

} // namespace

CClipRect SurfaceBounds(const CSurface& surface)
{
    // The extents become LONG before the subtraction, so a zero width or height gives -1, an empty
    // range, instead of wrapping round.
    return CClipRect(0, 0, LONG(surface.width) - 1, LONG(surface.height) - 1);
}

// ---------------------------------------------------------------------------------------
// Pixels, rectangles, clears

void SurfacePutPixel(CSurface& surface, POINT p, const CClipRect& clip, const CColor& color)
{
    const CClipRect visible = VisibleClip(surface, clip);
    if (!Inside(visible, p.x, p.y))
        return;
    WithPen(surface, color.value, [&](const auto& pen) { pen.Put(p.x, p.y); });
}

void SurfacePutPixel(CSurface& surface, POINT p, const CColor& color)
{
    SurfacePutPixel(surface, p, SurfaceBounds(surface), color);
}

void SurfaceFillRect(CSurface& surface, const CClipRect& rect, const CColor& color)
{
    // The cut comes before the lock, so a rectangle wholly off the surface returns without locking
    // it.
    const CClipResult visible = ClipToArea(rect, LONG(surface.width), LONG(surface.height));
    if (!visible.valid)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockWrite);
    const CClipRect& r = visible.rect;
    WithPen(surface, color.value, [&](const auto& pen) {
        for (LONG y = r.top; y <= r.bottom; ++y)
            pen.Row(y, r.left, r.right);
    });
}

void SurfaceClear(CSurface& surface, const CColor& color)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockWrite);
    // The pitch must equal the width, both in pixels, for the rows to lie end to end; with a gap
    // between rows one memset of height * width pixels would hit the wrong bytes. A colour value
    // of 0 is taken as all-zero bytes.
    if (color.value == 0 && surface.pitch == LONG(surface.width) && surface.bits != nullptr) {
        const std::size_t bytes = GetPixelFormat(surface.format).BytesPerPixel();
        std::memset(surface.bits, 0, bytes * surface.height * surface.width);
        return;
    }
    // SurfaceFillRect takes its own write lock while the one above is still held, so this path
    // locks the surface twice.
    SurfaceFillRect(surface, SurfaceBounds(surface), color);
}

// ---------------------------------------------------------------------------------------
// Text

void SurfaceDrawText(CSurface& surface, POINT p, const char* text, const CClipRect& clip, const CColor& color)
{
    const CClipRect visible = VisibleClip(surface, clip);
    if (visible.IsEmpty() || text == nullptr)
        return;
    // Glyph rows are bytes: rows past 16 and columns past 8 of a cell hold nothing.
    const LONG width = LONG(font.cellWidth);
    const LONG rows = LONG(std::min<DWORD>(font.cellHeight, BuiltInFontGlyphBytes));
    // In a cell narrower than 8 the high bits, at the left of the glyph, are the ones left out.
    const LONG columns = std::min<LONG>(width, 8);
    WithPen(surface, color.value, [&](const auto& pen) {
        // Kept in 64 bits so that a long text or a far-off start cannot overflow while the cells
        // advance.
        long long left = p.x;
        for (const char* c = text; *c != 0; ++c, left += width) {
            if (left > visible.right)
                break;
            // The test is strict because bit 0 of a glyph lands on left + width itself, so a cell
            // ending exactly on the clip's left edge may still show one column.
            if (left + width < visible.left)
                continue;
            // The cast to unsigned char keeps bytes above 127 from becoming negative indices. With
            // 16 bytes a glyph, code 65 starts at byte 1040.
            const BYTE* glyph = &font.glyphs[std::size_t(static_cast<unsigned char>(*c)) * BuiltInFontGlyphBytes];
            for (LONG r = 0; r < rows; ++r) {
                const long long y = (long long)p.y + r;
                if (glyph[r] == 0 || y < visible.top || y > visible.bottom)
                    continue;
                for (LONG j = 0; j < columns; ++j) {
                    // Bit 0 is the rightmost pixel. In a cell 10 wide starting at 0, bit 7 goes to
                    // x = 3 and bit 0 to x = 10.
                    const long long x = left + width - j;
                    if ((glyph[r] >> j & 1) != 0 && x >= visible.left && x <= visible.right)
                        pen.Put(LONG(x), LONG(y));
                }
            }
        }
    });
}

void SurfaceDrawText(CSurface& surface, POINT p, const char* text, const CColor& color)
{
    SurfaceDrawText(surface, p, text, SurfaceBounds(surface), color);
}

// The glyphs are copied, so the caller's array may go away afterwards. Nothing guards the font, so
// this must not run while another thread is drawing text.
void SurfaceSetFont(std::span<const BYTE, 4096> glyphs, DWORD cellWidth, DWORD cellHeight)
{
    std::copy(glyphs.begin(), glyphs.end(), font.glyphs.begin());
    font.cellWidth = cellWidth;
    font.cellHeight = cellHeight;
}

// ---------------------------------------------------------------------------------------
// Lines

bool ClipLine(const CClipRect& clip, LONG& x0, LONG& y0, LONG& x1, LONG& y1)
{
    const unsigned first = Outcode(clip, x0, y0);
    const unsigned second = Outcode(clip, x1, y1);
    if ((first | second) == 0)
        return true;
    // Both ends lie beyond the same edge, so no part of the segment can reach the rectangle.
    if ((first & second) != 0)
        return false;
    bool visible = false;
    // The second end is moved first, and the first end is then cut against the line to its new
    // position. If only that later move fails, the first end stays outside and the result is still
    // true, so callers may not assume both ends are inside.
    if (second != 0) {
        if (!MoveEnd(clip, x0, y0, x1, y1))
            return false;
        visible = true;
    }
    if (first != 0 && MoveEnd(clip, x1, y1, x0, y0))
        visible = true;
    return visible;
}

void SurfaceDrawLine(CSurface& surface, POINT p0, POINT p1, const CClipRect& clip, const CColor& color)
{
    const CClipRect visible = VisibleClip(surface, clip);
    if (visible.IsEmpty())
        return;
    LONG x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    if (!ClipLine(visible, x0, y0, x1, y1))
        return;
    WithPen(surface, color.value, [&](const auto& pen) {
        // Bresenham never leaves the box spanned by its two ends, so with both inside the clip no
        // pixel needs a test of its own.
        if (Inside(visible, x0, y0) && Inside(visible, x1, y1)) {
            Bresenham(x0, y0, x1, y1, [&](LONG x, LONG y) { pen.Put(x, y); });
            return;
        }
        // An end left just outside by the rounding of the clip: cut pixel by pixel.
        Bresenham(x0, y0, x1, y1, [&](LONG x, LONG y) {
            if (Inside(visible, x, y))
                pen.Put(x, y);
        });
    });
}

void SurfaceDrawLine(CSurface& surface, POINT p0, POINT p1, const CColor& color)
{
    SurfaceDrawLine(surface, p0, p1, SurfaceBounds(surface), color);
}

void SurfaceDrawRect(CSurface& surface, const CClipRect& r, const CClipRect& clip, const CColor& color)
{
    // Each edge is clipped by itself, so an outline partly outside shows just its visible sides.
    // Lines include both ends, so the corners are written twice.
    SurfaceDrawLine(surface, {r.left, r.bottom}, {r.right, r.bottom}, clip, color);
    SurfaceDrawLine(surface, {r.right, r.bottom}, {r.right, r.top}, clip, color);
    SurfaceDrawLine(surface, {r.right, r.top}, {r.left, r.top}, clip, color);
    SurfaceDrawLine(surface, {r.left, r.top}, {r.left, r.bottom}, clip, color);
}

void SurfaceDrawRect(CSurface& surface, const CClipRect& outline, const CColor& color)
{
    SurfaceDrawRect(surface, outline, SurfaceBounds(surface), color);
}

// ---------------------------------------------------------------------------------------
// Checkerboard

void SurfaceFillCheckerboard(CSurface& surface, const CClipRect& area, DWORD cell)
{
    // The cell size divides the coordinates below, so zero has to be turned away.
    if (cell == 0)
        return;
    // Only the size of area matters; its position is ignored. Because this rectangle starts at 0,
    // the loops below can start at 0 too.
    const CClipRect visible = VisibleClip(surface, CClipRect(0, 0, area.Width() - 1, area.Height() - 1));
    if (visible.IsEmpty())
        return;
    const LONG size = LONG(cell);
    WithPen(surface, 0xFF000000, [&](const auto& black) {
        // Copying the pen keeps the address and row size and changes only the packed value, so
        // both colours are drawn under a single choice of pixel size.
        auto white = black;
        white.value = PackColor(surface.format, 0xFFFFFFFF);
        for (LONG y = 0; y <= visible.bottom; ++y)
            for (LONG x = 0; x <= visible.right; ++x)
                ((x / size + y / size) % 2 != 0 ? black : white).Put(x, y);
    });
}

void SurfaceFillCheckerboard(CSurface& surface, DWORD cell)
{
    SurfaceFillCheckerboard(surface, SurfaceBounds(surface), cell);
}
