/*
 * Checks the process-wide list in which each CItem is entered by its constructor, keyed by
 * address, with name, kind, current and previous state, generation and a touched mark. SetState
 * moves an entry on and marks it; the Find functions select by state, kind, mark or generation.
 * Entries outlive their items, so the tests either look one up by address or filter query results
 * down to the items they made.
 */
#include "core/ItemRegistry.h"

#include "core/Item.h"

#include "ItemFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// Tests that query the registry put the addresses of their local items into items first; while it
// is empty, Mine returns an empty list. The pointers own nothing. Mine keeps the order of the list
// it is given, so the order of a query's results is still compared.
class ItemRegistryTest : public testing::Test, public ItemFolder {
protected:
    // The registry holds every item of the process; the tests look at their own only.
    std::vector<CItem*> Mine(const std::vector<CItem*>& found) const
    {
        std::vector<CItem*> mine;
        for (CItem* item : found)
            if (std::find(items.begin(), items.end(), item) != items.end())
                mine.push_back(item);
        return mine;
    }

    std::vector<CItem*> items;
};

TEST_F(ItemRegistryTest, EntersEveryItemAtConstruction)
{
    CItem zone(ItemZone);
    CItemRegistry::Entry entry;
    ASSERT_TRUE(CItemRegistry::GetEntry(&zone, entry));
    EXPECT_EQ(entry.item, &zone);
    EXPECT_EQ(entry.name, ""); // no name yet while constructing
    EXPECT_EQ(entry.kind, std::uint32_t(ItemZone));
    EXPECT_EQ(entry.state, 0u);
    EXPECT_EQ(entry.generation, CItemRegistry::GetGeneration());
    EXPECT_FALSE(entry.touched);
}

TEST_F(ItemRegistryTest, SetStateRecordsTheTransitionAndRefreshesTheNameForCreated)
{
    CItem item(ItemButton);
    item.Init("Ok", 0, 0, 1, 1);
    // The item is already called "Ok", yet the entry's name stays empty after this transition: the
    // name is copied on the change to Created, not on the one to Refreshed.
    ASSERT_TRUE(CItemRegistry::SetState(&item, CItemRegistry::Refreshed));
    CItemRegistry::Entry entry;
    CItemRegistry::GetEntry(&item, entry);
    EXPECT_EQ(entry.name, "");
    ASSERT_TRUE(CItemRegistry::SetState(&item, CItemRegistry::Created));
    CItemRegistry::GetEntry(&item, entry);
    EXPECT_EQ(entry.name, "Ok");
    EXPECT_EQ(entry.state, 1u);
    EXPECT_EQ(entry.previousState, 4u);
    EXPECT_TRUE(entry.touched);

    // An address without an entry (no item is ever made there): false and nothing changes.
    alignas(CItem) static unsigned char storage[sizeof(CItem)];
    // The buffer is static so that its address belongs to no earlier item. A stack buffer could
    // lie where a former item stood, whose entry remains after its destruction. The pointer serves
    // as a key and isn't dereferenced here.
    auto* unknown = reinterpret_cast<CItem*>(storage);
    EXPECT_FALSE(CItemRegistry::SetState(unknown, CItemRegistry::Created));
    EXPECT_FALSE(CItemRegistry::GetEntry(unknown, entry));
}

TEST_F(ItemRegistryTest, QueriesMatchStateKindAndTheirWildcards)
{
    CItem zoneA(ItemZone), zoneB(ItemZone), warp(ItemWarp);
    items = {&zoneA, &zoneB, &warp};
    std::sort(items.begin(), items.end()); // the queries list by address
    CItemRegistry::SetState(&zoneB, CItemRegistry::Created);

    struct Case {
        std::uint32_t state, kind;
        std::vector<CItem*> expected;
    };
    // Sorted on its own because the order of local variables in memory isn't fixed.
    std::vector<CItem*> zones = {&zoneA, &zoneB};
    std::sort(zones.begin(), zones.end());
    const Case cases[] = {
        {CItemRegistry::AnyState, CItemRegistry::AnyKind, items},
        {CItemRegistry::AnyState, ItemZone, zones},
        {CItemRegistry::Created, CItemRegistry::AnyKind, {&zoneB}},
        {CItemRegistry::Created, ItemWarp, {}},
        {CItemRegistry::Entered, ItemWarp, {&warp}},
    };
    for (const Case& c : cases) {
        std::vector<CItem*> found;
        CItemRegistry::Find(found, c.state, c.kind);
        EXPECT_EQ(Mine(found), c.expected) << c.state << " " << c.kind;
    }

    // Construction alone doesn't mark an entry: zoneB is touched through its SetState, zoneA is
    // not.
    std::vector<CItem*> touched, untouched;
    CItemRegistry::FindTouched(touched, CItemRegistry::AnyKind);
    CItemRegistry::FindUntouched(untouched, ItemZone);
    EXPECT_EQ(Mine(touched), std::vector<CItem*>{&zoneB});
    EXPECT_EQ(Mine(untouched), std::vector<CItem*>{&zoneA});
    // State and kind must both match. The zone is Created but no warp, the warp is no longer than
    // entered, so zoneB keeps its mark.
    CItemRegistry::ClearTouched(CItemRegistry::Created, ItemWarp); // matches nothing
    // The Find functions append, so the list must be emptied before it is used again.
    touched.clear();
    CItemRegistry::FindTouched(touched, ItemZone);
    EXPECT_EQ(Mine(touched), std::vector<CItem*>{&zoneB});
    CItemRegistry::ClearTouched(CItemRegistry::AnyState, CItemRegistry::AnyKind);
    touched.clear();
    CItemRegistry::FindTouched(touched, CItemRegistry::AnyKind);
    EXPECT_EQ(Mine(touched), std::vector<CItem*>{});
}

TEST_F(ItemRegistryTest, GenerationsClearTheMarksAndDateTheEntries)
{
    CItem before(ItemView);
    CItemRegistry::SetState(&before, CItemRegistry::Destroyed);
    // Clears the mark that SetState has just put on before and raises the generation. The number
    // is read after this call, so FindSince leaves out before, entered under the old one, and
    // lists after.
    CItemRegistry::NextGeneration();
    const std::uint32_t generation = CItemRegistry::GetGeneration();
    CItem after(ItemView);
    items = {&before, &after};
    std::vector<CItem*> since, touched;
    CItemRegistry::FindSince(since, generation, ItemView);
    CItemRegistry::FindTouched(touched, ItemView);
    EXPECT_EQ(Mine(since), std::vector<CItem*>{&after});
    EXPECT_EQ(Mine(touched), std::vector<CItem*>{});
}

TEST_F(ItemRegistryTest, CountsIncludeWhatTheListHeldBefore)
{
    CItem item(ItemZone);
    // Three null placeholders show that Find appends and returns the size of the whole list: 3
    // plus at least this test's item makes 4 or more.
    std::vector<CItem*> found(3, nullptr);
    const std::size_t entries = CItemRegistry::Find(found, CItemRegistry::AnyState, CItemRegistry::AnyKind);
    EXPECT_EQ(entries, found.size());
    EXPECT_GE(entries, 4u);
    EXPECT_EQ(std::count(found.begin(), found.begin() + 3, nullptr), 3);
    std::vector<CItem*> two = {nullptr, nullptr, nullptr};
    CItem zoneA(ItemZone), zoneB(ItemZone);
    CItemRegistry::SetState(&zoneA, CItemRegistry::Instable);
    CItemRegistry::SetState(&zoneB, CItemRegistry::Instable);
    // 3 placeholders + 2 zones = 5. The count is exact, so no other live zone in the process may
    // be Instable at this point.
    EXPECT_EQ(CItemRegistry::Find(two, CItemRegistry::Instable, ItemZone), 5u);
}

TEST_F(ItemRegistryTest, ADeletedItemsAddressGoesToTheNextItemMadeThere)
{
    alignas(CItem) unsigned char storage[sizeof(CItem)];
    CItem* first = new (storage) CItem(ItemZone);
    first->Init("Door", 0, 0, 1, 1);
    CItemRegistry::SetState(first, CItemRegistry::Created);
    // Ends the item but not its storage, so the address can still be looked up. The name "Door" is
    // the copy made on the change to Created.
    first->~CItem();
    CItemRegistry::Entry entry;
    ASSERT_TRUE(CItemRegistry::GetEntry(first, entry));
    EXPECT_EQ(entry.state, std::uint32_t(CItemRegistry::Deleted));
    EXPECT_EQ(entry.previousState, std::uint32_t(CItemRegistry::Created));
    EXPECT_EQ(entry.name, "Door");

    CItem* second = new (storage) CItem(ItemWarp);
    ASSERT_EQ(second, first);
    ASSERT_TRUE(CItemRegistry::GetEntry(second, entry));
    EXPECT_EQ(entry.kind, std::uint32_t(ItemWarp));
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.state, 0u);
    // A live item's entry stays when its address is entered again.
    CItemRegistry::Register(second);
    // Moves the state away from its starting value 0; a Register that made the entry anew would
    // otherwise go unnoticed.
    CItemRegistry::SetState(second, CItemRegistry::Refreshed);
    CItemRegistry::Register(second);
    CItemRegistry::GetEntry(second, entry);
    EXPECT_EQ(entry.state, std::uint32_t(CItemRegistry::Refreshed));
    second->~CItem();
}

TEST(ItemRegistryStateNames, NameEveryStateAndNoOther)
{
    struct Case {
        std::uint32_t state;
        const char* name;
    };
    // The names cover 1 to 6; the values next to both ends, 0 and 7, and the largest one get the
    // fallback text.
    const Case cases[] = {{0, "Unknown state"}, {1, "Created"},       {2, "Destroyed"},
                          {3, "PreRefreshed"},  {4, "Refreshed"},     {5, "Deleted"},
                          {6, "Instable"},      {7, "Unknown state"}, {0xFFFFFFFF, "Unknown state"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CItemRegistry::GetStateName(c.state), c.name) << c.state;
}

} // namespace
