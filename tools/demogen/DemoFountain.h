#pragma once

// The demo notebook's fountain spread, drawn from simple shapes: sheet 7's verso with its
// bombard and smoke recipe, sheet 8's recto with the water machine, the machine's parts frame by
// frame (the pump's bucket, the jack with its vessel, the screw's wheel, the press's plate, the
// water levels and the flood), the five loose pieces at home and at each of their places with
// their cursors, the frame over the machine, the loose sheet the player finds, and the sound of
// the flood.

#include "demogen/DemoSounds.h"

#include <cstdint>
#include <vector>

namespace DemoGen {

// The colours the pages are drawn in, which the tests probe.
constexpr std::uint32_t FountainPaper = 0xFFF0E4C8u;
constexpr std::uint32_t FountainInk = 0xFF3C2D1Eu;
constexpr std::uint32_t FountainWater = 0xFF3070C0u;
constexpr std::uint32_t FountainBrass = 0xFFB08A30u;

// The flood's sound: a rush of water, rising in 45 ms and dying away within 900 ms.
std::vector<std::int16_t> SplashSamples();
// Every sprite file of the spread under its engine name ("Spr\\F8_presse_S.SPR" ...), and the
// flood's sound as "wav\\PF_Perdu_Inondation.wav".
std::vector<DemoSound> FountainFiles();

} // namespace DemoGen
