/*
 * Works on the one journal in the game's state; the accessors return references, so writes through
 * them land there directly.
 */
#include "game/state/JournalEntry.h"

#include "game/state/GameState.h"

#include <algorithm>
#include <utility>

CJournalList& TheJournal() { return CGameState::Current().journal; }

std::vector<CJournalEntry>& JournalEntries() { return TheJournal().entries; }

bool AppendJournalEntry(CJournalEntry entry) { return AppendJournalEntry(TheJournal(), std::move(entry)); }

bool AppendJournalEntry(CJournalList& list, CJournalEntry entry)
{
    std::vector<CJournalEntry>& entries = list.entries;
    // Only the text id is compared: a movie entry with id 12 is refused when a text entry has id
    // 12.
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
    CJournalList& journal = TheJournal();
    journal.entries.clear();
    // Clearing keeps the capacity, so this asks for the memory back too.
    journal.entries.shrink_to_fit();
    journal.page = 1;
    journal.pageCount = 1;
}

void JournalChanged() {}
