// The text widgets' main road, headless, over the real core, display, fonts and script host
// with the program's widget registration: a hyperlink text built as CreateLinkTextItem
// builds it, lit and clicked with the mouse fed through SDL while the core steps frames; the
// interface's hint over a captioned area; and the core's message box with its text.

#include "ui/widgets/JpegItem.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/widgets/TxtItem.h"

#include "MainRoad.h"
#include "TextPixels.h"
#include "WidgetCore.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/MsgBox.h"
#include "core/ui/SprItemBase.h"
#include "support/JpegFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int ScreenWidth = 800;
constexpr int L = SDL_BUTTON_LEFT;

// The message box's background: the size of the sprite the game gives it, drawn in white.
class BoxBackground : public CSprItemBase {
public:
    bool Create(const char* name, const char* file, std::int32_t period, float x, float y, std::int32_t referenceWidth,
                std::int32_t referenceHeight, bool flag, std::int32_t flag2) override
    {
        (void)file, (void)period, (void)referenceWidth, (void)referenceHeight, (void)flag, (void)flag2;
        return Init(name, x, y, 0.5f, 0.3f);
    }
    // Sprites stand at their centre.
    void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) override
    {
        left = LONG(GetX() * 800.0f) - 200;
        top = LONG(GetY() * 600.0f) - 90;
        width = 400;
        height = 180;
    }
    void OnPaint() override
    {
        std::int32_t left = 0, top = 0, width = 0, height = 0;
        GetFrameRect(left, top, width, height);
        CCore::GetInstance()->DrawRect(nullptr, CClipRect(left, top, left + width - 1, top + height - 1), 0xFFFFFFFFu);
    }
};

CSprItemBase* NewBoxBackground() { return new BoxBackground; }

CClipRect OnScreen(const CLinkTextEntry& entry, LONG left, LONG top)
{
    return CClipRect(left + entry.left, top + entry.top, left + entry.right - 1, top + entry.bottom - 1);
}

class TextMainRoad : public MainRoad {
protected:
    TextMainRoad() : MainRoad({1, true}) {}
    void SetUp() override
    {
        MainRoad::SetUp();
        CCoreServices::Get().newSprItem = NewBoxBackground;
    }
};

} // namespace

TEST_F(TextMainRoad, AHyperlinkTextLightsBothPiecesOfALinkAndTakesItsClick)
{
    WidgetTestCore& core = *folder->widgetCore;
    // As CreateLinkTextItem: built, created, handed to the core.
    auto* links = new CLinkTextItem;
    ASSERT_TRUE(links->Create("Links", "Ouvrir @12[la grande carte des anciens royaumes] ou @7[fermer].", 0, 0.1f, 0.1f,
                              0.2f, -1.0f));
    links->SetNotifyItem(true, 1);
    links->SetScriptItem(folder->InterfaceScript());
    ASSERT_TRUE(core.CreateItem(links));
    core.owned.push_back(links);
    ASSERT_EQ(links->GetLinkCount(), 3u);
    const CLinkTextEntry& first = links->GetLink(0);
    const CLinkTextEntry& second = links->GetLink(1);
    const CLinkTextEntry& other = links->GetLink(2);
    ASSERT_EQ(first.card, 12);
    ASSERT_EQ(second.card, 12);
    ASSERT_GT(second.top, first.top);

    Step(700, 500, 0);
    std::vector<DWORD> pixels = ScreenPixels();
    for (const CLinkTextEntry* entry : {&first, &second, &other}) {
        EXPECT_GT(CountTint(pixels, ScreenWidth, OnScreen(*entry, 80, 60), 0x00FF00), 10);
        EXPECT_EQ(CountTint(pixels, ScreenWidth, OnScreen(*entry, 80, 60), 0xFFFFFF), 0);
    }
    EXPECT_GT(CountTint(pixels, ScreenWidth, CClipRect(80, 60, 79 + first.left, 60 + first.bottom), 0xFFFFFF), 10);

    // The mouse over the second piece lights both.
    const int x = 80 + (second.left + second.right) / 2;
    const int y = 60 + (second.top + second.bottom) / 2;
    Step(x, y, 0);
    pixels = ScreenPixels();
    for (const CLinkTextEntry* entry : {&first, &second}) {
        EXPECT_GT(CountTint(pixels, ScreenWidth, OnScreen(*entry, 80, 60), 0x63CCDF), 10);
        EXPECT_EQ(CountTint(pixels, ScreenWidth, OnScreen(*entry, 80, 60), 0x00FF00), 0);
    }
    EXPECT_GT(CountTint(pixels, ScreenWidth, OnScreen(other, 80, 60), 0x00FF00), 10);
    EXPECT_TRUE(folder->TakeActions().empty());

    // A picture under the same point, updated after the link text, never sees the click.
    folder->Store("Pic\\Under.jpg", FlatJpeg(32, 32, 255, 255, 255));
    auto* under = new CJpegItem;
    ASSERT_TRUE(under->Create("Under", "Pic\\Under.jpg", core.GetScreenSurface(), float(x - 8) / 800.0f,
                              float(y - 8) / 600.0f));
    under->SetNotifyItem(true, 1);
    under->SetScriptItem(folder->InterfaceScript());
    ASSERT_TRUE(core.CreateItem(under));
    core.owned.push_back(under);
    Step(x, y, L);
    EXPECT_EQ(folder->TakeActions(), (std::vector<std::string>{"Links|Goto|12", "Under|Focus|1"}));
    EXPECT_EQ(links->GetLink(0).state, CLinkTextEntry::Selected);
    Step(x, y, -L);
    EXPECT_TRUE(folder->TakeActions().empty());
    EXPECT_EQ(folder->Log().find("Erreur"), std::string::npos) << folder->Log();
}

TEST_F(TextMainRoad, ACaptionedAreaShowsItsHintBesideTheCursorAfterTheDelay)
{
    // No cursor sprite: the hint starts at the mouse itself.
    auto* area = new CLayoutArea("Zone", 0.4f, 0.4f, 0.2f, 0.2f, 0, CLayoutArea::NoText, false, false);
    area->SetText("Indice");
    auto* label = new CTxtItem;
    const std::uint32_t red = 0xFFFF0000u;
    ASSERT_TRUE(label->Create("Label", "Zone", 0, &red, 0.0f, 0.0f, 0, 0, -1.0f, -1.0f));
    area->SetItem(label);
    folder->ui->GetRoot()->AddChild(area, false);

    const CClipRect hint(330, 250, 400, 268);
    Step(330, 250, 0);
    Step(330, 250, 0, 0.6);
    EXPECT_EQ(CountTint(ScreenPixels(), ScreenWidth, hint, 0xFFFFFF), 0);
    EXPECT_FALSE(folder->ui->IsHintShown());
    Step(330, 250, 0, 0.6);
    ASSERT_TRUE(folder->ui->IsHintShown());
    const std::vector<DWORD> pixels = ScreenPixels();
    EXPECT_GT(CountTint(pixels, ScreenWidth, hint, 0xFFFFFF), 10);
    // The area's own text, in red, is its item's.
    EXPECT_GT(CountTint(pixels, ScreenWidth, CClipRect(320, 240, 479, 359), 0xFF0000), 10);
    auto* shown = dynamic_cast<CTxtItem*>(folder->ui->GetHintArea()->item);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetText(), "Indice");
}

TEST_F(TextMainRoad, TheCoresMessageBoxShowsItsTextWithTheShadowOnePixelRight)
{
    ASSERT_TRUE(folder->core->ShowMessageTBox(nullptr, "Bonjour le monde", false, false, CItem::NoScript));
    ASSERT_TRUE(folder->ui->IsMessageBoxOpen());
    Step(10, 10, 0);
    const std::vector<DWORD> shadowed = ScreenPixels();
    CLayoutArea* area = CMsgBox::GetArea()->FindByName("MsgBox_Txt");
    ASSERT_NE(area, nullptr);
    auto* text = dynamic_cast<CTxtItem*>(area->item);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "Bonjour le monde");
    text->SetShadow(false, 0);
    Step(10, 10, 0);
    const std::vector<DWORD> plain = ScreenPixels();

    // The box is 400 x 180 in the middle of the screen, white; the text black, centred in it.
    const CClipRect box(201, 211, 597, 387);
    EXPECT_GT(CountColour(plain, ScreenWidth, box, 0x000000), 10);
    EXPECT_EQ(CountColour(plain, ScreenWidth, CClipRect(201, 211, 280, 387), 0x000000), 0);
    // Where the text leaves the box white, the grey shadow shows the text of the pixel to its
    // left: black by a coverage over white, grey by the same coverage.
    int shadowPixels = 0;
    for (LONG y = box.top; y <= box.bottom; ++y)
        for (LONG x = box.left + 1; x <= box.right; ++x) {
            const std::size_t at = std::size_t(y) * ScreenWidth + std::size_t(x);
            if (plain[at] != 0xFFFFFF)
                continue;
            const DWORD coverage = 255 - (plain[at - 1] & 0xFF);
            const DWORD grey = (128 * coverage + 255 * (255 - coverage) + 127) / 255;
            ASSERT_EQ(shadowed[at], grey * 0x010101) << "pixel " << x << ", " << y;
            shadowPixels += coverage != 0 ? 1 : 0;
        }
    EXPECT_GT(shadowPixels, 20);
}
