/*
 * Exercises one layout area by itself: its stored rectangle, hit testing, item placement, captions
 * and outline. Most tests give the area a recording item and compare the fixture's log, so the
 * order and arguments of the calls count as much as the final state. Captions come from the string
 * table of the core the fixture installs, and outlines go to the surface that core points at.
 * Table tests build a new area for each row, and those that compare the log clear it first,
 * because the previous row's area deletes its item and so adds a line.
 */
#include "core/ui/LayoutArea.h"

#include "LayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest constructs a new fixture for each test, so a test starts with an empty log, a fresh
// core and a null screen pointer.
class LayoutAreaTest : public testing::Test, public LayoutFolder {};

using Calls = std::vector<std::string>;

TEST_F(LayoutAreaTest, StartsWithTheDefaults)
{
    CLayoutArea area("Porte", 0.1f, 0.2f, 0.3f, 0.4f, 5, -1, true, false);
    EXPECT_EQ(area.GetName(), "Porte");
    // Exact comparison works here because the constructor stores the very floats it was given,
    // with no arithmetic in between.
    EXPECT_EQ((std::vector<float>{area.GetX(), area.GetY(), area.GetWidth(), area.GetHeight()}),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(area.GetAnchor(), 5u);
    EXPECT_TRUE(area.IsResizable());
    EXPECT_FALSE(area.HasOutline());
    EXPECT_TRUE(area.HasChanged());
    EXPECT_EQ(area.item, nullptr);
    EXPECT_EQ(area.itemAlignment, 16u);
    EXPECT_EQ(area.itemOffsetX, 0.0f);
    EXPECT_EQ(area.itemOffsetY, 0.0f);
    EXPECT_FALSE(area.autoPlace);
    EXPECT_TRUE(area.visible);
    EXPECT_TRUE(area.enabled);
    EXPECT_FALSE(area.dragSource);
    EXPECT_TRUE(area.releaseItemOnDrag);
    EXPECT_EQ(area.GetCaption(), "");
    EXPECT_EQ(area.GetTextId(), -1);
    EXPECT_FALSE(area.HasCaption());
    EXPECT_EQ(area.GetPlacedX(), 0.0f);
    EXPECT_EQ(area.GetPlacedY(), 0.0f);
    EXPECT_EQ(area.GetLastUpdateTime(), 0u);
    EXPECT_EQ(area.GetFlags(), 7u);

    // The seventh argument is a text id. Id 1 is looked up during construction, so the caption is
    // there without a call to SetTextId; a null name is stored as an empty one.
    CLayoutArea unnamed(nullptr, 0, 0, 0, 0, 0, 1, false, true);
    EXPECT_EQ(unnamed.GetName(), "");
    EXPECT_EQ(unnamed.GetCaption(), "Bonjour");
    EXPECT_TRUE(unnamed.HasOutline());
}

// Positions are plain sums: 0.5 + 0.25 = 0.75 and 0.6 - 0.5 = 0.1. The second is off by a few
// units in the last place as a float, which EXPECT_FLOAT_EQ tolerates. The item learns its
// position when the area draws or updates, so moving logs nothing.
TEST_F(LayoutAreaTest, MovingNeverTouchesTheItem)
{
    CLayoutArea area("A", 0.1f, 0.2f, 0.3f, 0.4f, 0, -1, true, false);
    area.item = new RecordingItem(log, "item");
    area.SetPos(0.5f, 0.6f);
    area.Move(0.25f, -0.5f);
    area.Move(0, 0);
    EXPECT_FLOAT_EQ(area.GetX(), 0.75f);
    EXPECT_FLOAT_EQ(area.GetY(), 0.1f);
    EXPECT_EQ(log, Calls{});
}

// The result says whether the area may be resized, not whether its size changed: scaling by one
// answers true yet sends the item nothing. A fixed area answers false and keeps 0.4 x 0.2.
TEST_F(LayoutAreaTest, SizesReachTheItemOnlyWhenTheyChange)
{
    struct Case {
        const char* what;
        bool resizable;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own call.
        bool (*change)(CLayoutArea&);
        bool result;
        float width, height;
        Calls itemCalls;
    };
    const Case cases[] = {
        {"scale", true, [](CLayoutArea& a) { return a.Scale(2.0f, 0.5f); }, true, 0.8f, 0.1f, {"item SetSize 0.8 0.1"}},
        {"scale by one", true, [](CLayoutArea& a) { return a.Scale(1.0f, 1.0f); }, true, 0.4f, 0.2f, {}},
        {"new size",
         true,
         [](CLayoutArea& a) { return a.SetSize(0.3f, 0.6f); },
         true,
         0.3f,
         0.6f,
         {"item SetSize 0.3 0.6"}},
        {"same size", true, [](CLayoutArea& a) { return a.SetSize(0.4f, 0.2f); }, true, 0.4f, 0.2f, {}},
        {"scale, fixed", false, [](CLayoutArea& a) { return a.Scale(2.0f, 2.0f); }, false, 0.4f, 0.2f, {}},
        {"new size, fixed", false, [](CLayoutArea& a) { return a.SetSize(0.1f, 0.1f); }, false, 0.4f, 0.2f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        CLayoutArea area("A", 0, 0, 0.4f, 0.2f, 0, -1, c.resizable, false);
        // Creating the item logs nothing, since its constructor calls the base class's SetSize
        // directly; the log therefore holds just what the change under test caused.
        area.item = new RecordingItem(log, "item");
        EXPECT_EQ(c.change(area), c.result);
        EXPECT_FLOAT_EQ(area.GetWidth(), c.width);
        EXPECT_FLOAT_EQ(area.GetHeight(), c.height);
        EXPECT_EQ(log, c.itemCalls);
    }
}

// The rectangle is half open: x = 0.25 hits and x = 0.75 misses, so two areas sharing an edge
// never both claim a point on it. Visibility plays no part in the test, while a disabled area is
// never hit.
TEST_F(LayoutAreaTest, HitTestTakesTheLeftAndTopEdgesOnly)
{
    struct Case {
        float x, y;
        bool visible, enabled;
        bool hit;
    };
    // The area spans 0.25 to 0.75 across and 0.5 to 0.75 down.
    const Case cases[] = {
        {0.25f, 0.5f, true, true, true},      {0.5f, 0.6f, true, true, true},     {0.75f, 0.6f, true, true, false},
        {0.5f, 0.75f, true, true, false},     {0.2499f, 0.6f, true, true, false}, {0.5f, 0.4999f, true, true, false},
        {0.7499f, 0.7499f, true, true, true}, {0.5f, 0.6f, false, true, true},    {0.5f, 0.6f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " visible " << c.visible << " enabled " << c.enabled);
        // These sides are sums of powers of two and exact as floats, so the rows lying right on an
        // edge don't depend on rounding.
        CLayoutArea area("A", 0.25f, 0.5f, 0.5f, 0.25f, 0, -1, true, false);
        area.SetVisible(c.visible);
        area.enabled = c.enabled;
        EXPECT_EQ(area.HitTest(c.x, c.y), c.hit ? &area : nullptr);
    }
}

// For most alignments the item's kind decides which point of it is placed. With 16, a JPEG gets
// its top left corner, (0.4 - 0.1) / 2 = 0.15 across, while a sprite gets its centre, 0.4 / 2 =
// 0.2. Alignment 1 gives buttons the corner as well. The unlisted values 5 and 40 behave like 16.
// A negative result becomes 0: an item 0.5 wide would start at (0.4 - 0.5) / 2 = -0.05.
TEST_F(LayoutAreaTest, ItemAlignmentsPlaceByCornerOrByCentre)
{
    struct Case {
        std::uint32_t alignment;
        std::uint32_t kind;
        float itemWidth, itemHeight;
        float dx, dy;
    };
    // An area 0.4 wide and 0.2 high; offsets (0.05, 0.07) where the alignment uses them.
    const Case cases[] = {
        {0, ItemJpeg, 0.1f, 0.1f, 0.05f, 0.07f},
        {0, ItemSprite, 0.1f, 0.1f, 0.05f, 0.07f},
        {1, ItemJpeg, 0.1f, 0.1f, 0.15f, 0.05f},
        {1, ItemButton, 0.1f, 0.1f, 0.15f, 0.05f},
        {9, ItemJpeg, 0.1f, 0.1f, 0.15f, 0.0f},
        {9, ItemSprite, 0.1f, 0.1f, 0.1f, 0.0f},
        {10, ItemJpeg, 0.1f, 0.1f, 0.3f, 0.0f},
        {10, ItemButton, 0.1f, 0.1f, 0.25f, 0.0f},
        {11, ItemJpeg, 0.1f, 0.1f, 0.05f, 0.1f},
        {11, ItemSprite, 0.1f, 0.1f, 0.2f, 0.15f},
        {16, ItemJpeg, 0.1f, 0.1f, 0.15f, 0.05f},
        {16, ItemSprite, 0.1f, 0.1f, 0.2f, 0.1f},
        {5, ItemText, 0.1f, 0.1f, 0.15f, 0.05f},
        {40, ItemButton, 0.1f, 0.1f, 0.2f, 0.1f},
        // Larger than the area: each axis is clamped on its own.
        {1, ItemJpeg, 0.5f, 0.1f, 0.0f, 0.05f},
        {1, ItemJpeg, 0.1f, 0.3f, 0.15f, 0.0f},
        {10, ItemJpeg, 0.6f, 0.3f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " kind " << ItemKindName(c.kind) << " item "
                                        << c.itemWidth << " x " << c.itemHeight);
        // The area stands at (0.3, 0.3), yet no expected value contains that: the offsets are
        // measured from the area's own corner.
        CLayoutArea area("A", 0.3f, 0.3f, 0.4f, 0.2f, 0, -1, true, false);
        area.item = new RecordingItem(log, "item", c.kind, c.itemWidth, c.itemHeight);
        area.itemAlignment = c.alignment;
        area.itemOffsetX = 0.05f;
        area.itemOffsetY = 0.07f;
        // No row expects -1, so an output left unwritten would fail the comparison.
        float dx = -1;
        float dy = -1;
        ASSERT_TRUE(area.GetItemOffset(dx, dy));
        EXPECT_NEAR(dx, c.dx, 1e-6);
        EXPECT_NEAR(dy, c.dy, 1e-6);
    }
    CLayoutArea empty("A", 0, 0, 1, 1, 0, -1, true, false);
    float dx = 0;
    float dy = 0;
    EXPECT_FALSE(empty.GetItemOffset(dx, dy));
}

// Clamping one axis leaves the other alone: -0.1 becomes exactly 0 while 0.05 passes through.
TEST_F(LayoutAreaTest, NegativeOffsetsAreClampedPerAxis)
{
    CLayoutArea area("A", 0, 0, 0.4f, 0.2f, 0, -1, true, false);
    area.item = new RecordingItem(log, "item");
    area.itemAlignment = 0;
    area.itemOffsetX = -0.1f;
    area.itemOffsetY = 0.05f;
    float dx = 1;
    float dy = 1;
    ASSERT_TRUE(area.GetItemOffset(dx, dy));
    EXPECT_EQ(dx, 0.0f);
    EXPECT_FLOAT_EQ(dy, 0.05f);
}

// The position must reach the item before it paints. The sprite goes to the area's centre, 0.1 +
// 0.2 / 2 = 0.2 on both axes. A hidden area neither places nor paints.
TEST_F(LayoutAreaTest, DrawPlacesTheItemWhenAutoPlaced)
{
    struct Case {
        const char* what;
        bool visible;
        bool autoPlace;
        Calls calls;
    };
    const Case cases[] = {
        {"auto-placed sprite by its centre", true, true, {"item SetPosition 0.2 0.2", "item OnPaint"}},
        {"left where it is", true, false, {"item OnPaint"}},
        {"hidden", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        CLayoutArea area("A", 0.1f, 0.1f, 0.2f, 0.2f, 0, -1, true, false);
        // Assigning the field directly leaves autoPlace as it was; SetItem would switch it on and
        // reset the alignment.
        area.item = new RecordingItem(log, "item", ItemSprite, 0.05f, 0.05f);
        area.autoPlace = c.autoPlace;
        area.visible = c.visible;
        area.Draw();
        EXPECT_EQ(log, c.calls);
        area.DestroyItem();
    }
}

// Update centres by the item's corner even for sprites: 0.1 + (0.2 - 0.1) / 2 = 0.15 across and
// 0.1 + (0.3 - 0.1) / 2 = 0.2 down. Draw would send the same sprite to the area's middle instead.
// The time is passed on in every row, after any placement.
TEST_F(LayoutAreaTest, UpdateCentresOnlySpritesAndButtons)
{
    struct Case {
        std::uint32_t kind;
        bool autoPlace;
        Calls calls;
    };
    // The alignment (0, offsets 0) is ignored for the centre kinds.
    const Case cases[] = {
        {ItemSprite, true, {"item SetPosition 0.15 0.2", "item UpdateTime 1234"}},
        {ItemButton, true, {"item SetPosition 0.15 0.2", "item UpdateTime 1234"}},
        {ItemJpeg, true, {"item UpdateTime 1234"}},
        {ItemSprite, false, {"item UpdateTime 1234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ItemKindName(c.kind) << " auto-place " << c.autoPlace);
        log.clear();
        CLayoutArea area("A", 0.1f, 0.1f, 0.2f, 0.3f, 0, -1, true, false);
        area.item = new RecordingItem(log, "item", c.kind, 0.1f, 0.1f);
        area.itemAlignment = 0;
        area.autoPlace = c.autoPlace;
        area.Update(1234);
        EXPECT_EQ(area.GetLastUpdateTime(), 1234u);
        EXPECT_EQ(log, c.calls);
        area.DestroyItem();
    }
    // Without an item the time is still stored.
    CLayoutArea empty("A", 0, 0, 1, 1, 0, -1, true, false);
    empty.Update(77);
    EXPECT_EQ(empty.GetLastUpdateTime(), 77u);
}

// An area starts enabled, so the first call changes nothing, and neither does the second
// Enable(false). Four calls give two log lines.
TEST_F(LayoutAreaTest, EnableTellsTheItemOfChangesOnly)
{
    CLayoutArea area("A", 0, 0, 1, 1, 0, -1, true, false);
    area.item = new RecordingItem(log, "item");
    area.Enable(true);
    area.Enable(false);
    area.Enable(false);
    area.Enable(true);
    EXPECT_EQ(log, (Calls{"item SetEnabled 0", "item SetEnabled 1"}));
    EXPECT_TRUE(area.enabled);
}

// An item still held when the area dies is deleted with it. DestroyItem answers whether there was
// one to delete, and clears the pointer so that it can't be deleted twice.
TEST_F(LayoutAreaTest, TheAreaOwnsItsItem)
{
    auto* area = new CLayoutArea("A", 0, 0, 1, 1, 0, -1, true, false);
    EXPECT_FALSE(area->DestroyItem());
    area->item = new RecordingItem(log, "first");
    EXPECT_TRUE(area->DestroyItem());
    EXPECT_EQ(area->item, nullptr);
    EXPECT_EQ(log, Calls{"first deleted"});

    // SetItem holds the item centred and auto-placed, and lets go of it without deleting it.
    RecordingItem kept(log, "kept");
    // A value other than 16 is put in first, so that the reset by SetItem shows. The item held
    // next lives on the stack and must be let go with SetItem(nullptr) before the area is deleted,
    // or the area would delete it.
    area->itemAlignment = 0;
    area->SetItem(&kept);
    EXPECT_EQ(area->item, &kept);
    EXPECT_EQ(area->itemAlignment, 16u);
    EXPECT_TRUE(area->autoPlace);
    area->itemAlignment = 3;
    area->autoPlace = false;
    area->SetItem(nullptr);
    EXPECT_EQ(area->item, nullptr);
    EXPECT_EQ(area->itemAlignment, 16u);
    EXPECT_TRUE(area->autoPlace);

    area->SetItem(new RecordingItem(log, "last"));
    delete area;
    EXPECT_EQ(log, (Calls{"first deleted", "last deleted"}));
}

// The first pair of calls runs without an item and must pass quietly; the log then shows one line
// for each later call.
TEST_F(LayoutAreaTest, ReleaseAndRefreshReachTheItem)
{
    CLayoutArea area("A", 0, 0, 1, 1, 0, -1, true, false);
    area.Release();
    area.Refresh();
    area.item = new RecordingItem(log, "item");
    area.Release();
    area.Refresh();
    EXPECT_EQ(log, (Calls{"item Release", "item Refresh"}));
}

// The whole name must match, so a name one letter short finds nothing. A null name is compared as
// an empty one and therefore finds just the unnamed area.
TEST_F(LayoutAreaTest, FindByNameComparesWithoutCase)
{
    CLayoutArea area("Inventaire", 0, 0, 1, 1, 0, -1, true, false);
    EXPECT_EQ(area.FindByName("Inventaire"), &area);
    EXPECT_EQ(area.FindByName("INVENTAIRE"), &area);
    EXPECT_EQ(area.FindByName("Inventair"), nullptr);
    EXPECT_EQ(area.FindByName(nullptr), nullptr);
    CLayoutArea unnamed(nullptr, 0, 0, 1, 1, 0, -1, true, false);
    EXPECT_EQ(unnamed.FindByName(nullptr), &unnamed);
    EXPECT_EQ(unnamed.FindByName(""), &unnamed);
}

// Having a caption depends on the id being found, not on the text: id 2 exists with an empty text
// and counts, while 0 and 99 are missing and don't.
TEST_F(LayoutAreaTest, CaptionsComeFromTheStringTable)
{
    struct Case {
        std::int32_t id;
        const char* caption;
        bool hasCaption;
    };
    const Case cases[] = {
        {1, "Bonjour", true},
        {2, "", true},
        {0, "", false},
        {99, "", false},
        {-1, "", false},
        // The id SetText left: nothing is looked up.
        {-2, "ancien", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CLayoutArea area("A", 0, 0, 1, 1, 0, -1, true, false);
        // The old text goes in first, so the rows expecting an empty caption prove that it is
        // removed and not merely absent.
        area.SetText("ancien");
        area.SetTextId(c.id);
        EXPECT_EQ(area.GetTextId(), c.id);
        EXPECT_EQ(area.GetCaption(), c.caption);
        EXPECT_EQ(area.HasCaption(), c.hasCaption);
    }
}

TEST_F(LayoutAreaTest, TheSameTextIdIsNotLookedUpAgain)
{
    CLayoutArea area("A", 0, 0, 1, 1, 0, 1, true, false);
    // With the table emptied a new lookup of id 1 would find nothing, so the surviving caption
    // shows that an unchanged id returns early. Id 5 differs, is looked up, and loses the caption.
    areaCore->GetStringManager().Clear();
    area.SetTextId(1);
    EXPECT_EQ(area.GetCaption(), "Bonjour");
    EXPECT_TRUE(area.HasCaption());
    area.SetTextId(5);
    EXPECT_EQ(area.GetCaption(), "");
    EXPECT_FALSE(area.HasCaption());
}

// Id -2 marks a text given directly, and an empty text falls back to -1, the id of an area without
// a caption.
TEST_F(LayoutAreaTest, SetTextGivesACaptionOfItsOwn)
{
    CLayoutArea area("A", 0, 0, 1, 1, 0, 1, true, false);
    area.SetText("Ouvrir");
    EXPECT_EQ(area.GetTextId(), -2);
    EXPECT_EQ(area.GetCaption(), "Ouvrir");
    EXPECT_TRUE(area.HasCaption());
    area.SetText("");
    EXPECT_EQ(area.GetTextId(), -1);
    EXPECT_EQ(area.GetCaption(), "");
    EXPECT_FALSE(area.HasCaption());
}

// The frame lies one pixel outside the area, with coordinates truncated toward zero and clipped to
// the screen. The first row gives columns 2 to 12 and rows 1 to 9, a border of 36 pixels. An area
// filling the screen has its frame wholly outside and leaves no pixel.
TEST_F(LayoutAreaTest, TheOutlineFramesTheAreaOnTheLastPixelScale)
{
    struct Case {
        const char* what;
        float x, y, width, height;
        bool enabled;
        // Inclusive outline in pixels on a 16 x 12 screen; left > right draws nothing.
        int left, top, right, bottom;
        std::uint32_t color;
    };
    const Case cases[] = {
        // 15 x 0.25 - 1 = 2.75, 11 x 0.25 - 1 = 1.75, 15 x 0.75 + 1 = 12.25, 11 x 0.75 + 1 = 9.25.
        {"enabled", 0.25f, 0.25f, 0.5f, 0.5f, true, 2, 1, 12, 9, 0xFFFF00},
        {"disabled", 0.25f, 0.25f, 0.5f, 0.5f, false, 2, 1, 12, 9, 0xFF0000},
        // -1 truncates toward zero from -0.25.
        {"touching the corner", 0.05f, 0.05f, 0.2f, 0.2f, true, 0, 0, 4, 3, 0xFFFF00},
        {"whole screen, framed outside", 0.0f, 0.0f, 1.0f, 1.0f, true, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockedScreen screen(16, 12);
        areaCore->screen = &screen;
        areaCore->screenWidth = 16;
        areaCore->screenHeight = 12;
        CLayoutArea area("A", c.x, c.y, c.width, c.height, 0, -1, true, true);
        area.enabled = c.enabled;
        area.Draw();

        // Built row by row, in the order in which the screen lists its changed pixels, because the
        // vectors are compared element by element. A filled interior or a stray pixel would fail
        // too.
        std::vector<std::pair<DWORD, DWORD>> expected;
        for (int y = c.top; y <= c.bottom && c.left <= c.right; ++y)
            for (int x = c.left; x <= c.right; ++x)
                if (x == c.left || x == c.right || y == c.top || y == c.bottom)
                    expected.emplace_back(DWORD(x), DWORD(y));
        EXPECT_EQ(screen.Drawn(), expected);
        for (const auto& [x, y] : expected)
            EXPECT_EQ(screen.At(x, y), c.color) << x << ", " << y;
        // One write lock and one unlock are expected in every row, even where no pixel lands on
        // the screen.
        EXPECT_EQ(screen.lockBits, std::vector<DWORD>{Tarnwel::SurfaceLockWrite});
        EXPECT_EQ(screen.unlocks, 1);
        EXPECT_FALSE(screen.IsLocked());
        // The screen is local to this round, so the core must not keep pointing at it.
        areaCore->screen = nullptr;
    }
}

// Checking the lock list as well shows that a hidden area stops before it touches the surface at
// all.
TEST_F(LayoutAreaTest, AHiddenAreaDrawsNoOutline)
{
    LockedScreen screen(16, 12);
    areaCore->screen = &screen;
    CLayoutArea area("A", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, true);
    area.SetVisible(false);
    area.Draw();
    EXPECT_TRUE(screen.Drawn().empty());
    EXPECT_TRUE(screen.lockBits.empty());
    areaCore->screen = nullptr;
}

} // namespace
