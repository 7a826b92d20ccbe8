/*
 * Keeps the objects behind the DC, font, bitmap and brush handles. A handle is the object's own
 * address, and a table keyed on that address owns the object, so a look-up learns whether a handle
 * is live before the pointer is followed. DCs point at fonts and bitmaps without owning them; a
 * selection count and a pending flag put off a deletion until the last DC lets go. The stock font
 * and stock bitmap stand outside the tables and the counting. The tables share one lock, and the
 * text state setters share one exchange helper.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/SurfaceDC.h"

#include <mutex>
#include <unordered_map>

// Device contexts, fonts as GDI objects, selection and the DC's text state.

namespace {

// Held by every look-up and change of the handle tables: a movie's window thread draws into
// its window while the main thread draws text, as GDI lets threads do.
std::recursive_mutex& TablesLock()
{
    // Recursive because locked functions call others that lock again: SelectObject holds it while
    // GdiDCOf, GdiBitmapOf and GdiFontOf take it.
    static std::recursive_mutex lock;
    return lock;
}

// Live handles, so a stale or foreign handle is refused instead of followed.
std::unordered_map<GdiDC*, std::unique_ptr<GdiDC>>& LiveDCs()
{
    static std::unordered_map<GdiDC*, std::unique_ptr<GdiDC>> dcs;
    return dcs;
}

// Also holds fonts whose deletion is pending: they stay alive for the DCs that use them, but
// GdiFontOf no longer hands them out.
std::unordered_map<GdiFont*, std::unique_ptr<GdiFont>>& LiveFonts()
{
    static std::unordered_map<GdiFont*, std::unique_ptr<GdiFont>> fonts;
    return fonts;
}

// The font of a fresh DC, as GDI's system font is: never deleted.
GdiFont* StockFont()
{
    // Built once, on the first call. Create can fail, so the stock font, and with it a DC's font,
    // may be null.
    static std::unique_ptr<GdiFont> stock = [] {
        GdiFontRequest request;
        request.height = 16;
        request.weight = FW_BOLD;
        request.charSet = DEFAULT_CHARSET;
        request.face = "Arial";
        return GdiFont::Create(request);
    }();
    return stock.get();
}

std::unordered_map<GdiBitmap*, std::unique_ptr<GdiBitmap>>& LiveBitmaps()
{
    static std::unordered_map<GdiBitmap*, std::unique_ptr<GdiBitmap>> bitmaps;
    return bitmaps;
}

// Brushes carry no selection count, since SelectObject takes only bitmaps and fonts; DeleteObject
// can erase them at once.
std::unordered_map<GdiBrush*, std::unique_ptr<GdiBrush>>& LiveBrushes()
{
    static std::unordered_map<GdiBrush*, std::unique_ptr<GdiBrush>> brushes;
    return brushes;
}

// What a memory DC holds before a bitmap is selected, as GDI's stock one-pixel bitmap.
GdiBitmap* StockBitmap()
{
    static GdiBitmap stock;
    return &stock;
}

void Deselect(GdiBitmap* bitmap)
{
    if (!bitmap || bitmap == StockBitmap())
        return;
    // The stock bitmap returned above because it is neither counted nor in the table.
    --bitmap->selections;
    if (bitmap->selections <= 0 && bitmap->deletePending)
        LiveBitmaps().erase(bitmap);
}

// A memory DC's pixels are its selected section's: 24-bit rows, drawn by the blits only.
void PointAtBitmap(GdiDC& dc, GdiBitmap* bitmap)
{
    // A null bitmap in the DC stands for the stock one, and its size is then 0 by 0, so nothing
    // can be drawn.
    dc.bitmap = bitmap == StockBitmap() ? nullptr : bitmap;
    dc.width = dc.bitmap ? bitmap->width : 0;
    dc.height = dc.bitmap ? bitmap->height : 0;
}

HGDIOBJ SelectBitmap(GdiDC& dc, GdiBitmap* bitmap)
{
    // Only memory DCs take a bitmap. Printer DCs, DCs with pixels of their own and DCs over a
    // caller's surface are refused, the last known by having bits but no bitmap.
    if (dc.printer || !dc.ownPixels.empty() || (dc.bits && !dc.bitmap))
        return nullptr;
    GdiBitmap* previous = dc.bitmap ? dc.bitmap : StockBitmap();
    if (bitmap != StockBitmap())
        ++bitmap->selections;
    PointAtBitmap(dc, bitmap);
    // This may destroy the previous bitmap if its deletion was pending, so from here on previous
    // is a handle value only and must not be dereferenced.
    Deselect(previous);
    return previous;
}

// Takes one selection off a font, deleting it when DeleteObject was called meanwhile.
void Deselect(GdiFont* font)
{
    if (!font || font == StockFont())
        return;
    --font->selections;
    if (font->selections <= 0 && font->deletePending)
        LiveFonts().erase(font);
}

} // namespace

GdiDC* GdiDCOf(HDC dc)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    auto* raw = reinterpret_cast<GdiDC*>(dc);
    // The address is only compared with the table's keys, so a bad handle is never read through.
    return LiveDCs().count(raw) ? raw : nullptr;
}

GdiFont* GdiFontOf(HGDIOBJ object)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    auto* raw = static_cast<GdiFont*>(object);
    // The null test comes first because the stock font may itself be null, and a null handle must
    // not pass as a font.
    if (raw && raw == StockFont())
        return raw;
    auto found = LiveFonts().find(raw);
    // A font pending deletion is refused although it still exists, so it can't be selected again
    // or deleted twice. The table test must come first, as it proves that raw may be read.
    if (found == LiveFonts().end() || raw->deletePending)
        return nullptr;
    return raw;
}

HDC GdiNewDC(std::unique_ptr<GdiDC> dc)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    dc->font = StockFont();
    // The raw pointer is taken before the move, which leaves dc empty. The table is the owner from
    // then on.
    GdiDC* raw = dc.get();
    LiveDCs().emplace(raw, std::move(dc));
    return reinterpret_cast<HDC>(raw);
}

GdiBitmap* GdiBitmapOf(HGDIOBJ object)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    auto* raw = static_cast<GdiBitmap*>(object);
    if (raw && raw == StockBitmap())
        return raw;
    auto found = LiveBitmaps().find(raw);
    if (found == LiveBitmaps().end() || raw->deletePending)
        return nullptr;
    return raw;
}

GdiBrush* GdiBrushOf(HGDIOBJ object)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    auto* raw = static_cast<GdiBrush*>(object);
    return LiveBrushes().count(raw) ? raw : nullptr;
}

HBITMAP GdiAdoptBitmap(std::unique_ptr<GdiBitmap> bitmap)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    GdiBitmap* raw = bitmap.get();
    LiveBitmaps().emplace(raw, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(raw);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    auto brush = std::make_unique<GdiBrush>();
    // Keeps the three colour bytes only: 0x02112233 is stored as 0x00112233.
    brush->color = color & 0x00FFFFFF;
    GdiBrush* raw = brush.get();
    LiveBrushes().emplace(raw, std::move(brush));
    return reinterpret_cast<HBRUSH>(raw);
}

GdiFont* GdiCurrentFont(GdiDC& dc) { return dc.font ? dc.font : StockFont(); }

HDC GdiCreateSurfaceDC(void* bits, int pitchBytes, int width, int height, GdiSurfacePixels pixels)
{
    const std::int64_t bytesPerPixel = pixels == GdiSurfacePixels::Xrgb8888 ? 4 : 2;
    // A row must fit in the pitch: 640 pixels of 4 bytes need at least 2560. The product is 64-bit
    // so that a huge width can't overflow, and a negative pitch fails the test too.
    if (!bits || width <= 0 || height <= 0 || pitchBytes < width * bytesPerPixel)
        return nullptr;
    auto dc = std::make_unique<GdiDC>();
    // The DC points at the caller's pixels and makes no copy, so they must outlive it.
    dc->bits = static_cast<std::uint8_t*>(bits);
    dc->pitch = pitchBytes;
    dc->width = width;
    dc->height = height;
    dc->pixels = pixels;
    return GdiNewDC(std::move(dc));
}

void GdiDeleteSurfaceDC(HDC dc) { DeleteDC(dc); }

HDC CreateCompatibleDC(HDC) { return GdiNewDC(std::make_unique<GdiDC>()); }

BOOL DeleteDC(HDC handle)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    GdiDC* dc = GdiDCOf(handle);
    if (!dc)
        return FALSE;
    // Erasing the DC destroys it, so its font and bitmap are read out first. They are released
    // afterwards, which may delete them if DeleteObject was called while they were selected.
    GdiFont* font = dc->font;
    GdiBitmap* bitmap = dc->bitmap;
    LiveDCs().erase(dc);
    Deselect(font);
    Deselect(bitmap);
    return TRUE;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD, DWORD, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    // Width, escapement, orientation and precisions change nothing here: the game asks for
    // upright, naturally wide fonts only.
    GdiFontRequest request;
    request.height = height;
    request.weight = weight;
    request.italic = italic != 0;
    request.underline = underline != 0;
    request.strikeOut = strikeOut != 0;
    request.charSet = charSet;
    request.pitchAndFamily = pitchAndFamily;
    request.monochrome = quality == NONANTIALIASED_QUALITY;
    request.face = faceName ? faceName : "";
    // The font is made before the lock is taken, so that other threads can use the tables
    // meanwhile.
    std::unique_ptr<GdiFont> font = GdiFont::Create(request);
    if (!font)
        return nullptr;
    GdiFont* raw = font.get();
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    LiveFonts().emplace(raw, std::move(font));
    return reinterpret_cast<HFONT>(raw);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    GdiDC* dc = GdiDCOf(handle);
    if (!dc)
        return nullptr;
    // The handle carries no type, so the tables are asked in turn. A brush is in neither and gives
    // null.
    if (GdiBitmap* bitmap = GdiBitmapOf(object))
        return SelectBitmap(*dc, bitmap);
    GdiFont* font = GdiFontOf(object);
    if (!font)
        return nullptr;
    GdiFont* previous = GdiCurrentFont(*dc);
    // Counted per selection: a font selected into two DCs has a count of 2 and outlives
    // DeleteObject until both have let go.
    if (font != StockFont())
        ++font->selections;
    dc->font = font;
    Deselect(previous);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    const std::lock_guard<std::recursive_mutex> hold(TablesLock());
    if (GdiBrushOf(object)) {
        LiveBrushes().erase(static_cast<GdiBrush*>(object));
        return TRUE;
    }
    // A second call for an object already pending finds it in no look-up and ends in FALSE.
    if (GdiBitmap* bitmap = GdiBitmapOf(object)) {
        if (bitmap == StockBitmap())
            return TRUE;
        if (bitmap->selections > 0)
            bitmap->deletePending = true;
        else
            LiveBitmaps().erase(bitmap);
        return TRUE;
    }
    GdiFont* font = GdiFontOf(object);
    if (!font)
        return FALSE;
    if (font == StockFont())
        return TRUE;
    // With one selection left, the call succeeds and the font lives on; selecting another font
    // into that DC, or deleting the DC, then erases it.
    if (font->selections > 0) {
        font->deletePending = true;
        return TRUE;
    }
    LiveFonts().erase(font);
    return TRUE;
}

// ---- DC state ----------------------------------------------------------------------------

namespace {

// Every state setter answers with the previous value, or with its failure value when the
// handle or the value is refused.
template <class T>
T ExchangeState(HDC handle, T GdiDC::*field, T value, bool accepted, T failure)
{
    // The value is stored only after both tests, so a refused call leaves the DC as it was.
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || !accepted)
        return failure;
    T previous = dc->*field;
    dc->*field = value;
    return previous;
}

} // namespace

int GetMapMode(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->mapMode : 0;
}

int SetMapMode(HDC handle, int mode) { return ExchangeState(handle, &GdiDC::mapMode, mode, mode >= 1 && mode <= 8, 0); }

UINT GetTextAlign(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->textAlign : GDI_ERROR;
}

UINT SetTextAlign(HDC handle, UINT align)
{
    return ExchangeState<UINT>(handle, &GdiDC::textAlign, align, true, GDI_ERROR);
}

COLORREF GetTextColor(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC handle, COLORREF color)
{
    // The mask also keeps CLR_INVALID from being stored: 0xFFFFFFFF becomes 0x00FFFFFF, so a
    // colour set here is never mistaken for the failure value later.
    return ExchangeState<COLORREF>(handle, &GdiDC::textColor, color & 0x00FFFFFF, true, CLR_INVALID);
}

COLORREF GetBkColor(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->bkColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF color)
{
    return ExchangeState<COLORREF>(handle, &GdiDC::bkColor, color & 0x00FFFFFF, true, CLR_INVALID);
}

int GetBkMode(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->bkMode : 0;
}

int SetBkMode(HDC handle, int mode)
{
    return ExchangeState(handle, &GdiDC::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}

BOOL SetTextJustification(HDC handle, int extra, int count)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc)
        return FALSE;
    // A count of zero or less turns justification off by clearing both fields.
    dc->justifyExtra = count > 0 ? extra : 0;
    dc->justifyCount = count > 0 ? count : 0;
    return TRUE;
}
