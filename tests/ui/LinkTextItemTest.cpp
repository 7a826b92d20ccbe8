// The hyperlink text over the real core, software display and fonts: what a build makes of
// the markup and what a failed one keeps, the link states frame by frame under the mouse, the
// selection kept across a display reset, the level that scrolls the text, and the pixels of
// the plain text and of the pieces in their colours.

#include "ui/widgets/LinkTextItem.h"
#include "core/FrameInput.h"

#include "TextPixels.h"
#include "WidgetCore.h"

#include "display/input/Input.h"
#include "display/text/FontManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int ScreenWidth = 800;
// The item's top left in pixels, at (0.1, 0.1) of the 800 x 600 screen.
constexpr LONG Left = 80;
constexpr LONG Top = 60;
constexpr DWORD Green = 0x00FF00;
constexpr DWORD WhiteRgb = 0xFFFFFF;

const char* const TwoLinks = "Voir @12[la carte] et _7[le livre] ici.";
// At 160 pixels wide the first link breaks over lines.
const char* const BrokenLink = "Ouvrir @12[la grande carte des anciens royaumes] ou @7[fermer].";

using States = std::vector<std::uint32_t>;

States StatesOf(const CLinkTextItem& item)
{
    States states;
    for (std::size_t i = 0; i < item.GetLinkCount(); ++i)
        states.push_back(item.GetLink(i).state);
    return states;
}

// The piece's rectangle on the screen (inclusive) once the item is drawn at (Left, Top).
CClipRect OnScreen(const CLinkTextEntry& entry, LONG shift = 0)
{
    return CClipRect(Left + entry.left, Top + entry.top - shift, Left + entry.right - 1,
                     Top + entry.bottom - 1 - shift);
}

class LinkTextItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        // The card index comes with each action.
        folder.core->GetScriptManager().ExecuteString(
            "function INTERFACE.ActionNotify(name, action, object, number)\n"
            "  table.insert(Actions, name .. '|' .. action .. '|' .. number)\nend\n");
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }
    void TearDown() override { g_mouse = MouseBlock{}; }

    // A link text at (0.1, 0.1) that tells the interface's script.
    void Make(CLinkTextItem& item, const char* text, float width, float height)
    {
        ASSERT_TRUE(item.Create("Links", text, 0, 0.1f, 0.1f, width, height)) << folder.TakeLog();
        item.SetNotifyItem(true, 1);
        item.SetScriptItem(folder.InterfaceScript());
    }

    // One update of the item with the mouse at the point and the left button as given for
    // this frame and the one before.
    bool Update(CLinkTextItem& item, POINT point, bool down, bool wasDown)
    {
        g_mouse.x = point.x;
        g_mouse.y = point.y;
        CFrameInput::Get().Sample();
        folder.core->GetPreviousMouseButtons() = CMouseButtons{wasDown, false, false};
        folder.core->GetMouseButtons() = CMouseButtons{down, true, true};
        item.UpdateTime(0);
        const CMouseButtons after = folder.core->GetMouseButtons();
        return !after.left && !after.right && !after.middle;
    }

    static POINT Middle(const CLinkTextEntry& entry)
    {
        return POINT{Left + (entry.left + entry.right) / 2, Top + (entry.top + entry.bottom) / 2};
    }

    WidgetCore folder{{1, true}};
};

} // namespace

TEST_F(LinkTextItemTest, ABuildMakesThePlainTextTheTableAndTheSurface)
{
    CLinkTextItem item;
    EXPECT_EQ(item.GetKind(), ItemLinkText);
    EXPECT_EQ(item.GetTextColour(), 0xFFFFFFFFu);
    EXPECT_EQ(item.GetLinkColour(), 0xFF00FF00u);
    EXPECT_EQ(item.GetHoverColour(), 0xFF63CCDFu);
    EXPECT_EQ(item.GetInactiveColour(), 0xFF008000u);
    // 0.3333 of 800 pixels is snapped to 267.
    Make(item, TwoLinks, 0.3333f, 0.1f);
    EXPECT_EQ(item.GetSource(), TwoLinks);
    EXPECT_EQ(item.GetPlainText(), "Voir la carte et le livre ici.");
    EXPECT_FLOAT_EQ(item.GetWidth(), 267.0f / 800.0f);
    // The item is 60 pixels tall, more than the one line of text.
    EXPECT_EQ(item.GetTextHeight(), 60);
    EXPECT_TRUE(item.IsSurfaceMade());
    EXPECT_TRUE(item.IsRedrawDue());
    ASSERT_NE(item.GetSurface(), nullptr);
    EXPECT_EQ(item.GetSurface()->width, 267u);
    EXPECT_EQ(item.GetSurface()->height, 60u);
    EXPECT_EQ(item.GetSurface()->format, DWORD(PF_X8R8G8B8));
    ASSERT_NE(item.GetTextItem(), nullptr);
    EXPECT_EQ(item.GetTextItem()->GetName(), "Txt");
    EXPECT_EQ(item.GetTextItem()->GetTargetSurface(), item.GetSurface());
    EXPECT_STREQ(item.GetTextItem()->GetText(), "Voir la carte et le livre ici.");

    const FontDC gdi(folder.core->GetFontManager().GetFont(0));
    ASSERT_EQ(item.GetLinkCount(), 2u);
    struct Expected {
        const char* text;
        std::int32_t card;
        const char* before;
        std::uint32_t state;
    };
    const Expected expected[] = {{"la carte", 12, "Voir ", CLinkTextEntry::AtRest},
                                 {"le livre", 7, "Voir la carte et ", CLinkTextEntry::Inactive}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].text);
        const CLinkTextEntry& entry = item.GetLink(i);
        EXPECT_EQ(entry.text, expected[i].text);
        EXPECT_EQ(entry.card, expected[i].card);
        EXPECT_EQ(entry.state, expected[i].state);
        EXPECT_EQ(entry.restState, expected[i].state);
        EXPECT_EQ(entry.left, gdi.Width(expected[i].before));
        EXPECT_EQ(entry.right - entry.left, gdi.Width(expected[i].text));
        EXPECT_EQ(entry.top, 0);
        EXPECT_EQ(entry.bottom, gdi.Height());
    }
    EXPECT_EQ(folder.TakeLog().find("Erreur"), std::string::npos);
}

TEST_F(LinkTextItemTest, ABrokenLinkGivesNeighbourPiecesAndEveryLinkKeepsItsKind)
{
    CLinkTextItem item;
    // The inactive link has the card of the active one before it.
    Make(item, "Ouvrir @12[la grande carte des anciens royaumes] ou _12[sa legende] puis @5[la fin].", 0.2f, -1.0f);
    std::vector<std::int32_t> cards;
    States rest;
    for (std::size_t i = 0; i < item.GetLinkCount(); ++i) {
        cards.push_back(item.GetLink(i).card);
        rest.push_back(item.GetLink(i).restState);
    }
    ASSERT_GE(std::count(cards.begin(), cards.end(), 12), 3) << "the first link should break";
    ASSERT_EQ(cards.back(), 5);
    const auto firstInactive = std::find(rest.begin(), rest.end(), CLinkTextEntry::Inactive) - rest.begin();
    const auto lastInactive = rest.rend() - std::find(rest.rbegin(), rest.rend(), CLinkTextEntry::Inactive) - 1;
    ASSERT_GE(firstInactive, 2);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(i);
        const bool inactive = std::ptrdiff_t(i) >= firstInactive && std::ptrdiff_t(i) <= lastInactive;
        EXPECT_EQ(rest[i], inactive ? CLinkTextEntry::Inactive : CLinkTextEntry::AtRest);
        EXPECT_EQ(item.GetLink(i).card, inactive || std::ptrdiff_t(i) < firstInactive ? 12 : 5);
    }
    // The pieces of the first link go down the lines.
    EXPECT_GT(item.GetLink(1).top, item.GetLink(0).top);
    // An open height is the text's.
    EXPECT_GT(item.GetTextHeight(), 3 * FontDC(folder.core->GetFontManager().GetFont(0)).Height());
}

TEST_F(LinkTextItemTest, AFailedBuildSaysWhyAndKeepsWhatTheItemShowed)
{
    struct Case {
        const char* what;
        const char* markup;
        float width;
        const char* line;
    };
    const Case cases[] = {
        {"sixteen digits", "@1234567890123456[x]", 0.5f,
         "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !\n"},
        {"a card past 32 bits", "@000002147483648[x]", 0.5f,
         "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche hors limites !\n"},
        {"no text", nullptr, 0.5f, "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur objet texte !\n"},
        {"no width for the surface", "@3[x]", 0.0f,
         "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur surface !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLinkTextItem item;
        Make(item, TwoLinks, 0.5f, 0.1f);
        const Tarnwel::CDirectDrawSurface* surface = item.GetSurface();
        const CTxtItem* text = item.GetTextItem();
        item.SetSize(c.width, item.GetHeight());
        folder.TakeLog();
        EXPECT_FALSE(item.BuildTextLink(c.markup, 3, 0));
        EXPECT_NE(folder.TakeLog().find(c.line), std::string::npos);
        EXPECT_EQ(item.GetSource(), TwoLinks);
        EXPECT_EQ(item.GetLinkCount(), 2u);
        EXPECT_EQ(item.GetSurface(), surface);
        EXPECT_EQ(item.GetTextItem(), text);
        EXPECT_TRUE(item.IsSurfaceMade());
    }

    // A font past the table: the text item refuses it, and Create fails.
    CLinkTextItem item;
    folder.TakeLog();
    EXPECT_FALSE(item.Create("Links", TwoLinks, 1, 0.1f, 0.1f, 0.5f, 0.1f));
    const std::string log = folder.TakeLog();
    EXPECT_NE(log.find("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !\n"), std::string::npos);
    EXPECT_NE(log.find("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur objet texte !\n"),
              std::string::npos);
    EXPECT_EQ(item.GetLinkCount(), 0u);
    EXPECT_FALSE(item.IsSurfaceMade());
    item.OnPaint();
}

TEST_F(LinkTextItemTest, TheMouseLightsSelectsAndClicksLinksFrameByFrame)
{
    enum Where { Away, FirstPiece, SecondPiece, Other };
    struct Frame {
        const char* what;
        Where where;
        bool down, wasDown;
        std::uint32_t broken, other; // the states of the broken link's pieces and of the other
        std::vector<std::string> heard;
    };
    const Frame withoutKeeping[] = {
        {"away", Away, false, false, 1, 1, {}},
        {"over the second piece", SecondPiece, false, false, 2, 1, {}},
        {"pressed", SecondPiece, true, false, 3, 1, {"Links|Goto|12"}},
        {"held", SecondPiece, true, true, 2, 1, {}},
        {"released", SecondPiece, false, true, 2, 1, {}},
        {"over the first piece", FirstPiece, false, false, 2, 1, {}},
        {"left", Away, false, false, 1, 1, {}},
        {"pressed away", Away, true, false, 1, 1, {}},
        {"the other pressed", Other, true, false, 1, 3, {"Links|Goto|7"}},
        {"the other held", Other, true, true, 1, 2, {}},
    };
    const Frame keeping[] = {
        {"the first piece pressed", FirstPiece, true, false, 3, 1, {"Links|Goto|12"}},
        {"held", FirstPiece, true, true, 3, 1, {}},
        {"left", Away, false, false, 3, 1, {}},
        {"over the other", Other, false, false, 3, 2, {}},
        {"the other pressed", Other, true, false, 1, 3, {"Links|Goto|7"}},
        {"left again", Away, false, false, 1, 3, {}},
        {"over the second piece", SecondPiece, false, false, 2, 3, {}},
        {"the selected one pressed again", Other, true, false, 1, 3, {"Links|Goto|7"}},
    };
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping the selection" : "without keeping it");
        CLinkTextItem item;
        Make(item, BrokenLink, 0.2f, -1.0f);
        item.SetMemoSelection(keep);
        ASSERT_EQ(item.GetLinkCount(), 3u);
        ASSERT_EQ(item.GetLink(0).card, 12);
        ASSERT_EQ(item.GetLink(1).card, 12);
        ASSERT_EQ(item.GetLink(2).card, 7);
        const POINT points[] = {{790, 590}, Middle(item.GetLink(0)), Middle(item.GetLink(1)), Middle(item.GetLink(2))};
        folder.TakeActions();
        for (const Frame& frame : keep ? std::span<const Frame>(keeping) : std::span<const Frame>(withoutKeeping)) {
            SCOPED_TRACE(frame.what);
            const bool taken = Update(item, points[frame.where], frame.down, frame.wasDown);
            EXPECT_EQ(StatesOf(item), (States{frame.broken, frame.broken, frame.other}));
            EXPECT_EQ(folder.TakeActions(), frame.heard);
            // Only a click on a link is taken from the other items.
            EXPECT_EQ(taken, !frame.heard.empty());
        }
    }
}

TEST_F(LinkTextItemTest, TheMouseIsIgnoredWithoutCursorWhileDisabledOrHidden)
{
    CLinkTextItem item;
    Make(item, BrokenLink, 0.2f, -1.0f);
    const POINT over = Middle(item.GetLink(2));
    const std::vector<std::pair<const char*, void (*)(CCore&, CLinkTextItem&, bool)>> switches = {
        {"cursor", [](CCore& core, CLinkTextItem&, bool on) { core.GetCursorState().SetShown(on); }},
        {"enabled", [](CCore&, CLinkTextItem& link, bool on) { link.SetEnabled(on); }},
        {"visible", [](CCore&, CLinkTextItem& link, bool on) { link.SetVisible(on); }},
    };
    for (const auto& [what, set] : switches) {
        SCOPED_TRACE(what);
        set(*folder.core, item, false);
        EXPECT_FALSE(Update(item, over, true, false));
        EXPECT_EQ(StatesOf(item), (States{1, 1, 1}));
        set(*folder.core, item, true);
    }
    EXPECT_TRUE(folder.TakeActions().empty());
}

TEST_F(LinkTextItemTest, ADisplayResetKeepsTheSelectionOnlyWhenAskedAndANewTextDropsIt)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CLinkTextItem item;
        Make(item, BrokenLink, 0.2f, -1.0f);
        item.SetMemoSelection(keep);
        Update(item, Middle(item.GetLink(1)), true, false);
        ASSERT_EQ(StatesOf(item), (States{3, 3, 1}));

        item.Release();
        EXPECT_FALSE(item.IsSurfaceMade());
        item.OnPaint();
        item.Refresh();
        EXPECT_TRUE(item.IsSurfaceMade());
        EXPECT_TRUE(item.IsRedrawDue());
        EXPECT_EQ(StatesOf(item), keep ? (States{3, 3, 1}) : (States{1, 1, 1}));

        ASSERT_TRUE(item.SetLinkTxt(BrokenLink, 3, 0));
        EXPECT_EQ(StatesOf(item), (States{1, 1, 1}));
    }
}

TEST_F(LinkTextItemTest, ThePlainTextShowsWithItsLinksInTheirColours)
{
    CLinkTextItem item;
    Make(item, TwoLinks, 0.5f, 0.1f);
    const std::vector<DWORD> screen = PaintAlone({&item});
    EXPECT_FALSE(item.IsRedrawDue());
    const CLinkTextEntry& link = item.GetLink(0);
    const CLinkTextEntry& inactive = item.GetLink(1);

    // In the surface the link passages are blank: only the plain text around them is there.
    const std::vector<DWORD> surface = SurfacePixels(*item.GetSurface());
    const auto width = int(item.GetSurface()->width);
    for (const CLinkTextEntry* entry : {&link, &inactive})
        EXPECT_EQ(
            CountColour(surface, width, CClipRect(entry->left, entry->top, entry->right - 1, entry->bottom - 1), 0),
            (entry->right - entry->left) * (entry->bottom - entry->top));
    EXPECT_GT(CountTint(surface, width, CClipRect(0, 0, link.left - 1, 20), WhiteRgb), 10);

    // On the screen each piece is in its colour, and the plain text around it in white.
    const CClipRect whole(0, 0, 799, 599);
    const CClipRect before(Left, Top, Left + link.left - 1, Top + 20);
    // Both greens are one hue: the link's is the bright one.
    for (const CLinkTextEntry* entry : {&link, &inactive}) {
        SCOPED_TRACE(entry->text);
        EXPECT_GT(CountTint(screen, ScreenWidth, OnScreen(*entry), Green), 10);
        EXPECT_EQ(CountTint(screen, ScreenWidth, OnScreen(*entry), WhiteRgb), 0);
    }
    EXPECT_GT(Brightest(screen, ScreenWidth, OnScreen(link)), 0xA0u);
    EXPECT_LE(Brightest(screen, ScreenWidth, OnScreen(inactive)), 0x80u);
    EXPECT_EQ(CountTint(screen, ScreenWidth, whole, Green),
              CountTint(screen, ScreenWidth, Grown(OnScreen(link)), Green) +
                  CountTint(screen, ScreenWidth, Grown(OnScreen(inactive)), Green));
    EXPECT_GT(CountTint(screen, ScreenWidth, before, WhiteRgb), 10);

    // Hovered: the hover colour; new colours: the plain text is rendered again in its own.
    Update(item, Middle(link), false, false);
    EXPECT_GT(CountTint(PaintAlone({&item}), ScreenWidth, OnScreen(link), 0x63CCDF), 10);
    const std::uint32_t yellow = 0xFFFFFF00u;
    const std::uint32_t blue = 0xFF0000FFu;
    item.SetColor(&yellow, &blue, &blue, 0xFF00FFFFu);
    EXPECT_TRUE(item.IsRedrawDue());
    const std::vector<DWORD> recoloured = PaintAlone({&item});
    EXPECT_GT(CountTint(recoloured, ScreenWidth, before, 0xFFFF00), 10);
    EXPECT_EQ(CountTint(recoloured, ScreenWidth, whole, WhiteRgb), 0);
    EXPECT_GT(CountTint(recoloured, ScreenWidth, OnScreen(link), 0x0000FF), 10);
    EXPECT_GT(CountTint(recoloured, ScreenWidth, OnScreen(inactive), 0x00FFFF), 10);

    // With the shadow each piece is drawn first a pixel right and a pixel lower: the shadow
    // shows only below and right of the pieces.
    item.SetShadow(true, 0xFFFF0000u);
    const std::vector<DWORD> shadowed = PaintAlone({&item});
    const auto shadowOf = [](const CClipRect& rect) {
        return CClipRect(rect.left + 1, rect.top + 1, rect.right + 2, rect.bottom + 2);
    };
    const int red = CountTint(shadowed, ScreenWidth, whole, 0xFF0000);
    EXPECT_GT(CountTint(shadowed, ScreenWidth, shadowOf(OnScreen(inactive)), 0xFF0000), 5);
    EXPECT_EQ(red, CountTint(shadowed, ScreenWidth, shadowOf(OnScreen(link)), 0xFF0000) +
                       CountTint(shadowed, ScreenWidth, shadowOf(OnScreen(inactive)), 0xFF0000));
}

TEST_F(LinkTextItemTest, TheLevelScrollsTheTextInsideItsBoxAndOnlyTheLinksShownThereAreHit)
{
    // Six lines or so in an item 30 pixels tall; the last link is near the bottom, out of the
    // box until the level brings it in.
    const char* const tall = "Il fallait partir avant la nuit, traverser la lande et le bois, puis longer la riviere "
                             "jusqu'au vieux moulin ou la @9[carte] attendait.";
    constexpr LONG BoxHeight = 30;
    struct Case {
        float level;
        bool linkShown;
    };
    for (const Case c : {Case{0.0f, false}, Case{50.0f, false}, Case{100.0f, true}}) {
        SCOPED_TRACE(c.level);
        CLinkTextItem item;
        Make(item, tall, 0.2f, 0.05f);
        ASSERT_GT(item.GetTextHeight(), 60);
        ASSERT_EQ(item.GetLinkCount(), 1u);
        item.SetLevel(c.level);
        const auto shift = std::int32_t(float(item.GetTextHeight() - BoxHeight) * c.level * 0.01f);
        EXPECT_EQ(item.GetLevelOffset(), shift);

        // The text's rows in the box, and nothing above or below it.
        const CLinkTextEntry& link = item.GetLink(0);
        const std::vector<DWORD> screen = PaintAlone({&item});
        const CClipRect box(Left, Top, Left + 159, Top + BoxHeight - 1);
        EXPECT_GT(CountTint(screen, ScreenWidth, box, WhiteRgb), 10);
        EXPECT_EQ(Brightest(screen, ScreenWidth, CClipRect(0, 0, 799, Top - 1)), 0u);
        EXPECT_EQ(Brightest(screen, ScreenWidth, CClipRect(0, Top + BoxHeight, 799, 599)), 0u);
        EXPECT_EQ(CountTint(screen, ScreenWidth, CClipRect(0, 0, 799, 599), Green) > 10, c.linkShown);

        // The mouse finds the link where it is drawn, and only there.
        POINT drawn = Middle(link);
        drawn.y -= shift;
        Update(item, drawn, true, false);
        EXPECT_EQ(item.GetLink(0).state, c.linkShown ? CLinkTextEntry::Selected : CLinkTextEntry::AtRest);
        EXPECT_EQ(folder.TakeActions(),
                  c.linkShown ? std::vector<std::string>{"Links|Goto|9"} : std::vector<std::string>{});
    }
}

TEST(LinkTextItemScreens, TheSurfaceTakesTheTextureFormatWhereTheTextTilesCanReadIt)
{
    struct Case {
        const char* what;
        Screen screen;
        DWORD surfaceFormat;
    };
    // The text tiles read 32-bit pixels: a 16-bit texture format gives way to x8r8g8b8.
    const Case cases[] = {
        {"16-bit software", {1, false}, PF_X8R8G8B8},
        {"32-bit hardware", {1, true, true}, PF_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created) << folder.Log();
        CLinkTextItem item;
        ASSERT_TRUE(item.Create("Links", TwoLinks, 0, 0.1f, 0.1f, 0.5f, 0.1f)) << folder.TakeLog();
        ASSERT_NE(item.GetSurface(), nullptr);
        EXPECT_EQ(item.GetSurface()->format, c.surfaceFormat);
        const std::vector<DWORD> screen = PaintAlone({&item});
        const CLinkTextEntry& link = item.GetLink(0);
        // Something of the plain text before the link, and of the link, reaches the screen.
        const CClipRect before(Left, Top, Left + link.left - 1, Top + link.bottom - 1);
        const auto lit = [&](const CClipRect& rect) {
            return (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1) -
                   CountColour(screen, ScreenWidth, rect, 0);
        };
        EXPECT_GT(lit(before), 10);
        EXPECT_GT(lit(OnScreen(link)), 10);
        EXPECT_EQ(lit(CClipRect(0, 0, 799, Top - 2)), 0);
    }
}
