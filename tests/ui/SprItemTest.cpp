// The sprite widget over the real core and sprite library: its size and animation from the
// file, the steps of the animation, the rectangle of the drawn image, hit tests, drawing, the
// mouse told to its script, clones and the display reset, and the files it refuses.

#include "ui/widgets/SprItem.h"
#include "core/FrameInput.h"

#include "HeardScript.h"
#include "MouseFlags.h"
#include "SprFixture.h"
#include "TextPixels.h"

#include "display/sprite/Spr.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Strings = std::vector<std::string>;

class SprItemTest : public testing::Test {
protected:
    SprItemTest() : folder({2, true})
    {
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        StoreSprite(folder, "spr\\Four.spr", FourImages());
    }
    ~SprItemTest() override { g_mouse = MouseBlock{}; }

    CCore& Core() { return *folder.core; }

    // A widget of the four images at (x, y), sized against the 1024 x 768 screen.
    void MakeFour(CSprItem& item, std::int32_t period, float x = 0.5f, float y = 0.5f, std::int32_t frameRect = 0)
    {
        ASSERT_TRUE(item.Create("Four", "spr\\Four.spr", period, x, y, 1024, 768, true, frameRect)) << folder.Log();
    }

    WidgetCore folder;
};

TEST_F(SprItemTest, CreateSizesTheWidgetByItsFirstImageAndAnimatesOnlyASeriesWithAPeriod)
{
    StoreSprite(folder, "spr\\One.spr", {FlatImage(32, 24, SprRed)});
    struct Case {
        const char* file;
        std::int32_t period;
        std::int32_t framePeriod;
        bool animating;
        std::int32_t countdown;
    };
    const Case cases[] = {
        {"spr\\Four.spr", 100, 100, true, -1},
        {"spr\\Four.spr", 0, 0, false, 0},
        {"spr\\Four.spr", -1, 0, false, 0},
        {"spr\\One.spr", 100, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.period));
        CSprItem item;
        ASSERT_TRUE(item.Create("Item", c.file, c.period, 0.25f, 0.5f, 800, 600, true, 0));
        EXPECT_EQ(item.GetKind(), std::uint32_t(ItemSprite));
        EXPECT_EQ(item.GetFramePeriod(), c.framePeriod);
        EXPECT_EQ(item.IsAnimating(), c.animating);
        EXPECT_EQ(item.GetFrameTime(), c.countdown);
        EXPECT_EQ(item.GetCurFrame(), 0);
        // Without a period the animation cannot be switched on.
        item.AnimSprite(true);
        EXPECT_EQ(item.IsAnimating(), c.animating);
        // Until the first update the rectangle is the place and the first image's size.
        const bool four = c.file[4] == 'F';
        EXPECT_EQ(item.GetFrameCount(), four ? 4 : 1);
        EXPECT_FLOAT_EQ(item.GetWidth(), (four ? 16.0f : 32.0f) / 800.0f);
        EXPECT_FLOAT_EQ(item.GetHeight(), (four ? 8.0f : 24.0f) / 600.0f);
        EXPECT_FLOAT_EQ(item.GetLeft(), 0.25f);
        EXPECT_FLOAT_EQ(item.GetRight(), 0.25f + item.GetWidth());
        EXPECT_FLOAT_EQ(item.GetBottom(), 0.5f + item.GetHeight());
    }
}

TEST_F(SprItemTest, TheAnimationStepsAtItsPeriodForwardOrBackwardLoopingOrRestingOnItsEnd)
{
    struct Step {
        std::int32_t now;
        std::int32_t image;
        std::int32_t countdown;
    };
    struct Case {
        const char* name;
        bool loop;
        bool reverse;
        std::int32_t start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"looping forward", true, false, 0, {{1000, 0, 100}, {1250, 2, 50}, {1350, 3, 50}, {1400, 0, 100}}},
        {"resting forward", false, false, 0, {{1000, 0, 100}, {1400, 3, 100}, {2000, 3, 100}}},
        {"resting backward", false, true, 3, {{1000, 3, 100}, {1150, 2, 50}, {1500, 0, 100}, {2000, 0, 100}}},
        {"looping backward", true, true, 0, {{1000, 0, 100}, {1100, 3, 100}, {1350, 1, 50}}},
        // A long pause steps as far as the images lead, not image by image.
        {"long pause, looping", true, false, 0, {{1000, 0, 100}, {1001050, 0, 50}, {1001100, 1, 100}}},
        {"long pause, resting", false, true, 3, {{1000, 3, 100}, {2001000, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprItem item;
        MakeFour(item, 100);
        item.SetLooping(c.loop);
        item.SetReverse(c.reverse);
        item.SetCurFrame(c.start);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.now);
            item.UpdateTime(step.now);
            EXPECT_EQ(item.GetCurFrame(), step.image);
            EXPECT_EQ(item.GetFrameTime(), step.countdown);
            // A resting animation keeps running on its end image.
            EXPECT_TRUE(item.IsAnimating());
        }
    }
}

TEST_F(SprItemTest, AStoppedAnimationResumesWithItsCountdownWhereItStopped)
{
    CSprItem item;
    MakeFour(item, 100);
    item.UpdateTime(1000);
    item.UpdateTime(1030);
    item.AnimSprite(false);
    item.UpdateTime(1500);
    EXPECT_EQ(item.GetCurFrame(), 0);
    EXPECT_EQ(item.GetFrameTime(), 70);
    item.AnimSprite(true);
    item.UpdateTime(1560);
    EXPECT_EQ(item.GetCurFrame(), 0);
    EXPECT_EQ(item.GetFrameTime(), 10);
    // The cursors' restart: the period begins afresh at the next update.
    item.SetCurFrame(2);
    item.RestartAnimation();
    EXPECT_EQ(item.GetCurFrame(), 0);
    item.UpdateTime(1900);
    EXPECT_EQ(item.GetCurFrame(), 0);
    EXPECT_EQ(item.GetFrameTime(), 100);
}

TEST_F(SprItemTest, TheRectangleIsTheDrawnImageAfterEveryUpdateAndWithTheFrameRectHitArea)
{
    // Drawn 10 pixels left of and 5 above the widget's position.
    StoreSprite(folder, "spr\\Offset.spr", {FlatImage(20, 10, SprRed, -10, -5), FlatImage(40, 30, SprRed, 0, 0)});
    const float left = 502.0f / 1024.0f;
    const float top = 379.0f / 768.0f;
    CSprItem plain;
    ASSERT_TRUE(plain.Create("Plain", "spr\\Offset.spr", 0, 0.5f, 0.5f, 1024, 768, true, 0));
    EXPECT_FLOAT_EQ(plain.GetLeft(), 0.5f);
    plain.UpdateTime(10);
    EXPECT_FLOAT_EQ(plain.GetLeft(), left);
    EXPECT_FLOAT_EQ(plain.GetRight(), left + 20.0f / 1024.0f);
    EXPECT_FLOAT_EQ(plain.GetTop(), top);
    EXPECT_FLOAT_EQ(plain.GetBottom(), top + 10.0f / 768.0f);
    // Place and size stay those of Create.
    EXPECT_FLOAT_EQ(plain.GetX(), 0.5f);
    // Moving without the frame-rect hit area keeps the place's rectangle until the update.
    plain.SetPosition(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(plain.GetLeft(), 0.25f);
    std::int32_t l = 0, t = 0, w = 0, h = 0;
    plain.GetFrameRect(l, t, w, h);
    EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}), (std::vector<std::int32_t>{246, 187, 20, 10}));

    CSprItem framed;
    ASSERT_TRUE(framed.Create("Framed", "spr\\Offset.spr", 0, 0.5f, 0.5f, 1024, 768, true, 1));
    EXPECT_FLOAT_EQ(framed.GetLeft(), left);
    framed.SetPosition(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(framed.GetLeft(), 246.0f / 1024.0f);
    EXPECT_FLOAT_EQ(framed.GetTop(), 187.0f / 768.0f);
    // The second image follows the current image.
    framed.SetCurFrame(1);
    framed.UpdateTime(10);
    EXPECT_FLOAT_EQ(framed.GetLeft(), 0.25f);
    EXPECT_FLOAT_EQ(framed.GetRight(), 0.25f + 40.0f / 1024.0f);

    // Without the file's offsets every image has its top-left corner at the position.
    plain.UseExportCoordinate(false);
    plain.UpdateTime(20);
    EXPECT_FLOAT_EQ(plain.GetLeft(), 0.25f);
    EXPECT_FLOAT_EQ(plain.GetTop(), 0.25f);
    // And so they stay once a display reset has loaded the file again; a new Create takes the
    // file's offsets back.
    plain.Release();
    plain.Refresh();
    plain.UpdateTime(30);
    EXPECT_FLOAT_EQ(plain.GetLeft(), 0.25f);
    EXPECT_FLOAT_EQ(plain.GetTop(), 0.25f);
    ASSERT_TRUE(plain.Create("Plain", "spr\\Offset.spr", 0, 0.5f, 0.5f, 1024, 768, true, 0));
    plain.Release();
    plain.Refresh();
    plain.UpdateTime(40);
    EXPECT_FLOAT_EQ(plain.GetLeft(), left);
}

TEST_F(SprItemTest, SizesAreOfTheCurrentImageAndTheLargestOverTheReferenceSize)
{
    StoreSprite(folder, "spr\\Widths.spr",
                {FlatImage(10, 5, SprRed), FlatImage(40, 7, SprRed), FlatImage(20, 30, SprRed)});
    CSprItem item;
    ASSERT_TRUE(item.Create("Widths", "spr\\Widths.spr", 0, 0.0f, 0.0f, 1000, 100, true, 0));
    EXPECT_FLOAT_EQ(item.GetWidth(), 0.01f);
    EXPECT_FLOAT_EQ(item.GetMaxWidth(), 0.04f);
    EXPECT_FLOAT_EQ(item.GetMaxHeight(), 0.3f);
    item.SetCurFrame(1);
    EXPECT_FLOAT_EQ(item.GetWidth(), 0.04f);
    EXPECT_FLOAT_EQ(item.GetHeight(), 0.07f);
    // An image outside the file is neither measured nor drawn nor tested.
    for (const std::int32_t outside : {3, -1}) {
        SCOPED_TRACE(outside);
        item.SetCurFrame(outside);
        EXPECT_EQ(item.GetWidth(), 0.0f);
        EXPECT_EQ(item.GetHeight(), 0.0f);
        std::int32_t l = -7, t = -7, w = -7, h = -7;
        item.GetFrameRect(l, t, w, h);
        EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}), (std::vector<std::int32_t>{-7, -7, -7, -7}));
        item.SetPixelPrecise(true);
        EXPECT_FALSE(item.IsInside(0.0f, 0.0f));
        item.SetPixelPrecise(false);
        item.UpdateTime(0);
        item.OnPaint();
    }
}

TEST_F(SprItemTest, APixelPreciseWidgetIsHitOnlyOnItsOpaquePixels)
{
    // Opaque on its left half only.
    SprConv::Picture half = FlatPicture(20, 10, SprRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            half.pixels[std::size_t(y) * 20 + std::size_t(x)] = 0;
    StoreSprite(folder, "spr\\Half.spr", {{half, 0, 0}});
    CSprItem item;
    ASSERT_TRUE(item.Create("Half", "spr\\Half.spr", 0, 0.5f, 0.5f, 1024, 768, true, 1));
    struct Case {
        int px, py;
        bool precise;
        bool inside;
    };
    const Case cases[] = {
        {515, 385, false, true}, {525, 385, false, true},  {515, 385, true, true},
        {525, 385, true, false}, {540, 385, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + (c.precise ? " precise" : ""));
        item.SetPixelPrecise(c.precise);
        EXPECT_EQ(item.IsInside(float(c.px) / 1024.0f, float(c.py) / 768.0f), c.inside);
    }
    // Hidden or disabled, nothing is inside.
    item.SetPixelPrecise(false);
    item.SetEnabled(false);
    EXPECT_FALSE(item.IsInside(515.0f / 1024.0f, 385.0f / 768.0f));
}

TEST_F(SprItemTest, TheScriptHearsTheMouseAtEveryUpdateInsideAndOnceOnLeaving)
{
    const std::uint32_t handle = LoadHeardScript(folder);
    ASSERT_NE(handle, CItem::NoScript);
    CSprItem item;
    MakeFour(item, 0, 0.5f, 0.5f);
    item.SetScriptItem(handle);
    item.SetNotifyItem(true, 0);
    struct Frame {
        int x;
        bool left, previousLeft;
        Strings heard;
        bool cleared;
    };
    const Frame frames[] = {
        {100, false, false, {}, false},           {515, false, false, {"Four 1 0"}, false},
        {516, false, false, {"Four 1 0"}, false}, {516, true, false, {"Four 1 1"}, true},
        {517, true, true, {"Four 1 0"}, true},    {517, false, true, {"Four 1 0"}, false},
        {100, true, false, {"Four 0 0"}, false},  {100, false, false, {}, false},
    };
    std::int32_t now = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(std::to_string(f.x) + (f.left ? " left" : ""));
        UpdateUnderMouse(Core(), item, f.x, 386, f.left, f.previousLeft, now += 16);
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), f.heard);
        EXPECT_EQ(ClickTaken(Core()), f.cleared);
        EXPECT_EQ(item.IsHovered(), !f.heard.empty() && f.heard[0] != "Four 0 0");
    }
    // Without its notify switch, or without a script, the widget tells nothing and takes no click.
    for (const bool notify : {false, true}) {
        item.SetNotifyItem(notify, 0);
        item.SetScriptItem(notify ? CItem::NoScript : handle);
        UpdateUnderMouse(Core(), item, 515, 386, true, false, now += 16);
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), Strings{});
        EXPECT_FALSE(ClickTaken(Core()));
    }
}

TEST_F(SprItemTest, AClonePlacedElsewhereSharesTheSpriteAndOutlivesItsSource)
{
    auto source = std::make_unique<CSprItem>();
    MakeFour(*source, 100, 0.5f, 0.5f, 1);
    source->SetLooping(false);
    source->SetReverse(true);
    source->SetPixelPrecise(true);
    source->SetEnabled(false);
    source->SetNotifyItem(true, 7);
    source->SetScriptItem(42);
    source->SetCurFrame(3);
    source->UpdateTime(1000);
    source->UpdateTime(1130);
    // Drawn elsewhere than on the screen, as an owner may have it.
    Tarnwel::CSurface elsewhere;
    elsewhere.width = 1024;
    elsewhere.height = 768;
    source->SetTargetSurface(&elsewhere);
    std::unique_ptr<CSprItem> clone = source->Clone("Copy", 0.25f, 0.25f);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Copy");
    EXPECT_FLOAT_EQ(clone->GetX(), 0.25f);
    // The frame-rect hit area places the clone's rectangle at its own position.
    EXPECT_FLOAT_EQ(clone->GetLeft(), 0.25f);
    EXPECT_EQ(clone->GetSprite(), source->GetSprite());
    EXPECT_EQ(clone->GetCurFrame(), 2);
    EXPECT_EQ(clone->GetFrameTime(), 70);
    EXPECT_TRUE(clone->IsReverse());
    EXPECT_EQ(clone->GetScriptItem(), 42u);
    EXPECT_EQ(clone->GetNotifyTarget(), 7u);
    EXPECT_EQ(clone->GetLastUpdateTime(), 1130);
    EXPECT_EQ(clone->GetTargetSurface(), &elsewhere);
    clone->SetTargetSurface(Core().GetScreenSurface());
    // Loop, pixel-precise and enabled are the constructor's.
    EXPECT_TRUE(clone->IsLooping());
    EXPECT_FALSE(clone->IsPixelPrecise());
    EXPECT_TRUE(clone->IsEnabled());

    // Its source gone, the clone still draws and measures the sprite they shared.
    source.reset();
    clone->SetScriptItem(CItem::NoScript);
    clone->UpdateTime(1230);
    EXPECT_EQ(clone->GetCurFrame(), 1);
    EXPECT_FLOAT_EQ(clone->GetWidth(), 16.0f / 1024.0f);
    clone->OnPaint();
}

TEST_F(SprItemTest, AfterADisplayResetEveryWidgetOwnsTheSpriteItLoadedAgain)
{
    CSprItem source;
    MakeFour(source, 0);
    source.UseExportCoordinate(false);
    std::unique_ptr<CSprItem> clone = source.Clone("Copy", 0.25f, 0.25f);
    ASSERT_NE(clone, nullptr);
    source.SetCurFrame(2);
    for (CSprItem* item : {&source, clone.get()})
        item->Release();
    EXPECT_EQ(source.GetSprite(), nullptr);
    EXPECT_EQ(clone->GetSprite(), nullptr);
    // Released, a widget keeps its place, file and image.
    EXPECT_EQ(source.GetCurFrame(), 2);
    EXPECT_EQ(source.GetFileName(), "spr\\Four.spr");
    EXPECT_FLOAT_EQ(clone->GetX(), 0.25f);
    for (CSprItem* item : {&source, clone.get()})
        item->Refresh();
    ASSERT_NE(source.GetSprite(), nullptr);
    ASSERT_NE(clone->GetSprite(), nullptr);
    EXPECT_NE(clone->GetSprite(), source.GetSprite());
    EXPECT_EQ(clone->GetSprite()->GetCount(), 4u);
    // Refresh leaves a widget that holds a sprite alone.
    CSpr* held = source.GetSprite();
    source.Refresh();
    EXPECT_EQ(source.GetSprite(), held);

    // A file gone by the reset: the widget shows nothing.
    std::filesystem::remove(folder.DataFolder() + "/CMN/CMN/spr/Four.spr");
    folder.TakeLog();
    source.Release();
    source.Refresh();
    EXPECT_EQ(source.GetSprite(), nullptr);
    EXPECT_NE(folder.TakeLog().find("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !"), std::string::npos);
    source.UpdateTime(10);
    source.OnPaint();
    EXPECT_FALSE(source.IsInside(0.5f, 0.5f));
}

TEST_F(SprItemTest, AFileThatIsMissingRefusedOrDamagedFailsCreate)
{
    std::vector<std::uint8_t> damaged = SprConv::BuildSprite(FourImages());
    damaged.resize(damaged.size() / 2);
    folder.Store("spr\\Damaged.spr", damaged);
    // A sprite file outside the data folder, which a name may not reach.
    const std::vector<std::uint8_t> outside = SprConv::BuildSprite(FourImages());
    folder.root.Write("Datas/CMN/Outside.spr", std::string(outside.begin(), outside.end()));
    for (const char* file : {"spr\\Missing.spr", "spr\\Damaged.spr", "..\\Outside.spr", ""}) {
        SCOPED_TRACE(file);
        folder.TakeLog();
        CSprItem item;
        EXPECT_FALSE(item.Create("Bad", file, 100, 0.0f, 0.0f, 1024, 768, true, 0));
        const std::string log = folder.TakeLog();
        EXPECT_NE(log.find("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"), std::string::npos) << log;
        item.UseExportCoordinate(false);
        EXPECT_NE(
            folder.TakeLog().find("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !"),
            std::string::npos);
        EXPECT_EQ(item.GetWidth(), 0.0f);
        item.OnPaint();
    }
}

TEST(SprItem, OnPaintDrawsTheCurrentImageAtThePositionInBothRenderingModes)
{
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        WidgetCore screen({2, true, hardware});
        ASSERT_TRUE(screen.created) << screen.Log();
        StoreSprite(screen, "spr\\Four.spr", FourImages());
        CSprItem item;
        ASSERT_TRUE(item.Create("Four", "spr\\Four.spr", 0, 0.5f, 0.25f, 1024, 768, true, 0)) << screen.Log();
        EXPECT_EQ(CheckScreen(PaintAlone({&item}), 1024, 512, 192, 527, 199, 0xFF0000, 0), "");
        item.SetCurFrame(2);
        EXPECT_EQ(CheckScreen(PaintAlone({&item}), 1024, 512, 192, 527, 199, 0x0000FF, 0), "");
        item.SetVisible(false);
        EXPECT_EQ(CheckScreen(PaintAlone({&item}), 1024, 0, 0, -1, -1, 0, 0), "");
    }
}

} // namespace

namespace {

// On an 800 x 600 screen a widget sized against the 1024 x 768 design is drawn, measured and
// hit at its design pixels scaled by 25 / 32, its image and place alike; one sized against the
// screen keeps its own size until it is told to use the design size.
TEST(SprItem, AWidgetSizedAgainstTheDesignIsDrawnMeasuredAndHitScaledOnAnotherScreen)
{
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        WidgetCore screen({1, true, hardware});
        ASSERT_TRUE(screen.created) << screen.Log();
        StoreSprite(screen, "spr\\Four.spr", FourImages());
        // The design's 16 x 8 pixels at (512, 192) cover the screen's (400, 150) to (411, 155).
        CSprItem design;
        ASSERT_TRUE(design.Create("Design", "spr\\Four.spr", 0, 0.5f, 0.25f, 1024, 768, true, 0)) << screen.Log();
        EXPECT_EQ(CheckScreen(PaintAlone({&design}), 800, 400, 150, 411, 155, 0xFF0000, 0), "");
        std::int32_t l = 0, t = 0, w = 0, h = 0;
        design.GetFrameRect(l, t, w, h);
        EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}), (std::vector<std::int32_t>{400, 150, 12, 6}));
        design.UpdateTime(10);
        design.SetPixelPrecise(true);
        EXPECT_TRUE(design.IsInside(411.5f / 800.0f, 155.5f / 600.0f));
        EXPECT_FALSE(design.IsInside(413.5f / 800.0f, 150.5f / 600.0f));

        CSprItem own;
        ASSERT_TRUE(own.Create("Own", "spr\\Four.spr", 0, 0.5f, 0.25f, 800, 600, true, 0)) << screen.Log();
        // The hardware road places it through the test core's cameras, which are not the game's.
        if (!hardware) {
            EXPECT_EQ(CheckScreen(PaintAlone({&own}), 800, 400, 150, 415, 157, 0xFF0000, 0), "");
        }
        own.UseDesignSize();
        EXPECT_FLOAT_EQ(own.GetWidth(), 16.0f / 1024.0f);
        EXPECT_EQ(CheckScreen(PaintAlone({&own}), 800, 400, 150, 411, 155, 0xFF0000, 0), "");
    }
}

// Drawn scaled in software, a translucent image blends with what lies under it, and what its
// frame covers without an opaque pixel is left as it was.
TEST(SprItem, AScaledImageBlendsWithTheScreenAndLeavesItsTransparentPixels)
{
    WidgetCore screen({1, true, false});
    ASSERT_TRUE(screen.created) << screen.Log();
    SprConv::Picture ring = FlatPicture(16, 8, SprRed);
    for (int y = 2; y < 6; ++y)
        for (int x = 4; x < 12; ++x)
            ring.pixels[std::size_t(y) * 16 + std::size_t(x)] = 0;
    StoreSprite(screen, "spr\\Ring.spr", {{ring, 0, 0}});
    StoreSprite(screen, "spr\\Back.spr", {FlatImage(64, 64, SprBlue)});
    CSprItem back;
    ASSERT_TRUE(back.Create("Back", "spr\\Back.spr", 0, 0.45f, 0.2f, 800, 600, true, 0));
    CSprItem item;
    ASSERT_TRUE(item.Create("Ring", "spr\\Ring.spr", 0, 0.5f, 0.25f, 1024, 768, true, 0));
    const std::vector<DWORD> opaque = PaintAlone({&back, &item});
    const auto at = [](const std::vector<DWORD>& pixels, int x, int y) {
        return pixels[std::size_t(y) * 800 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(opaque, 400, 150), 0xFF0000u);
    // The hole's middle shows the blue under it.
    EXPECT_EQ(at(opaque, 405, 152), 0x0000FFu);
    item.SetTransparence(15);
    const std::vector<DWORD> translucent = PaintAlone({&back, &item});
    const DWORD mixed = at(translucent, 400, 150);
    EXPECT_GT(mixed >> 16 & 0xFF, 0x40u);
    EXPECT_GT(mixed & 0xFF, 0x40u);
    EXPECT_EQ(at(translucent, 405, 152), 0x0000FFu);
}

} // namespace
