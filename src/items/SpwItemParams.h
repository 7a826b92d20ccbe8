#pragma once

#include "items/SpwAnimRecord.h"

#include <string>

// What a sprite character's level record gives its items: the item's name, its sprite file
// (a data name), its animations and the animation it starts with. Every item made from the
// block shares its animation table.
struct SpwItemParams {
    std::string name;
    std::string file;
    SpwAnimTable anims;
    std::string defaultName;
};
