#pragma once

// The demo menus' generated pictures: the title menu's button, one file for each screen size
// the menu is laid out for, since the page viewer draws its sprites at their own size; and the
// same button for the menu screen's pages, which scale their 1024 by 768 layout.

#include "demogen/DemoSounds.h"

#include <vector>

namespace DemoGen {

// Every file, under its engine name: "Spr\\M_Button.SPR" for 1024 by 768 and
// "Spr\\M_Button_800.SPR" for 800 by 600, drawn round their position; "Spr\\M_PageButton.SPR"
// drawn from its position, its top-left corner.
std::vector<DemoSound> MenuFiles();

} // namespace DemoGen
