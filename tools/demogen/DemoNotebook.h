#pragma once

// The demo notebook's puzzle pages, drawn from the pages' own tables so that every picture lies
// under its click zone: sheet 3's recto in its five rubbing states and its verso, sheet 5's gear
// board with its gears and needle, sheet 8's verso with the keys of the code, sheet 9's
// recto with the coded signs and their answer boxes, and the castle plan across sheet 9's
// verso and sheet 10's recto, with its four wheels in 36 turned drawings each.

#include "demogen/DemoSounds.h"

#include <vector>

namespace DemoGen {

// "Spr\\..." sprite files, each under its engine name.
std::vector<DemoSound> NotebookFiles();

} // namespace DemoGen
