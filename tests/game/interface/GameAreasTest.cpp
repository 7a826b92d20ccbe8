// The band's area classes: the object frame's timeline, the older menu's volume, the still
// game area, the choice link text and the text areas.

#include "game/interface/BandFolder.h"

#include "core/ui/LayoutContainer.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/GameArea.h"
#include "game/interface/InfoObjArea.h"
#include "game/interface/TVolume.h"
#include "game/interface/TextArea.h"
#include "game/interface/TextPictureArea.h"
#include "strtab/StringTableWriter.h"
#include "support/BackBufferPixel.h"
#include "display/sprite/Spr.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class GameAreasTest : public testing::Test, public BandFolder {
protected:
    void SetUp() override
    {
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({300, "First line", ""});
        texts.push_back({301, std::string(700, 'x'), ""});
        WriteTexts(texts);
        StoreSprite("spr\\Three.spr", NumberedImages(3));
        StoreSprite("spr\\Five.spr", NumberedImages(5));
        ASSERT_TRUE(StartGame()) << Log();
    }
    static std::unique_ptr<CSprItem> Sprite(const char* name, const char* file = "spr\\Five.spr")
    {
        auto sprite = std::make_unique<CSprItem>();
        sprite->Create(name, file, -1, 0.0f, 0.0f, 1024, 768, false, 0);
        return sprite;
    }
};

struct TimelineStep {
    std::uint32_t time;
    int fade;
    bool idle;
    std::int32_t remaining;
    bool captionShown;
};

TEST_F(GameAreasTest, ATakenObjectFadesInStaysAndFadesOutOverItsTime)
{
    CInfoObjArea frame("Taken", 0.8f, 0.0f, 0.15f, 0.2f, 0, CLayoutArea::NoText, true, false);
    auto object = Sprite("Key");
    frame.ShowObject(object.get(), false);
    const TimelineStep steps[] = {
        {1000, 0, false, 2500, true},  {1250, 0, false, 2250, true}, {1500, 15, false, 2000, true},
        {1750, 31, false, 1750, true}, {3250, 31, false, 250, true}, {3500, 0, true, 0, true},
        {3750, 0, true, 0, false},
    };
    for (const TimelineStep& step : steps) {
        frame.Update(step.time);
        EXPECT_EQ(frame.GetFadeLevel(), step.fade) << step.time;
        EXPECT_EQ(frame.IsIdle(), step.idle) << step.time;
        EXPECT_EQ(frame.GetRemaining(), step.remaining) << step.time;
        EXPECT_EQ(frame.GetCaption()->IsVisible(), step.captionShown) << step.time;
    }
    EXPECT_EQ(frame.item, nullptr);
}

TEST_F(GameAreasTest, ObjectsTakenInOneFrameFollowEachOther)
{
    CInfoObjArea frame("Taken", 0.8f, 0.0f, 0.15f, 0.2f, 0, CLayoutArea::NoText, true, false);
    auto a = Sprite("A");
    auto b = Sprite("B");
    auto c = Sprite("C");
    for (CSprItem* object : {a.get(), b.get(), c.get()})
        frame.ShowObject(object, false);
    const struct {
        std::uint32_t time;
        CItem* shown;
        std::size_t queued;
    } steps[] = {{1000, a.get(), 2}, {3400, a.get(), 2}, {3600, b.get(), 1}, {6000, b.get(), 1},
                 {6100, c.get(), 0}, {8500, c.get(), 0}, {8600, nullptr, 0}};
    for (const auto& step : steps) {
        frame.Update(step.time);
        EXPECT_EQ(frame.item, step.shown) << step.time;
        EXPECT_EQ(frame.GetQueueSize(), step.queued) << step.time;
    }
}

TEST_F(GameAreasTest, AHeldObjectStaysOpaqueWithoutCaptionUntilTheFrameIsEmptied)
{
    CInfoObjArea frame("InHand", 0.0f, 0.0f, 0.15f, 0.2f, 0, CLayoutArea::NoText, true, false);
    auto held = Sprite("Held");
    auto waiting = Sprite("Waiting");
    frame.ShowObject(held.get(), true);
    frame.ShowObject(waiting.get(), false);
    for (std::uint32_t time : {1000u, 5000u, 60000u}) {
        frame.Update(time);
        EXPECT_EQ(frame.item, held.get()) << time;
        EXPECT_EQ(frame.GetFadeLevel(), CInfoObjArea::Opaque) << time;
        EXPECT_FALSE(frame.GetCaption()->IsVisible()) << time;
        EXPECT_EQ(frame.GetQueueSize(), 1u) << time;
    }
    frame.ShowObject(nullptr, false);
    EXPECT_EQ(frame.item, nullptr);
    EXPECT_EQ(frame.GetQueueSize(), 0u);
    frame.Update(61000);
    frame.Update(63600);
    EXPECT_TRUE(frame.IsIdle());
}

TEST_F(GameAreasTest, TheFrameDrawsImageZeroAtItsFadeAndPutsTheSpriteBack)
{
    CInfoObjArea frame("Taken", 0.5f, 0.5f, 0.15f, 0.2f, 0, CLayoutArea::NoText, true, false);
    auto object = Sprite("Key");
    object->SetCurFrame(3);
    frame.ShowObject(object.get(), false);
    frame.Update(1000);
    frame.Update(1500);
    frame.Draw();
    EXPECT_EQ(object->GetCurFrame(), 3);
    EXPECT_EQ(object->GetSprite()->GetTransparency(), 31);
    EXPECT_NE(frame.GetTakeFrame(), nullptr);
    EXPECT_EQ(frame.GetTakeFrame()->GetName(), "TakenFondTake");
    EXPECT_EQ(frame.GetHoldFrame()->GetName(), "TakenFondHold");
    // The frames sit at fixed pixels from the area's corner, whatever the screen's size.
    EXPECT_NEAR(frame.GetTakeFrame()->GetX(), 0.5f + 74.5f / static_cast<float>(game->GetScreenWidth()), 1e-6);
    EXPECT_NEAR(frame.GetTakeFrame()->GetY(), 0.5f + 72.5f / static_cast<float>(game->GetScreenHeight()), 1e-6);
}

TEST_F(GameAreasTest, TheFrameGivesItsItemsBackToTheCoreAndNotTheObject)
{
    auto object = Sprite("Key");
    {
        CInfoObjArea frame("Probe", 0.0f, 0.0f, 0.1f, 0.1f, 0, CLayoutArea::NoText, true, false);
        EXPECT_EQ(game->FindCoreItem("ProbeFondHold"), frame.GetHoldFrame());
        EXPECT_EQ(game->FindCoreItem("ProbeFondTake"), frame.GetTakeFrame());
        frame.ShowObject(object.get(), false);
    }
    EXPECT_EQ(game->FindCoreItem("ProbeFondHold"), nullptr);
    EXPECT_EQ(game->FindCoreItem("ProbeFondTake"), nullptr);
    EXPECT_EQ(object->GetName(), "Key");
}

TEST_F(GameAreasTest, TheVolumeOutlineRoundsAroundTheArea)
{
    const struct {
        float x, y, w, h;
        CClipRect expected;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, CClipRect(-1, -1, 1024, 768)},
        {0.25f, 0.5f, 0.25f, 0.25f, CClipRect(255, 383, 513, 576)},
        {0.1f, 0.1f, 0.1f, 0.1f, CClipRect(101, 76, 206, 154)},
    };
    for (const auto& c : cases) {
        TVolume volume("V", c.x, c.y, c.w, c.h, 0, CLayoutArea::NoText, true, true);
        const CClipRect rect = volume.OutlineRect(1024.0f, 768.0f);
        EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.x << " " << c.y;
    }
}

TEST_F(GameAreasTest, TheVolumePlacesItsItemByKindAndAlignment)
{
    const std::uint32_t colour = 0xFFFFFFFF;
    const struct {
        const char* name;
        bool sprite;
        bool left;
        float x, y;
    } cases[] = {
        {"Other", true, false, 0.2f + 0.2f, 0.3f + 0.1f},
        {"Other", false, false, 0.2f + (0.4f - 0.1f) / 2, 0.3f + (0.2f - 0.05f) / 2},
        {"TVolume", true, true, 0.076f, 0.3f + 0.1f},
        {"tvolume", true, true, 0.0f, 0.3f + 0.1f},
        {"Other", false, true, 0.0f, 0.3f + (0.2f - 0.05f) / 2},
    };
    for (const auto& c : cases) {
        auto* volume = new TVolume(c.name, 0.2f, 0.3f, 0.4f, 0.2f, 0, CLayoutArea::NoText, true, false);
        std::unique_ptr<TVolume> owned(volume);
        if (c.sprite) {
            volume->item = Sprite("S").release();
        } else {
            auto text = std::make_unique<CTxtItem>();
            text->Create("T", "t", 1, &colour, 0.0f, 0.0f, 4, 0, 0.1f, 0.05f);
            volume->item = text.release();
        }
        volume->SetLeftAligned(c.left);
        volume->Draw();
        EXPECT_NEAR(volume->item->GetX(), c.x, 1e-5) << c.name << c.sprite << c.left;
        EXPECT_NEAR(volume->item->GetY(), c.y, 1e-5) << c.name << c.sprite << c.left;
    }
}

TEST_F(GameAreasTest, AStillGameAreaShowsTheFourthImageOfALongerSprite)
{
    const struct {
        const char* file;
        std::uint32_t shownColour;
    } cases[] = {
        {"spr\\Five.spr", 0xFF000000u + 4 * 0x101010u},
        {"spr\\Three.spr", 0xFF000000u + 2 * 0x101010u},
    };
    for (const auto& c : cases) {
        CGameArea area("Still", 0.0f, 0.0f, 0.1f, 0.1f, 0, CLayoutArea::NoText, true, false);
        auto sprite = Sprite("S", c.file);
        sprite->SetCurFrame(1);
        area.SetItem(sprite.get());
        area.autoPlace = false;
        area.Draw();
        EXPECT_EQ(sprite->GetCurFrame(), 1) << c.file;
        EXPECT_EQ(BackBufferPixel(2, 2) & 0xFFFFFF, c.shownColour & 0xFFFFFF) << c.file;
        area.item = nullptr;
    }
}

TEST_F(GameAreasTest, TheChoiceTextTakesItsTextsHeightWhenOpen)
{
    CChoiceLinkText open;
    ASSERT_TRUE(open.Create("Choice", "", 1, 0.0f, 0.0f, 0.5f, 0.1f));
    open.SetSize(0.5f, CChoiceLinkText::OpenHeight);
    EXPECT_TRUE(open.SetChoiceText("@1[One]\r\n@2[Two]\r\n"));
    EXPECT_NEAR(open.GetHeight(),
                static_cast<float>(open.GetTextHeight()) / static_cast<float>(game->GetScreenHeight()), 1e-6);
    EXPECT_GT(open.GetHeight(), 0.0f);
    EXPECT_EQ(open.GetLinkCount(), 2u);
}

TEST_F(GameAreasTest, TextLinesGrowInOneTextOfAnyLength)
{
    CTextArea area("Lines", 0.0f, 0.0f, 0.5f, 0.5f, 0, CLayoutArea::NoText, true, false);
    area.AddLine(300, false);
    area.AddLine(300, true);
    area.AddLine(301, false);
    const std::string expected = "First line\r\n\r\nFirst line\r\n" + std::string(700, 'x') + "\r\n";
    EXPECT_EQ(area.GetText(), expected);
    EXPECT_STREQ(area.GetTextItem()->GetText(), expected.c_str());
    area.ClearText();
    EXPECT_EQ(area.GetText(), "");
    EXPECT_STREQ(area.GetTextItem()->GetText(), expected.c_str());
}

TEST_F(GameAreasTest, TheTextPictureAreaHoldsItsTwoPartsInOrder)
{
    CTextPictureArea area("Page", 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    ASSERT_EQ(area.GetChildCount(), 2u);
    EXPECT_EQ(area.GetChild(0)->GetName(), "WText");
    EXPECT_EQ(area.GetChild(1)->GetName(), "WPicture");
    EXPECT_EQ(area.GetPictureArea()->item, static_cast<CItem*>(area.GetPictureItem()));
    // The container answers for its children only.
    EXPECT_EQ(area.FindByName("Page"), nullptr);
    EXPECT_EQ(area.FindByName("wpicture"), area.GetChild(1));
}

TEST_F(GameAreasTest, FindByNameAnswersTheFirstChildInListOrderDepthFirst)
{
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, CLayoutArea::NoText, true, false);
    auto* inner = new CLayoutContainer("Inner", 0, 0, 1, 1, 0, CLayoutArea::NoText, true, false);
    auto* deep = new CLayoutArea("Twin", 0, 0, 1, 1, 0, CLayoutArea::NoText, true, false);
    auto* shallow = new CLayoutArea("Twin", 0, 0, 1, 1, 0, CLayoutArea::NoText, true, false);
    inner->AddChild(deep, false);
    root.AddChild(inner, false);
    root.AddChild(shallow, false);
    const struct {
        const char* name;
        CLayoutArea* found;
    } cases[] = {{"Twin", deep}, {"INNER", nullptr}, {"Root", nullptr}, {"None", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(root.FindByName(c.name), c.found) << c.name;
}

} // namespace
