// The text widget over the real core, software display and fonts (one Times New Roman of 16
// pixels): what Create measures and refuses, the frame, shadow and text it draws and where,
// its line count and paging, its text rectangle, and the texts it owns or borrows.

#include "ui/widgets/TxtItem.h"

#include "TextPixels.h"
#include "WidgetCore.h"

#include "display/text/FontManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int ScreenWidth = 800;
constexpr float Width = 800.0f;
constexpr float Height = 600.0f;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u;
// Three words that wrap one to a line in a box of 56 pixels.
constexpr const char* ThreeLines = "alpha beta gamma";
constexpr float ThreeLinesWidth = 56.0f / Width;

class TxtItemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.created) << folder.Log(); }

    CFontManager& Fonts() { return folder.core->GetFontManager(); }

    WidgetCore folder{{1, true}};
};

} // namespace

TEST_F(TxtItemTest, CreateLaysOutOnceAndMeasuresOnlyTheSizesBelowZero)
{
    const FontDC gdi(Fonts().GetFont(0));
    // The library's item rectangles end one past the text.
    const float line = float(gdi.Height() + 1) / Height;
    struct Case {
        const char* what;
        const char* text;
        float width, height;
        float expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"both open", "Bonjour", -0.5f, -1.0f, float(gdi.Width("Bonjour") + 1) / Width, line},
        {"width given, height open", ThreeLines, ThreeLinesWidth, -1.0f, ThreeLinesWidth, 3 * line},
        {"both given", "Bonjour", 0.25f, 0.1f, 0.25f, 0.1f},
        // A size of 0 lays out open but is not replaced.
        {"both zero", "Bonjour", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTxtItem item;
        const std::uint32_t colour = 0xFF102030u;
        // Top left: an open box reaches the screen's edges, and the alignment places the text in it.
        ASSERT_TRUE(item.Create("Label", c.text, 0, &colour, 0.25f, 0.5f, 3, 0, c.width, c.height));
        EXPECT_EQ(item.GetKind(), ItemText);
        EXPECT_EQ(item.GetName(), "Label");
        EXPECT_STREQ(item.GetText(), c.text);
        EXPECT_TRUE(item.OwnsText());
        EXPECT_NE(item.GetText(), c.text);
        EXPECT_EQ(item.GetColour(), colour);
        EXPECT_EQ(item.GetHorizontalAlignment(), 3u);
        EXPECT_EQ(item.GetVerticalAlignment(), 0u);
        EXPECT_EQ(item.GetFontManager(), &Fonts());
        EXPECT_EQ(item.GetX(), 0.25f);
        EXPECT_EQ(item.GetY(), 0.5f);
        EXPECT_FLOAT_EQ(item.GetWidth(), c.expectedWidth);
        EXPECT_FLOAT_EQ(item.GetHeight(), c.expectedHeight);
        EXPECT_EQ(item.GetLineCount(), -1);
        EXPECT_EQ(item.GetFirstLine(), 0);
        EXPECT_FALSE(item.HasShadow());
        EXPECT_EQ(item.GetShadowColour(), 0xFF000000u);
        EXPECT_EQ(item.GetTargetSurface(), folder.core->GetScreenSurface());
    }
    EXPECT_EQ(folder.TakeLog().find("Erreur ( CTxtItem"), std::string::npos);
}

TEST_F(TxtItemTest, AFailedCreateSaysWhyAndLeavesTheItemAsItWas)
{
    struct Case {
        const char* what;
        const char* text;
        std::uint8_t font;
        const char* line;
    };
    const Case cases[] = {
        {"no text", nullptr, 0, "Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !\n"},
        {"a font past the table", "Bonjour", 1, "Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTxtItem item;
        ASSERT_TRUE(item.Create("Before", "Avant", 0, &White, 0.1f, 0.1f, 0, 0, -1.0f, -1.0f));
        const float width = item.GetWidth();
        folder.TakeLog();
        EXPECT_FALSE(item.Create("After", c.text, c.font, &Red, 0.5f, 0.5f, 0, 0, -1.0f, -1.0f));
        EXPECT_NE(folder.TakeLog().find(c.line), std::string::npos);
        EXPECT_EQ(item.GetName(), "Before");
        EXPECT_STREQ(item.GetText(), "Avant");
        EXPECT_EQ(item.GetColour(), White);
        EXPECT_EQ(item.GetFont(), 0);
        EXPECT_EQ(item.GetX(), 0.1f);
        EXPECT_EQ(item.GetWidth(), width);
    }
}

TEST_F(TxtItemTest, TheFrameIsDrawnUnlessTheTextBeginsWithABlank)
{
    struct Case {
        const char* text;
        const char* shown;
        bool framed;
    };
    const Case cases[] = {{"Bonjour", "Bonjour", true}, {" Bonjour", " Bonjour", false}, {"", " ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTxtItem item;
        ASSERT_TRUE(item.Create("Framed", c.text, 0, &White, 0.25f, 0.25f, 0, 0, 0.25f, 0.1f));
        EXPECT_STREQ(item.GetText(), c.shown);
        item.SetFrame(true, 0xFF0000FFu);
        const std::vector<DWORD> pixels = PaintAlone({&item});
        // The box's bottom right, which the text does not reach.
        const CClipRect corner(380, 200, 385, 205);
        EXPECT_EQ(CountColour(pixels, ScreenWidth, corner, 0x0000FF), c.framed ? 36 : 0);
    }
}

TEST_F(TxtItemTest, TheShadowIsDrawnFirstOnePixelToTheRight)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Shadowed", "Ombre portee", 0, &White, 0.25f, 0.25f, 0, 0, -1.0f, -1.0f));
    const std::vector<DWORD> plain = PaintAlone({&item});
    const int white = CountColour(plain, ScreenWidth, CClipRect(0, 0, 799, 599), 0xFFFFFF);
    ASSERT_GT(white, 10);

    item.SetShadow(true, Red);
    const std::vector<DWORD> shadowed = PaintAlone({&item});
    // The text, over its shadow, keeps every one of its full pixels.
    EXPECT_EQ(CountColour(shadowed, ScreenWidth, CClipRect(0, 0, 799, 599), 0xFFFFFF), white);
    // Where the text leaves a pixel black, the shadow there is the text of the pixel to its left.
    for (std::size_t i = 1; i < plain.size(); ++i) {
        if (plain[i] == 0) {
            ASSERT_EQ(shadowed[i], plain[i - 1] & 0xFF0000) << "pixel " << i % 800 << ", " << i / 800;
        }
    }
}

TEST_F(TxtItemTest, AnotherTargetGetsTheTextAloneAtItsOrigin)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Aside", "Ailleurs", 0, &White, 0.5f, 0.5f, 2, 0, 0.25f, 0.05f));
    item.SetShadow(true, Red);
    item.SetFrame(true, 0xFF0000FFu);
    Tarnwel::CDirectDrawSurface target;
    Tarnwel::CDirectDrawSurface expected;
    ASSERT_TRUE(target.Create(200, 30, PF_X8R8G8B8, Tarnwel::DrawableSystemMemory));
    ASSERT_TRUE(expected.Create(200, 30, PF_X8R8G8B8, Tarnwel::DrawableSystemMemory));
    item.SetTargetSurface(&target);
    Tarnwel::CDirectDrawSurface::Clear(&target, CColor(0xFF808080));
    const std::vector<DWORD> screen = PaintAlone({&item});

    ASSERT_TRUE(Fonts().RenderText(&expected, "Ailleurs", 0, &White, 200, 30, 2, 0, false, nullptr));
    const std::vector<DWORD> drawn = SurfacePixels(target);
    EXPECT_EQ(drawn, SurfacePixels(expected));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0xFF0000u), 0);
    // Neither the text nor a frame reaches the screen.
    EXPECT_EQ(CheckScreen(screen, ScreenWidth, 0, 0, -1, -1, 0, 0), "");
}

TEST_F(TxtItemTest, LinesAreCountedAndPagedByFirstLine)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Pages", ThreeLines, 0, &White, 0.0f, 0.0f, 0, 0, ThreeLinesWidth, -1.0f));
    EXPECT_EQ(item.GetLineCount(), -1);
    EXPECT_EQ(item.CountLines(), 3);
    EXPECT_EQ(item.GetLineCount(), 3);
    ASSERT_EQ(item.GetLineList().GetCount(), 3u);
    const LONG line = FontDC(Fonts().GetFont(0)).Height();

    struct Case {
        int firstLine;
        LONG lines;
        const char* shown;
    };
    // Past the list, the text starts from its beginning again.
    const Case cases[] = {{0, 3, ThreeLines}, {1, 2, "beta gamma"}, {2, 1, "gamma"}, {3, 3, ThreeLines}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        item.SetFirstLine(c.firstLine);
        const CClipRect rect = item.GetTextRect();
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.Height(), c.lines * line + c.lines - 1);
        // What is shown from the top is the text from that line on.
        CTxtItem rest;
        ASSERT_TRUE(rest.Create("Rest", c.shown, 0, &White, 0.0f, 0.0f, 0, 0, ThreeLinesWidth, item.GetHeight()));
        EXPECT_EQ(rect, rest.GetTextRect());
    }
    // Paging does not change the count, which only CountLines takes, from the top.
    EXPECT_EQ(item.CountLines(), 3);
    EXPECT_EQ(item.GetLineCount(), 3);
}

TEST_F(TxtItemTest, TheMeasuresFollowTheText)
{
    const FontDC gdi(Fonts().GetFont(0));
    CTxtItem item;
    ASSERT_TRUE(item.Create("Measured", "Court", 0, &White, 0.1f, 0.1f, 0, 0, -1.0f, -1.0f));
    ASSERT_TRUE(item.SetText("Un texte plus long"));
    EXPECT_FLOAT_EQ(item.GetWidth(), float(gdi.Width("Court") + 1) / Width);
    ASSERT_TRUE(item.ReCalcLayout(false));
    EXPECT_FLOAT_EQ(item.GetWidth(), float(gdi.Width("Un texte plus long") + 1) / Width);
    EXPECT_FLOAT_EQ(item.GetHeight(), float(gdi.Height() + 1) / Height);

    ASSERT_TRUE(item.SetText(ThreeLines));
    item.SetSize(ThreeLinesWidth, 0.5f);
    item.ReCalcHeight(false);
    EXPECT_FLOAT_EQ(item.GetHeight(), float(3 * gdi.Height() + 2) / Height);
    EXPECT_FLOAT_EQ(item.GetWidth(), ThreeLinesWidth);

    // A font past the table cannot lay out: the size stays.
    item.SetFont(7);
    folder.TakeLog();
    EXPECT_FALSE(item.ReCalcLayout(false));
    EXPECT_NE(folder.TakeLog().find("Erreur ( CTxtItem \\ ReCalcLayout ) : Erreur calcule dimension texte !\n"),
              std::string::npos);
    EXPECT_FLOAT_EQ(item.GetWidth(), ThreeLinesWidth);
}

TEST_F(TxtItemTest, TheTextRectangleIsCutToTheTargetOnlyWhenItOverlapsIt)
{
    const FontDC gdi(Fonts().GetFont(0));
    Tarnwel::CDirectDrawSurface small;
    ASSERT_TRUE(small.Create(40, 10, PF_X8R8G8B8, Tarnwel::DrawableSystemMemory));
    struct Case {
        const char* what;
        std::uint32_t horizontal;
        CClipRect expected;
    };
    const LONG wide = gdi.Width("Un assez long texte");
    const Case cases[] = {
        {"over the surface", 0, CClipRect(0, 0, 39, 9)},
        // Right-aligned in a 400-pixel box, the text starts past the surface's last column.
        {"beside it", 1, CClipRect(400 - wide, 0, 399, gdi.Height() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTxtItem item;
        ASSERT_TRUE(item.Create("Cut", "Un assez long texte", 0, &White, 0.0f, 0.0f, c.horizontal, 0, 0.5f, 0.1f));
        item.SetTargetSurface(&small);
        EXPECT_EQ(item.GetTextRect(), c.expected);
    }
}

TEST_F(TxtItemTest, OwnedTextsAreCopiesAndBorrowedBuffersAreNeverFreed)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Texts", "Premier", 0, &White, 0.0f, 0.0f, 0, 0, -1.0f, -1.0f));
    char buffer[] = "Emprunte";
    ASSERT_TRUE(item.SetTextBuffer(buffer));
    EXPECT_EQ(item.GetText(), buffer);
    EXPECT_FALSE(item.OwnsText());
    // A buffer of the caller's stack: freeing it would stop the sanitizer.
    item.Reset();
    EXPECT_EQ(item.GetText(), buffer);
    EXPECT_STREQ(buffer, "Emprunte");
    ASSERT_TRUE(item.SetText("Possede"));
    item.Reset();
    EXPECT_EQ(item.GetText(), nullptr);

    ASSERT_TRUE(item.SetTextBuffer(buffer));
    ASSERT_TRUE(item.SetText("Copie"));
    EXPECT_STREQ(buffer, "Emprunte");
    EXPECT_TRUE(item.OwnsText());
    // Its own text, copied before the old copy goes.
    ASSERT_TRUE(item.SetText(item.GetText()));
    EXPECT_STREQ(item.GetText(), "Copie");
    for (const char* blank : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_TRUE(item.SetText(blank));
        EXPECT_STREQ(item.GetText(), " ");
        EXPECT_TRUE(item.OwnsText());
    }
    {
        CTxtItem borrowing;
        borrowing.SetTextBuffer(buffer);
    }
    EXPECT_STREQ(buffer, "Emprunte");
}
