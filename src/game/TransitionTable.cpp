/*
 * Looks a transition number up in a table of inclusive ranges, scanned from the top.
 */
#include "game/TransitionTable.h"

#include <limits>

namespace {

// 33000 must stand before the open range from 32000: it gets 2000 ms, while 32999 and 33001 get
// 700.
constexpr CTransitionRow Rows[] = {
    {1, 1, CTransitionRow::ScreenFader, 350},
    {25, 25, CTransitionRow::ScreenFader, 350},
    {10, 10, CTransitionRow::ScreenFader, 2000},
    {33000, 33000, CTransitionRow::ScriptFader, 2000},
    {32000, std::numeric_limits<std::int32_t>::max(), CTransitionRow::ScriptFader, 700},
};

} // namespace

std::span<const CTransitionRow> GetTransitionRows() { return Rows; }

const CTransitionRow* FindTransitionRow(std::int32_t number)
{
    for (const CTransitionRow& row : Rows)
        if (number >= row.first && number <= row.last)
            return &row;
    return nullptr;
}
