/*
 * Follows items through their lives in a map keyed by address; nothing here erases an entry, so
 * one marked deleted stays listed. An item has to be registered before its state can change, and
 * each change marks its entry as touched. A counter stamped on entries at registration lets a
 * caller ask for what was entered since a given moment, while starting a new generation wipes the
 * marks. The queries share one walk over the whole map and differ in the test they pass to it.
 */
#include "core/ItemRegistry.h"

#include "core/Item.h"

#include <functional>
#include <map>

namespace {

// Keyed by the full address; std::less orders any pointers.
struct Table {
    std::map<const CItem*, CItemRegistry::Entry, std::less<>> entries;
    std::uint32_t generation = 0;
};

// A function-local static: items made by static constructors in any file find it made.
Table& Registry()
{
    static Table table;
    return table;
}

bool KindMatches(const CItemRegistry::Entry& entry, std::uint32_t kind)
{
    return kind == CItemRegistry::AnyKind || entry.kind == kind;
}

bool StateMatches(const CItemRegistry::Entry& entry, std::uint32_t state)
{
    return state == CItemRegistry::AnyState || entry.state == state;
}

// Appends without clearing: a list that held 2 items and gains 3 returns 5, so a result above zero
// does not prove a match.
template <typename Test>
std::size_t Collect(std::vector<CItem*>& items, Test test)
{
    for (const auto& [address, entry] : Registry().entries)
        if (test(entry))
            items.push_back(entry.item);
    return items.size();
}

} // namespace

void CItemRegistry::Register(CItem* item)
{
    if (!item)
        return;
    Table& table = Registry();
    Entry entry{item, item->GetName(), item->GetKind(), Entered, Entered, table.generation, false};
    // The entry is passed as an lvalue, so try_emplace copies it and the original is still whole
    // for the move below.
    const auto [found, inserted] = table.entries.try_emplace(item, entry);
    if (!inserted && found->second.state == Deleted)
        found->second = std::move(entry);
}

bool CItemRegistry::SetState(CItem* item, std::uint32_t state)
{
    const auto found = Registry().entries.find(item);
    if (found == Registry().entries.end())
        return false;
    Entry& entry = found->second;
    // The item itself is read only here; for other states the pointer serves just as a key.
    if (state == Created)
        entry.name = item->GetName();
    // Setting the same state twice makes both fields equal and loses the earlier one.
    entry.previousState = entry.state;
    entry.state = state;
    entry.touched = true;
    return true;
}

void CItemRegistry::NextGeneration()
{
    Table& table = Registry();
    ++table.generation;
    for (auto& [address, entry] : table.entries)
        entry.touched = false;
}

std::uint32_t CItemRegistry::GetGeneration() { return Registry().generation; }

std::size_t CItemRegistry::Find(std::vector<CItem*>& items, std::uint32_t state, std::uint32_t kind)
{
    return Collect(items, [&](const Entry& e) { return StateMatches(e, state) && KindMatches(e, kind); });
}

std::size_t CItemRegistry::FindTouched(std::vector<CItem*>& items, std::uint32_t kind)
{
    return Collect(items, [&](const Entry& e) { return e.touched && KindMatches(e, kind); });
}

std::size_t CItemRegistry::FindUntouched(std::vector<CItem*>& items, std::uint32_t kind)
{
    return Collect(items, [&](const Entry& e) { return !e.touched && KindMatches(e, kind); });
}

std::size_t CItemRegistry::FindSince(std::vector<CItem*>& items, std::uint32_t generation, std::uint32_t kind)
{
    return Collect(items, [&](const Entry& e) { return e.generation >= generation && KindMatches(e, kind); });
}

void CItemRegistry::ClearTouched(std::uint32_t state, std::uint32_t kind)
{
    for (auto& [address, entry] : Registry().entries)
        if (StateMatches(entry, state) && KindMatches(entry, kind))
            entry.touched = false;
}

bool CItemRegistry::GetEntry(const CItem* item, Entry& entry)
{
    const auto found = Registry().entries.find(item);
    if (found == Registry().entries.end())
        return false;
    entry = found->second;
    return true;
}

const char* CItemRegistry::GetStateName(std::uint32_t state)
{
    static const char* const names[] = {"Created", "Destroyed", "PreRefreshed", "Refreshed", "Deleted", "Instable"};
    // Entered and AnyState fall outside the names. PreRefreshed, 3, reads index 2, so the array
    // must keep the enum's order.
    return state >= Created && state <= Instable ? names[state - Created] : "Unknown state";
}
