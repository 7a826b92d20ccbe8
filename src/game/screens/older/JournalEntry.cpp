/*
 * Keeps the program's single journal list with its page number and page count, handed out by
 * reference so that callers change the shared state directly.
 */
#include "game/screens/older/JournalEntry.h"

#include <algorithm>
#include <utility>

namespace {

struct Journal {
    std::vector<CJournalEntry> entries;
    std::int32_t page = 1;
    std::int32_t pageCount = 1;
};

Journal& TheJournal()
{
    // Built on the first call, so use during another file's static initialisation still finds it
    // ready.
    static Journal journal;
    return journal;
}

} // namespace

std::vector<CJournalEntry>& JournalEntries() { return TheJournal().entries; }

bool AppendJournalEntry(CJournalEntry entry)
{
    std::vector<CJournalEntry>& entries = TheJournal().entries;
    // Only the text id is compared: the entry added first stays and a later one is dropped.
    const bool present = std::any_of(entries.begin(), entries.end(),
                                     [&](const CJournalEntry& other) { return other.textId == entry.textId; });
    if (present)
        return false;
    entries.push_back(std::move(entry));
    return true;
}

std::int32_t& JournalPageNumber() { return TheJournal().page; }

std::int32_t& JournalPageCount() { return TheJournal().pageCount; }

void ResetJournalEntries()
{
    Journal& journal = TheJournal();
    journal.entries.clear();
    // clear() alone would keep the vector's capacity.
    journal.entries.shrink_to_fit();
    journal.page = 1;
    journal.pageCount = 1;
}

void JournalChanged() {}
