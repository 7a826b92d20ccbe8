#pragma once

// One process-wide table of every item constructed, by address: its kind, its name, a life
// state, the generation in which it was entered and a mark for state changes since the last
// generation. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class CItem;

class CItemRegistry {
public:
    enum State : std::uint32_t {
        Entered = 0,
        Created = 1,
        Destroyed = 2,
        PreRefreshed = 3,
        Refreshed = 4,
        Deleted = 5,
        Instable = 6,
        AnyState = 7 // a wildcard of the queries
    };
    // The wildcard kind of the queries.
    static constexpr std::uint32_t AnyKind = 21;

    struct Entry {
        CItem* item = nullptr;
        std::string name;
        std::uint32_t kind = 0;
        std::uint32_t state = Entered;
        std::uint32_t previousState = Entered;
        std::uint32_t generation = 0;
        bool touched = false;
    };

    // Enters the item with its current name and kind; an entry already there stays, unless
    // its item was deleted, when the new item takes the address over. A null item is ignored.
    static void Register(CItem* item);
    // False when the item has no entry; state 1 also refreshes the entry's name.
    static bool SetState(CItem* item, std::uint32_t state);
    // A new generation: every touched mark cleared.
    static void NextGeneration();
    static std::uint32_t GetGeneration();
    // Each query appends, in address order, and returns the list's size afterwards, what it
    // held before included.
    static std::size_t Find(std::vector<CItem*>& items, std::uint32_t state, std::uint32_t kind);
    static std::size_t FindTouched(std::vector<CItem*>& items, std::uint32_t kind);
    static std::size_t FindUntouched(std::vector<CItem*>& items, std::uint32_t kind);
    // The entries made in the generation given or later.
    static std::size_t FindSince(std::vector<CItem*>& items, std::uint32_t generation, std::uint32_t kind);
    // Clears the touched mark of the entries Find would list.
    static void ClearTouched(std::uint32_t state, std::uint32_t kind);
    // A copy of the item's entry; false when it has none.
    static bool GetEntry(const CItem* item, Entry& entry);
    // "Created" to "Instable", "Unknown state" otherwise.
    static const char* GetStateName(std::uint32_t state);
};
