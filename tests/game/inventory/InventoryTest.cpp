// The inventory on its own, without a game: placement and removal orders, the return slot,
// the bundles, counting with the hand, the object taken into the hand and given back, aged
// objects on the test clock, the name tables and the notebook's values at a new game. The
// engine's drag test and the core's item lookup are the test's.

#include "game/inventory/Inventory.h"

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "platform/win32/Time.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The links are plain function pointers and carry no state, so what they answer from has to live
// at namespace scope.
bool g_dragging = false;
// Owns the sprites that TestFindItem hands out; clearing it makes each pointer got from Object or
// the lookup invalid.
std::map<std::string, std::unique_ptr<CSprItem>> g_items;

bool TestDragging() { return g_dragging; }

// An unknown name gives null, so a test that needs AddItem to return an item must call Object for
// that name first.
CItem* TestFindItem(const char* name)
{
    const auto found = g_items.find(name);
    return found == g_items.end() ? nullptr : found->second.get();
}

// The order is column, row, tab, while the inventory picks the tab first and uses {column, row} as
// the key within it.
struct Slot {
    int column;
    int row;
    int tab;
};

// The inventory is static and outlives a test, so the fixture starts each test from InitTools and
// cleans up after it.
class InventoryTest : public testing::Test {
protected:
    InventoryTest()
    {
        g_dragging = false;
        g_items.clear();
        CInventory::SetLinks({&TestDragging, &TestFindItem});
        clock.now = 10000;
        SetTestClock(&clock);
        CInventory::InitTools();
    }
    // The inventory is emptied while the test's links, clock and sprites still stand. Only then do
    // the core's links return, and the sprites they no longer reach are destroyed last.
    ~InventoryTest() override
    {
        CInventory::Release();
        CInventory::InitTools();
        CInventory::SetLinks(CInventory::CoreLinks());
        SetTestClock(nullptr);
        g_items.clear();
    }

    // The returned pointer is borrowed from g_items. A second call with the same name replaces the
    // sprite and destroys the first.
    static CItem* Object(const char* name)
    {
        auto item = std::make_unique<CSprItem>();
        item->Init(name, 0.0f, 0.0f, 0.0f, 0.0f);
        CItem* kept = item.get();
        g_items[name] = std::move(item);
        return kept;
    }
    // Looks up with find, because operator[] would add an empty entry to the slot just by reading
    // it.
    static std::string At(const Slot& slot)
    {
        const CInventory::Tab& tab = CInventory::GetTab(slot.tab);
        const auto found = tab.find({slot.column, slot.row});
        return found == tab.end() ? "" : found->second.text;
    }
    // Writes past AddItem: no search for a slot, no bundle, no return slot, and a start time of 0.
    // An entry already there is overwritten.
    static void Put(const Slot& slot, const char* name)
    {
        CInventory::GetTab(slot.tab)[{slot.column, slot.row}] = CSlotEntry{name, -1, 0, true};
    }
    // Every slot but the ones given holds "Filler".
    static void FillAllBut(const std::vector<Slot>& free)
    {
        for (int tab = 0; tab < CInventory::TabCount; ++tab)
            for (int column = 0; column < CInventory::ColumnCount; ++column)
                for (int row = 0; row < CInventory::RowCount; ++row)
                    Put({column, row, tab}, "Filler");
        // A free slot is one with no key in the map, so the entry is erased and not just blanked.
        for (const Slot& slot : free)
            CInventory::GetTab(slot.tab).erase({slot.column, slot.row});
    }
    // Covers the tabs only; an object in the hand is not listed, though Count includes it.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int tab = 0; tab < CInventory::TabCount; ++tab)
            for (const auto& [key, entry] : CInventory::GetTab(tab))
                if (!entry.IsEmpty())
                    names.push_back(entry.text);
        return names;
    }

    TestClock clock;
};

TEST_F(InventoryTest, ObjectsArePlacedInReadingOrderAndRemovedInColumnOrder)
{
    // The two free slots tell the orders apart: going along the rows (3, 0) comes first, going
    // down the columns (0, 1) does.
    FillAllBut({{3, 0, 0}, {0, 1, 0}});
    CItem* lamp = Object("Lampe");
    EXPECT_EQ(CInventory::AddItem("Lampe", -1), lamp);
    EXPECT_EQ(At({3, 0, 0}), "Lampe");
    EXPECT_EQ(At({0, 1, 0}), "");
    const CSlotEntry& stored = CInventory::GetTab(0).at({3, 0});
    // The start time 10000 is the test clock's value when the object was added.
    EXPECT_EQ(stored, (CSlotEntry{"Lampe", -1, 10000, true}));

    // A name with no core item is stored all the same, without an item; an empty name is no
    // object.
    EXPECT_EQ(CInventory::AddItem("", -1), nullptr);
    EXPECT_EQ(At({0, 1, 0}), "");
    CInventory::GetTab(0).erase({3, 0});
    EXPECT_EQ(CInventory::AddItem("Mystere", 7), nullptr);
    EXPECT_EQ(At({3, 0, 0}), "Mystere");
    EXPECT_EQ(CInventory::GetTab(0).at({3, 0}).value, 7);
    // Mystere holds (3, 0), so Lampe can only go to (0, 1). Renaming Mystere in place then gives
    // two copies of Lampe, one in each slot.
    CInventory::AddItem("Lampe", -1);
    CInventory::GetTab(0).at({3, 0}).text = "Lampe";

    // Column order finds (0, 1) before (3, 0).
    EXPECT_TRUE(CInventory::RemoveItem("Lampe"));
    EXPECT_EQ(At({0, 1, 0}), "");
    EXPECT_EQ(At({3, 0, 0}), "Lampe");
    EXPECT_TRUE(CInventory::RemoveItem("Lampe"));
    // Both copies are gone by now, and removing an absent name reports false.
    EXPECT_FALSE(CInventory::RemoveItem("Lampe"));
    EXPECT_EQ(CInventory::Count("Lampe"), 0);
}

TEST_F(InventoryTest, TheReturnSlotIsWhereAnObjectGoesBackUnlessTheEngineDrags)
{
    // restAfterFull fills all slots but the first of tab 0, the return slot among them;
    // returnSlotTaken fills the return slot alone. expected is where the object must land, and
    // returnSlotCleared whether the return slot is used up by the call.
    struct Case {
        const char* name;
        bool returnSlotTaken;
        bool dragging;
        bool restAfterFull;
        Slot expected;
        bool returnSlotCleared;
    };
    const Case cases[] = {
        {"free return slot", false, false, false, {4, 1, 2}, true},
        {"taken return slot: the next one after it", true, false, false, {5, 1, 2}, true},
        {"during a drag the start is slot 0", false, true, false, {0, 0, 0}, false},
        {"nothing after it: from slot 0 again", true, false, true, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // Empties the slots left by the case before. It also unsets the return slot, so that one
        // has to be set after this call.
        CInventory::InitTools();
        g_dragging = c.dragging;
        if (c.restAfterFull) {
            // Only slot 0 of tab 0 is free, before the return slot.
            FillAllBut({{0, 0, 0}});
        }
        if (c.returnSlotTaken)
            Put({4, 1, 2}, "Filler");
        CInventory::GetReturnSlot() = {4, 1, 2};
        CInventory::AddItem("Cle", -1);
        EXPECT_EQ(At(c.expected), "Cle") << c.name;
        EXPECT_EQ(CInventory::Count("Cle"), 1) << c.name;
        // The open tab follows the object: placed at {4, 1, 2}, it leaves tab 2 current.
        EXPECT_EQ(CInventory::GetCurrentTab(), c.expected.tab) << c.name;
        EXPECT_EQ(!CInventory::GetReturnSlot().IsSet(), c.returnSlotCleared) << c.name;
    }

    // While the engine drags, the return slot is passed over even when it is the first free.
    CInventory::InitTools();
    g_dragging = true;
    FillAllBut({{4, 1, 2}, {5, 1, 2}});
    CInventory::GetReturnSlot() = {4, 1, 2};
    CInventory::AddItem("Cle", -1);
    EXPECT_EQ(At({4, 1, 2}), "");
    EXPECT_EQ(At({5, 1, 2}), "Cle");
}

TEST_F(InventoryTest, AFullInventoryStoresNothing)
{
    FillAllBut({});
    Object("Lampe");
    // 105 is the product of TabCount, ColumnCount and RowCount; a change to one of them changes
    // this number.
    EXPECT_EQ(Names().size(), 105u);
    // Null here means nothing was stored, though Lampe has a core item. AddItem also returns null
    // for a stored name without an item, so null alone does not tell a caller that it failed.
    EXPECT_EQ(CInventory::AddItem("Lampe", -1), nullptr);
    EXPECT_EQ(CInventory::Count("Lampe"), 0);
    EXPECT_EQ(CInventory::Count("Filler"), 105);
}

TEST_F(InventoryTest, BundlesHandOutWhatTheyStandFor)
{
    CItem* flan = Object("Flan");
    CItem* paste = Object("PateAPapier");
    CItem* coins = Object("Or3");
    // The first two slots are taken, so the bundle's pieces follow in reading order.
    Put({0, 0, 0}, "Filler");
    Put({2, 0, 0}, "Filler");
    // The item returned is that of the piece, not of the bundle. With slots 0 and 2 of the first
    // row taken, the four pieces land in 1, 3, 4 and 5.
    EXPECT_EQ(CInventory::AddItem("QuatreFlans", -1), flan);
    EXPECT_EQ(At({1, 0, 0}), "Flan");
    EXPECT_EQ(At({3, 0, 0}), "Flan");
    EXPECT_EQ(At({4, 0, 0}), "Flan");
    EXPECT_EQ(At({5, 0, 0}), "Flan");
    EXPECT_EQ(CInventory::Count("Flan"), 4);
    EXPECT_EQ(CInventory::Count("QuatreFlans"), 0);

    EXPECT_EQ(CInventory::AddItem("PatesAPapier", -1), paste);
    EXPECT_EQ(CInventory::Count("PateAPapier"), 3);

    // Coins go to the purse, never into a slot.
    const std::size_t before = Names().size();
    EXPECT_EQ(CInventory::AddItem("Or3", -1), coins);
    // Null only because no "Or10" sprite was made; the unchanged number of names below shows it
    // took no slot either.
    EXPECT_EQ(CInventory::AddItem("Or10", -1), nullptr);
    EXPECT_EQ(Names().size(), before);
    // "Or11" is no bundle: it is stored.
    CInventory::AddItem("Or11", -1);
    EXPECT_EQ(CInventory::Count("Or11"), 1);
}

TEST_F(InventoryTest, TheHandCountsAndTakesOneCopy)
{
    Object("Pomme");
    // In column order (0, 2) of tab 0 comes before (2, 0), and tab 3 comes last, so the copy taken
    // first is known.
    for (const Slot& slot : {Slot{2, 0, 0}, Slot{0, 2, 0}, Slot{1, 1, 3}})
        Put(slot, "Pomme");
    // Removal order meets (0, 2) first.
    CInventory::SetObjInvInHand("Pomme");
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Pomme");
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(CInventory::GetCursorSprite()->GetName(), "Pomme");
    EXPECT_EQ(At({0, 2, 0}), "");
    EXPECT_EQ(At({2, 0, 0}), "Pomme");
    EXPECT_EQ(At({1, 1, 3}), "Pomme");
    // Two copies in slots and one in the hand: moving an object to the hand does not change its
    // count.
    EXPECT_EQ(CInventory::Count("Pomme"), 3);
    EXPECT_TRUE(CInventory::FindItem("Pomme"));
    EXPECT_FALSE(CInventory::FindItem("Nulle part"));

    // RemoveItem takes the hand's copy first: it is used up.
    EXPECT_TRUE(CInventory::RemoveItem("Pomme"));
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    EXPECT_EQ(CInventory::Count("Pomme"), 2);

    // A new object into the hand sends the one held back to the first free slot.
    CInventory::SetObjInHand("Pomme");
    CInventory::SetObjInHand("Poire");
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Poire");
    EXPECT_EQ(At({0, 0, 0}), "Pomme");
    EXPECT_EQ(CInventory::Count("Pomme"), 3);
}

TEST_F(InventoryTest, CoinsInHandGoBackToThePurse)
{
    CInventory::SetObjInHand("Or2");
    // The number of coins is kept apart from the hand's entry, so the test sets both and checks
    // that both are emptied.
    CInventory::GetCoinsInHand() = 2;
    CInventory::UndoDrag();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(CInventory::GetCoinsInHand(), 0);
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
}

TEST_F(InventoryTest, AnObjectGivenBackToAFullInventoryStaysInTheHand)
{
    // The hand is filled before the slots, which leaves the object no place to return to.
    CInventory::SetObjInHand("Lampe");
    FillAllBut({});
    CInventory::UndoDrag();
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lampe");
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    // The one copy counted is the one in the hand, since the slots hold only "Filler".
    EXPECT_EQ(CInventory::Count("Lampe"), 1);

    // Used up, it goes nowhere.
    CInventory::GetCoinsInHand() = 1;
    CInventory::LeaveDraggedItem();
    EXPECT_EQ(CInventory::Count("Lampe"), 0);
    EXPECT_EQ(CInventory::GetCoinsInHand(), 0);
}

TEST_F(InventoryTest, RemovingTheObjectInHandEmptiesTheHandEvenWithoutItsSprite)
{
    // Writing the entry directly skips the making of the cursor sprite, which gives a hand with a
    // name but no sprite.
    CInventory::GetObjectInHand() = CSlotEntry{"Lampe", -1, 0, true};
    ASSERT_EQ(CInventory::GetCursorSprite(), nullptr);
    EXPECT_TRUE(CInventory::RemoveItem("Lampe"));
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    EXPECT_EQ(CInventory::Count("Lampe"), 0);
    EXPECT_FALSE(CInventory::RemoveItem("Lampe"));
}

TEST_F(InventoryTest, AgedObjectsTurnIntoTheirNewForm)
{
    Object("PainRassis");
    CInventory::AddItem("Pain", -1);
    clock.now = 12000;
    CInventory::AddItem("Pain", -1);
    // At 15000 the first slot's object is 5000 ms old, the second's and the hand's 3000. With a
    // limit of 4000 only the first turns.
    CInventory::SetObjInHand("Pain");
    clock.now = 15000;

    // Only entries older than the age change.
    CInventory::TransformAgedObjects("Pain", "PainRassis", 4000, true);
    EXPECT_EQ(At({0, 0, 0}), "PainRassis");
    EXPECT_EQ(At({1, 0, 0}), "Pain");
    const CSlotEntry& renamed = CInventory::GetTab(0).at({0, 0});
    // The new form starts its own age at the moment of the change, not at that of the old object.
    EXPECT_EQ(renamed.startTime, 15000u);
    EXPECT_EQ(renamed.value, -1);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Pain");

    // Now the remaining slot and the hand are both 18000 ms old, so age no longer decides: the
    // slot is spared only because the tabs are not searched.
    clock.now = 30000;
    // Without searching the tabs, only the hand changes, with a copy of the new object's sprite.
    CInventory::TransformAgedObjects("Pain", "PainRassis", 4000, false);
    EXPECT_EQ(At({1, 0, 0}), "Pain");
    EXPECT_EQ(CInventory::GetObjectInHand().text, "PainRassis");
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(CInventory::GetCursorSprite()->GetName(), "PainRassis");
}

TEST_F(InventoryTest, NameTables)
{
    // sheet is the sheet's index, one less than the number in the name: "Feuillet5Verso" gives 4.
    // An object that is no sheet gives -1 with side 0.
    struct Case {
        const char* name;
        bool garment;
        bool accessory;
        int sheet;
        int side;
    };
    // The near misses matter too: "pourpoint" fails because case counts, and "Feuillet9" without a
    // suffix is no sheet although "Feuillet9RectoF" and "Feuillet3" are.
    const Case cases[] = {
        {"Pourpoint", true, false, -1, 0},        {"VesteCuir", true, false, -1, 0},
        {"HabitGarde", true, false, -1, 0},       {"Gants", false, true, -1, 0},
        {"MasqueApiculteur", false, true, -1, 0}, {"Roseaux", false, true, -1, 0},
        {"pourpoint", false, false, -1, 0},       {"Feuillet3", false, false, 2, 3},
        {"Feuillet5Verso", false, false, 4, 1},   {"Feuillet9RectoF", false, false, 8, 2},
        {"CarteRoulee", false, false, 9, 4},      {"Feuillet9", false, false, -1, 0},
    };
    for (const Case& c : cases) {
        const CSlotEntry entry{c.name, -1, 0, true};
        EXPECT_EQ(CInventory::IsGarment(entry), c.garment) << c.name;
        EXPECT_EQ(CInventory::IsAccessory(entry), c.accessory) << c.name;
        EXPECT_EQ(CInventory::GetSheetOfObject(entry), std::make_pair(c.sheet, c.side)) << c.name;
    }
}

TEST_F(InventoryTest, ANewGameOpensTheNotebookOnItsFirstSheets)
{
    // What a game left behind goes with the reset.
    Put({1, 1, 1}, "Lampe");
    // The values are moved off their starting state, so the checks below fail if the reset skips
    // one of them.
    CInventory::GetCurrentTab() = 3;
    *CInventory::GetCurrentSheet() = 6;
    CInventory::GetPageEntries()[5][{0, 0}] = CSlotEntry{"Plume", -1, 0, false};
    CInventory::InitTools();

    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(CInventory::GetCurrentTab(), 0);
    EXPECT_EQ(CInventory::GetSheetCount(), 10);
    std::vector<std::int32_t> states;
    // The loop includes GetSheetCount() itself: with a count of 10 there are states 0 to 10,
    // eleven in all, and index 11 gives null.
    for (int index = 0; index <= CInventory::GetSheetCount(); ++index)
        states.push_back(*CInventory::GetSheetState(index));
    EXPECT_EQ(states, (std::vector<std::int32_t>{3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CInventory::GetSheetState(11), nullptr);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 0);
    EXPECT_EQ(*CInventory::GetCarnetToolPage(), 0);

    // The notebook reads and writes the values in place.
    *CInventory::GetSheetState(4) = 2;
    EXPECT_EQ(*CInventory::GetSheetState(4), 2);

    // The three starting tools sit in column 0, rows 0 to 2, of the first page, with 0xFFFFFFFF as
    // their start time and the last field false.
    const CInventory::ToolPage expected = {
        {{0, 0}, CSlotEntry{"Miroir", -1, 0xFFFFFFFFu, false}},
        {{0, 1}, CSlotEntry{"Fusain", -1, 0xFFFFFFFFu, false}},
        {{0, 2}, CSlotEntry{"Sanguine", -1, 0xFFFFFFFFu, false}},
    };
    const CInventory::ToolPage* pages = CInventory::GetPageEntries();
    EXPECT_EQ(pages[0], expected);
    // Covers page 5 as well, where the test left "Plume" before the reset.
    for (int page = 1; page < CInventory::ToolPageCount; ++page)
        EXPECT_TRUE(pages[page].empty()) << page;
    EXPECT_TRUE(CInventory::GetCarnetMap()->empty());
    EXPECT_FALSE(CInventory::GetReturnSlot().IsSet());
    EXPECT_FALSE(CInventory::IsSnapshotPending());

    // The puzzles' values wait at 0 for their pages.
    const CCarnetPuzzleState& puzzles = CCarnetPuzzleState::Get();
    EXPECT_EQ(puzzles.nPlaceT2, 0);
    EXPECT_EQ(puzzles.gears[10].y, 0);
    EXPECT_EQ(puzzles.wheels[3], 0);
}

} // namespace
