/*
 * Draws rectangles, text and pixel copies into device contexts. The rectangle and stretching calls
 * turn handles into objects, add themselves to the context's record list if one is set, then
 * describe the pixels as a Plane and work through it, so the same loops serve DIB sections, 32-bit
 * surfaces and window copies. A destination without a usable Plane still gives success, which lets
 * a context be recorded without pixels. DrawTextA only lays lines out and leaves measuring and
 * output to the GDI text calls. GetDC works on a copy of a window's frame, which ReleaseDC hands
 * back.
 */
#include "platform/gdi/GdiDraw.h"

#include "platform/gdi/CodePage.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintSpooler.h"
#include "platform/win32/PresentedFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Brushes and rectangles, formatted text, DIB sections and the copies between contexts.

namespace {

// The pixels of a context as rows from the top: 0x00RRGGBB words, or the rows of a DIB
// section (5-5-5 words, or blue, green, red bytes), pitch negative for a bottom-up one.
struct Plane {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;

    // Does no range check: callers clip x and y to the plane first. With a negative pitch, bits is
    // the top row, which lies last in memory.
    std::uint8_t* At(int x, int y) const { return bits + y * pitch + x * bytesPerPixel; }
    std::uint32_t Read(int x, int y) const
    {
        const std::uint8_t* p = At(x, y);
        if (bytesPerPixel == 3)
            return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        if (bytesPerPixel == 2) {
            const std::uint32_t word = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
            const std::uint32_t r = word >> 10 & 31, g = word >> 5 & 31, b = word & 31;
            // Widens 5 bits to 8 by repeating the top bits below, so that 31 gives 248 | 7 = 255
            // and full white stays white. Write drops those low bits again: 16 becomes 132, and
            // 132 >> 3 is 16.
            return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
        }
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        return word & 0x00FFFFFFu;
    }
    void Write(int x, int y, std::uint32_t rgb) const
    {
        std::uint8_t* p = At(x, y);
        if (bytesPerPixel == 3) {
            p[0] = static_cast<std::uint8_t>(rgb);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb >> 16);
            return;
        }
        if (bytesPerPixel == 2) {
            const std::uint32_t word = (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31);
            p[0] = static_cast<std::uint8_t>(word);
            p[1] = static_cast<std::uint8_t>(word >> 8);
            return;
        }
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        // The destination's top byte is kept. The rgb value must have a zero top byte, as the
        // results of Read and RgbOf do, or it would be mixed into the kept one.
        word = (word & 0xFF000000u) | rgb;
        std::memcpy(p, &word, 4);
    }
};

bool IsDibDepth(WORD bitCount) { return bitCount == 16 || bitCount == 24 || bitCount == 32; }

Plane PlaneOfBitmap(GdiBitmap& bitmap)
{
    Plane plane;
    plane.width = bitmap.width;
    plane.height = bitmap.height;
    plane.bytesPerPixel = bitmap.bitCount / 8;
    plane.pitch = bitmap.topDown ? bitmap.stride : -static_cast<std::ptrdiff_t>(bitmap.stride);
    // For a bottom-up bitmap of 3 rows with a stride of 8, bits starts at offset 16 and the pitch
    // is -8, so y = 2 lands on offset 0, the first row in memory.
    plane.bits =
        bitmap.bits.data() + (bitmap.topDown ? 0 : static_cast<std::ptrdiff_t>(bitmap.height - 1) * bitmap.stride);
    return plane;
}

// False for a context without pixels or with 16-bit ones.
bool PlaneOf(GdiDC& dc, Plane& plane)
{
    // The bitmap is asked first because selecting one sets the DC's bitmap and size but not its
    // bits.
    if (dc.bitmap) {
        plane = PlaneOfBitmap(*dc.bitmap);
        return true;
    }
    if (!dc.bits || dc.pixels != GdiSurfacePixels::Xrgb8888)
        return false;
    plane = {dc.bits, dc.pitch, dc.width, dc.height, 4};
    return true;
}

// COLORREF has red in the low byte and a Plane has it in the third, so the outer two swap:
// 0x00332211 becomes 0x00112233.
std::uint32_t RgbOf(COLORREF c)
{
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           GetBValue(c);
}

// Callers record before they look for pixels, so the list also receives calls whose output goes
// nowhere.
void Record(GdiDC& dc, GdiRecordedCall::Kind kind, const RECT& rect, UINT format = 0, std::string text = {})
{
    if (!dc.record)
        return;
    GdiRecordedCall call;
    call.kind = kind;
    call.left = rect.left;
    call.top = rect.top;
    call.right = rect.right;
    call.bottom = rect.bottom;
    call.format = format;
    // The font is noted at the time of the call, as another may be selected before the list is
    // read.
    if (kind == GdiRecordedCall::Kind::DrawText)
        call.fontHeight = GdiCurrentFont(dc)->RequestedHeight();
    call.text = std::move(text);
    dc.record->push_back(std::move(call));
}

// A printed page is millions of pixels: the 32-bit rows are filled by a loop of their own,
// which the compiler widens, rather than pixel by pixel through Write.
void FillBox(const Plane& plane, int left, int top, int right, int bottom, std::uint32_t rgb)
{
    // Clips the box to the plane. A box wholly outside, or with its sides reversed, leaves the
    // loops empty.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, plane.width);
    bottom = std::min(bottom, plane.height);
    for (int y = top; y < bottom; ++y) {
        if (plane.bytesPerPixel != 4) {
            for (int x = left; x < right; ++x)
                plane.Write(x, y, rgb);
            continue;
        }
        std::uint8_t* row = plane.At(left, y);
        for (int x = 0; x < right - left; ++x) {
            std::uint32_t word;
            // Copied through memcpy because the row is a byte pointer, which need not be aligned
            // for a 32-bit word.
            std::memcpy(&word, row + 4 * x, 4);
            word = (word & 0xFF000000u) | rgb;
            std::memcpy(row + 4 * x, &word, 4);
        }
    }
}

// Nearest-pixel scaling of the source box onto the destination box, clipped to both planes.
// The source column of each destination column is worked out once, not on every row.
void Stretch(const Plane& dst, int x, int y, int width, int height, const Plane& src, int srcX, int srcY, int srcWidth,
             int srcHeight)
{
    // Only the destination box is clipped here. Its unclipped x, y, width and height still drive
    // the scaling, so a box partly off the plane shows the right part of the source. Callers must
    // pass positive sizes, as the code divides by them.
    const int top = std::max(y, 0), bottom = std::min(y + height, dst.height);
    const int left = std::max(x, 0), right = std::min(x + width, dst.width);
    if (left >= right)
        return;
    std::vector<int> columns(static_cast<std::size_t>(right - left));
    // Two source columns stretched over four give 0, 0, 1, 1. The product is 64-bit because two
    // large widths could overflow an int.
    for (int dx = left; dx < right; ++dx)
        columns[static_cast<std::size_t>(dx - left)] =
            srcX + static_cast<int>(static_cast<std::int64_t>(dx - x) * srcWidth / width);
    for (int dy = top; dy < bottom; ++dy) {
        const int sy = srcY + static_cast<int>(static_cast<std::int64_t>(dy - y) * srcHeight / height);
        // Source positions outside the source plane are skipped, which leaves the destination
        // pixels there as they were.
        if (sy < 0 || sy >= src.height)
            continue;
        for (int dx = left; dx < right; ++dx) {
            const int sx = columns[static_cast<std::size_t>(dx - left)];
            if (sx >= 0 && sx < src.width)
                dst.Write(dx, dy, src.Read(sx, sy));
        }
    }
}

// The row layout a 16-bit (5-5-5), 24- or 32-bit BI_RGB header describes; false for any other.
bool PlaneOfInfo(const BITMAPINFO* info, const void* bits, Plane& plane)
{
    if (!info || !bits)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A larger header is accepted, since later header versions begin with the same fields.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        !IsDibDepth(h.biBitCount))
        return false;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart.
    const std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // in 16.
    const std::int64_t stride = (static_cast<std::int64_t>(h.biWidth) * h.biBitCount / 8 + 3) & ~std::int64_t{3};
    if (height > 0x8000 || h.biWidth > 0x8000)
        return false;
    // The const is cast away only because Plane serves both reading and writing; a plane made here
    // must be used as a source only.
    auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));
    plane.width = h.biWidth;
    plane.height = static_cast<int>(height);
    plane.bytesPerPixel = h.biBitCount / 8;
    plane.pitch = h.biHeight < 0 ? stride : -stride;
    plane.bits = h.biHeight < 0 ? base : base + (height - 1) * stride;
    return true;
}

// The start is a byte offset into the whole text, and the length leaves out the blanks or line end
// that closed the line.
struct TextLine {
    int start;
    int length;
    int width;
};

int Measure(HDC handle, const char* text, int length)
{
    SIZE size{};
    GetTextExtentPoint32A(handle, text, length, &size);
    return size.cx;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Breaks a text into lines no wider than width where blanks allow (a word wider than the line
// stays whole), and at every line end; the blanks of a break are dropped.
std::vector<TextLine> BreakLines(HDC handle, const GdiFont& font, const char* text, int count, int width)
{
    // With 10 pixels a character and a width of 50, "aa bb cc" is tested at its blanks: 20 and 50
    // both fit, so lastBreak ends at 5. The whole text measures 80, so "aa bb" is stored as a
    // line, the blank is skipped and "cc" follows.
    std::vector<TextLine> lines;
    int start = 0;
    // Runs while start equals count too, so an empty text gives one empty line and a text ending
    // in a line feed gives an empty last line.
    while (start <= count) {
        int end = start, lastBreak = -1;
        while (end < count && text[end] != '\r' && text[end] != '\n') {
            if (IsBlank(text[end])) {
                // The width is tested only at blanks. With no earlier blank to go back to, the
                // long word stays whole and this blank becomes the break.
                if (Measure(handle, text + start, end - start) > width && lastBreak >= 0)
                    break;
                lastBreak = end;
            }
            // A double-byte character is stepped over whole, so its second byte is never taken for
            // a blank or a line end. A lead byte at the very end counts as one byte.
            end += MbIsLeadByte(font.CodePage(), static_cast<unsigned char>(text[end])) && end + 1 < count ? 2 : 1;
        }
        const bool lineEnd = end >= count || text[end] == '\r' || text[end] == '\n';
        // A line end closes the line only if the text before it fits or has no blank to break at.
        // Otherwise the code below breaks at the last blank, and the rest is scanned again.
        if (lineEnd && (lastBreak < 0 || Measure(handle, text + start, end - start) <= width)) {
            lines.push_back({start, end - start, Measure(handle, text + start, end - start)});
            if (end >= count)
                break;
            // A carriage return and line feed pair counts as one line end.
            start = end + (text[end] == '\r' && end + 1 < count && text[end + 1] == '\n' ? 2 : 1);
            continue;
        }
        lines.push_back({start, lastBreak - start, Measure(handle, text + start, lastBreak - start)});
        start = lastBreak;
        // The text at lastBreak is a blank, so at least one character is skipped here and the
        // outer loop always moves on.
        while (start < count && IsBlank(text[start]))
            ++start;
    }
    return lines;
}

std::vector<TextLine> SingleLine(HDC handle, const char* text, int count)
{
    return {{0, count, Measure(handle, text, count)}};
}

} // namespace

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiBrush* brush = GdiBrushOf(brushHandle);
    if (!dc || !rect || !brush)
        return 0;
    Record(*dc, GdiRecordedCall::Kind::FillRect, *rect);
    Plane plane;
    if (PlaneOf(*dc, plane))
        FillBox(plane, rect->left, rect->top, rect->right, rect->bottom, RgbOf(brush->color));
    // Success means the arguments were good, even when the context has no pixels to fill.
    return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiBrush* brush = GdiBrushOf(brushHandle);
    if (!dc || !rect || !brush)
        return 0;
    Record(*dc, GdiRecordedCall::Kind::FrameRect, *rect);
    Plane plane;
    if (!PlaneOf(*dc, plane) || rect->left >= rect->right || rect->top >= rect->bottom)
        return 1;
    const std::uint32_t rgb = RgbOf(brush->color);
    // The frame is four boxes one pixel thick, drawn just inside the rectangle because right and
    // bottom are exclusive. The corners are painted twice with the same colour.
    FillBox(plane, rect->left, rect->top, rect->right, rect->top + 1, rgb);
    FillBox(plane, rect->left, rect->bottom - 1, rect->right, rect->bottom, rgb);
    FillBox(plane, rect->left, rect->top, rect->left + 1, rect->bottom, rgb);
    FillBox(plane, rect->right - 1, rect->top, rect->right, rect->bottom, rgb);
    return 1;
}

int DrawTextA(HDC handle, LPCSTR text, int byteCount, RECT* rect, UINT format)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || !rect || !text)
        return 0;
    // A negative byte count means that the text ends at its null character; otherwise no
    // terminator is needed.
    const int count = byteCount < 0 ? static_cast<int>(std::strlen(text)) : byteCount;
    Record(*dc, GdiRecordedCall::Kind::DrawText, *rect, format, std::string(text, static_cast<std::size_t>(count)));
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return 0;
    const int lineHeight = font->TextMetrics().tmHeight;
    const std::vector<TextLine> lines = (format & DT_SINGLELINE) || !(format & DT_WORDBREAK)
                                            ? SingleLine(handle, text, count)
                                            : BreakLines(handle, *font, text, count, rect->right - rect->left);
    const int height = lineHeight * static_cast<int>(lines.size());
    // A measuring call changes the right and bottom of the caller's rectangle and draws nothing,
    // though it has been recorded by now.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines)
            widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const TextLine& line : lines) {
        // A line of 60 in a box of 100 starts 20 in. A line of 140 starts at -20, so it overhangs
        // both sides equally and is clipped there unless DT_NOCLIP is set.
        const int x = (format & DT_CENTER) ? rect->left + (rect->right - rect->left - line.width) / 2 : rect->left;
        ExtTextOutA(handle, x, y, options, rect, text + line.start, static_cast<UINT>(line.length), nullptr);
        y += lineHeight;
    }
    return height;
}

HBITMAP CreateDIBSection(HDC handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before the checks, so a caller never finds an old pointer there after a failure.
    if (bits)
        *bits = nullptr;
    if (!GdiDCOf(handle) || !info || usage != DIB_RGB_COLORS || section)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The size limits keep the negation and the stride below within an int: 32768 pixels of 4
    // bytes make a row of 131072 bytes.
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || !IsDibDepth(h.biBitCount) ||
        h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x8000 || h.biHeight > 0x8000 ||
        h.biHeight < -0x8000)
        return nullptr;
    auto bitmap = std::make_unique<GdiBitmap>();
    bitmap->width = h.biWidth;
    bitmap->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bitmap->topDown = h.biHeight < 0;
    bitmap->bitCount = h.biBitCount;
    bitmap->stride = (bitmap->width * (h.biBitCount / 8) + 3) & ~3;
    bitmap->bits.assign(static_cast<std::size_t>(bitmap->stride) * bitmap->height, 0);
    // The caller may draw straight into the bitmap's own storage, so that vector must not be
    // resized while the bitmap lives, and the pointer dies with it.
    if (bits)
        *bits = bitmap->bits.data();
    return GdiAdoptBitmap(std::move(bitmap));
}

int SetDIBits(HDC handle, HBITMAP bitmapHandle, UINT firstRow, UINT rows, const void* bits, const BITMAPINFO* info,
              UINT usage)
{
    GdiBitmap* bitmap = GdiBitmapOf(bitmapHandle);
    Plane src;
    if (!GdiDCOf(handle) || !bitmap || bitmap->bits.empty() || usage != DIB_RGB_COLORS || !PlaneOfInfo(info, bits, src))
        return 0;
    // The check on firstRow also keeps the unsigned subtraction below from wrapping round.
    if (src.width != bitmap->width || firstRow >= static_cast<UINT>(bitmap->height))
        return 0;
    // The source's rows are numbered as the bitmap's scan lines: from the bottom for a
    // bottom-up layout, from the top for a top-down one.
    const Plane dst = PlaneOfBitmap(*bitmap);
    const bool topDown = info->bmiHeader.biHeight < 0;
    const UINT count = std::min(rows, static_cast<UINT>(bitmap->height) - firstRow);
    for (UINT i = 0; i < count; ++i) {
        const int line = static_cast<int>(firstRow + i);
        // For a bottom-up source of 4 rows put at firstRow 2 of a bitmap 10 high, the first pass
        // copies source row 3 to bitmap row 7, both counted from the top.
        const int y = topDown ? line : bitmap->height - 1 - line;
        const int srcY = topDown ? static_cast<int>(i) : src.height - 1 - static_cast<int>(i);
        // The caller may ask for more rows than the source holds; the copy then stops, and the
        // result is the number of rows done.
        if (srcY < 0 || srcY >= src.height)
            return static_cast<int>(i);
        for (int x = 0; x < dst.width; ++x)
            dst.Write(x, y, src.Read(x, srcY));
    }
    return static_cast<int>(count);
}

BOOL StretchBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    GdiDC* dst = GdiDCOf(dstHandle);
    GdiDC* src = GdiDCOf(srcHandle);
    // Zero and negative sizes are refused, so no mirroring is done and Stretch never divides by
    // zero.
    if (!dst || !src || rop != SRCCOPY || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    Record(*dst, GdiRecordedCall::Kind::StretchBlt, RECT{x, y, x + width, y + height});
    Plane from, to;
    // A source without pixels fails the call, whereas a destination without them is ignored.
    if (!PlaneOf(*src, from))
        return FALSE;
    if (PlaneOf(*dst, to))
        Stretch(to, x, y, width, height, from, srcX, srcY, srcWidth, srcHeight);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    // A plain copy is a stretch of equal sizes, so it also appears as a StretchBlt in the record
    // list.
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

int StretchDIBits(HDC dstHandle, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    GdiDC* dst = GdiDCOf(dstHandle);
    Plane from;
    if (!dst || rop != SRCCOPY || usage != DIB_RGB_COLORS || width <= 0 || height <= 0 || srcWidth <= 0 ||
        srcHeight <= 0 || !PlaneOfInfo(info, bits, from))
        return static_cast<int>(GDI_ERROR);
    Record(*dst, GdiRecordedCall::Kind::StretchDIBits, RECT{x, y, x + width, y + height});
    Plane to;
    if (PlaneOf(*dst, to))
        Stretch(to, x, y, width, height, from, srcX, srcY, srcWidth, srcHeight);
    return srcHeight;
}

HDC GetDC(HWND window)
{
    auto dc = std::make_unique<GdiDC>();
    int width = 0, height = 0;
    if (!CopyPresentedFrame(window, dc->ownPixels, width, height) || dc->ownPixels.empty())
        return nullptr;
    // The bits point into the DC's own vector, which must not be resized after this. Handing the
    // DC to the table moves only the owning pointer, so the address stays good.
    dc->bits = reinterpret_cast<std::uint8_t*>(dc->ownPixels.data());
    dc->pitch = width * 4;
    dc->width = width;
    dc->height = height;
    dc->window = window;
    return GdiNewDC(std::move(dc));
}

int ReleaseDC(HWND window, HDC handle)
{
    // What was drawn through a window's context is what the window shows.
    const GdiDC* dc = GdiDCOf(handle);
    // The frame is handed back before DeleteDC frees the pixels, and only for a context that GetDC
    // made for this same window. Another live context is just deleted.
    if (dc != nullptr && window != nullptr && dc->window == window && !dc->ownPixels.empty())
        SetPresentedFrame(window, dc->ownPixels.data(), dc->pitch, dc->width, dc->height);
    return DeleteDC(handle) ? 1 : 0;
}

bool GdiRecordCalls(HDC handle, std::vector<GdiRecordedCall>* calls)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc)
        return false;
    // The list stays the caller's and must outlive the recording. Passing null ends it, since
    // Record then returns at once.
    dc->record = calls;
    return true;
}
