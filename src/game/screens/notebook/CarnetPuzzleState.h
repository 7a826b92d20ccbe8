#pragma once

// The notebook's page puzzles keep these values for the whole run, so that a saved game can
// write them whether or not their pages were ever opened. Each page sets its own when it
// first lays its puzzle out; until then they stay 0.

#include <array>
#include <cstdint>

struct CCarnetPuzzleState {
    static constexpr std::size_t GearCount = 11;
    static constexpr std::size_t SignPieceCount = 25;
    static constexpr std::size_t WheelCount = 4;

    // One piece of the sign code: ten keys, eleven signs, four answer boxes.
    struct SignPiece {
        std::uint8_t selected = 0;
        std::uint8_t decoded = 0;
        std::uint8_t written = 0;
    };
    struct GearCentre {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    std::array<GearCentre, GearCount> gears{};
    std::int32_t nPlaceBA = 0;
    std::int32_t nPlaceBS = 0;
    std::int32_t nPlaceT0 = 0;
    std::int32_t nPlaceT1 = 0;
    std::int32_t nPlaceT2 = 0;
    std::int32_t nPressState = 0;
    std::array<SignPiece, SignPieceCount> signPieces{};
    // Sun, star, moon and planet, each 0 to 35.
    std::array<std::int32_t, WheelCount> wheels{};

    // The one set of values the pages and the saved games share: the game state's.
    static CCarnetPuzzleState& Get();
};
