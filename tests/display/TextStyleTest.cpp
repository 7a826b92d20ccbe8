/*
 * Checks how a CTextStyle turns its public fields into a font, a renderer and a line breaker, and
 * how the three renderer classes measure, place and draw text. The usual path is to set the
 * fields, make the font with CreateFont and pass it to SelectFont, which puts it into the DC and
 * fills in the metrics, the script flags and the renderer. The fixture owns the DC and the fonts,
 * and clears the static flag that one test changes.
 */
#include "display/text/TextStyle.h"

#include "support/FontconfigLeak.h"
#include "support/PixelDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// A memory DC and the fonts a test makes, deleted at its end.
class TextStyleTest : public ::testing::Test {
protected:
    void SetUp() override { m_dc = CreateCompatibleDC(nullptr); }
    // The DC goes before the fonts because one of them may still be selected in it, and GDI wants
    // a font deselected before DeleteObject. s_ntFamily is static and would otherwise carry over
    // into later tests.
    void TearDown() override
    {
        DeleteDC(m_dc);
        for (HFONT f : m_fonts)
            DeleteObject(f);
        CTextStyle::s_ntFamily = false;
    }
    HFONT Font(CTextStyle& style)
    {
        HFONT f = style.CreateFont();
        EXPECT_NE(f, nullptr);
        m_fonts.push_back(f);
        return f;
    }
    HDC m_dc = nullptr;
    std::vector<HFONT> m_fonts;
};

TEST_F(TextStyleTest, SelectionKeepsTheRendererOfTheSameFontAndReplacesItForAnother)
{
    CTextStyle style;
    style.faceName = "Times New Roman";
    style.height = -18;
    style.width = 0;
    HFONT first = Font(style);
    style.height = -30;
    HFONT second = Font(style);

    style.SelectFont(m_dc, first);
    const CTextRenderer* renderer = style.renderer.get();
    ASSERT_NE(dynamic_cast<const CAbcTextRenderer*>(renderer), nullptr);
    EXPECT_EQ(static_cast<const CAbcTextRenderer*>(renderer)->TableSize(), 256u);
    const int smallHeight = style.lineHeight;
    EXPECT_GT(style.aveCharWidth, 0);
    EXPECT_EQ(style.breakChar, ' ');
    EXPECT_EQ(style.scriptClass, 8);

    style.SelectFont(m_dc, first);
    EXPECT_EQ(style.renderer.get(), renderer);
    HGDIOBJ replaced = style.SelectFont(m_dc, second);
    EXPECT_EQ(replaced, first);
    // Only checked for null: the old renderer may be freed by now, and the new one could even sit
    // at its address, so comparing with the saved pointer would prove nothing.
    EXPECT_NE(style.renderer.get(), nullptr);
    EXPECT_GT(style.lineHeight, smallHeight);
    EXPECT_EQ(style.font, second);
}

TEST_F(TextStyleTest, ScriptsChooseBreakerRendererAndFlags)
{
    enum Renderer { Abc, Placement, Extent };
    enum Flag { None, DoubleByte, RightToLeft, NoSpace };
    struct Case {
        DWORD charSet;
        int languageOverride;
        bool nt;
        // A reference, since type_info can't be copied; the objects typeid returns live until the
        // program ends.
        const std::type_info& breaker;
        Renderer renderer;
        Flag flag;
    };
    // A nonzero languageOverride wins over charSet: Shift-JIS with 9 gets the default breaker,
    // ANSI with 4 the traditional Chinese one. The breaker does not settle the renderer, as Big5
    // by charSet gets Extent but by override 4 Placement. Hebrew shows the effect of s_ntFamily,
    // with Abc when it is set and Extent when not.
    const Case cases[] = {
        {ANSI_CHARSET, 0, true, typeid(CDefaultLineBreaker), Abc, None},
        {RUSSIAN_CHARSET, 0, true, typeid(CDefaultLineBreaker), Abc, None},
        {EASTEUROPE_CHARSET, 0, true, typeid(CDefaultLineBreaker), Abc, None},
        {SHIFTJIS_CHARSET, 0, true, typeid(CJapaneseLineBreaker), Abc, DoubleByte},
        {GB2312_CHARSET, 0, true, typeid(CSimplifiedChineseLineBreaker), Placement, DoubleByte},
        {CHINESEBIG5_CHARSET, 0, true, typeid(CTraditionalChineseLineBreaker), Extent, DoubleByte},
        {ANSI_CHARSET, 4, true, typeid(CTraditionalChineseLineBreaker), Placement, DoubleByte},
        {HANGUL_CHARSET, 0, true, typeid(CKoreanLineBreaker), Placement, DoubleByte},
        {HEBREW_CHARSET, 0, true, typeid(CDefaultLineBreaker), Abc, RightToLeft},
        {HEBREW_CHARSET, 0, false, typeid(CDefaultLineBreaker), Extent, RightToLeft},
        {ARABIC_CHARSET, 0, true, typeid(CDefaultLineBreaker), Placement, RightToLeft},
        {THAI_CHARSET, 0, true, typeid(CDefaultLineBreaker), Placement, NoSpace},
        {ANSI_CHARSET, 8, true, typeid(CDefaultLineBreaker), Placement, NoSpace},
        {SHIFTJIS_CHARSET, 9, true, typeid(CDefaultLineBreaker), Abc, None},
    };
    for (const Case& c : cases) {
        CTextStyle::s_ntFamily = c.nt;
        CTextStyle style;
        style.charSet = c.charSet;
        style.languageOverride = c.languageOverride;
        style.height = -16;
        style.SelectFont(m_dc, Font(style));
        const CTextRenderer* r = style.renderer.get();
        const bool rendererMatches = (c.renderer == Abc && dynamic_cast<const CAbcTextRenderer*>(r)) ||
                                     (c.renderer == Placement && dynamic_cast<const CPlacementTextRenderer*>(r)) ||
                                     (c.renderer == Extent && dynamic_cast<const CExtentTextRenderer*>(r));
        EXPECT_TRUE(rendererMatches) << c.charSet << "/" << c.languageOverride;
        ASSERT_NE(style.breaker, nullptr);
        // typeid compares the exact class, where a dynamic_cast would also accept a class derived
        // from the expected one.
        EXPECT_EQ(typeid(*style.breaker), c.breaker) << c.charSet << "/" << c.languageOverride;
        EXPECT_EQ(style.doubleByte, c.flag == DoubleByte) << c.charSet;
        EXPECT_EQ(style.rightToLeft, c.flag == RightToLeft) << c.charSet;
        EXPECT_EQ(style.noSpace, c.flag == NoSpace) << c.charSet;
        // A double-byte table has one entry per 16-bit code, 256 * 256 = 65536, against 256 for
        // single bytes.
        if (c.renderer == Abc) {
            EXPECT_EQ(static_cast<const CAbcTextRenderer*>(r)->TableSize(), c.flag == DoubleByte ? 65536u : 256u);
        }
    }
}

TEST_F(TextStyleTest, LineEndsFollowTheNewlineMode)
{
    struct Case {
        int mode;
        const char* text;
        bool end;
    };
    // Only the start of the text counts. In mode 1 "\r\n" is no line end because its first byte is
    // \r, and mode 2 needs both bytes, so neither "\rx" nor a lone "\n" will do.
    const Case cases[] = {
        {0, "\r", true},   {0, "\n", false},  {1, "\n", true},  {1, "\r\n", false},
        {2, "\r\n", true}, {2, "\rx", false}, {2, "\n", false},
    };
    CTextStyle style;
    for (const Case& c : cases) {
        style.newlineMode = c.mode;
        EXPECT_EQ(style.IsLineEnd(c.text), c.end) << c.mode << " " << int(c.text[0]);
    }
    EXPECT_FALSE(style.IsLineEnd(nullptr));
}

TEST_F(TextStyleTest, JustificationIsSpreadOverTheSpaces)
{
    CTextStyle style;
    style.faceName = "Times New Roman";
    style.height = -20;
    style.SelectFont(m_dc, Font(style));
    auto* abc = dynamic_cast<CAbcTextRenderer*>(style.renderer.get());
    ASSERT_NE(abc, nullptr);
    std::vector<int> plain, justified;
    abc->Place("a b c", 5, 0, false, plain);
    abc->Place("a b c", 5, 7, false, justified);
    std::vector<int> added;
    for (int i = 0; i < 5; ++i)
        added.push_back(justified[i] - plain[i]);
    // 7 pixels over two spaces: 7 / 2 = 3 go to the first and the remaining 4 to the second, so no
    // pixel is lost to rounding.
    EXPECT_EQ(added, (std::vector<int>{0, 3, 0, 4, 0}));
}

TEST_F(TextStyleTest, TheThreeRenderersMeasureAndDrawAlike)
{
    CTextStyle style;
    style.faceName = "Times New Roman";
    style.height = -24;
    HFONT font = Font(style);
    style.SelectFont(m_dc, font);
    const char* text = "Hello, world";
    const int n = static_cast<int>(std::strlen(text));
    SIZE extent{};
    GetTextExtentPoint32A(m_dc, text, n, &extent);

    std::vector<std::unique_ptr<CTextRenderer>> renderers;
    renderers.push_back(std::make_unique<CAbcTextRenderer>(&style));
    renderers.push_back(std::make_unique<CPlacementTextRenderer>(&style));
    renderers.push_back(std::make_unique<CExtentTextRenderer>(&style));
    for (auto& renderer : renderers) {
        const char* name = typeid(*renderer).name();
        renderer->Init(m_dc);
        SIZE all{}, head{}, tail{}, untouched{-1, -1};
        // The last two arguments are the first character and the count; -1 measures to the end.
        // Below, 5 and 7 split the 12 characters into "Hello" and ", world".
        ASSERT_TRUE(renderer->Measure(m_dc, text, n, &all, 0, 0, -1));
        EXPECT_NEAR(all.cx, extent.cx, 3) << name;
        EXPECT_EQ(all.cy, style.lineHeight) << name;
        renderer->Measure(m_dc, text, n, &head, 0, 0, 5);
        renderer->Measure(m_dc, text, n, &tail, 0, 5, n - 5);
        EXPECT_NEAR(head.cx + tail.cx, all.cx, 3) << name;
        // A count of 0 leaves the SIZE as it was, so the -1 must still be there.
        renderer->Measure(m_dc, text, n, &untouched, 0, 0, 0);
        EXPECT_EQ(untouched.cx, -1) << name;

        // Justified: 10 pixels over the one space, counted when the space is among the
        // measured characters.
        SIZE wide{}, narrow{}, wideHead{};
        renderer->Measure(m_dc, text, n, &narrow, 0, 0, n);
        renderer->Measure(m_dc, text, n, &wide, 10, 0, n);
        // The space is character 6: the full measure includes it and grows by 10, while the first
        // 5 characters stay as wide as without justification.
        renderer->Measure(m_dc, text, n, &wideHead, 10, 0, 5);
        EXPECT_EQ(wide.cx, narrow.cx + 10) << name;
        EXPECT_EQ(wideHead.cx, head.cx) << name;

        PixelDC pixels(300, 60, 0);
        SelectObject(pixels.dc(), font);
        SetTextColor(pixels.dc(), RGB(255, 255, 255));
        // In opaque mode GDI would also fill the text's background, white by default, and those
        // pixels would count as drawn.
        SetBkMode(pixels.dc(), TRANSPARENT);
        ASSERT_TRUE(renderer->Draw(pixels.dc(), text, n, 10, 10, false, 0));
        const RECT box = pixels.changed(0);
        EXPECT_LT(box.left, box.right) << name;
        EXPECT_GE(box.left, 8) << name;
        EXPECT_LE(box.right, 10 + all.cx + 3) << name;
        EXPECT_GE(box.top, 10) << name;
        EXPECT_LE(box.bottom, 10 + style.lineHeight) << name;
    }
}

} // namespace
