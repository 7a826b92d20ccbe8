/*
 * Checks a CTextManager in three ways: its version check goes on after a mismatch, Process hands
 * the caller's device context back as it was, and a sentence set in a real font breaks between
 * words inside its box. The two tests that call Process first select the font through
 * manager.style and fill the manager's fields, from which Process takes its text, box and style.
 * Results come back through the device context, the CRectList and the bitmap's pixels.
 */
#include "display/text/TextManager.h"
#include "platform/gdi/CodePage.h"

#include "FakeRenderer.h"
#include "support/CoreLinkDouble.h"
#include "support/PixelDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextManagerTest, VersionCheckWarnsOnAMismatchAndGoesOn)
{
    CoreLinkDouble core;
    CTextManager manager;
    // The flag is static and outlives a test, so it is cleared here: the true seen below must then
    // come from the version check.
    CTextStyle::s_ntFamily = false;
    EXPECT_TRUE(manager.CheckVaskTextVersion(VasktextVersion));
    EXPECT_TRUE(core.messageBoxes.empty());
    EXPECT_STREQ(manager.versionText, "Vask Text Library Version 2.58.03");
    EXPECT_TRUE(CTextStyle::s_ntFamily);

    // A mismatch only warns: the call still returns true, so a caller can't learn of it from the
    // result.
    EXPECT_TRUE(manager.CheckVaskTextVersion(25000));
    ASSERT_EQ(core.messageBoxes.size(), 1u);
    EXPECT_EQ(core.messageBoxes[0].second, "WARNING...");
    EXPECT_EQ(core.messageBoxes[0].first,
              "VASKTD reports to be at version 25000\nand LIBRARY indicates version 25803.\n"
              "Check out for updated library\nat technical direction offices.\n");
}

struct DcState {
    int mapMode;
    UINT align;
    COLORREF text;
    COLORREF bk;
    int bkMode;
    bool operator==(const DcState&) const = default;
};

DcState StateOf(HDC dc) { return {GetMapMode(dc), GetTextAlign(dc), GetTextColor(dc), GetBkColor(dc), GetBkMode(dc)}; }

TEST(TextManagerTest, TheCallersDcStateComesBackOnEveryExit)
{
    struct Case {
        const char* name;
        const char* text;
        bool failMeasure;
        bool saveDC;
        bool result;
        bool restored;
    };
    // The result and the restored state are independent: both failures return false with the state
    // put back, while success without saveDC returns true and leaves it changed.
    const Case cases[] = {
        {"success", "aaa bbb", false, true, true, true},
        {"no text", "", false, true, false, true},
        {"measure fails", "aaa", true, true, false, true},
        {"not asked to save", "aaa", false, false, true, false},
    };
    for (const Case& c : cases) {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT callerFont = CreateFontA(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 4, 2, "Arial");
        HFONT libraryFont = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 4, 2, "Times New Roman");
        SelectObject(dc, callerFont);
        SetMapMode(dc, 3);
        SetTextAlign(dc, 24);
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        SetBkMode(dc, OPAQUE);
        const DcState before = StateOf(dc);

        CTextManager manager;
        // SelectFont leaves libraryFont selected in the DC, so callerFont is put back before
        // Process. The fake goes in only after SelectFont, which installs a renderer of its own.
        manager.style.SelectFont(dc, libraryFont);
        SelectObject(dc, callerFont);
        FakeRenderer& renderer = UseFakeRenderer(manager);
        renderer.failMeasure = c.failMeasure;
        manager.saveDC = c.saveDC;
        manager.box = {0, 0, 100, 100};
        SetText(manager, c.text);
        EXPECT_EQ(manager.Process(dc, nullptr, nullptr), c.result) << c.name;
        // For the case without saveDC this demands a difference: at least one of the five values
        // must have changed, or the other cases would prove nothing.
        EXPECT_EQ(StateOf(dc) == before, c.restored) << c.name;
        // The font selected before the call is selected again.
        HGDIOBJ selected = SelectObject(dc, callerFont);
        EXPECT_EQ(selected == callerFont, c.restored) << c.name;
        // The DC goes first, because callerFont is still selected in it and GDI wants a font
        // deselected before it is deleted.
        DeleteDC(dc);
        DeleteObject(callerFont);
        DeleteObject(libraryFont);
    }
}

// The words of the text between two line offsets, without the breaking spaces.
std::string LineText(const char* text, DWORD from, DWORD to)
{
    // The range is half open: offsets 0 and 10 of "The quick brown" give "The quick ", which
    // becomes "The quick".
    std::string line(text + from, text + to);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

int Extent(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

TEST(TextManagerTest, ASentenceInLiberationSerifBreaksAtItsWordsAndStaysInItsBox)
{
    const char* text = "The quick brown fox jumps over the lazy dog, and the dog sleeps on.";
    constexpr std::uint32_t fill = 0;
    PixelDC pixels(260, 200, fill);
    const RECT box{20, 10, 220, 190};

    CTextManager manager;
    ASSERT_TRUE(manager.CheckVaskTextVersion(VasktextVersion));
    manager.style.faceName = "Times New Roman";
    manager.style.height = 20; // cell height
    manager.style.width = 0;
    manager.style.charSet = ANSI_CHARSET;
    HFONT font = manager.style.CreateFont();
    ASSERT_NE(font, nullptr);
    manager.style.SelectFont(pixels.dc(), font);
    manager.style.newlineMode = CTextStyle::NewlineCRLF;
    // Adds to the 20-pixel cell, so lines start 21 pixels apart: the third has its top at 10 + 2 *
    // 21 = 52.
    manager.extraLineHeight = 1;
    manager.breakLongWords = true;
    manager.horizontalAlign = CTextManager::AlignNatural;
    manager.box = box;
    manager.text = text;
    manager.charCount = MbLength(text);
    manager.textColor = RGB(255, 255, 255);

    // Process adds one rectangle per line, with the byte offset of the line's first character as
    // its user value; a line ends where the next one starts.
    CRectList lines;
    ASSERT_TRUE(manager.Process(pixels.dc(), &lines, nullptr));
    EXPECT_EQ(manager.style.lineHeight, 20);
    ASSERT_GE(lines.GetCount(), 2u);

    const int width = box.right - box.left;
    int overhangLeft = 0; // glyphs that begin a line may reach left of it, as in GDI
    const auto length = static_cast<DWORD>(std::strlen(text));
    for (UINT i = 0; i < lines.GetCount(); ++i) {
        RECT r{};
        DWORD from = 0, to = length;
        lines.GetRect(i, &r);
        lines.GetUser(i, &from);
        if (i + 1 < lines.GetCount())
            lines.GetUser(i + 1, &to);
        const std::string line = LineText(text, from, to);
        ABC first{};
        GetCharABCWidthsA(pixels.dc(), static_cast<unsigned char>(line[0]), static_cast<unsigned char>(line[0]),
                          &first);
        // A negative abcA means the glyph starts left of its origin; the furthest reach among the
        // lines is the slack allowed for the drawn pixels below.
        overhangLeft = std::min(overhangLeft, first.abcA);
        EXPECT_EQ(r.left, box.left);
        EXPECT_EQ(r.top, box.top + static_cast<LONG>(i) * 21);
        EXPECT_EQ(r.bottom - r.top, 20);
        EXPECT_LE(Extent(pixels.dc(), line), width) << line;
        EXPECT_NEAR(r.right - r.left, Extent(pixels.dc(), line), 2) << line;
        if (i + 1 == lines.GetCount())
            continue;
        // Breaks fall between words, and the next word would not have fitted.
        EXPECT_EQ(text[to - 1], ' ') << line;
        std::string next(text + to);
        next = next.substr(0, next.find(' '));
        EXPECT_GT(Extent(pixels.dc(), line + " " + next), width) << line << " | " << next;
    }

    const RECT drawn = pixels.changed(fill);
    ASSERT_LT(drawn.left, drawn.right);
    EXPECT_GE(drawn.left, box.left + overhangLeft);
    EXPECT_LE(drawn.right, box.right);
    EXPECT_GE(drawn.top, box.top);
    EXPECT_LE(drawn.bottom, box.top + static_cast<LONG>(lines.GetCount()) * 21);
    DeleteObject(font);
}

} // namespace
