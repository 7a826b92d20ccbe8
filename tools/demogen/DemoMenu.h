#pragma once

// The demo title menu's generated pictures: its button, one file for each screen size the
// menu is laid out for, since the page viewer draws its sprites at their own size.

#include "demogen/DemoSounds.h"

#include <vector>

namespace DemoGen {

// Every file, under its engine name: "Spr\\M_Button.SPR" for 1024 by 768 and
// "Spr\\M_Button_800.SPR" for 800 by 600.
std::vector<DemoSound> MenuFiles();

} // namespace DemoGen
