// The sprite widgets' and buttons' main road, headless, over the real core, display, fonts and
// script host with the program's widget registration and sprites written by the sprite
// writer: the cursor drawn at the mouse and animated, the core's message box with its
// background and buttons answering the mouse, a sprite widget telling its script, and a toggle
// button with its tooltip; the mouse fed through SDL while the core steps frames.

#include "ui/widgets/ButtonItem.h"
#include "core/FrameInput.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"

#include "HeardScript.h"
#include "MainRoad.h"
#include "SprFixture.h"
#include "TextPixels.h"

#include "ui/ScreenFraction.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

constexpr int ScreenWidth = 1024;
constexpr int L = SDL_BUTTON_LEFT;

// Four images of 8 x 8 pixels, the first at the widget's position.
std::vector<SprConv::SpriteFrame> Cursor(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return {FlatImage(8, 8, a), FlatImage(8, 8, b), FlatImage(8, 8, c), FlatImage(8, 8, d)};
}

// Four looks of a button, w x h pixels centred on the position, as the game's sprites are.
std::vector<SprConv::SpriteFrame> Looks(int w, int h, std::uint32_t normal, std::uint32_t over)
{
    return {FlatImage(w, h, normal, -w / 2, -h / 2), FlatImage(w, h, over, -w / 2, -h / 2),
            FlatImage(w, h, SprBlue, -w / 2, -h / 2), FlatImage(w, h, 0xFFFFFF00, -w / 2, -h / 2)};
}

// The pixel rectangle of an image of w x h pixels centred on the widget's position.
CClipRect CentredImage(CItem& sprite, int w, int h)
{
    const LONG x = RoundedPixels(sprite.GetX(), ScreenWidth);
    const LONG y = RoundedPixels(sprite.GetY(), 768);
    return CClipRect(x - w / 2, y - h / 2, x + w / 2 - 1, y + h / 2 - 1);
}

// As the game does once its core is made: the main interface takes the screen's size, and
// with it the camera by which the hardware road places sprites.
void GiveTheInterfaceTheScreensSize(WidgetCore& folder)
{
    folder.ui->SetScreenSize(int(folder.core->GetScreenWidth()), int(folder.core->GetScreenHeight()));
}

int Area(const CClipRect& rect) { return int((rect.right - rect.left + 1) * (rect.bottom - rect.top + 1)); }

class SpriteMainRoad : public MainRoad {
protected:
    SpriteMainRoad() : MainRoad({2, true}) {}

    CCore& Core() { return *folder->core; }
    // Hands a widget to the core, which then owns it, and has the frame update and paint it.
    void Own(CItem* item)
    {
        ASSERT_TRUE(Core().CreateItem(item));
        folder->widgetCore->owned.push_back(item);
    }
};

} // namespace

TEST_F(SpriteMainRoad, TheCursorIsDrawnAtTheMouseStepsItsImagesAndRestartsWhenItComesBack)
{
    StoreSprite(*folder, "spr\\Arrow.spr", Cursor(SprRed, SprGreen, SprBlue, 0xFFFFFFFF));
    StoreSprite(*folder, "spr\\Hand.spr", Cursor(0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080));
    ASSERT_TRUE(Core().Cursor(CCore::DefaultCursor, "spr\\Arrow.spr"));
    ASSERT_TRUE(Core().Cursor(9, "spr\\Hand.spr"));
    auto* arrow = dynamic_cast<CSprItem*>(Core().GetCursorEntry(CCore::DefaultCursor)->item);
    auto* hand = dynamic_cast<CSprItem*>(Core().GetCursorEntry(9)->item);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(arrow->GetFramePeriod(), 66);
    Core().SetClampCursor(true);
    const auto colourAt = [](int x, int y) { return ScreenPixels()[std::size_t(y) * ScreenWidth + std::size_t(x)]; };

    // Its first update starts the period; every 66 ms of game time it shows the next image.
    struct Frame {
        double seconds;
        DWORD colour;
    };
    const Frame frames[] = {{0.02, 0xFF0000}, {0.05, 0xFF0000},  {0.02, 0x00FF00},
                            {0.03, 0x00FF00}, {0.066, 0x0000FF}, {0.132, 0xFF0000}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.seconds);
        Step(300, 200, 0, f.seconds);
        EXPECT_EQ(CheckScreen(ScreenPixels(), ScreenWidth, 300, 200, 307, 207, f.colour, colourAt(400, 400)), "");
    }
    // The hand becomes current and runs to its third image; when it comes back after the
    // arrow, it starts again from its first image, the period afresh.
    ASSERT_TRUE(Core().SetCurCursor(9));
    Step(300, 200, 0);
    Step(300, 200, 0, 0.14);
    EXPECT_EQ(hand->GetCurFrame(), 2);
    ASSERT_TRUE(Core().SetCurCursor(CCore::DefaultCursor));
    Step(300, 200, 0);
    ASSERT_TRUE(Core().SetCurCursor(9));
    Step(310, 210, 0);
    EXPECT_EQ(hand->GetCurFrame(), 0);
    EXPECT_EQ(hand->GetFrameTime(), 66);
    EXPECT_EQ(colourAt(312, 212), 0xFFFF00u);
    EXPECT_EQ(folder->Log().find("Erreur"), std::string::npos) << folder->Log();
}

TEST_F(SpriteMainRoad, TheMessageBoxDrawsItsSpritesAndItsButtonsAnswerTheMouseAndTakeTheClick)
{
    StoreSprite(*folder, "spr\\Box.spr", {FlatImage(400, 180, 0xFF808080, -200, -90)});
    StoreSprite(*folder, "spr\\Yes.spr", Looks(96, 32, SprRed, SprGreen));
    StoreSprite(*folder, "spr\\No.spr", Looks(96, 32, 0xFF800000, 0xFF008000));
    CMsgBox::SetBackground("spr\\Box.spr");
    CMsgBox::SetButton(CMsgBox::SettingD, "spr\\Yes.spr", 1);
    CMsgBox::SetButton(CMsgBox::SettingC, "spr\\No.spr", 1);
    ASSERT_TRUE(Core().ShowMessageTBox(nullptr, "Sauver ?", true, true, folder->InterfaceScript()));
    ASSERT_TRUE(folder->ui->IsMessageBoxOpen());
    auto* yes = dynamic_cast<CButtonItem*>(CMsgBox::GetButtonItem(0));
    auto* no = dynamic_cast<CButtonItem*>(CMsgBox::GetButtonItem(1));
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);

    // A sprite widget with a script under the second button, updated after the box.
    auto* under = new CSprItem;
    ASSERT_TRUE(under->Create("Under", "spr\\Yes.spr", 0, 0.0f, 0.0f, 1024, 768, true, 0));
    under->SetVisible(false);
    under->SetScriptItem(LoadHeardScript(*folder));
    under->SetNotifyItem(true, 0);
    Own(under);

    Step(10, 10, 0);
    const std::vector<DWORD> shown = ScreenPixels();
    // The background in the middle of the screen, the buttons on it in their normal looks.
    const CClipRect box(312, 294, 711, 473);
    EXPECT_GT(CountColour(shown, ScreenWidth, box, 0x808080), Area(box) / 2);
    const CClipRect yesImage = CentredImage(*yes->GetSprite(), 96, 32);
    const CClipRect noImage = CentredImage(*no->GetSprite(), 96, 32);
    EXPECT_GT(CountColour(shown, ScreenWidth, yesImage, 0xFF0000), Area(yesImage) / 2);
    EXPECT_GT(CountColour(shown, ScreenWidth, noImage, 0x800000), Area(noImage) / 2);
    EXPECT_TRUE(folder->TakeActions().empty());

    // Over the first button: its hover image and "Focus".
    const int yesX = int(yesImage.left) + 58;
    const int yesY = int(yesImage.top) + 21;
    Step(yesX, yesY, 0);
    EXPECT_GT(CountColour(ScreenPixels(), ScreenWidth, yesImage, 0x00FF00), Area(yesImage) / 2);
    EXPECT_EQ(folder->TakeActions(), (Strings{"MsgBox_Button1|Focus|1"}));

    // Onto the second one and pressed at once: the first loses the focus, the second sends
    // "Clic" then "Focus", shows its pressed image, and the widget under it sees no click.
    const int noX = int(noImage.left) + 58;
    const int noY = int(noImage.top) + 21;
    under->SetPosition(float(noX - 4) / 1024.0f, float(noY - 4) / 768.0f);
    under->SetVisible(true);
    Step(noX, noY, L);
    EXPECT_EQ(folder->TakeActions(),
              (Strings{"MsgBox_Button1|Focus|0", "MsgBox_Button2|Clic|0", "MsgBox_Button2|Focus|1"}));
    EXPECT_EQ(TakeHeard(Core().GetScriptManager()), (Strings{"Under 1 0"}));
    // Held, the pressed image; let go, the hover image again.
    under->SetVisible(false);
    Step(noX, noY, 0);
    EXPECT_GT(CountColour(ScreenPixels(), ScreenWidth, noImage, 0xFFFF00), Area(noImage) / 2);
    Step(noX, noY, -L);
    EXPECT_GT(CountColour(ScreenPixels(), ScreenWidth, noImage, 0x008000), Area(noImage) / 2);
    EXPECT_TRUE(folder->TakeActions().empty());
    EXPECT_EQ(folder->Log().find("Erreur"), std::string::npos) << folder->Log();
}

TEST_F(SpriteMainRoad, ASpriteWidgetTellsItsScriptWhileHoveredOnThePressAndOnceOnLeaving)
{
    StoreSprite(*folder, "spr\\Arrow.spr", Cursor(SprRed, SprGreen, SprBlue, 0xFFFFFFFF));
    // As CreateSprItem: the main interface's design size as the reference.
    auto* item = new CSprItem;
    ASSERT_TRUE(item->Create("Widget", "spr\\Arrow.spr", 100, 0.5f, 0.5f, 1024, 768, true, 0));
    item->SetScriptItem(LoadHeardScript(*folder));
    item->SetNotifyItem(true, 0);
    Own(item);
    Step(100, 100, 0);
    struct Frame {
        int x, button;
        Strings heard;
    };
    const Frame frames[] = {
        {514, 0, {"Widget 1 0"}},
        {515, 0, {"Widget 1 0"}},
        {515, L, {"Widget 1 1"}},
        {515, 0, {"Widget 1 0"}},
        {515, -L, {"Widget 1 0"}},
        {100, 0, {"Widget 0 0"}},
        {101, 0, {}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        Step(f.x, 386, f.button);
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), f.heard);
    }
    // Drawn at its place, in one of its images' colours.
    const std::vector<DWORD> pixels = ScreenPixels();
    const DWORD shown = pixels[384 * ScreenWidth + 512];
    EXPECT_TRUE(shown == 0xFF0000 || shown == 0x00FF00 || shown == 0x0000FF || shown == 0xFFFFFF) << shown;
    EXPECT_EQ(CheckScreen(pixels, ScreenWidth, 512, 384, 519, 391, shown, pixels[0]), "");
}

TEST_F(SpriteMainRoad, AToggleButtonLatchesOnAClickAndShowsItsTooltipWhileHovered)
{
    StoreSprite(*folder, "spr\\Toggle.spr", Looks(64, 32, SprRed, SprGreen));
    auto* button = new CButtonItem2;
    ASSERT_TRUE(button->Create("Toggle", 0.5f, 0.5f, "spr\\Toggle.spr", "Oui", 0, -1.0f, CButtonItem2::SideBelow, 0,
                               0.01f, false, false, true));
    button->SetToggle(CButtonItem2::Toggle);
    ASSERT_TRUE(button->AddTips("Aide"));
    button->SetScriptItem(folder->InterfaceScript());
    button->SetNotifyItem(true, 0);
    Own(button);
    const CClipRect image = CentredImage(*button->GetSprite(), 64, 32);
    // The tooltip stands over the sprite's top edge, drawn a little higher: above the image.
    const CClipRect aboveImage(image.left - 40, image.top - 40, image.right + 40, image.top - 1);
    struct Frame {
        int x, button;
        Strings heard;
        DWORD colour;
        bool tooltip;
    };
    const Frame frames[] = {
        {100, 0, {}, 0xFF0000, false},
        {512, 0, {"Toggle|Focus|1"}, 0x00FF00, true},
        {513, L, {"Toggle|Clic|0"}, 0xFFFF00, false},
        {513, -L, {}, 0xFFFF00, true},
        {100, 0, {"Toggle|Focus|0"}, 0xFFFF00, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        Step(f.x, 384, f.button);
        const std::vector<DWORD> pixels = ScreenPixels();
        EXPECT_EQ(folder->TakeActions(), f.heard);
        EXPECT_GT(CountColour(pixels, ScreenWidth, image, f.colour), Area(image) / 2);
        EXPECT_EQ(CountTint(pixels, ScreenWidth, aboveImage, 0xFFFFFF) > 10, f.tooltip);
    }
    EXPECT_TRUE(button->IsLatched());
    // Its owner clears the latch: the normal image again.
    button->SetLatched(false);
    Step(100, 100, 0);
    EXPECT_GT(CountColour(ScreenPixels(), ScreenWidth, image, 0xFF0000), Area(image) / 2);
}

// On every screen the cursor lands whole where the mouse is, in the back buffer's own format: a
// window's back buffer has the desktop's depth whatever the screen option asks for, and a
// sprite drawn in the option's depth would land at half its size and place, twice.
TEST(CursorOnEveryScreen, TheCursorIsDrawnWholeAtTheMouseInTheBackBuffersFormat)
{
    const Screen screens[] = {
        {2, false},
        {2, true},
        {2, false, false, true},
        {2, true, false, true},
        {1, false, false, true},
        {2, false, true},
        {2, false, true, true},
        {1, false, true},
        {1, true, true},
        {1, false, true, true},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(testing::Message() << "resolution " << screen.resolution << (screen.bits32 ? " 32" : " 16")
                                        << (screen.hardware ? " hardware" : " software")
                                        << (screen.windowed ? " window" : " full screen"));
        WidgetCore folder(screen);
        ASSERT_TRUE(folder.created) << folder.Log();
        GiveTheInterfaceTheScreensSize(folder);
        RegisterWidgetServices(CCoreServices::Get());
        StoreSprite(folder, "spr\\Arrow.spr", Cursor(SprRed, SprGreen, SprBlue, 0xFFFFFFFF));
        ASSERT_TRUE(folder.core->Cursor(CCore::DefaultCursor, "spr\\Arrow.spr"));
        const int width = int(folder.core->GetScreenWidth());
        StepWithMouse(*folder.core, 300, 200, 0);
        const std::vector<DWORD> pixels = ScreenPixels();
        ASSERT_EQ(pixels.size(), std::size_t(width) * folder.core->GetScreenHeight());
        const bool wide = folder.core->GetBackBuffer()->format != PF_R5G6B5;
        EXPECT_EQ(wide, screen.bits32 || screen.windowed);
        EXPECT_EQ(CheckScreen(pixels, width, 300, 200, 307, 207, wide ? 0xFF0000 : 0xF800, pixels[0]), "");
        EXPECT_EQ(folder.Log().find("Erreur"), std::string::npos) << folder.Log();
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }
}

// A sprite widget laid out in screen pixels at 800 x 600 lands on the same pixels in both
// roads: centred on its place, wide enough for the hardware road's tiles.
TEST(SpriteOnBothRoads, AScreenLaidOutSpriteLandsWhereTheSoftwareRoadDrawsIt)
{
    std::vector<std::vector<DWORD>> drawn;
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        WidgetCore folder({1, true, hardware});
        ASSERT_TRUE(folder.created) << folder.Log();
        GiveTheInterfaceTheScreensSize(folder);
        RegisterWidgetServices(CCoreServices::Get());
        StoreSprite(folder, "spr\\Wide.spr", {FlatImage(200, 90, SprRed, -100, -45)});
        auto* item = new CSprItem;
        ASSERT_TRUE(item->Create("Wide", "spr\\Wide.spr", 0, 0.25f, 0.5f, 800, 600, true, 0));
        ASSERT_TRUE(folder.core->CreateItem(item));
        folder.widgetCore->owned.push_back(item);
        StepWithMouse(*folder.core, 700, 550, 0);
        drawn.push_back(ScreenPixels());
        ASSERT_EQ(drawn.back().size(), std::size_t(800 * 600));
        EXPECT_EQ(CountColour(drawn.back(), 800, CClipRect(100, 255, 299, 344), 0xFF0000), 200 * 90);
        EXPECT_EQ(CountColour(drawn.back(), 800, CClipRect(0, 0, 799, 599), 0xFF0000), 200 * 90);
        folder.widgetCore->owned.clear();
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}
