#pragma once

// The fountain machine's values that outlive its page but not the run: no saved game holds
// them. The pump is lowered again at every opening of the page; the jack keeps its place
// across a loaded game. The pieces' places and the press are saved with the other page puzzles.

#include <cstdint>

struct CFountainState {
    // 0 lowered into the water, 1 raised.
    std::int32_t nPumpState = 0;
    // 0 low and empty, 1 high and empty, 2 low and almost empty, 3 high and almost empty,
    // 4 high and full.
    std::int32_t nJackState = 0;
    // From the success until the page starts the closing fade.
    bool bFountainFadePending = false;

    // The one set of values of the run: the game state's.
    static CFountainState& Get();
};
