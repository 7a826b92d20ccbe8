#pragma once

// The notebook's pages that are only read: the text zones of sheets 1 and 2, and the mirror
// zones of sheet 3's verso (the four elements), sheet 4, sheet 5's verso (the two bridges),
// sheet 6 and sheet 7's recto. A text zone shows its page text to any hand; a mirror zone
// shows its text only to the mirror, a hint to an empty hand, and some pages mark themselves
// read in a script global.

#include "game/screens/notebook/CarnetPages.h"
#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstddef>
#include <vector>

namespace ReadingPages {

// The read pages that have zones.
inline constexpr std::size_t PageCount = 11;
// Each read page's zones, in the order of the pages' table.
using PageZoneSets = std::array<std::vector<CPagePiece>, PageCount>;

// The handlers of a read page of sheets 1 to 7; every entry empty for any other side.
CCarnetPage Find(int sheet, bool recto);
// Every page's zones at their places, none built.
PageZoneSets MakeZones();

} // namespace ReadingPages
