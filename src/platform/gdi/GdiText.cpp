/*
 * Measures, places and draws byte texts for device contexts. The public calls first resolve the
 * handle and its current font, and fail if either is missing. Text is split into one- or two-byte
 * characters by the font's code page, which become glyph indices and then advances from the font's
 * caches. ExtTextOutA goes further: it fixes a starting point and baseline from the alignment,
 * clips boxes to the surface, and fills backgrounds before blending glyph coverage and drawing
 * lines. The drawing helpers choose a pixel layout once per box or glyph and write straight into
 * the context's bits, so boxes must be clipped before they get there.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Text metrics, measuring, character placement and text output.

namespace {

// A character with its place in the byte text. The offset and length are kept because callers'
// arrays, such as advances and lpOrder, are indexed by byte and not by character.
struct TextChar {
    unsigned code;
    int offset; // first byte
    int length; // 1 or 2 bytes
};

// The characters of a byte text in the font's code page; a lead byte cut off by the end
// counts as a character of its own.
std::vector<TextChar> SplitChars(const GdiFont& font, const char* text, int byteCount)
{
    std::vector<TextChar> chars;
    // The byte count is an upper limit on the characters, reached when none takes two bytes.
    chars.reserve(static_cast<std::size_t>(byteCount));
    for (int i = 0; i < byteCount;) {
        auto b = static_cast<unsigned char>(text[i]);
        if (MbIsLeadByte(font.CodePage(), b) && i + 1 < byteCount) {
            // In a Shift-JIS font the bytes 0x82 0xA0 become the single code 0x82 * 256 + 0xA0 =
            // 0x82A0, the form GlyphOfCode expects.
            chars.push_back({b * 256u + static_cast<unsigned char>(text[i + 1]), i, 2});
            i += 2;
        } else {
            chars.push_back({b, i, 1});
            i += 1;
        }
    }
    return chars;
}

// A character code GetCharABCWidthsA may be asked about: a byte, or a two-byte code whose
// first byte is a lead byte of the font's code page.
bool IsValidCode(const GdiFont& font, unsigned code)
{
    // A lone lead byte passes as well, in line with SplitChars, which can produce one at the end
    // of a text.
    if (code < 256)
        return true;
    return code <= 0xFFFF && MbIsLeadByte(font.CodePage(), static_cast<unsigned char>(code >> 8));
}

// A glyph index and how far the pen moves after it. The advance may come from the font, from the
// caller or from justification.
struct PlacedGlyph {
    unsigned glyph;
    int advance;
};

// Adds the pixels of SetTextJustification to the break characters, the remainder going to
// the first ones.
void Justify(const GdiDC& dc, const GdiFont& font, const std::vector<TextChar>& chars, std::vector<PlacedGlyph>& glyphs)
{
    // A count of zero would divide by zero below, so it is turned away together with the case of
    // nothing to distribute.
    if (dc.justifyCount <= 0 || dc.justifyExtra == 0)
        return;
    const int each = dc.justifyExtra / dc.justifyCount;
    // Division truncates towards zero, so the remainder carries the sign of the extra; its size
    // and sign are split here. An extra of 7 over 3 breaks adds 3, 2, 2, and -7 adds -3, -2, -2.
    const int rest = std::abs(dc.justifyExtra % dc.justifyCount);
    const int sign = dc.justifyExtra < 0 ? -1 : 1;
    int seen = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].code != font.TextMetrics().tmBreakChar)
            continue;
        // Relies on chars and glyphs running in parallel, one glyph per character in the same
        // order.
        glyphs[i].advance += each + (seen < rest ? sign : 0);
        ++seen;
    }
}

// Turns the text argument of ExtTextOutA into glyphs with their advances. Advances from the caller
// replace the font's and are not justified; only text measured here goes through Justify.
std::vector<PlacedGlyph> PlaceGlyphs(GdiDC& dc, GdiFont& font, UINT options, LPCSTR text, UINT count,
                                     const INT* advances)
{
    std::vector<PlacedGlyph> glyphs;
    // With this flag the text is an array of 16-bit glyph indices: count counts glyphs, advances
    // holds one entry per glyph, and neither code page nor justification plays a part.
    if (options & ETO_GLYPH_INDEX) {
        const auto* indices = reinterpret_cast<const WCHAR*>(text);
        for (UINT i = 0; i < count; ++i) {
            unsigned g = indices[i];
            glyphs.push_back({g, advances ? advances[i] : font.GlyphMetrics(g).advance});
        }
        return glyphs;
    }
    std::vector<TextChar> chars = SplitChars(font, text, static_cast<int>(count));
    for (const TextChar& c : chars) {
        unsigned g = font.GlyphOfCode(c.code);
        int advance = font.GlyphMetrics(g).advance;
        if (advances) {
            // Callers give one advance per byte, so a two-byte character takes the sum of its two
            // entries: both {8, 0} and {4, 4} move the pen by 8.
            advance = 0;
            for (int b = 0; b < c.length; ++b)
                advance += advances[c.offset + b];
        }
        glyphs.push_back({g, advance});
    }
    if (!advances)
        Justify(dc, font, chars, glyphs);
    return glyphs;
}

// A rectangle whose right and bottom edges are exclusive, as in a RECT, so its width is simply
// right - left.
struct Box {
    int left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

// Boxes that do not meet give an inverted result: 0..10 and 20..30 become left 20, right 10. Empty
// reports that, and the loops of FillIn run over no pixels, so Fill needs no check of its own.
Box Intersect(Box a, Box b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A colour as 8-bit channels.
struct Rgb {
    std::uint32_t r, g, b;
};

// A COLORREF holds red in its lowest byte, the reverse of the surface layouts, so colours pass
// through separate channels rather than being copied as a number.
Rgb RgbOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// The pixel layouts a surface context draws into. Each keeps the bits that hold no colour (the
// top byte, the x bit) as they were; 16-bit channels widen by repeating their top bits, so
// white reads as 255 and a packed colour reads back as itself.
struct Xrgb8888 {
    using Word = std::uint32_t;
    static Rgb Unpack(Word p) { return {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}; }
    static Word Pack(Rgb c, Word old) { return (old & 0xFF000000u) | c.r << 16 | c.g << 8 | c.b; }
};

struct Rgb565 {
    using Word = std::uint16_t;
    static Rgb Unpack(Word p)
    {
        const std::uint32_t r = p >> 11 & 0x1F, g = p >> 5 & 0x3F, b = p & 0x1F;
        // A five-bit 16 widens to 128 | 4 = 132, and Pack brings it back with 132 >> 3 = 16. Green
        // has six bits and therefore shifts by 2 and 4.
        return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
    }
    static Word Pack(Rgb c, Word) { return static_cast<Word>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); }
};

struct Xrgb1555 {
    using Word = std::uint16_t;
    static Rgb Unpack(Word p)
    {
        const std::uint32_t r = p >> 10 & 0x1F, g = p >> 5 & 0x1F, b = p & 0x1F;
        return {r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2};
    }
    static Word Pack(Rgb c, Word old)
    {
        return static_cast<Word>((old & 0x8000u) | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
    }
};

template <class Layout>
typename Layout::Word* Row(GdiDC& dc, int y)
{
    // The pitch counts bytes, so the row is found on the byte pointer before the cast to pixels.
    // Nothing checks y here; callers pass rows already clipped to the surface.
    return reinterpret_cast<typename Layout::Word*>(dc.bits + static_cast<std::ptrdiff_t>(y) * dc.pitch);
}

// Writes without bounds checks: the box must lie inside the context or be empty. The old pixel is
// handed to Pack so that the layout can keep its colourless bits.
template <class Layout>
void FillIn(GdiDC& dc, Box box, Rgb color)
{
    for (int y = box.top; y < box.bottom; ++y) {
        typename Layout::Word* row = Row<Layout>(dc, y);
        for (int x = box.left; x < box.right; ++x)
            row[x] = Layout::Pack(color, row[x]);
    }
}

inline std::uint32_t BlendChannel(std::uint32_t dst, std::uint32_t src, std::uint32_t a)
{
    // Adding 127 before dividing rounds to the nearest value. Coverage 255 gives exactly src and 0
    // exactly dst; 128 over white with a black source gives (255 * 127 + 127) / 255 = 127.
    return (dst * (255 - a) + src * a + 127) / 255;
}

// Coverage drawn in the text colour: each channel moves towards it by the coverage.
template <class Layout>
void DrawCoverageIn(GdiDC& dc, const GdiFont::Bitmap& bitmap, int x0, int y0, Box area, Rgb color)
{
    for (int y = area.top; y < area.bottom; ++y) {
        // x0 and y0 are the surface position of the bitmap's first pixel, so subtracting them
        // turns surface coordinates into coverage indices. When the clip cuts off the top of a
        // glyph, area.top - y0 skips the hidden rows.
        const std::uint8_t* cov = &bitmap.coverage[static_cast<std::size_t>(y - y0) * bitmap.width];
        typename Layout::Word* row = Row<Layout>(dc, y);
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t a = cov[x - x0];
            // Uncovered pixels would blend back to themselves, so the read and write are saved.
            if (a == 0)
                continue;
            const Rgb p = Layout::Unpack(row[x]);
            row[x] = Layout::Pack(
                {BlendChannel(p.r, color.r, a), BlendChannel(p.g, color.g, a), BlendChannel(p.b, color.b, a)}, row[x]);
        }
    }
}

// Chooses the layout once for the whole box, which keeps the choice out of the pixel loop. Callers
// intersect the box with the surface first.
void Fill(GdiDC& dc, Box box, COLORREF color)
{
    switch (dc.pixels) {
    case GdiSurfacePixels::Xrgb8888:
        return FillIn<Xrgb8888>(dc, box, RgbOf(color));
    case GdiSurfacePixels::Rgb565:
        return FillIn<Rgb565>(dc, box, RgbOf(color));
    case GdiSurfacePixels::Xrgb1555:
        return FillIn<Xrgb1555>(dc, box, RgbOf(color));
    }
}

void DrawCoverage(GdiDC& dc, const GdiFont::Bitmap& bitmap, int x0, int y0, Box clip, COLORREF color)
{
    const Box area = Intersect({x0, y0, x0 + bitmap.width, y0 + bitmap.height}, clip);
    // Besides clipped glyphs this catches blank ones such as a space, whose coverage is empty and
    // must not be indexed.
    if (area.Empty())
        return;
    switch (dc.pixels) {
    case GdiSurfacePixels::Xrgb8888:
        return DrawCoverageIn<Xrgb8888>(dc, bitmap, x0, y0, area, RgbOf(color));
    case GdiSurfacePixels::Rgb565:
        return DrawCoverageIn<Rgb565>(dc, bitmap, x0, y0, area, RgbOf(color));
    case GdiSurfacePixels::Xrgb1555:
        return DrawCoverageIn<Xrgb1555>(dc, bitmap, x0, y0, area, RgbOf(color));
    }
}

} // namespace

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || !metrics)
        return FALSE;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return FALSE;
    *metrics = font->TextMetrics();
    return TRUE;
}

// Fills one entry per code from first to last, so widths needs room for last - first + 1 of them.
// Codes that are not characters of the code page still take their place, as zeros, and do not make
// the call fail.
BOOL GetCharABCWidthsA(HDC handle, UINT first, UINT last, ABC* widths)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || !widths || last < first)
        return FALSE;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return FALSE;
    for (UINT code = first; code <= last; ++code) {
        ABC& abc = widths[code - first];
        abc = {};
        if (!IsValidCode(*font, code))
            continue;
        const GdiFont::Metrics& m = font->GlyphMetrics(font->GlyphOfCode(code));
        abc.abcA = m.abcA;
        abc.abcB = static_cast<UINT>(m.abcB);
        abc.abcC = m.abcC;
    }
    return TRUE;
}

// Adds up the font's own advances; the height is that of the font, whatever the text. A null text
// is accepted with a count of zero and measures 0 wide.
BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int byteCount, SIZE* size)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || !size || byteCount < 0 || (!text && byteCount > 0))
        return FALSE;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return FALSE;
    LONG width = 0;
    for (const TextChar& c : SplitChars(*font, text, byteCount))
        width += font->GlyphMetrics(font->GlyphOfCode(c.code)).advance;
    size->cx = width;
    size->cy = font->TextMetrics().tmHeight;
    return TRUE;
}

DWORD GetFontLanguageInfo(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    // Failure needs a value of its own, because 0 is a proper answer for a font with none of these
    // traits.
    if (!dc)
        return GDI_ERROR;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return GDI_ERROR;
    DWORD info = 0;
    if (font->IsDoubleByte())
        info |= GCP_DBCS;
    const BYTE charSet = font->TextMetrics().tmCharSet;
    if (charSet == HEBREW_CHARSET || charSet == ARABIC_CHARSET)
        info |= GCP_REORDER;
    return info;
}

// One glyph per character, in reading order: lpOrder maps every byte to its character's
// glyph, lpDx holds each glyph's advance.
DWORD GetCharacterPlacementA(HDC handle, LPCSTR text, int byteCount, int maxExtent, GCP_RESULTSA* results, DWORD)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || byteCount < 0 || (!text && byteCount > 0))
        return 0;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return 0;
    std::vector<TextChar> chars = SplitChars(*font, text, byteCount);
    // The caller's nGlyphs limits how many characters are written to the arrays, while the loop
    // still runs over the whole text so that the width and the fit cover all of it.
    const std::size_t room = results ? std::min<std::size_t>(results->nGlyphs, chars.size()) : chars.size();
    int width = 0;
    int fit = 0;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const unsigned glyph = font->GlyphOfCode(chars[k].code);
        const int advance = font->GlyphMetrics(glyph).advance;
        width += advance;
        // A negative extent means no limit. With advances of 10, 10, 10 and an extent of 25, fit
        // ends at 2 while the width still reaches 30.
        if (maxExtent < 0 || width <= maxExtent)
            fit = static_cast<int>(k) + 1;
        if (!results || k >= room)
            continue;
        // A two-byte character fills both of its entries in lpOrder with the same glyph number,
        // whereas lpDx and lpGlyphs below have one entry per character.
        if (results->lpOrder)
            for (int b = 0; b < chars[k].length; ++b)
                results->lpOrder[chars[k].offset + b] = static_cast<UINT>(k);
        if (results->lpDx)
            results->lpDx[k] = advance;
        if (results->lpGlyphs)
            results->lpGlyphs[k] = static_cast<WCHAR>(glyph);
    }
    if (results) {
        if (results->lpOutString && byteCount > 0)
            std::memcpy(results->lpOutString, text, static_cast<std::size_t>(byteCount));
        // nGlyphs works both ways: it came in as the room available and goes out as the number of
        // characters placed.
        results->nGlyphs = static_cast<UINT>(room);
        results->nMaxFit = fit;
    }
    // The result packs the width into the low word and the height into the high one; capping the
    // width at 65535 keeps a long text from spilling into the height.
    const auto cx = static_cast<DWORD>(std::min(width, 0xFFFF));
    return cx | static_cast<DWORD>(font->TextMetrics().tmHeight) << 16;
}

// Draws in a fixed order, each step over the one before: the opaque rectangle, the text
// background, the glyphs, then underline and strike-out. The clip rectangle has an effect only
// with ETO_CLIPPED or ETO_OPAQUE.
BOOL ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* clip, LPCSTR text, UINT count, const INT* advances)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc || (!text && count > 0))
        return FALSE;
    GdiFont* font = GdiCurrentFont(*dc);
    if (!font)
        return FALSE;
    std::vector<PlacedGlyph> glyphs = PlaceGlyphs(*dc, *font, options, text, count, advances);
    // Reversed only after placing, so that advances stay with their glyphs and the remainder of a
    // justification still goes to the first breaks in reading order.
    if (options & ETO_RTLREADING)
        std::reverse(glyphs.begin(), glyphs.end());
    int total = 0;
    for (const PlacedGlyph& g : glyphs)
        total += g.advance;

    const TEXTMETRICA& tm = font->TextMetrics();
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is compared as a whole;
    // testing the bit alone would treat centred text as right-aligned.
    const UINT horizontal = dc->textAlign & 6;
    if (horizontal == 2)
        x -= total; // TA_RIGHT
    else if (horizontal == 6)
        x -= total / 2; // TA_CENTER
    int baseline = y + tm.tmAscent;
    // TA_BASELINE (24) likewise contains the bit of TA_BOTTOM (8) and has to be tested first.
    // Without either, y is the top of the cell.
    if ((dc->textAlign & 24) == 24)
        baseline = y; // TA_BASELINE
    else if (dc->textAlign & 8)
        baseline = y - tm.tmDescent; // TA_BOTTOM
    const int top = baseline - tm.tmAscent;
    // A context without pixels accepts the call and draws nothing.
    if (!dc->bits)
        return TRUE;

    // Starting from the whole surface guarantees that a clip rectangle reaching outside it can
    // never lead to writes beyond the pixels.
    Box bounds{0, 0, dc->width, dc->height};
    if (clip && (options & ETO_CLIPPED))
        bounds = Intersect(bounds, {clip->left, clip->top, clip->right, clip->bottom});
    if (clip && (options & ETO_OPAQUE))
        Fill(*dc, Intersect({0, 0, dc->width, dc->height}, {clip->left, clip->top, clip->right, clip->bottom}),
             dc->bkColor);
    // Fills the text cell over the full advance, so new text replaces what stood there, blanks
    // included. In transparent mode the old pixels show between the glyphs.
    if (dc->bkMode == OPAQUE)
        Fill(*dc, Intersect(bounds, {x, top, x + total, top + tm.tmHeight}), dc->bkColor);

    int pen = x;
    for (const PlacedGlyph& g : glyphs) {
        const GdiFont::Bitmap& bitmap = font->GlyphBitmap(g.glyph);
        // The bitmap's left is relative to the pen and its top is measured upwards from the
        // baseline, hence the plus and the minus.
        DrawCoverage(*dc, bitmap, pen + bitmap.left, baseline - bitmap.top, bounds, dc->textColor);
        pen += g.advance;
    }
    // GDI draws underline and strike-out itself, across the whole advance of the text.
    const int thickness = font->LineThickness();
    if (font->Underline()) {
        // The minimum keeps the underline inside the cell: with top 0, height 20, baseline 16,
        // offset 5 and thickness 1 it is drawn at 19 instead of 21, within the area an opaque
        // redraw covers.
        const int lineTop = std::min(baseline + font->UnderlineOffset(), top + tm.tmHeight - thickness);
        Fill(*dc, Intersect(bounds, {x, lineTop, x + total, lineTop + thickness}), dc->textColor);
    }
    if (font->StrikeOut()) {
        // The offset is negative, above the baseline; taking off half the thickness centres the
        // line on it.
        const int lineTop = baseline + font->StrikeOutOffset() - thickness / 2;
        Fill(*dc, Intersect(bounds, {x, lineTop, x + total, lineTop + thickness}), dc->textColor);
    }
    return TRUE;
}
