/*
 * Each renderer turns a run of bytes into widths and output through GDI. The ABC and placement
 * renderers build an array of advances in Place, which Measure sums and Draw hands to ExtTextOutA;
 * the extent renderer leaves the advances to GDI and works with text extents. For the first two,
 * Init must come first with the font selected, since it fills the width table or the flags that
 * Place reads. Measure takes its length and start in bytes but its count in characters, while Draw
 * takes characters and converts them with MbByteCount.
 */
#include "display/text/TextRenderer.h"

#include "display/text/TextStyle.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>

namespace {

// The byte offsets of the characters of a text of byteCount bytes.
std::vector<int> CharStarts(const char* text, int byteCount)
{
    std::vector<int> starts;
    for (int i = 0; i < byteCount;) {
        starts.push_back(i);
        // A lead byte in the last position has no trail byte left and counts as a single
        // character, so the walk never steps past byteCount.
        i += (MbIsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < byteCount) ? 2 : 1;
    }
    return starts;
}

// Spreads extra pixels over the break characters of a text: at each, in text order, the
// whole part of a running share goes to that character, so 7 over 2 spaces gives 3 and 4.
template <typename AddTo>
void SpreadExtra(const char* text, int byteCount, char breakChar, int extra, AddTo addTo)
{
    const int breaks = static_cast<int>(std::count(text, text + byteCount, breakChar));
    // Without a break character nothing can carry the extra, and the division below would be by
    // zero.
    if (breaks == 0 || extra == 0)
        return;
    const float step = static_cast<float>(extra) / static_cast<float>(breaks);
    float share = 0.0f;
    for (int i = 0; i < byteCount; ++i) {
        if (text[i] != breakChar)
            continue;
        share += step;
        // For 7 over 2 the step is 3.5: the first share gives 3 and keeps 0.5, the second reaches
        // 4.0 and gives 4.
        const int whole = static_cast<int>(share);
        addTo(i, whole);
        share -= static_cast<float>(whole);
    }
}

// The end byte of charCount characters from startByte (-1: all), within byteCount.
int EndOfChars(const char* text, int byteCount, int startByte, int charCount)
{
    int i = startByte;
    // Steps by the same lead byte rule as CharStarts, so both agree on where a character ends.
    for (int n = 0; i < byteCount && (charCount < 0 || n < charCount); ++n)
        i += (MbIsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < byteCount) ? 2 : 1;
    return i;
}

UINT DirectionOptions(bool rightToLeft) { return rightToLeft ? ETO_RTLREADING : 0; }

} // namespace

// ---- ABC widths -------------------------------------------------------------------------

bool CAbcTextRenderer::Init(HDC dc)
{
    const std::size_t size = m_style->doubleByte ? 65536 : 256;
    if (m_widths.size() != size)
        m_widths.assign(size, ABC{});
    // Block 0 holds the single-byte codes; in a double-byte font each later block belongs to one
    // lead byte, for example 0x8200 to 0x82FF to 0x82.
    for (std::size_t block = 0; block < size; block += 256)
        GetCharABCWidthsA(dc, static_cast<UINT>(block), static_cast<UINT>(block + 255), &m_widths[block]);
    return true;
}

ABC CAbcTextRenderer::AbcOf(unsigned code) const { return code < m_widths.size() ? m_widths[code] : ABC{}; }

int CAbcTextRenderer::WidthOf(unsigned code) const
{
    const ABC w = AbcOf(code);
    return w.abcA + static_cast<int>(w.abcB) + w.abcC;
}

void CAbcTextRenderer::Place(const char* text, int byteCount, int extra, bool rightToLeft,
                             std::vector<int>& advances) const
{
    advances.assign(static_cast<std::size_t>(std::max(byteCount, 0)), 0);
    const std::vector<int> starts = CharStarts(text, byteCount);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int i = starts[k];
        const int end = k + 1 < starts.size() ? starts[k + 1] : byteCount;
        const auto lead = static_cast<unsigned char>(text[i]);
        // The bytes 0x82 0xA0 look up code 0x82A0. The lead byte keeps the 0 from assign, so a sum
        // over bytes counts the pair once.
        if (end - i == 2)
            advances[i + 1] = WidthOf(lead * 256u + static_cast<unsigned char>(text[i + 1]));
        else
            advances[i] = WidthOf(lead);
    }
    if (!starts.empty()) {
        const bool firstSingle = (starts.size() > 1 ? starts[1] : byteCount) == 1;
        const int lastStart = starts.back();
        const bool lastSingle = byteCount - lastStart == 1;
        const unsigned lastCode = lastSingle ? static_cast<unsigned char>(text[lastStart])
                                             : static_cast<unsigned char>(text[lastStart]) * 256u +
                                                   static_cast<unsigned char>(text[lastStart + 1]);
        // A double-byte first character gets a zero ABC, so nothing is taken from advances[0], its
        // lead byte, which has to stay 0.
        const ABC first = firstSingle ? AbcOf(static_cast<unsigned char>(text[0])) : ABC{};
        const ABC last = AbcOf(lastCode);
        int& firstAdvance = advances[0];
        int& lastAdvance = advances[static_cast<std::size_t>(byteCount - 1)];
        // Space before the first glyph is taken out and an overhang after the last is added. A
        // single character with A 2, B 10 and C -1 goes from 11 to 9 and then to 10, its B width;
        // both references then name the same element.
        if (!rightToLeft) {
            if (first.abcA > 0)
                firstAdvance -= first.abcA;
            if (last.abcC < 0)
                lastAdvance -= last.abcC;
        } else {
            // Read from right to left, the first character stands at the right edge, so the outer
            // sides are its C and the last character's A.
            if (first.abcC < 0)
                firstAdvance -= first.abcC;
            if (last.abcA > 0)
                lastAdvance -= last.abcA;
        }
    }
    SpreadExtra(text, byteCount, m_style->breakChar, extra,
                [&](int i, int add) { advances[static_cast<std::size_t>(i)] += add; });
}

bool CAbcTextRenderer::Measure(HDC, const char* text, int byteCount, SIZE* size, int extra, int startByte,
                               int charCount)
{
    if (charCount == 0)
        return true;
    std::vector<int> advances;
    // The whole text is placed even when only a part is measured, because the edge adjustments and
    // the shares of the extra depend on all of it.
    Place(text, byteCount, extra, m_style->rightToLeft, advances);
    const int end = EndOfChars(text, byteCount, startByte, charCount);
    int cx = 0;
    for (int i = startByte; i < end; ++i)
        cx += advances[static_cast<std::size_t>(i)]; // a lead byte's advance is 0
    size->cx = cx;
    size->cy = m_style->lineHeight;
    return true;
}

bool CAbcTextRenderer::Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra)
{
    const int bytes = static_cast<int>(MbByteCount(text, static_cast<std::size_t>(std::max(charCount, 0))));
    std::vector<int> advances;
    Place(text, bytes, extra, rightToLeft, advances);
    ExtTextOutA(dc, x, y, DirectionOptions(rightToLeft), nullptr, text, static_cast<UINT>(bytes), advances.data());
    return true;
}

// ---- Character placement ----------------------------------------------------------------

bool CPlacementTextRenderer::Init(HDC dc)
{
    const DWORD info = GetFontLanguageInfo(dc);
    // GDI_ERROR has all its bits set and must not pass for flags; FLI_MASK leaves the bits that
    // GetCharacterPlacementA accepts.
    m_flags = info == GDI_ERROR ? 0 : info & FLI_MASK;
    m_glyphShaping = (m_flags & GCP_GLYPHSHAPE) != 0;
    return true;
}

// Needs n of at least 1, as element 0 of the arrays is written, and a readable byte at text[n];
// Measure and Draw return early for an empty text. The results point into the vectors of out, so
// these must not be resized while the results are in use.
void CPlacementTextRenderer::Place(HDC dc, const char* text, int n, int extra, bool rightToLeft, Placement& out) const
{
    const auto size = static_cast<std::size_t>(n);
    out.outString.assign(size, '\0');
    out.order.assign(size, 0);
    out.dx.assign(size, 0);
    out.classes.assign(size, 0);
    out.glyphs.assign(size, 0);
    if (rightToLeft)
        out.classes[0] = static_cast<char>(GCPCLASS_POSTBOUNDRTL);
    // The byte after the text tells a shaping font whether the last glyph joins the next.
    const char after = text[n];
    if (m_glyphShaping && after != '\0' && after != m_style->breakChar)
        out.glyphs[0] = GCPGLYPH_LINKAFTER;
    GCP_RESULTSA& r = out.results;
    r = {};
    r.lStructSize = sizeof(GCP_RESULTSA);
    r.lpOutString = out.outString.data();
    r.lpOrder = out.order.data();
    r.lpDx = out.dx.data();
    r.lpCaretPos = nullptr;
    r.lpClass = out.classes.data();
    r.lpGlyphs = out.glyphs.data();
    r.nGlyphs = static_cast<UINT>(n);
    r.nMaxFit = n;
    // GCP_CLASSIN makes the classes an input, so the right-to-left mark set above takes effect. On
    // return nGlyphs holds the number of glyphs, which can be below n.
    GetCharacterPlacementA(dc, text, n, 1048576, &r, m_flags | GCP_CLASSIN);
    // dx is in glyph order, so each share goes through order to the glyph of its break character;
    // dx[i] could be another glyph once the font reorders or joins them.
    SpreadExtra(text, n, m_style->breakChar, extra,
                [&](int i, int add) { out.dx[out.order[static_cast<std::size_t>(i)]] += add; });
}

bool CPlacementTextRenderer::Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte,
                                     int charCount)
{
    if (charCount == 0)
        return true;
    size->cy = m_style->lineHeight;
    if (byteCount <= 0) {
        size->cx = 0;
        return true;
    }
    Placement p;
    Place(dc, text, byteCount, extra, m_style->rightToLeft, p);
    const int end = EndOfChars(text, byteCount, startByte, charCount);
    int cx = 0;
    // Each glyph counts once, however many bytes map to it.
    for (int i = startByte; i < end; ++i) {
        // If two bytes map to one glyph of 12 pixels, the first adds 12 and the second 0.
        int& dx = p.dx[p.order[static_cast<std::size_t>(i)]];
        cx += dx;
        dx = 0;
    }
    size->cx = cx;
    return true;
}

bool CPlacementTextRenderer::Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra)
{
    const int bytes = static_cast<int>(MbByteCount(text, static_cast<std::size_t>(std::max(charCount, 0))));
    if (bytes == 0)
        return true;
    Placement p;
    Place(dc, text, bytes, extra, rightToLeft, p);
    // The glyphs are already shaped and ordered, so the count is nGlyphs, not bytes, and no
    // reading direction is passed.
    ExtTextOutA(dc, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCSTR>(p.glyphs.data()), p.results.nGlyphs,
                p.dx.data());
    return true;
}

// ---- Text extents -----------------------------------------------------------------------

int CExtentTextRenderer::CountBreakChars(const char* text, int byteCount) const
{
    return static_cast<int>(std::count(text, text + std::max(byteCount, 0), m_style->breakChar));
}

bool CExtentTextRenderer::Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte,
                                  int charCount)
{
    if (charCount == 0)
        return true;
    if (charCount < 0) {
        GetTextExtentPoint32A(dc, text, byteCount, size);
        ABC last{};
        // An overhang of the last glyph lies outside the extent and is added: a C of -2 makes cx 2
        // larger. When the ABC query fails, the extent stays as it is.
        if (byteCount > 0 &&
            GetCharABCWidthsA(dc, static_cast<unsigned char>(text[byteCount - 1]),
                              static_cast<unsigned char>(text[byteCount - 1]), &last) &&
            last.abcC < 0)
            size->cx -= last.abcC;
        return true;
    }
    const int end = EndOfChars(text, byteCount, startByte, charCount);
    SIZE before{}, upTo{};
    GetTextExtentPoint32A(dc, text, startByte, &before);
    GetTextExtentPoint32A(dc, text, end, &upTo);
    size->cx = upTo.cx - before.cx;
    size->cy = upTo.cy;
    const int breaks = CountBreakChars(text, byteCount);
    if (breaks > 0) {
        const int counted = CountBreakChars(text + startByte, end - startByte);
        // The part gets the extra in proportion to its break characters, rounded: with cx 30,
        // extra 7 and 1 of 2 breaks, 3.5 + 30 + 0.5 gives 34.
        size->cx = static_cast<LONG>(static_cast<double>(counted) * extra / breaks + size->cx + 0.5);
    }
    return true;
}

bool CExtentTextRenderer::Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra)
{
    const int bytes = static_cast<int>(MbByteCount(text, static_cast<std::size_t>(std::max(charCount, 0))));
    const int breaks = CountBreakChars(text, bytes);
    const bool justify = extra != 0 && breaks > 0;
    if (justify)
        SetTextJustification(dc, extra, breaks);
    ExtTextOutA(dc, x, y, DirectionOptions(rightToLeft), nullptr, text, static_cast<UINT>(bytes), nullptr);
    // Justification is state of the device context; left set, it would stretch later output and
    // extents.
    if (justify)
        SetTextJustification(dc, 0, 0);
    return true;
}
