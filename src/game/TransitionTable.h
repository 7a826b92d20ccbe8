#pragma once

// The game's screen transitions by number: the fader each range of numbers makes and its
// duration. The first row that holds the number decides; a number in no row makes none.

#include <cstdint>
#include <span>

struct CTransitionRow {
    enum Kind : std::uint8_t { ScreenFader, ScriptFader };

    std::int32_t first;
    std::int32_t last;
    Kind kind;
    // Milliseconds.
    std::int32_t duration;
};

std::span<const CTransitionRow> GetTransitionRows();
const CTransitionRow* FindTransitionRow(std::int32_t number);
