#pragma once

// The demo inventory screen's generated pictures: its background, the tab buttons, the
// portrait in the demo's three outfits with the worn accessories, the companion, the angel and
// demon gauge with its bonus buttons, the digits, the purse with its buttons and coins, the
// journal and menu buttons, the mood, and the guard's torn page. Shapes and numerals, drawn at
// the design pixels of the screen's areas.

#include "demogen/DemoSounds.h"

#include <cstdint>
#include <vector>

namespace DemoGen {

// The screen background's colour, which the tests probe.
constexpr std::uint32_t AtelierWood = 0xFF5A3C28u;

// The numeral digit (0 to 9) as a seven-segment figure of width by height in colour on
// transparency; the segments are a fifth of the width thick.
std::vector<std::uint32_t> Numeral(int digit, int width, int height, std::uint32_t colour);

// Every file, under its engine name; empty when the JPEG encoder fails.
std::vector<DemoSound> AtelierFiles();

} // namespace DemoGen
