#pragma once

// The demo notebook's last spreads, drawn from the pages' own piece tables so that every
// picture lies under its click zone: sheet 8's verso with the keys of the code, sheet 9's
// recto with the coded signs and their answer boxes, and the castle plan across sheet 9's
// verso and sheet 10's recto, with its four wheels in 36 turned drawings each.

#include "demogen/DemoSounds.h"

#include <vector>

namespace DemoGen {

// "Spr\\..." sprite files, each under its engine name.
std::vector<DemoSound> NotebookFiles();

} // namespace DemoGen
