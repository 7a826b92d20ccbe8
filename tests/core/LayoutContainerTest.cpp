/*
 * Exercises containers, whose children store their rectangles as fractions of the parent. For
 * drawing, updating and hit testing a container turns those fractions into screen rectangles and
 * afterwards puts the stored ones back, so the tests check the rectangles after a pass as well as
 * the log. Children run in list order when drawn and in reverse when hit, which makes the last one
 * drawn the first one found. A child added to a container belongs to it and dies with it unless it
 * is removed first.
 */
#include "core/ui/LayoutContainer.h"

#include "LayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Containers and areas local to a test body are destroyed before the fixture, so items deleted
// with them can still write to its log.
class LayoutContainerTest : public testing::Test, public LayoutFolder {};

using Calls = std::vector<std::string>;

// Holds a corner and a size, not two corners. For a child the values are fractions of its parent.
struct Rect {
    float x, y, width, height;
};

// Returns a heap object that must go to a container, which then deletes it. The area has no text
// id and no outline, so drawing it needs no screen surface.
CLayoutArea* Area(const char* name, Rect r, std::uint32_t anchor = 0, bool resizable = true)
{
    return new CLayoutArea(name, r.x, r.y, r.width, r.height, anchor, -1, resizable, false);
}

// The tolerance absorbs the float error of fractions multiplied and added along the way; the name
// in the message tells which area was off.
void ExpectRect(const CLayoutArea& area, Rect r)
{
    EXPECT_NEAR(area.GetX(), r.x, 1e-6) << area.GetName();
    EXPECT_NEAR(area.GetY(), r.y, 1e-6) << area.GetName();
    EXPECT_NEAR(area.GetWidth(), r.width, 1e-6) << area.GetName();
    EXPECT_NEAR(area.GetHeight(), r.height, 1e-6) << area.GetName();
}

// The child's screen size is 0.4 x 0.5 = 0.2 wide and 0.5 x 0.4 = 0.2 high. Its own offset gives
// 0.1 + 0.2 x 0.5 = 0.2 across and 0.2 + 0.3 x 0.4 = 0.32 down; centred gives 0.1 + (0.5 - 0.2) /
// 2 = 0.25; the far edge gives 0.1 + 0.5 - 0.2 = 0.4. Anchor 16 acts like 1, and 17 and 99 act
// like 5.
TEST_F(LayoutContainerTest, AnchorsPlaceTheChildInItsParent)
{
    struct Case {
        std::uint32_t anchor;
        float x, y;
    };
    // Parent (0.1, 0.2) 0.5 x 0.4; child (0.2, 0.3) 0.4 x 0.5. From the child's offset:
    // 0.2, 0.32; centred: 0.25, 0.3; against the far edge: 0.4, 0.4.
    const Case cases[] = {
        {0, 0.2f, 0.32f},  {1, 0.25f, 0.3f},  {2, 0.25f, 0.32f}, {3, 0.25f, 0.4f}, {4, 0.25f, 0.2f},
        {5, 0.2f, 0.3f},   {6, 0.1f, 0.3f},   {7, 0.4f, 0.3f},   {8, 0.1f, 0.32f}, {9, 0.2f, 0.2f},
        {10, 0.4f, 0.32f}, {11, 0.2f, 0.4f},  {12, 0.1f, 0.4f},  {13, 0.4f, 0.4f}, {14, 0.1f, 0.2f},
        {15, 0.4f, 0.2f},  {16, 0.25f, 0.3f}, {17, 0.2f, 0.3f},  {99, 0.2f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        CLayoutContainer parent("P", 0.1f, 0.2f, 0.5f, 0.4f, 0, -1, true, false);
        CLayoutArea* child = Area("C", {0.2f, 0.3f, 0.4f, 0.5f}, c.anchor);
        parent.AddChild(child, false);
        // Placing fills in the placed position and leaves the stored rectangle as it was, so it
        // can be repeated without the child drifting.
        EXPECT_TRUE(parent.PlaceChild(child));
        EXPECT_NEAR(child->GetPlacedX(), c.x, 1e-6);
        EXPECT_NEAR(child->GetPlacedY(), c.y, 1e-6);
        ExpectRect(*child, {0.2f, 0.3f, 0.4f, 0.5f});
    }
    CLayoutContainer parent("P", 0, 0, 1, 1, 0, -1, true, false);
    EXPECT_FALSE(parent.PlaceChild(nullptr));
}

// Fractions multiply down the tree. The resizable child lands at 0.2 + 0.2 x 0.5 = 0.3 with size
// 0.4 x 0.5 = 0.2. The fixed one also lands at 0.3 but stays 0.1 wide, so its item of 0.05 is
// centred at 0.3 + (0.1 - 0.05) / 2 = 0.325.
TEST_F(LayoutContainerTest, EachPassPlacesScalesAndRestoresTheChild)
{
    // A container at (0.2, 0.2), 0.5 x 0.5, inside the whole screen.
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    auto* box = new CLayoutContainer("Box", 0.2f, 0.2f, 0.5f, 0.5f, 0, -1, true, false);
    CLayoutArea* sized = Area("Sized", {0.2f, 0.2f, 0.4f, 0.4f});
    sized->SetItem(new RecordingItem(log, "sized"));
    CLayoutArea* fixed = Area("Fixed", {0.2f, 0.2f, 0.1f, 0.1f}, 0, false);
    fixed->SetItem(new RecordingItem(log, "fixed", ItemJpeg, 0.05f, 0.05f));
    box->AddChild(sized, false);
    box->AddChild(fixed, false);
    root.AddChild(box, false);
    // Drops whatever the setup logged, so that the comparison covers the drawing pass alone.
    log.clear();

    root.Draw();
    // The resizable child's item is given the screen size and then its relative size back;
    // the fixed child keeps its stored size as a screen size.
    EXPECT_EQ(log, (Calls{"sized SetSize 0.2 0.2", "sized SetPosition 0.3 0.3", "sized OnPaint",
                          "sized SetSize 0.4 0.4", "fixed SetPosition 0.325 0.325", "fixed OnPaint"}));
    // If a pass left the screen values behind, the next one would scale them again and the
    // children would shrink with each frame.
    ExpectRect(*box, {0.2f, 0.2f, 0.5f, 0.5f});
    ExpectRect(*sized, {0.2f, 0.2f, 0.4f, 0.4f});
    ExpectRect(*fixed, {0.2f, 0.2f, 0.1f, 0.1f});

    // Both items are JPEGs, which Update does not position, so no SetPosition lines appear; the
    // resizing and its reversal still happen around the time call.
    log.clear();
    root.Update(500);
    EXPECT_EQ(
        log, (Calls{"sized SetSize 0.2 0.2", "sized UpdateTime 500", "sized SetSize 0.4 0.4", "fixed UpdateTime 500"}));
    EXPECT_EQ(sized->GetLastUpdateTime(), 500u);
    EXPECT_EQ(root.GetLastUpdateTime(), 500u);
    ExpectRect(*sized, {0.2f, 0.2f, 0.4f, 0.4f});

    // Hit tests see the same placed rectangles: the fixed child covers 0.3 to 0.4.
    EXPECT_EQ(root.HitTest(0.35f, 0.35f), fixed);
    // On screen the box covers 0.2 to 0.7 and the resizable child 0.3 to 0.5. The point 0.35 lies
    // in both children and goes to the later one, 0.45 lies past the fixed child, and 0.65 is left
    // to the box.
    EXPECT_EQ(root.HitTest(0.45f, 0.45f), sized);
    EXPECT_EQ(root.HitTest(0.65f, 0.65f), box);
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), &root);
    ExpectRect(*fixed, {0.2f, 0.2f, 0.1f, 0.1f});
}

TEST_F(LayoutContainerTest, AHiddenContainerDrawsNoChild)
{
    CLayoutContainer box("Box", 0, 0, 1, 1, 0, -1, true, false);
    box.item = new RecordingItem(log, "own");
    CLayoutArea* child = Area("Child", {0, 0, 0.5f, 0.5f});
    child->item = new RecordingItem(log, "child");
    box.AddChild(child, false);
    // The field is set directly because SetVisible would hide the child too. The child stays
    // visible here, so the silence comes from the container alone.
    box.visible = false;
    box.Draw();
    EXPECT_EQ(log, Calls{});
    box.visible = true;
    box.Draw();
    // Scaled by 1 x 1, the child's item keeps its size.
    EXPECT_EQ(log, (Calls{"own OnPaint", "child OnPaint"}));
}

TEST_F(LayoutContainerTest, HitTestFindsTheTopmostInnermostArea)
{
    struct Case {
        const char* what;
        float x, y;
        const char* hit; // null for none
    };
    // Root 1 x 1 holding, in order: "Back" (0, 0, 0.5, 0.5); "Front" (0.25, 0.25, 0.5, 0.5)
    // over it; "Off", disabled, (0.75, 0, 0.25, 0.25) holding "In" over its lower half;
    // "Hidden" (0, 0.75, 0.25, 0.25), invisible.
    const Case cases[] = {
        {"only the first", 0.1f, 0.1f, "Back"},
        {"the later one over the earlier", 0.3f, 0.3f, "Front"},
        {"left and top edges inside", 0.25f, 0.25f, "Front"},
        {"right edge outside", 0.75f, 0.5f, "Root"},
        {"bottom edge outside", 0.5f, 0.75f, "Root"},
        {"top edge of the next", 0.1f, 0.75f, "Hidden"},
        {"a disabled container's child", 0.8f, 0.2f, "In"},
        {"a disabled container itself", 0.8f, 0.05f, "Root"},
        {"invisible still hit", 0.1f, 0.9f, "Hidden"},
        {"nothing but the root", 0.9f, 0.9f, "Root"},
    };
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    root.AddChild(Area("Back", {0, 0, 0.5f, 0.5f}), false);
    root.AddChild(Area("Front", {0.25f, 0.25f, 0.5f, 0.5f}), false);
    auto* off = new CLayoutContainer("Off", 0.75f, 0, 0.25f, 0.25f, 0, -1, true, false);
    off->AddChild(Area("In", {0, 0.5f, 1, 0.5f}), false);
    // Setting the field keeps "In" enabled; Enable would pass the change down to it.
    off->enabled = false;
    root.AddChild(off, false);
    CLayoutArea* hidden = Area("Hidden", {0, 0.75f, 0.25f, 0.25f});
    hidden->visible = false;
    root.AddChild(hidden, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayoutArea* hit = root.HitTest(c.x, c.y);
        // Stops the test on a null result, which the next line would otherwise dereference.
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->GetName(), c.hit);
    }
    // With the root disabled, a point over no child finds nothing, but its children can still be
    // found.
    root.enabled = false;
    EXPECT_EQ(root.HitTest(0.9f, 0.9f), nullptr);
    EXPECT_EQ(root.HitTest(0.1f, 0.1f)->GetName(), "Back");
}

// The front of the list is the bottom of the stack: painted first, it is covered by later children
// and asked last in a hit test.
TEST_F(LayoutContainerTest, AChildAddedAtTheFrontIsDrawnFirstAndFoundLast)
{
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    CLayoutArea* first = Area("First", {0, 0, 0.5f, 0.5f});
    first->item = new RecordingItem(log, "first");
    CLayoutArea* front = Area("Front", {0, 0, 0.5f, 0.5f});
    front->item = new RecordingItem(log, "front");
    root.AddChild(first, false);
    root.AddChild(front, true);
    root.Draw();
    EXPECT_EQ(log, (Calls{"front OnPaint", "first OnPaint"}));
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), first);
}

// A container never answers to its own name, neither the root nor one nested in it, so "Panel"
// isn't found. The search goes down into each child before moving on to the next, which is why the
// nested "Bouton" wins over the later one at the top level.
TEST_F(LayoutContainerTest, FindByNameSearchesTheChildrenOnly)
{
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    auto* panel = new CLayoutContainer("Panel", 0, 0, 1, 1, 0, -1, true, false);
    CLayoutArea* deep = Area("Bouton", {0, 0, 1, 1});
    panel->AddChild(deep, false);
    root.AddChild(panel, false);
    CLayoutArea* later = Area("Bouton", {0, 0, 1, 1});
    root.AddChild(later, false);
    EXPECT_EQ(root.FindByName("Root"), nullptr);
    EXPECT_EQ(root.FindByName("Panel"), nullptr);
    EXPECT_EQ(root.FindByName("bouton"), deep);
    EXPECT_EQ(root.FindByName("Rien"), nullptr);
}

// A negative size is replaced while the child is being added, by the item's largest size as a
// fraction of the container: 0.2 / 0.5 = 0.4 wide and 0.1 / 0.25 = 0.4 high. Each axis is settled
// on its own, and a child that can't be resized keeps -1.
TEST_F(LayoutContainerTest, NegativeSizesComeFromTheItemsLargestSize)
{
    struct Case {
        const char* what;
        float width, height;
        bool resizable;
        Rect after;
    };
    // The item answers 0.2 x 0.1 at its largest; the container is 0.5 x 0.25.
    const Case cases[] = {
        {"both", -1, -1, true, {0, 0, 0.4f, 0.4f}},          {"width only", -1, 0.3f, true, {0, 0, 0.4f, 0.3f}},
        {"height only", 0.3f, -1, true, {0, 0, 0.3f, 0.4f}}, {"neither", 0.3f, 0.2f, true, {0, 0, 0.3f, 0.2f}},
        {"not resizable", -1, -1, false, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayoutContainer box("Box", 0, 0, 0.5f, 0.25f, 0, -1, true, false);
        CLayoutArea* child = Area("Child", {0, 0, c.width, c.height}, 0, c.resizable);
        auto* item = new RecordingItem(log, "item", ItemSprite, 0.05f, 0.05f);
        // The item needs its largest size, and the child its item, before AddChild, since that is
        // when they are asked. The item's current size of 0.05 would give 0.1 and 0.2 instead, so
        // a mix-up would show.
        item->maxWidth = 0.2f;
        item->maxHeight = 0.1f;
        child->SetItem(item);
        box.AddChild(child, false);
        ExpectRect(*child, c.after);
    }
    // Without an item nothing is asked.
    CLayoutContainer box("Box", 0, 0, 0.5f, 0.25f, 0, -1, true, false);
    CLayoutArea* empty = Area("Empty", {0, 0, -1, -1});
    box.AddChild(empty, false);
    ExpectRect(*empty, {0, 0, -1, -1});
}

// Adding a child twice would mean deleting it twice, so a repeated add is ignored, and asking for
// the front doesn't move a child already listed. Null is ignored too, and an index past the end
// answers null. The children are deleted before the container's own item.
TEST_F(LayoutContainerTest, EveryChildIsDeletedOnceInListOrder)
{
    auto* root = new CLayoutContainer("Root", 0, 0, 1, 1, 0, -1, true, false);
    root->item = new RecordingItem(log, "own");
    CLayoutArea* a = Area("A", {0, 0, 1, 1});
    a->item = new RecordingItem(log, "a");
    CLayoutArea* b = Area("B", {0, 0, 1, 1});
    b->item = new RecordingItem(log, "b");
    root->AddChild(a, false);
    root->AddChild(b, false);
    root->AddChild(a, true);
    root->AddChild(b, false);
    root->AddChild(nullptr, false);
    EXPECT_EQ(root->GetChildCount(), 2u);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->GetChild(2), nullptr);
    delete root;
    EXPECT_EQ(log, (Calls{"a deleted", "b deleted", "own deleted"}));
}

TEST_F(LayoutContainerTest, RemoveChildHandsTheChildBack)
{
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    CLayoutArea* a = Area("A", {0, 0, 1, 1});
    a->item = new RecordingItem(log, "a");
    CLayoutArea* b = Area("B", {0, 0, 1, 1});
    root.AddChild(a, false);
    root.AddChild(b, false);
    CLayoutArea stranger("S", 0, 0, 1, 1, 0, -1, true, false);
    root.RemoveChild(&stranger);
    root.RemoveChild(nullptr);
    // From here the test owns this child, and must add it again below for anything to delete it.
    // Removing it a second time, like removing a stranger or null, does nothing.
    root.RemoveChild(a);
    root.RemoveChild(a);
    EXPECT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChild(0), b);
    EXPECT_EQ(root.FindByName("A"), nullptr);
    // No deletion is logged: removing takes the child off the list and leaves its item alone.
    EXPECT_EQ(log, Calls{});
    // Given back, it may go in again.
    root.AddChild(a, true);
    EXPECT_EQ(root.GetChild(0), a);
}

// Release and Refresh reach the container's own item first and then go down through the children,
// nested containers included.
TEST_F(LayoutContainerTest, StateChangesReachTheWholeTree)
{
    CLayoutContainer root("Root", 0, 0, 1, 1, 0, -1, true, false);
    root.item = new RecordingItem(log, "own");
    auto* panel = new CLayoutContainer("Panel", 0, 0, 1, 1, 0, -1, true, false);
    CLayoutArea* leaf = Area("Leaf", {0, 0, 1, 1});
    leaf->item = new RecordingItem(log, "leaf");
    panel->AddChild(leaf, false);
    root.AddChild(panel, false);

    root.Release();
    root.Refresh();
    EXPECT_EQ(log, (Calls{"own Release", "leaf Release", "own Refresh", "leaf Refresh"}));

    log.clear();
    root.Enable(false);
    EXPECT_FALSE(panel->enabled);
    EXPECT_FALSE(leaf->enabled);
    // The container's own item is not told; the leaf's is, through its area.
    EXPECT_EQ(log, Calls{"leaf SetEnabled 0"});
    // Repeating the state adds no second line, because the leaf's area passes on changes and
    // nothing has changed.
    root.Enable(false);
    EXPECT_EQ(log.size(), 1u);

    // Hiding is written into each area of the tree, so every one of them reports itself hidden.
    root.SetVisible(false);
    EXPECT_FALSE(root.visible);
    EXPECT_FALSE(panel->visible);
    EXPECT_FALSE(leaf->visible);
}

TEST_F(LayoutContainerTest, LayoutModesSizeAndSpreadTheChildren)
{
    struct Case {
        const char* what;
        std::uint32_t mode;
        float spacing;
        std::vector<Rect> before;
        // What SetFlags answers, which is not the same as whether anything moved: mode 1 widens a
        // child and answers false, while children too tall to spread stay put and the answer is
        // true.
        bool result;
        bool canSet;
        std::vector<Rect> after;
    };
    // Children of 0.2 and 0.3 leave 0.5 free, split into three equal gaps: before, between and
    // after them. The second child so starts at about 0.167 + 0.2 + 0.167 = 0.533.
    const float gap = 0.5f / 3;
    const Case cases[] = {
        {"same height",
         0,
         0,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.1f}},
         true,
         true,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.2f}}},
        {"same width",
         1,
         0,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.1f}},
         false,
         true,
         {{0.05f, 0.6f, 0.3f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.1f}}},
        {"same size",
         2,
         0,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.1f}},
         true,
         true,
         {{0.05f, 0.6f, 0.3f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.2f}}},
        {"spread down",
         3,
         0,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.3f}},
         true,
         true,
         {{0.05f, gap, 0.1f, 0.2f}, {0.5f, gap + 0.2f + gap, 0.3f, 0.3f}}},
        {"spread down, exactly full",
         3,
         0,
         {{0.05f, 0.6f, 0.1f, 0.5f}, {0.5f, 0.7f, 0.3f, 0.5f}},
         true,
         true,
         {{0.05f, 0.6f, 0.1f, 0.5f}, {0.5f, 0.7f, 0.3f, 0.5f}}},
        {"spread down, too tall",
         3,
         0,
         {{0.05f, 0.6f, 0.1f, 0.75f}, {0.5f, 0.7f, 0.3f, 0.5f}},
         true,
         false,
         {{0.05f, 0.6f, 0.1f, 0.75f}, {0.5f, 0.7f, 0.3f, 0.5f}}},
        {"spread across",
         4,
         0,
         {{0.05f, 0.6f, 0.2f, 0.1f}, {0.5f, 0.7f, 0.3f, 0.3f}},
         true,
         true,
         {{gap, 0.6f, 0.2f, 0.1f}, {gap + 0.2f + gap, 0.7f, 0.3f, 0.3f}}},
        {"spread across, too wide",
         4,
         0,
         {{0.05f, 0.6f, 0.75f, 0.1f}, {0.5f, 0.7f, 0.5f, 0.3f}},
         true,
         false,
         {{0.05f, 0.6f, 0.75f, 0.1f}, {0.5f, 0.7f, 0.5f, 0.3f}}},
        {"stack",
         8,
         0.1f,
         {{0.05f, 0.6f, 0.1f, 0.2f}, {0.5f, 0.7f, 0.3f, 0.3f}},
         true,
         true,
         {{0.05f, 0, 0.1f, 0.2f}, {0.5f, 0.3f, 0.3f, 0.3f}}},
        {"stack, exactly full",
         8,
         0.25f,
         {{0.05f, 0.6f, 0.1f, 0.25f}, {0.5f, 0.7f, 0.3f, 0.25f}},
         true,
         false,
         {{0.05f, 0.6f, 0.1f, 0.25f}, {0.5f, 0.7f, 0.3f, 0.25f}}},
        {"mode 5", 5, 0, {{0.05f, 0.6f, 0.1f, 0.2f}}, false, true, {{0.05f, 0.6f, 0.1f, 0.2f}}},
        {"mode 7", 7, 0, {{0.05f, 0.6f, 0.1f, 0.2f}}, false, true, {{0.05f, 0.6f, 0.1f, 0.2f}}},
        {"mode 9", 9, 0, {{0.05f, 0.6f, 0.1f, 0.2f}}, false, false, {{0.05f, 0.6f, 0.1f, 0.2f}}},
        {"no children", 0, 0, {}, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayoutContainer box("Box", 0, 0, 0.5f, 0.5f, 0, -1, true, false);
        box.spacing = c.spacing;
        for (const Rect& r : c.before)
            box.AddChild(Area("Child", r), false);
        // Asking whether a mode fits also stores it, even when the answer is no, as the next line
        // confirms.
        EXPECT_EQ(box.CanSetFlags(c.mode), c.canSet);
        EXPECT_EQ(box.GetFlags(), c.mode);
        // Moves the stored mode away from the one under test, so the check after the next call
        // can't pass on the value CanSetFlags left behind. It must not disturb the rectangles,
        // which are compared at the end.
        box.SetFlags(77);
        EXPECT_EQ(box.SetFlags(c.mode), c.result);
        EXPECT_EQ(box.GetFlags(), c.mode);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            ExpectRect(*box.GetChild(i), c.after[i]);
    }
}

// The fixed child stays at 0.1 x 0.1 although the largest size is 0.3 x 0.4, and the mode still
// answers true.
TEST_F(LayoutContainerTest, ChildrenThatAreNotResizableKeepTheirSizeInTheModes)
{
    CLayoutContainer box("Box", 0, 0, 1, 1, 0, -1, true, false);
    CLayoutArea* fixed = Area("Fixed", {0, 0, 0.1f, 0.1f}, 0, false);
    box.AddChild(fixed, false);
    box.AddChild(Area("Tall", {0, 0, 0.3f, 0.4f}), false);
    EXPECT_TRUE(box.SetFlags(CLayoutContainer::SameSize));
    ExpectRect(*fixed, {0, 0, 0.1f, 0.1f});
    ExpectRect(*box.GetChild(1), {0, 0, 0.3f, 0.4f});
}

} // namespace
