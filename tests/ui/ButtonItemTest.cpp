// The text button over the real core, sprites and fonts: the side-by-side and boxed
// placements, its looks and notifications by state, its hit test, its tooltip, moving it and
// the display reset.

#include "ui/widgets/ButtonItem.h"
#include "core/FrameInput.h"

#include "HeardScript.h"
#include "MouseFlags.h"
#include "SprFixture.h"
#include "TextPixels.h"

#include "display/sprite/Spr.h"
#include "ui/ScreenFraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Strings = std::vector<std::string>;

// In screen fractions, where one pixel of 1024 is about 0.001; only float rounding passes.
constexpr float Near = 1e-6f;

// Sizes of a sprite and a text, in screen fractions.
struct Sizes {
    float sw, sh, tw, th;
};

// Fixture for the text button. Its images are stored without an offset, so here a sprite's
// position is its top-left corner and not its centre.
class ButtonItemTest : public testing::Test {
protected:
    ButtonItemTest()
    {
        // The mouse block is global: it is cleared before the sampling, and again in the
        // destructor for the next test.
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        // 32 x 40 pixels: taller than a line of the font.
        StoreSprite(folder, "spr\\Two.spr", {FlatImage(32, 40, SprRed), FlatImage(32, 40, SprGreen)});
        // Four images, so that over, disabled and pressed can each have their own; with Two.spr
        // they share image 1.
        StoreSprite(folder, "spr\\Four.spr",
                    {FlatImage(32, 40, SprRed), FlatImage(32, 40, SprGreen), FlatImage(32, 40, SprBlue),
                     FlatImage(32, 40, 0xFFFFFFFF)});
        // 64 x 48 pixels, a tenth of the boxed form's 640 x 480 reference.
        StoreSprite(folder, "spr\\Box.spr", {FlatImage(64, 48, SprRed)});
    }
    ~ButtonItemTest() override { g_mouse = MouseBlock{}; }
    // A fatal assertion cannot stand in a constructor, and failing here skips the test's body.
    void SetUp() override { ASSERT_TRUE(folder.created) << folder.Log(); }

    CCore& Core() { return *folder.core; }
    // A part the button lacks counts as 0 x 0, so buttons with only a sprite or only a text can be
    // measured too.
    static Sizes SizesOf(CButtonItem& button)
    {
        CSprItem* sprite = button.GetSprite();
        CTxtItem* text = button.GetText();
        return {sprite ? sprite->GetWidth() : 0.0f, sprite ? sprite->GetHeight() : 0.0f, text ? text->GetWidth() : 0.0f,
                text ? text->GetHeight() : 0.0f};
    }
    // One update with the mouse at pixel (x, y). The time goes up by 16 before each, so no two
    // updates of a test carry the same time.
    void Update(CItem& item, int x, int y, bool left, bool previousLeft)
    {
        UpdateUnderMouse(Core(), item, x, y, left, previousLeft, m_now += 16);
    }
    // The :: reaches the free function that this member's name hides.
    bool ClickTaken() { return ::ClickTaken(Core()); }

    WidgetCore folder{{2, true}};

private:
    // Starts again at 0 in each test, as each has its own fixture; the first update is at 16.
    std::int32_t m_now = 0;
};

// With Y, the button's top-left corner, pixel (256, 192) of 1024 x 768.
constexpr float X = 0.25f;
constexpr float Y = 0.25f;
constexpr float Gap = 0.01f;
// Added to the text's y alone; 0.005 of 768 is just under 4 pixels.
constexpr float Offset = 0.005f;

// Expected corners of the sprite and the text and the button's size, in screen fractions. A part
// the button lacks has 0, which is not checked.
struct Placed {
    float spriteX, spriteY, textX, textY, width, height;
};

} // namespace

// The text's size depends on the font, so each case is a formula over the sizes read from the
// created button. The button itself always stays at (X, Y).
TEST_F(ButtonItemTest, SideBySidePlacesTheTextByThePlacementAndSizesTheButtonOverBoth)
{
    struct Case {
        const char* name;
        const char* sprite;
        const char* text;
        std::int32_t placement;
        Placed (*expected)(const Sizes&);
    };
    const Case cases[] = {
        {"right of the sprite", "spr\\Two.spr", "Oui", 3,
         [](const Sizes& s) {
             // The button is as high as its taller part and the sprite is centred in that height.
             // Here the sprite is the taller, so it stays at Y.
             const float h = std::max(s.sh, s.th);
             // Gap counts in the width here, so the right edge is the text's own.
             return Placed{X, Y + h * 0.5f - s.sh * 0.5f, X + s.sw + Gap, Y + Offset, s.sw + Gap + s.tw, h};
         }},
        {"centred on the sprite", "spr\\Two.spr", "Oui", 4,
         [](const Sizes& s) {
             const float h = std::max(s.sh, s.th);
             // The text is centred across the sprite and then moved right by Gap, but the width is
             // still that of the two side by side.
             return Placed{X,
                           Y + h * 0.5f - s.sh * 0.5f,
                           X + Gap + (s.sw - s.tw) * 0.5f,
                           Y + Offset - (s.sh - s.th) * 0.5f,
                           s.sw + Gap + s.tw,
                           h};
         }},
        {"another placement", "spr\\Two.spr", "Oui", 7,
         [](const Sizes& s) {
             const float h = std::max(s.sh, s.th);
             // The text starts one Gap from the button's left edge, over the sprite; the width
             // does not change with the placement.
             return Placed{X, Y + h * 0.5f - s.sh * 0.5f, X + Gap, Y + Offset, s.sw + Gap + s.tw, h};
         }},
        {"sprite alone, as message boxes make them", "spr\\Two.spr", nullptr, 4,
         [](const Sizes& s) { return Placed{X, Y, 0, 0, s.sw, s.sh}; }},
        {"text alone, at the button's corner", "", "Oui", 3,
         [](const Sizes& s) { return Placed{0, 0, X, Y, Gap + s.tw, s.th}; }},
    };
    // The two cases with one part differ: a sprite alone gives its own size, while a text alone
    // stands at (X, Y) without Offset but still has Gap in the width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonItem button;
        ASSERT_TRUE(button.Create("B", c.sprite, c.text, 0, Gap, X, Y, 1024, 768, Offset, c.placement));
        EXPECT_EQ(button.GetKind(), std::uint32_t(ItemButton));
        // An empty sprite name means no sprite part. The name is dereferenced here, so the table
        // uses "" and not a null pointer.
        ASSERT_EQ(button.GetSprite() != nullptr, *c.sprite != '\0');
        ASSERT_EQ(button.GetText() != nullptr, c.text != nullptr);
        // Read after Create, since the parts do not exist before it.
        const Sizes sizes = SizesOf(button);
        // The sprite's size is its image's over the reference screen.
        if (button.GetSprite()) {
            // 32 / 1024 = 0.03125.
            EXPECT_NEAR(sizes.sw, 32.0f / 1024.0f, Near);
        }
        const Placed p = c.expected(sizes);
        if (CSprItem* sprite = button.GetSprite()) {
            EXPECT_NEAR(sprite->GetX(), p.spriteX, Near);
            EXPECT_NEAR(sprite->GetY(), p.spriteY, Near);
            EXPECT_EQ(sprite->GetFramePeriod(), 0);
        }
        if (CTxtItem* text = button.GetText()) {
            EXPECT_NEAR(text->GetX(), p.textX, Near);
            EXPECT_NEAR(text->GetY(), p.textY, Near);
            EXPECT_EQ(text->GetColour(), CButtonItem::NormalColour);
            EXPECT_EQ(text->GetHorizontalAlignment(), 4u);
        }
        EXPECT_FLOAT_EQ(button.GetX(), X);
        EXPECT_NEAR(button.GetWidth(), p.width, Near);
        EXPECT_NEAR(button.GetHeight(), p.height, Near);
    }
}

// Null and empty names both count as no part, and a button needs at least one. A sprite file that
// cannot be loaded is another matter: the part exists, without a picture.
TEST_F(ButtonItemTest, AButtonWithoutSpriteAndTextFailsAndAMissingSpriteFileOnlyLosesItsPicture)
{
    const char* const line =
        "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte ni sprite !";
    // The first pair names its type, and the braces after it take theirs from it.
    for (const auto& [sprite, text] :
         {std::pair<const char*, const char*>{nullptr, nullptr}, {"", ""}, {"", nullptr}}) {
        CButtonItem button;
        // Emptied in each round, so the message found must come from this round's Create.
        folder.TakeLog();
        EXPECT_FALSE(button.Create("B", sprite, text, 0, 0.0f, X, Y, 1024, 768, 0.0f, 3));
        EXPECT_NE(folder.TakeLog().find(line), std::string::npos);
    }
    CButtonItem boxed;
    // The loop's last TakeLog emptied the log, so the line found next belongs to this call.
    EXPECT_FALSE(boxed.Create("B", nullptr, 4, nullptr, 0, 4, X, Y, 0.2f, 0.1f, false));
    EXPECT_NE(folder.TakeLog().find(line), std::string::npos);

    // The sprite part says why it has no picture; the button stands, with its text.
    CButtonItem missing;
    // Create succeeds although the sprite part logs an error.
    EXPECT_TRUE(missing.Create("B", "spr\\Missing.spr", "Oui", 0, 0.0f, X, Y, 1024, 768, 0.0f, 3));
    EXPECT_NE(folder.TakeLog().find("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"), std::string::npos);
    // Fatal, because the next line goes through the pointer.
    ASSERT_NE(missing.GetSprite(), nullptr);
    EXPECT_EQ(missing.GetSprite()->GetWidth(), 0.0f);
}

// The same code is given for the sprite and for the text: it sets the sprite's corner in the box,
// but the text's alignment, as the text fills the whole box.
TEST_F(ButtonItemTest, TheBoxedFormPlacesTheSpriteAndAlignsTheTextByTheirPositionCodes)
{
    // The box (0.1, 0.2) of 0.4 x 0.3; the sprite 0.1 x 0.1.
    struct Case {
        std::uint32_t code;
        float spriteX, spriteY;
        std::uint32_t horizontal, vertical;
    };
    // The box spans 0.1 to 0.5 across and 0.2 to 0.5 down. Code 4 centres the sprite: 0.1 + (0.4 -
    // 0.1) / 2 = 0.25 and 0.2 + (0.3 - 0.1) / 2 = 0.3. Code 10 puts it at the right and the
    // bottom: 0.5 - 0.1 = 0.4 both ways.
    const Case cases[] = {
        {0, 0.25f, 0.2f, 2, 0},  {1, 0.25f, 0.4f, 2, 1}, {2, 0.1f, 0.25f, 0, 2},
        {3, 0.25f, 0.25f, 1, 2}, {4, 0.25f, 0.3f, 2, 2}, {5, 0.4f, 0.2f, 1, 0},
        {6, 0.1f, 0.2f, 0, 0},   {9, 0.1f, 0.4f, 0, 1},  {10, 0.4f, 0.4f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CButtonItem button;
        ASSERT_TRUE(button.Create("B", "spr\\Box.spr", c.code, "Oui", 0, c.code, 0.1f, 0.2f, 0.4f, 0.3f, true));
        // The size is the one given, whatever the parts measure.
        EXPECT_FLOAT_EQ(button.GetWidth(), 0.4f);
        EXPECT_FLOAT_EQ(button.GetHeight(), 0.3f);
        CSprItem& sprite = *button.GetSprite();
        // 64 pixels of the 640-wide reference, not of 1024, which would give 0.0625.
        EXPECT_NEAR(sprite.GetWidth(), 0.1f, Near);
        EXPECT_NEAR(sprite.GetX(), c.spriteX, Near);
        EXPECT_NEAR(sprite.GetY(), c.spriteY, Near);
        EXPECT_TRUE(sprite.IsPixelPrecise());
        // The text keeps the box's corner and takes the whole box.
        CTxtItem& text = *button.GetText();
        EXPECT_EQ(text.GetHorizontalAlignment(), c.horizontal);
        EXPECT_EQ(text.GetVerticalAlignment(), c.vertical);
        EXPECT_FLOAT_EQ(text.GetX(), 0.1f);
        EXPECT_FLOAT_EQ(text.GetY(), 0.2f);
        EXPECT_FLOAT_EQ(text.GetWidth(), 0.4f);
        EXPECT_FLOAT_EQ(text.GetHeight(), 0.3f);
    }
    // Codes 7, 8 and above 10 are refused for a part the button has.
    const char* const line = "Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !";
    // The codes of both parts and whether Create must succeed.
    struct Refused {
        const char* sprite;
        std::uint32_t spriteCode;
        const char* text;
        std::uint32_t textCode;
        bool created;
    };
    // The last two rows are created: the refused code 7 belongs to a part that is null and is not
    // looked at.
    const Refused refused[] = {
        {"spr\\Box.spr", 7, "Oui", 0, false},
        {"spr\\Box.spr", 8, nullptr, 0, false},
        {"spr\\Box.spr", 11, nullptr, 0, false},
        {"spr\\Box.spr", 0, "Oui", 8, false},
        {nullptr, 7, "Oui", 6, true},
        {"spr\\Box.spr", 10, nullptr, 7, true},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::to_string(r.spriteCode) + " " + std::to_string(r.textCode));
        folder.TakeLog();
        CButtonItem button;
        EXPECT_EQ(button.Create("B", r.sprite, r.spriteCode, r.text, 0, r.textCode, 0.1f, 0.2f, 0.4f, 0.3f, false),
                  r.created);
        // Compares two truths, so a refused button must log the line and a created one must not.
        EXPECT_EQ(folder.TakeLog().find(line) == std::string::npos, r.created);
    }
}

// One update on a new button for each case, so nothing carries over. Unlike the notifications, the
// image and the colour are set for a disabled button too.
TEST_F(ButtonItemTest, ItsLooksNotificationsAndClickFollowTheMouseAndTheButton)
{
    const std::uint32_t handle = LoadHeardScript(folder);
    ASSERT_NE(handle, CItem::NoScript);
    // Over the sprite, whose image lies at (256, 192) to (288, 232); away at (100, 100).
    struct Case {
        const char* name;
        const char* sprite;
        bool disabled;
        bool inside;
        bool left, previousLeft;
        std::int32_t image;
        std::uint32_t colour;
        Strings heard;
        // Compared with IsTooltipShown, which turns true under the mouse even though no tooltip is
        // added in this test.
        bool hovered;
        bool taken;
    };
    const std::uint32_t normal = CButtonItem::NormalColour;
    const std::uint32_t over = CButtonItem::OverColour;
    const std::uint32_t disabled = CButtonItem::DisabledColour;
    // A new press is the only case that takes the click; it also leaves the tooltip off for that
    // update, and a held button has it again. With two images a press keeps image 1, and a
    // disabled button shows 1 instead of 2.
    const Case cases[] = {
        {"away", "spr\\Four.spr", false, false, false, false, 0, normal, {}, false, false},
        {"over", "spr\\Four.spr", false, true, false, false, 1, over, {"B Focus 1"}, true, false},
        {"a new press", "spr\\Four.spr", false, true, true, false, 3, over, {"B Clic 0", "B Focus 1"}, false, true},
        {"held", "spr\\Four.spr", false, true, true, true, 3, over, {"B Focus 1"}, true, false},
        {"held, two images", "spr\\Two.spr", false, true, true, true, 1, over, {"B Focus 1"}, true, false},
        {"a press, two images",
         "spr\\Two.spr",
         false,
         true,
         true,
         false,
         1,
         over,
         {"B Clic 0", "B Focus 1"},
         false,
         true},
        {"disabled", "spr\\Four.spr", true, true, true, false, 2, disabled, {}, false, false},
        {"disabled, two images", "spr\\Two.spr", true, true, true, false, 1, disabled, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonItem button;
        ASSERT_TRUE(button.Create("B", c.sprite, "Oui", 0, Gap, X, Y, 1024, 768, 0.0f, 3));
        button.SetScriptItem(handle);
        button.SetNotifyItem(true, 0);
        button.SetEnabled(!c.disabled);
        // Image 1 is set first, so the cases that expect 0, 2 or 3 prove that the update chose the
        // image.
        button.GetSprite()->SetCurFrame(1);
        // (260, 200) is 4 and 8 pixels into the sprite.
        Update(button, c.inside ? 260 : 100, c.inside ? 200 : 100, c.left, c.previousLeft);
        EXPECT_EQ(button.GetSprite()->GetCurFrame(), c.image);
        EXPECT_EQ(button.GetText()->GetColour(), c.colour);
        // Taken in each round, so the next case starts with nothing heard.
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), c.heard);
        EXPECT_EQ(button.IsTooltipShown(), c.hovered);
        EXPECT_EQ(ClickTaken(), c.taken);
    }
}

// One button goes through all the frames, so each notification heard marks a change from the frame
// before.
TEST_F(ButtonItemTest, FocusComesAndGoesOnceAndTheHiddenCursorOnlyHidesTheTooltip)
{
    const std::uint32_t handle = LoadHeardScript(folder);
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\Four.spr", "Oui", 0, Gap, X, Y, 1024, 768, 0.0f, 3));
    button.SetScriptItem(handle);
    // The 9 does not show up in what is heard: the lines are the same as with 0.
    button.SetNotifyItem(true, 9);
    struct Frame {
        int x;
        bool left, previousLeft;
        Strings heard;
    };
    // Focus is heard on entering and on leaving, not while the mouse stays. A press on a button
    // that already has the focus gives the click alone, and holding or releasing gives nothing.
    const Frame frames[] = {
        {260, false, false, {"B Focus 1"}},
        {262, false, false, {}},
        {262, true, false, {"B Clic 0"}},
        {262, true, true, {}},
        {262, false, true, {}},
        {100, false, false, {"B Focus 0"}},
        {100, false, false, {}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        Update(button, f.x, 200, f.left, f.previousLeft);
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), f.heard);
    }
    // Switched off, nothing reaches the script.
    button.SetNotifyItem(false, 0);
    // Enters and presses at once, which would give two lines if notifications were on.
    Update(button, 260, 200, true, false);
    EXPECT_EQ(TakeHeard(Core().GetScriptManager()), Strings{});

    // The press before left the tooltip off, so an update without a button brings it back for the
    // check below.
    Update(button, 260, 200, false, false);
    ASSERT_TRUE(button.IsTooltipShown());
    // With the cursor hidden, an update far from the button still turns the tooltip off, but the
    // focus and image 1 stay as they were.
    Core().GetCursorState().SetShown(false);
    Update(button, 100, 100, false, false);
    EXPECT_FALSE(button.IsTooltipShown());
    EXPECT_TRUE(button.HasFocus());
    EXPECT_EQ(button.GetSprite()->GetCurFrame(), 1);
    Core().GetCursorState().SetShown(true);
}

// The rectangle spans the gap too, so a point between the parts shows that being in the rectangle
// is not enough.
TEST_F(ButtonItemTest, APointInTheButtonIsInsideOnlyOnItsSpriteOrItsText)
{
    CButtonItem button;
    // The text 0.05 to the right of the sprite.
    ASSERT_TRUE(button.Create("B", "spr\\Two.spr", "Oui", 0, 0.05f, X, Y, 1024, 768, 0.0f, 3));
    CTxtItem& text = *button.GetText();
    const float sw = button.GetSprite()->GetWidth();
    struct Case {
        const char* name;
        float x, y;
        bool inside;
    };
    // The gap is 0.05 wide, about 51 pixels, and the second point is in the middle of it.
    const Case cases[] = {
        {"on the sprite", X + sw * 0.5f, Y + 0.01f, true},
        {"in the gap", X + sw + 0.025f, Y + 0.01f, false},
        {"on the text", text.GetX() + text.GetWidth() * 0.5f, text.GetY() + text.GetHeight() * 0.5f, true},
        {"outside the button", X - 0.01f, Y + 0.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(button.IsInside(c.x, c.y), c.inside);
    }
    // The same point as the first case, so only the disabling can change the answer.
    button.SetEnabled(false);
    EXPECT_FALSE(button.IsInside(X + sw * 0.5f, Y + 0.01f));
}

// The tooltip's middle goes to the middle of the button's top edge, and its place is then limited
// on each side of the screen.
TEST_F(ButtonItemTest, TheTooltipStandsCentredOnTheTopEdgeAndStaysOnTheScreen)
{
    struct Case {
        const char* name;
        float x, y;
        // Where the tooltip goes, from its own size and the button's.
        float (*left)(float tw, float bw, float x);
        float (*top)(float th, float y);
    };
    // At x = 0 the button's middle is 0.015625, so a tooltip wider than 0.05 would start left of
    // the screen and is held at 0.0078125, 8 pixels of 1024. At the right it may end at 0.95 at
    // most, at the bottom at 1.
    const Case cases[] = {
        {"centred", 0.5f, 0.5f, [](float tw, float bw, float x) { return x + bw * 0.5f - tw * 0.5f; },
         [](float th, float y) { return y - th * 0.5f; }},
        {"at the left and top edges", 0.0f, 0.0f, [](float, float, float) { return 0.0078125f; },
         [](float, float) { return 0.001f; }},
        {"at the right and bottom edges", 0.99f, 0.995f, [](float tw, float, float) { return 0.95f - tw; },
         [](float th, float) { return 1.0f - th; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonItem button;
        ASSERT_TRUE(button.Create("B", "spr\\Two.spr", nullptr, 0, 0.0f, c.x, c.y, 1024, 768, 0.0f, 3));
        ASSERT_TRUE(button.AddTips("Une aide assez longue"));
        CTxtItem& tip = *button.GetTooltip();
        EXPECT_EQ(tip.GetName(), "ToolTips");
        EXPECT_EQ(tip.GetColour(), 0xFFFFFFFFu);
        // Makes sure that the tooltip is wide enough for the left and right limits to apply.
        EXPECT_GT(tip.GetWidth(), 0.05f);
        EXPECT_NEAR(tip.GetX(), c.left(tip.GetWidth(), button.GetWidth(), c.x), Near);
        EXPECT_NEAR(tip.GetY(), c.top(tip.GetHeight(), c.y), Near);
    }
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\Two.spr", nullptr, 0, 0.0f, 0.5f, 0.5f, 1024, 768, 0.0f, 3));
    ASSERT_TRUE(button.AddTips("Aide"));
    // A second text replaces the first; a null one, below, removes the tooltip and still returns
    // true.
    ASSERT_TRUE(button.AddTips("Une autre aide"));
    EXPECT_STREQ(button.GetTooltip()->GetText(), "Une autre aide");
    EXPECT_TRUE(button.AddTips(nullptr));
    EXPECT_EQ(button.GetTooltip(), nullptr);
}

// Paints the tooltip on its own, then through the hovered button, and compares the two pictures
// shifted by the raise.
TEST_F(ButtonItemTest, TheTooltipIsDrawnWhileHoveredOneHundredthOfTheScreenHigher)
{
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\Two.spr", nullptr, 0, 0.0f, 0.5f, 0.5f, 1024, 768, 0.0f, 3));
    ASSERT_TRUE(button.AddTips("Aide"));
    CTxtItem& tip = *button.GetTooltip();
    const float y = tip.GetY();
    const std::vector<DWORD> alone = PaintAlone({&tip});
    // Without some white pixels two blank pictures would pass the comparison below.
    ASSERT_NE(std::count(alone.begin(), alone.end(), 0xFFFFFFu), 0);
    // Only the tooltip is drawn.
    button.GetSprite()->SetVisible(false);
    EXPECT_EQ(CheckScreen(PaintAlone({&button}), 1024, 0, 0, -1, -1, 0, 0), "") << "not hovered";
    // The sprite is visible for the update that finds the mouse over it and hidden again for the
    // painting, so that only the tooltip is in the picture. (520, 400) is on the sprite, which
    // starts at (512, 384).
    button.GetSprite()->SetVisible(true);
    Update(button, 520, 400, false, false);
    ASSERT_TRUE(button.IsTooltipShown());
    button.GetSprite()->SetVisible(false);
    const std::vector<DWORD> raised = PaintAlone({&button});
    // The raise is for the drawing only: the tooltip's own position is the same afterwards.
    EXPECT_FLOAT_EQ(tip.GetY(), y);
    // 0.01 of 768 is 7.68 rows, so the shift is 7 or 8 depending on where y falls; both positions
    // are rounded to find which.
    const std::size_t rows = std::size_t(RoundedPixels(y, 768) - RoundedPixels(y - 0.01f, 768));
    ASSERT_GE(rows, 7u);
    // Pixel i of the raised picture must equal the one rows lines further down in the other. The
    // bound stops where that line would be past the end.
    for (std::size_t i = 0; i + rows * 1024 < raised.size(); ++i)
        ASSERT_EQ(raised[i], alone[i + rows * 1024]) << "pixel " << i;
}

// Moving shifts the parts by the same distance, while a new size changes the button's rectangle
// alone.
TEST_F(ButtonItemTest, MovingMovesTheSpriteAndTheTextAndResizingMovesNothing)
{
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\Two.spr", "Oui", 0, Gap, X, Y, 1024, 768, 0.0f, 3));
    const float spriteX = button.GetSprite()->GetX();
    const float textY = button.GetText()->GetY();
    const float width = button.GetText()->GetWidth();
    button.SetPosition(X + 0.1f, Y - 0.05f);
    EXPECT_NEAR(button.GetSprite()->GetX(), spriteX + 0.1f, Near);
    EXPECT_NEAR(button.GetText()->GetY(), textY - 0.05f, Near);
    EXPECT_FLOAT_EQ(button.GetLeft(), X + 0.1f);
    button.SetSize(0.5f, 0.5f);
    EXPECT_NEAR(button.GetSprite()->GetX(), spriteX + 0.1f, Near);
    EXPECT_FLOAT_EQ(button.GetText()->GetWidth(), width);
    // The left edge is at X + 0.1 and the width is now 0.5.
    EXPECT_FLOAT_EQ(button.GetRight(), X + 0.6f);
    // A hovered button takes its tooltip along.
    ASSERT_TRUE(button.AddTips("Aide"));
    // 0.01 inside the button's moved corner at (X + 0.1, Y - 0.05), so on the sprite.
    Update(button, RoundedPixels(X + 0.11f, 1024), RoundedPixels(Y - 0.04f, 768), false, false);
    ASSERT_TRUE(button.IsTooltipShown());
    const float tipX = button.GetTooltip()->GetX();
    // A further 0.1 to the right of the last position, which is the distance the tooltip must
    // move.
    button.SetPosition(X + 0.2f, Y - 0.05f);
    EXPECT_NEAR(button.GetTooltip()->GetX(), tipX + 0.1f, Near);
}

// Release drops the sprite's images but keeps the part, Refresh loads both images again, and Reset
// removes the parts themselves.
TEST_F(ButtonItemTest, TheDisplayResetReachesTheSprite)
{
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\Two.spr", "Oui", 0, Gap, X, Y, 1024, 768, 0.0f, 3));
    button.Release();
    // The first GetSprite is the button's part, the second what that part has loaded.
    EXPECT_EQ(button.GetSprite()->GetSprite(), nullptr);
    button.Refresh();
    ASSERT_NE(button.GetSprite()->GetSprite(), nullptr);
    EXPECT_EQ(button.GetSprite()->GetSprite()->GetCount(), 2u);
    button.Reset();
    // Any pointer to a part taken earlier must not be used from here on.
    EXPECT_EQ(button.GetSprite(), nullptr);
    EXPECT_EQ(button.GetText(), nullptr);
}
