#pragma once

#include "core/ItemSoundSet.h"

#include <map>
#include <memory>
#include <string>

// What a 3D item's level record gives: the item's name, its model's data path, a third text
// that nothing reads, and the sound set of each automaton state by state name.
struct C3DItemParams {
    using StateSounds = std::map<std::string, std::unique_ptr<CItemSoundSet>>;

    std::string name;
    std::string model;
    std::string third;
    StateSounds stateSounds;
};
