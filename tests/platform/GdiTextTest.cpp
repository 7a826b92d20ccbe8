/*
 * Exercises the GDI text layer in two ways: by asking a memory DC for metrics, widths and
 * placement, and by drawing into a PixelDC and examining which pixels changed. Fonts come from
 * MakeFont and are mostly held by a FontHolder, and a font has to be selected into the DC before
 * anything is measured or drawn. Expected sizes are taken from the layer's own metrics or from
 * relations between results rather than from fixed glyph images, so the tests do not hang on the
 * exact shape of a glyph.
 */
#include "platform/gdi/Gdi.h"

#include "support/FontconfigLeak.h"
#include "support/PixelDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The sign of height matters: a negative value asks for the em height, a positive one for the
// whole cell. Width 0 leaves the width to the font's own proportions.
HFONT MakeFont(int height, int weight = FW_NORMAL, bool italic = false, bool underline = false, bool strikeOut = false,
               const char* face = "Times New Roman", DWORD charSet = ANSI_CHARSET)
{
    return CreateFontA(height, 0, 0, 0, weight, italic, underline, strikeOut, charSet, 0, 0, ANTIALIASED_QUALITY,
                       VARIABLE_PITCH, face);
}

// Owns a font for the length of a test.
struct FontHolder {
    // Must not be copied, since two holders would delete the same handle. Where a holder ends
    // while its font is still selected, as in the loop over heights, the test leans on the rule
    // that a deleted font lives on until it is deselected.
    explicit FontHolder(HFONT f) : font(f) {}
    ~FontHolder() { DeleteObject(font); }
    HFONT font;
};

// Width of the text in the font now selected. The length comes from strlen, so the text cannot
// contain a zero byte.
int Extent(HDC dc, const char* text)
{
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    return size.cx;
}

TEST(GdiFontTest, HeightsFollowGdiMeaning)
{
    HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        int height;
        int cellHeight; // -1: not fixed by the request
        int emHeight;   // -1: not fixed by the request
    };
    // Height -20 must give tmHeight - tmInternalLeading = 20, while height 20 must give tmHeight =
    // 20. The other measure depends on the font, so it is marked -1 and not checked.
    const Case cases[] = {{-12, -1, 12}, {-20, -1, 20}, {-37, -1, 37}, {12, 12, -1}, {20, 20, -1}, {37, 37, -1}};
    for (const Case& c : cases) {
        FontHolder font(MakeFont(c.height));
        ASSERT_NE(font.font, nullptr);
        SelectObject(dc, font.font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        if (c.cellHeight > 0) {
            EXPECT_EQ(tm.tmHeight, c.cellHeight);
        }
        if (c.emHeight > 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.emHeight);
        }
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_EQ(tm.tmBreakChar, ' ');
        EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    }
    DeleteDC(dc);
}

TEST(GdiFontTest, TimesNewRomanMeasuresAsLiberationSerifAndStylesChangeWidths)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const char* sample = "The quick brown fox";
    FontHolder times(MakeFont(-20));
    FontHolder liberation(MakeFont(-20, FW_NORMAL, false, false, false, "Liberation Serif"));
    FontHolder sans(MakeFont(-20, FW_NORMAL, false, false, false, "Liberation Sans"));
    FontHolder bold(MakeFont(-20, FW_BOLD));
    FontHolder italic(MakeFont(-20, FW_NORMAL, true));
    SelectObject(dc, times.font);
    const int timesWidth = Extent(dc, sample);
    SelectObject(dc, liberation.font);
    // Equal widths show that a request for Times New Roman gets metrics matching Liberation Serif.
    // The sans face must then differ, or one font answering every name would pass too.
    EXPECT_EQ(Extent(dc, sample), timesWidth);
    SelectObject(dc, sans.font);
    EXPECT_NE(Extent(dc, sample), timesWidth);
    SelectObject(dc, bold.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(Extent(dc, sample), timesWidth);
    SelectObject(dc, italic.font);
    GetTextMetricsA(dc, &tm);
    EXPECT_NE(tm.tmItalic, 0);
    EXPECT_NE(Extent(dc, sample), timesWidth);
    DeleteDC(dc);
}

TEST(GdiFontTest, AbcWidthsPlacementAndExtentAgree)
{
    HDC dc = CreateCompatibleDC(nullptr);
    FontHolder font(MakeFont(-24));
    SelectObject(dc, font.font);
    const char* text = "Wavy fjord";
    const int n = static_cast<int>(std::strlen(text));

    // The range 0 to 255 includes both ends, hence 256 entries, one for each byte value.
    std::vector<ABC> abc(256);
    ASSERT_TRUE(GetCharABCWidthsA(dc, 0, 255, abc.data()));
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        // Plain char may be signed, and a byte above 0x7F would then give a negative index.
        const ABC& w = abc[static_cast<unsigned char>(text[i])];
        // An advance is A + B + C. A and C can be negative where a glyph overhangs its cell, so
        // the unsigned B is cast to keep the sum signed.
        sum += w.abcA + static_cast<int>(w.abcB) + w.abcC;
    }
    EXPECT_EQ(sum, Extent(dc, text));
    // A space has no ink, so its black width B is 0 and the advance has to come from the spacing
    // around it.
    EXPECT_EQ(abc[' '].abcB, 0u);
    EXPECT_GT(abc[' '].abcC, 0);

    std::vector<char> out(n);
    std::vector<UINT> order(n);
    std::vector<int> dx(n);
    std::vector<WCHAR> glyphs(n);
    GCP_RESULTSA r{};
    r.lStructSize = sizeof r;
    r.lpOutString = out.data();
    r.lpOrder = order.data();
    r.lpDx = dx.data();
    r.lpGlyphs = glyphs.data();
    // Goes in as the capacity of the arrays and comes back as the number of glyphs written.
    r.nGlyphs = static_cast<UINT>(n);
    r.nMaxFit = n;
    // The extent limit of 1 << 20 is far wider than the text, so all n characters fit. The low
    // word of the result is the total width, compared with the ABC sum.
    DWORD result = GetCharacterPlacementA(dc, text, n, 1 << 20, &r, GCP_CLASSIN);
    EXPECT_EQ(static_cast<int>(result & 0xFFFF), sum);
    EXPECT_EQ(r.nGlyphs, static_cast<UINT>(n));
    EXPECT_EQ(r.nMaxFit, n);
    int dxSum = 0;
    for (int i = 0; i < n; ++i) {
        // With no reordering and one byte to a character, each byte maps to the glyph at its own
        // index.
        EXPECT_EQ(order[i], static_cast<UINT>(i));
        EXPECT_NE(glyphs[i], 0) << i;
        dxSum += dx[i];
    }
    EXPECT_EQ(dxSum, sum);
    EXPECT_EQ(std::memcmp(out.data(), text, n), 0);

    // A maximum extent cuts the count of characters that fit.
    GetCharacterPlacementA(dc, text, n, dx[0] + dx[1], &r, 0);
    // The limit is exactly the first two advances, so a character that ends right on the limit
    // still counts as fitting.
    EXPECT_EQ(r.nMaxFit, 2);
    EXPECT_EQ(GetFontLanguageInfo(dc), 0u);
    DeleteDC(dc);
}

// Text is read by the font's character set, here one with two-byte characters. The literal is
// split before "b" because that letter is a hex digit and would otherwise be taken into the escape
// \xA0.
TEST(GdiFontTest, DoubleByteFontsReadTheirCodePage)
{
    HDC dc = CreateCompatibleDC(nullptr);
    FontHolder font(MakeFont(-16, FW_NORMAL, false, false, false, "Times New Roman", SHIFTJIS_CHARSET));
    ASSERT_NE(font.font, nullptr);
    SelectObject(dc, font.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(GetFontLanguageInfo(dc) & GCP_DBCS, GCP_DBCS);
    // The two bytes of one character give one glyph in the placement.
    const char text[] = "a\x82\xA0"
                        "b";
    std::vector<UINT> order(4);
    GCP_RESULTSA r{};
    r.lpOrder = order.data();
    r.nGlyphs = 4;
    GetCharacterPlacementA(dc, text, 4, -1, &r, 0);
    EXPECT_EQ(r.nGlyphs, 3u);
    // One entry for each input byte: "a" is glyph 0, both bytes of the middle character point to
    // glyph 1, and "b" is glyph 2. Four bytes thus give three glyphs.
    EXPECT_EQ(order, (std::vector<UINT>{0, 1, 1, 2}));
    // A code whose first byte is no lead byte has no width.
    ABC abc[2]{};
    ASSERT_TRUE(GetCharABCWidthsA(dc, 0x4141, 0x4142, abc));
    EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, 0);
    DeleteDC(dc);
}

TEST(GdiDCTest, StateCallsReturnThePreviousValue)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // The return value of a setter is the state before the call, so each expected value here is
    // either the DC's default or what the line before has set.
    EXPECT_EQ(SetMapMode(dc, 2), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), 2);
    EXPECT_EQ(SetTextAlign(dc, 24), 0u);
    EXPECT_EQ(GetTextAlign(dc), 24u);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(9, 8, 7)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(9, 8, 7));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // Not a background mode, so the call fails with 0.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    DeleteDC(dc);

    // Deleted or foreign handles are refused.
    EXPECT_EQ(GetMapMode(dc), 0);
    // Colour calls cannot report failure with 0, which is black, so they answer CLR_INVALID.
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
}

TEST(GdiDCTest, SelectionReturnsThePreviousFontAndKeepsDeletedFontsAliveWhileSelected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT a = MakeFont(-12);
    HFONT b = MakeFont(-30);
    // The font a new DC starts with, kept so that the test can deselect its own font at the end.
    HGDIOBJ stock = SelectObject(dc, a);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, a), b);

    // a is selected: deleting it succeeds, but the DC keeps measuring with it.
    EXPECT_TRUE(DeleteObject(a));
    // An em height of 12 is that of a; b would give 30.
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    EXPECT_EQ(SelectObject(dc, a), nullptr); // no longer selectable
    // The old handle is still returned as the previous selection, and this deselection is what
    // completes the pending deletion. The next DeleteObject therefore fails.
    EXPECT_EQ(SelectObject(dc, stock), a);   // deselected: now gone
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    DeleteDC(dc);
}

TEST(GdiDrawTest, CoverageLandsInTheCellInTheTextColour)
{
    constexpr std::uint32_t fill = 0xAB000000u; // black, with a top byte the layer must keep
    PixelDC pixels(200, 60, fill);
    FontHolder font(MakeFont(-24));
    SelectObject(pixels.dc(), font.font);
    SetBkMode(pixels.dc(), TRANSPARENT);
    // RGB keeps red in the lowest byte, while the surface pixel has it in bits 16 to 23, so the
    // mask below also proves that the channels are not swapped.
    SetTextColor(pixels.dc(), RGB(255, 0, 0));
    const char* text = "Hg";
    ASSERT_TRUE(ExtTextOutA(pixels.dc(), 20, 10, 0, nullptr, text, 2, nullptr));

    TEXTMETRICA tm{};
    GetTextMetricsA(pixels.dc(), &tm);
    const RECT box = pixels.changed(fill);
    ASSERT_LT(box.left, box.right);
    EXPECT_GE(box.left, 20);
    // The right and bottom edges of the box lie one past the last changed pixel, so ink that fills
    // the cell exactly still passes.
    EXPECT_LE(box.right, 20 + Extent(pixels.dc(), text));
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.bottom, 10 + tm.tmHeight);
    EXPECT_GT(box.bottom, 10 + tm.tmAscent); // the descender of "g"

    bool solid = false;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.at(x, y);
            EXPECT_EQ(p & 0xFF00FFFFu, fill) << x << "," << y; // red only, top byte kept
            // Edge pixels are blended with the fill, so one pixel at full red is enough to show
            // that coverage reaches its maximum.
            solid |= (p & 0x00FF0000u) == 0x00FF0000u;
        }
    EXPECT_TRUE(solid);
}

TEST(GdiDrawTest, OpaqueBackgroundUnderlineAndStrikeOutCoverTheAdvance)
{
    constexpr std::uint32_t fill = 0;
    struct Case {
        bool underline;
        bool strikeOut;
        int bkMode;
    };
    const Case cases[] = {{false, false, OPAQUE}, {true, false, TRANSPARENT}, {false, true, TRANSPARENT}};
    for (const Case& c : cases) {
        PixelDC pixels(160, 50, fill);
        FontHolder font(MakeFont(-20, FW_NORMAL, false, c.underline, c.strikeOut));
        SelectObject(pixels.dc(), font.font);
        SetBkMode(pixels.dc(), c.bkMode);
        SetBkColor(pixels.dc(), RGB(0, 0, 255));
        SetTextColor(pixels.dc(), RGB(255, 255, 255));
        const char* text = "a  b";
        ASSERT_TRUE(ExtTextOutA(pixels.dc(), 10, 5, 0, nullptr, text, 4, nullptr));
        const int width = Extent(pixels.dc(), text);
        TEXTMETRICA tm{};
        GetTextMetricsA(pixels.dc(), &tm);
        const RECT box = pixels.changed(fill);
        // An opaque background fills the whole cell, advance by line height, so the box must match
        // it exactly and not merely lie within it.
        if (c.bkMode == OPAQUE) {
            EXPECT_EQ(box.left, 10);
            EXPECT_EQ(box.right, 10 + width);
            EXPECT_EQ(box.top, 5);
            EXPECT_EQ(box.bottom, 5 + tm.tmHeight);
            continue;
        }
        // A line runs through the gap between the two letters, where no glyph is.
        const int gapX = 10 + width / 2;
        int rowsLit = 0;
        int litRow = -1;
        for (int y = 0; y < pixels.height(); ++y)
            if (pixels.at(gapX, y) == 0x00FFFFFFu) {
                ++rowsLit;
                // Rows run downwards, so this ends as the lowest lit row. An underline has to
                // reach the baseline or lie below it; a strike-out has to stay above it even at
                // its lowest row.
                litRow = y;
            }
        EXPECT_GE(rowsLit, 1);
        const int baseline = 5 + tm.tmAscent;
        if (c.underline)
            EXPECT_GE(litRow, baseline);
        else
            EXPECT_LT(litRow, baseline);
        EXPECT_GE(box.left, 10);
        EXPECT_LE(box.right, 10 + width);
    }
}

TEST(GdiDrawTest, AdvancesAndJustificationMoveTheGlyphs)
{
    PixelDC plain(300, 40, 0);
    PixelDC spaced(300, 40, 0);
    PixelDC justified(300, 40, 0);
    FontHolder font(MakeFont(-20));
    const char* text = "I I";
    for (PixelDC* p : {&plain, &spaced, &justified}) {
        SelectObject(p->dc(), font.font);
        SetBkMode(p->dc(), TRANSPARENT);
        SetTextColor(p->dc(), RGB(255, 255, 255));
    }
    ExtTextOutA(plain.dc(), 0, 0, 0, nullptr, text, 3, nullptr);
    // Each entry replaces the advance of one character, so the second "I", at index 2, starts at
    // 40 + 40 = 80.
    const INT dx[] = {40, 40, 40};
    ExtTextOutA(spaced.dc(), 0, 0, 0, nullptr, text, 3, dx);
    // 30 extra pixels shared among one break character: the single space takes them all, and only
    // what follows it moves.
    SetTextJustification(justified.dc(), 30, 1);
    ExtTextOutA(justified.dc(), 0, 0, 0, nullptr, text, 3, nullptr);

    const RECT p = plain.changed(0), s = spaced.changed(0), j = justified.changed(0);
    EXPECT_EQ(s.left, p.left);
    EXPECT_EQ(j.left, p.left);
    // The second "I" starts at 80 with the advances, 30 pixels later with the justification.
    const int secondI = p.right - p.left;
    EXPECT_EQ(j.right - p.right, 30);
    EXPECT_GT(s.right, 80);
    // The plain text's full ink width is a generous bound for a single "I", which avoids measuring
    // the glyph on its own.
    EXPECT_LE(s.right, 80 + secondI);
}

TEST(GdiDrawTest, DrawsNothingOutsideTheSurface)
{
    // The surface is lower than the font's em height, so the glyphs must be clipped wherever they
    // are placed.
    PixelDC pixels(30, 20, 0);
    FontHolder font(MakeFont(-30));
    SelectObject(pixels.dc(), font.font);
    SetTextColor(pixels.dc(), RGB(255, 255, 255));
    SetBkMode(pixels.dc(), OPAQUE);
    // Partly and wholly outside: clipped to the pixels, never written past them.
    EXPECT_TRUE(ExtTextOutA(pixels.dc(), -10, -15, 0, nullptr, "WWW", 3, nullptr));
    EXPECT_TRUE(ExtTextOutA(pixels.dc(), 25, 15, 0, nullptr, "WWW", 3, nullptr));
    // Starts wholly off the surface and still succeeds: clipping everything away is not an error.
    EXPECT_TRUE(ExtTextOutA(pixels.dc(), 500, 500, 0, nullptr, "WWW", 3, nullptr));
    // At least one of the partly visible calls must have left pixels, so a layer that skips
    // clipped text altogether would fail here.
    EXPECT_LT(pixels.changed(0).left, 30);
}

// Both a null path and a path with no file behind it must come back as a plain failure.
TEST(GdiFontTest, ProcessFontFilesAreRefusedWhenMissing)
{
    EXPECT_FALSE(GdiAddProcessFontFile(nullptr));
    EXPECT_FALSE(GdiAddProcessFontFile("/nonexistent/font.ttf"));
}

} // namespace
