#pragma once

// The game as the benchmarks' core, over a test folder's configuration: the game's screens,
// inventory, journal and saves keep their state on the game installed as the core, and a
// plain core in its place would be replaced by a game that was never created.

#include "game/Game.h"

#include <string>

class BenchGameCore : public CGame {
public:
    explicit BenchGameCore(const std::string& programFolder) : CGame(programFolder) {}
};
