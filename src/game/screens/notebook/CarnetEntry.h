#pragma once

// The entry list of the notebook's earlier form: texts, animated pictures and comment pictures
// laid out two columns to a page, with the page shown and the page count. Nothing in the game
// adds entries or lays them out any more; the list stays empty and is freed at exit.

#include <cstdint>
#include <string>
#include <vector>

struct CarnetEntry {
    enum Kind : std::int32_t { Text = 0, Video = 1, Comment = 2 };

    std::int32_t kind = Text;
    // The string table's text of a text entry; the area's text of the two picture kinds.
    std::int32_t textId = 0;
    // The picture of the two picture kinds.
    std::string file;
    // Part of the widget names.
    std::string name;
};

// The whole list, with the page shown and the page count; the game's state holds it.
struct CarnetEntryList {
    std::vector<CarnetEntry> entries;
    std::int32_t page = 1;
    std::int32_t pageCount = 1;
};

// The game's list, in insertion order.
std::vector<CarnetEntry>& CarnetEntries();
// Pages count from 1; both are 1 until a layout finds more pages.
std::int32_t& CarnetEntryPageNumber();
std::int32_t& CarnetEntryPageCount();
// Empties the list and sets both page numbers back to 1.
bool ClearCarnetEntries();
// At exit: the list emptied and its storage freed.
void DestroyCarnetEntries();
