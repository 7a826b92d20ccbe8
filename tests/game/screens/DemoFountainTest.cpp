// The demo's fountain spread as demogen draws it, in the notebook over the started game: every
// sprite the two pages load is there with the images their animation tables play, the pages
// are drawn in their own colours, and the pump's water reaches the low vessel's flood.

#include "CarnetFolder.h"

#include "demogen/DemoFountain.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/FountainPage.h"
#include "game/screens/notebook/FountainState.h"
#include "game/screens/notebook/Page7Verso.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Sprite = CFountainPage::Sprite;

constexpr std::array<std::int32_t, 10> Sheets = {3, 3, 0, 0, 0, 0, 1, 2, 0, 0};

class DemoFountainTest : public testing::Test, public CarnetFolder {
protected:
    DemoFountainTest()
    {
        // The sheets in place of the folder's own, under the spelling the notebook asks for.
        for (const DemoGen::DemoSound& file : DemoGen::FountainFiles()) {
            std::string name = file.name;
            if (name.rfind("Spr\\Feuillet", 0) == 0)
                name = "SPR" + name.substr(3, name.size() - 7) + ".spr";
            Store(name, std::string(file.bytes.begin(), file.bytes.end()));
        }
    }
    void SetUp() override
    {
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        CFountainState::Get() = CFountainState{};
        ASSERT_TRUE(StartSettled()) << Log();
        SetSheets(Sheets, 7);
        ASSERT_NE(OpenCarnet(), nullptr);
        Frame();
    }
    void TearDown() override { CloseCarnet(); }
};

TEST_F(DemoFountainTest, EverySpriteOfTheSpreadHoldsTheImagesItsPagePlays)
{
    const CCarnetPageWidgets& pages = Notebook().GetPageWidgets();
    const CFountainPage& page = pages.fountain;
    ASSERT_TRUE(page.IsBuilt());
    struct Case {
        Sprite sprite;
        int images;
    };
    const Case cases[] = {
        {Sprite::BA, 3},    {Sprite::BS, 3},     {Sprite::T0, 3},    {Sprite::T1, 4},   {Sprite::T2, 5},
        {Sprite::Screw, 7}, {Sprite::Press, 85}, {Sprite::Jack, 40}, {Sprite::Pump, 6}, {Sprite::Flood, 13},
        {Sprite::Frame, 1}, {Sprite::BACur, 1},  {Sprite::T2Cur, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.GetSprite(c.sprite)->GetFrameCount(), c.images) << page.GetSprite(c.sprite)->GetName();
    ASSERT_NE(pages.page7Verso.bombard, nullptr);
    EXPECT_EQ(pages.page7Verso.bombard->GetFrameCount(), 6);
    EXPECT_EQ(Log().find("animation inconnu"), std::string::npos);
}

TEST_F(DemoFountainTest, ThePagesShowTheirPaperTheBasinAndTheFloodOverTheMachine)
{
    EXPECT_EQ(Pixel(100, 300), DemoGen::FountainPaper);
    EXPECT_EQ(Pixel(620, 200), DemoGen::FountainWater);
    EXPECT_EQ(Pixel(840, 100), DemoGen::FountainPaper);

    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    CFountainRules rules = Notebook().GetPageWidgets().fountain.Rules(Notebook());
    rules.OnFountainAnimEnd("SPR_P8_Cric", "BasVideSeRemplitEtDeborde");
    // Half way through its images the water covers the lower page.
    Frames(35);
    EXPECT_EQ(Pixel(620, 500), DemoGen::FountainWater);
}

} // namespace
