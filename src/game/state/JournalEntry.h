#pragma once

// The journal: the news the scripts add as the story goes on, in the order they came, kept
// for the whole run and in saved games, with the page the journal screen shows and the number
// of pages its layout has found so far. One list for the game, held in its state.

#include <cstdint>
#include <string>
#include <vector>

struct CJournalEntry {
    enum Kind : std::int32_t { Text = 0, Movie = 1, Comics = 2 };

    std::int32_t kind = Text;
    // The string table's text: a text entry's body, a movie or comics entry's caption. Also the
    // entry's key: the list never holds two entries with one text id.
    std::int32_t textId = 0;
    // A movie entry's sprite file, a comics entry's JPEG file; empty for a text entry.
    std::string picture;
    // The movie a movie entry plays when clicked, a comics entry's comic name.
    std::string media;
};

// The whole journal: the entries in insertion order, the page shown and the page count.
struct CJournalList {
    std::vector<CJournalEntry> entries;
    std::int32_t page = 1;
    std::int32_t pageCount = 1;
};

// The list in insertion order.
std::vector<CJournalEntry>& JournalEntries();
// Adds the entry at the end of the list unless one with its text id is there already, which
// wins whatever its kind; true when it was added.
bool AppendJournalEntry(CJournalList& list, CJournalEntry entry);
bool AppendJournalEntry(CJournalEntry entry);
// The game's journal, read and written in place.
CJournalList& TheJournal();
// Pages count from 1; both are 1 until a layout finds more pages.
std::int32_t& JournalPageNumber();
std::int32_t& JournalPageCount();
// Empties the list and sets the page number and the page count back to 1.
void ResetJournalEntries();
// Told when the list was rebuilt (a saved game read, the journal screen made); the list's
// readers lay it out anew each time, so nothing here needs refreshing.
void JournalChanged();
