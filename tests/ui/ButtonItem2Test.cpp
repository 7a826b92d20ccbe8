// The sprite-and-text button over the real core, sprites and fonts: the text's side and
// alignment and the button's rectangle, its looks, latch, tooltip and notifications by state,
// its hit test with and without the sprite following, and moving it.

#include "ui/widgets/ButtonItem2.h"
#include "core/FrameInput.h"

#include "HeardScript.h"
#include "MouseFlags.h"
#include "SprFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

// About a thousandth of a pixel on a screen 1024 pixels wide: room for float rounding, but not for
// a part placed one pixel off.
constexpr float Near = 1e-6f;
// With Y, the centre of the screen: pixel (512, 384) of 1024 x 768, where the tests put the mouse
// to be over the button.
constexpr float X = 0.5f;
constexpr float Y = 0.5f;
constexpr float Gap = 0.01f;

// The sprite's image centred on its position, as the game's button sprites are.
std::vector<SprConv::SpriteFrame> Centred(int count)
{
    // One colour for each image, so count must not exceed four.
    const std::uint32_t colours[] = {SprRed, SprGreen, SprBlue, 0xFFFFFFFF};
    std::vector<SprConv::SpriteFrame> images;
    // The offset is minus half of the 40 x 20 size, so an image reaches 20 pixels to either side
    // of the sprite's position and 10 above and below it.
    for (int i = 0; i < count; ++i)
        images.push_back(FlatImage(40, 20, colours[i], -20, -10));
    return images;
}

// Each test runs in a fixture of its own with its own folder. The mouse block is global, so it is
// cleared both before and after the test.
class ButtonItem2Test : public testing::Test {
protected:
    ButtonItem2Test()
    {
        // Cleared before the sampling, so that the frame input does not start from a mouse state
        // an earlier test left behind.
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        StoreSprite(folder, "spr\\Two.spr", Centred(2));
        StoreSprite(folder, "spr\\Four.spr", Centred(4));
    }
    ~ButtonItem2Test() override { g_mouse = MouseBlock{}; }
    // Checked here and not in the constructor because a fatal assertion needs a function that
    // returns void, and one that fails in SetUp keeps the test's body from running.
    void SetUp() override { ASSERT_TRUE(folder.created) << folder.Log(); }

    CCore& Core() { return *folder.core; }
    // A button of the sprite at (X, Y), which it follows, and "Oui" below it.
    void Make(CButtonItem2& button, const char* sprite, bool hideText = false)
    {
        // A failure here returns from Make only; the calling test runs on.
        ASSERT_TRUE(
            button.Create("B", X, Y, sprite, "Oui", 0, -1.0f, CButtonItem2::SideBelow, 0, Gap, false, hideText, true));
    }
    // One update with the mouse at pixel (x, y). A new press is left without previousLeft, a held
    // button is both, a release is previousLeft alone.
    void Update(CItem& item, int x, int y, bool left, bool previousLeft)
    {
        UpdateUnderMouse(Core(), item, x, y, left, previousLeft);
    }
    // The leading :: is needed: without it the name finds this member, which takes no argument.
    bool ClickTaken() { return ::ClickTaken(Core()); }

    // Initialised before the constructor's body, which already stores the sprites in it.
    WidgetCore folder{{2, true}};
};

// Width and height of the sprite, then of the text, as fractions of the screen.
struct Sizes {
    float sw, sh, tw, th;
};

// Where the text's corner and the button's rectangle are expected, in screen fractions.
struct Laid {
    float textX, textY, left, top, width, height;
};

} // namespace

// The text's size depends on the font, so each case holds a formula instead of numbers and is
// worked out from the sizes the created button reports.
TEST_F(ButtonItem2Test, TheTextGoesToItsSideLinesUpByItsAlignmentAndTheRectangleCoversBoth)
{
    // The text starts at the sprite's top-left corner (x0, y0).
    struct Case {
        const char* name;
        std::uint32_t side, alignment;
        // A plain function pointer is enough: the lambdas capture nothing, as Gap is a constant at
        // namespace scope.
        Laid (*expected)(const Sizes&, float x0, float y0);
    };
    const Case cases[] = {
        {"right, centred", 0, 0,
         [](const Sizes& s, float x0, float y0) {
             // A text taller than the sprite starts above it: 24 pixels against 20 gives y0 minus
             // 2 pixels. That is why the rectangle's top is the smaller of the two.
             const float ty = y0 + (s.sh - s.th) * 0.5f;
             // Gap moves the text but is not part of the width, which is the sum of the two widths
             // alone.
             return Laid{x0 + s.sw + Gap, ty, x0, std::min(y0, ty), s.tw + s.sw, std::max(s.sh, s.th)};
         }},
        {"right, bottoms together", 0, 2,
         [](const Sizes& s, float x0, float y0) {
             // Puts ty + th at y0 + sh, the sprite's lower edge.
             const float ty = y0 + s.sh - s.th;
             return Laid{x0 + s.sw + Gap, ty, x0, std::min(y0, ty), s.tw + s.sw, std::max(s.sh, s.th)};
         }},
        {"right, as it stands", 0, 1,
         [](const Sizes& s, float x0, float y0) {
             // Both tops are at y0, so the rectangle's top needs no minimum.
             return Laid{x0 + s.sw + Gap, y0, x0, y0, s.tw + s.sw, std::max(s.sh, s.th)};
         }},
        {"left, centred", 1, 0,
         [](const Sizes& s, float x0, float y0) {
             // The text ends one Gap before the sprite, and the rectangle now starts at the text.
             const float tx = x0 - s.tw - Gap;
             const float ty = y0 + (s.sh - s.th) * 0.5f;
             return Laid{tx, ty, tx, std::min(y0, ty), s.tw + s.sw, std::max(s.sh, s.th)};
         }},
        {"above, centred", 2, 0,
         [](const Sizes& s, float x0, float y0) {
             // A text wider than the sprite sticks out on both sides, so the left edge is the
             // smaller of the two and the width the larger.
             const float tx = x0 + (s.sw - s.tw) * 0.5f;
             const float ty = y0 - s.th - Gap;
             return Laid{tx, ty, std::min(x0, tx), ty, std::max(s.sw, s.tw), s.th + s.sh};
         }},
        {"above, right edges together", 2, 2,
         [](const Sizes& s, float x0, float y0) {
             // Puts tx + tw at x0 + sw, the sprite's right edge.
             const float tx = x0 + s.sw - s.tw;
             const float ty = y0 - s.th - Gap;
             return Laid{tx, ty, std::min(x0, tx), ty, std::max(s.sw, s.tw), s.th + s.sh};
         }},
        {"below, centred", 3, 0,
         [](const Sizes& s, float x0, float y0) {
             const float tx = x0 + (s.sw - s.tw) * 0.5f;
             return Laid{tx, y0 + s.sh + Gap, std::min(x0, tx), y0, std::max(s.sw, s.tw), s.th + s.sh};
         }},
        {"over the sprite", 4, 2,
         [](const Sizes& s, float x0, float y0) {
             // The case passes alignment 2, yet the text is centred both ways: on this side the
             // alignment changes nothing.
             const float tx = x0 + (s.sw - s.tw) * 0.5f;
             const float ty = y0 + (s.sh - s.th) * 0.5f;
             return Laid{tx, ty, std::min(x0, tx), std::min(y0, ty), std::max(s.sw, s.tw), std::max(s.sh, s.th)};
         }},
        {"a side not in the table", 7, 0,
         [](const Sizes&, float x0, float y0) { return Laid{x0, y0, x0, y0, -1.0f, -1.0f}; }},
    };
    // The last case, side 7, is still created: its text stays at the sprite's corner and the
    // button's size is -1 x -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonItem2 button;
        ASSERT_TRUE(
            button.Create("B", X, Y, "spr\\Two.spr", "Oui", 0, -1.0f, c.side, c.alignment, Gap, false, false, true));
        EXPECT_EQ(button.GetKind(), std::uint32_t(ItemButton2));
        CSprItem& sprite = *button.GetSprite();
        CTxtItem& text = *button.GetText();
        // The sprite's size comes from its pixels, so that the next line can check it; the text's
        // is read back from the text.
        const Sizes s{40.0f / 1024.0f, 20.0f / 768.0f, text.GetWidth(), text.GetHeight()};
        ASSERT_NEAR(sprite.GetWidth(), s.sw, Near);
        EXPECT_FLOAT_EQ(sprite.GetX(), X);
        // The sprite's position is its centre, so its corner lies half a size before it: 0.5 - 20
        // / 1024 = 0.48046875 across.
        const Laid laid = c.expected(s, X - s.sw * 0.5f, Y - s.sh * 0.5f);
        EXPECT_NEAR(text.GetX(), laid.textX, Near);
        EXPECT_NEAR(text.GetY(), laid.textY, Near);
        EXPECT_NEAR(button.GetX(), laid.left, Near);
        EXPECT_NEAR(button.GetY(), laid.top, Near);
        EXPECT_NEAR(button.GetWidth(), laid.width, Near);
        EXPECT_NEAR(button.GetHeight(), laid.height, Near);
    }
}

// With one part the rectangle is that part's own. A sprite spreads around the given position,
// while a text starts at it.
TEST_F(ButtonItem2Test, OnePartAloneGivesTheRectangleAndNoPartFails)
{
    CButtonItem2 sprite;
    ASSERT_TRUE(sprite.Create("B", X, Y, "spr\\Two.spr", nullptr, 0, -1.0f, 0, 0, Gap, true, false, true));
    EXPECT_NEAR(sprite.GetX(), X - 20.0f / 1024.0f, Near);
    EXPECT_NEAR(sprite.GetY(), Y - 10.0f / 768.0f, Near);
    EXPECT_NEAR(sprite.GetWidth(), 40.0f / 1024.0f, Near);
    EXPECT_TRUE(sprite.GetSprite()->IsPixelPrecise());
    EXPECT_TRUE(sprite.GetSprite()->HasFrameRectHitArea());

    CButtonItem2 text;
    // A text width of 0.2 is given here instead of -1, and the button takes it over.
    ASSERT_TRUE(text.Create("B", X, Y, nullptr, "Oui", 0, 0.2f, 0, 0, Gap, false, false, true));
    EXPECT_FLOAT_EQ(text.GetX(), X);
    EXPECT_FLOAT_EQ(text.GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(text.GetHeight(), text.GetText()->GetHeight());
    EXPECT_EQ(text.GetText()->GetColour(), CButtonItem2::NormalColour);

    // Without the sprite following, the sprite waits at the screen's corner.
    CButtonItem2 still;
    ASSERT_TRUE(still.Create("B", X, Y, "spr\\Two.spr", nullptr, 0, -1.0f, 0, 0, Gap, false, false, false));
    EXPECT_EQ(still.GetSprite()->GetX(), 0.0f);

    // Drops what was logged so far, so the message found below comes from the failing Create.
    folder.TakeLog();
    CButtonItem2 none;
    EXPECT_FALSE(none.Create("B", X, Y, nullptr, nullptr, 0, -1.0f, 0, 0, Gap, false, false, true));
    EXPECT_NE(folder.TakeLog().find("Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton "
                                    "sans texte et sans sprite."),
              std::string::npos);
}

// Each case makes a new button, gives it one update and checks everything that update changed, so
// no focus or latch carries over from the case before.
TEST_F(ButtonItem2Test, ItsLooksLatchTooltipAndNotificationsFollowTheMouseAndTheButton)
{
    const std::uint32_t handle = LoadHeardScript(folder);
    ASSERT_NE(handle, CItem::NoScript);
    // The fields up to hideText set up the button and the mouse; those from image on are what one
    // update must give.
    struct Case {
        const char* name;
        const char* sprite;
        bool disabled;
        bool inside;
        bool left, previousLeft;
        bool toggle, latchedBefore, hideText;
        std::int32_t image;
        std::uint32_t colour;
        Strings heard;
        bool tooltip, latched, textShown, taken;
    };
    const std::uint32_t normal = CButtonItem2::NormalColour;
    const std::uint32_t focus = CButtonItem2::OverColour;
    const std::uint32_t disabled = CButtonItem2::DisabledColour;
    const Strings entered = {"B Focus 1"};
    // One update both presses and enters the button, and the click is heard before the focus; the
    // comparison depends on that order.
    const Strings pressed = {"B Clic 0", "B Focus 1"};
    const Strings none;
    // With four images 0 is away, 1 over, 2 disabled and 3 pressed or latched; with two, 1 stands
    // for over, pressed and disabled. Only a toggle with four images latches, and a button already
    // held latches it too. Only a new press takes the click and hides the tooltip of an enabled
    // button under the mouse.
    const Case cases[] = {
        {"away", "spr\\Four.spr", false, false, false, false, false, false, false, 0, normal, none, false, false, true,
         false},
        {"away, latched toggle", "spr\\Four.spr", false, false, false, false, true, true, false, 3, normal, none, false,
         true, true, false},
        {"over", "spr\\Four.spr", false, true, false, false, false, false, false, 1, focus, entered, true, false, true,
         false},
        {"over, latched toggle", "spr\\Four.spr", false, true, false, false, true, true, false, 3, focus, entered, true,
         true, true, false},
        {"a new press", "spr\\Four.spr", false, true, true, false, false, false, false, 3, focus, pressed, false, false,
         true, true},
        {"a new press latches a toggle", "spr\\Four.spr", false, true, true, false, true, false, false, 3, focus,
         pressed, false, true, true, true},
        {"held, text hidden", "spr\\Four.spr", false, true, true, true, true, false, true, 3, normal, entered, true,
         true, false, false},
        {"two images: no pressed image, no latch", "spr\\Two.spr", false, true, true, false, true, false, false, 1,
         focus, pressed, false, false, true, true},
        {"disabled", "spr\\Four.spr", true, true, true, false, false, false, false, 2, disabled, none, false, false,
         true, false},
        {"disabled, two images", "spr\\Two.spr", true, true, true, false, false, false, false, 1, disabled, none, false,
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonItem2 button;
        Make(button, c.sprite, c.hideText);
        ASSERT_TRUE(button.AddTips("Aide"));
        button.SetScriptItem(handle);
        button.SetNotifyItem(true, 0);
        button.SetEnabled(!c.disabled);
        button.SetToggle(c.toggle ? CButtonItem2::Toggle : 0);
        button.SetLatched(c.latchedBefore);
        // An unlatched button starts on image 1, so the cases that expect 0, 2 or 3 pass only if
        // the update changes the image.
        button.GetSprite()->SetCurFrame(c.latchedBefore ? 3 : 1);
        // The sprite covers pixels 492 to 532 across and 374 to 394 down, so (512, 384) is on it
        // and (100, 100) is not.
        Update(button, c.inside ? 512 : 100, c.inside ? 384 : 100, c.left, c.previousLeft);
        EXPECT_EQ(button.GetSprite()->GetCurFrame(), c.image);
        EXPECT_EQ(button.GetText()->GetColour(), c.colour);
        EXPECT_EQ(TakeHeard(Core().GetScriptManager()), c.heard);
        EXPECT_EQ(button.IsTooltipShown(), c.tooltip);
        EXPECT_EQ(button.IsLatched(), c.latched);
        EXPECT_EQ(button.GetText()->IsVisible(), c.textShown);
        EXPECT_EQ(ClickTaken(), c.taken);
    }
}

// The frames run on one button, so each starts from the state the one before left; their order
// matters.
TEST_F(ButtonItem2Test, APressedToggleKeepsItsImageUntilItsOwnerClearsTheLatch)
{
    CButtonItem2 button;
    Make(button, "spr\\Four.spr", true);
    button.SetToggle(CButtonItem2::Toggle);
    ASSERT_TRUE(button.AddTips("Aide"));
    struct Frame {
        int x;
        bool left, previousLeft;
        std::int32_t image;
        bool tooltip;
        bool textShown;
    };
    // The tooltip is hidden on the press's own update and shown while the button is held.
    const Frame frames[] = {
        {512, true, false, 3, false, false}, {513, true, true, 3, true, false},   {513, false, true, 3, true, true},
        {100, false, false, 3, false, true}, {100, false, false, 3, false, true},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        Update(button, f.x, 384, f.left, f.previousLeft);
        EXPECT_EQ(button.GetSprite()->GetCurFrame(), f.image);
        EXPECT_EQ(button.IsTooltipShown(), f.tooltip);
        EXPECT_EQ(button.GetText()->IsVisible(), f.textShown);
        EXPECT_TRUE(button.IsLatched());
    }
    // Clearing the latch is followed by an update, which brings image 0 back.
    button.SetLatched(false);
    Update(button, 100, 100, false, false);
    EXPECT_EQ(button.GetSprite()->GetCurFrame(), 0);
}

// The rectangle is shrunk until it misses a point on the sprite. A button whose sprite follows
// then loses the point; one whose sprite stays still has it.
TEST_F(ButtonItem2Test, ASpriteThatDoesNotFollowIsHitOutsideTheButtonsRectangle)
{
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "follows" : "stays");
        CButtonItem2 button;
        ASSERT_TRUE(button.Create("B", X, Y, "spr\\Two.spr", nullptr, 0, -1.0f, 0, 0, Gap, false, false, follows));
        CSprItem& sprite = *button.GetSprite();
        // 15 and 5 pixels from the sprite's position, within the image's 20 and 10: pixel (527,
        // 389) when it follows, (15, 5) when it stays at the corner.
        const float x = sprite.GetX() + 15.0f / 1024.0f;
        const float y = sprite.GetY() + 5.0f / 768.0f;
        ASSERT_TRUE(sprite.IsInside(x, y));
        EXPECT_TRUE(button.IsInside(x, y));
        // The button's own rectangle no longer holds the point; the sprite's image does.
        button.SetSize(0.001f, 0.001f);
        // Without this the next check could pass by the rectangle alone.
        ASSERT_GT(x, button.GetRight());
        EXPECT_EQ(button.IsInside(x, y), !follows);
    }
}

TEST_F(ButtonItem2Test, MovingMovesTheTextAndAShownTooltip)
{
    CButtonItem2 button;
    Make(button, "spr\\Four.spr");
    ASSERT_TRUE(button.AddTips("Aide"));
    const float textX = button.GetText()->GetX();
    Update(button, 512, 384, false, false);
    ASSERT_TRUE(button.IsTooltipShown());
    // Refers to the button's own tooltip, so it must not be used after AddTips(nullptr) below.
    CTxtItem& tip = *button.GetTooltip();
    EXPECT_NEAR(tip.GetX(), button.GetX() + button.GetWidth() * 0.5f - tip.GetWidth() * 0.5f, Near);
    const float tipX = tip.GetX();
    // The new position is that of the rectangle's corner; the parts move by the difference, so the
    // sprite goes from X to X + 0.1.
    button.SetPosition(button.GetX() + 0.1f, button.GetY());
    EXPECT_NEAR(button.GetText()->GetX(), textX + 0.1f, Near);
    EXPECT_NEAR(tip.GetX(), tipX + 0.1f, Near);
    EXPECT_NEAR(button.GetSprite()->GetX(), X + 0.1f, Near);
    // Resizing moves nothing.
    button.SetSize(0.3f, 0.3f);
    EXPECT_NEAR(button.GetText()->GetX(), textX + 0.1f, Near);
    EXPECT_TRUE(button.AddTips(nullptr));
    EXPECT_EQ(button.GetTooltip(), nullptr);

    // A sprite that does not follow stays where it is.
    CButtonItem2 still;
    ASSERT_TRUE(still.Create("B", X, Y, "spr\\Two.spr", "Oui", 0, -1.0f, 3, 0, Gap, false, false, false));
    const float stillTextX = still.GetText()->GetX();
    still.SetPosition(still.GetX() + 0.1f, still.GetY());
    EXPECT_EQ(still.GetSprite()->GetX(), 0.0f);
    // The text moves by 0.1 even though the sprite stays.
    EXPECT_NEAR(still.GetText()->GetX(), stillTextX + 0.1f, Near);
}
