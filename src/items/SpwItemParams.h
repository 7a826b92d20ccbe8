#pragma once

#include "items/SpwAnimRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// An idle animation that an animation may give way to: the tic's animation, the animation it
// belongs to, its chance in percent, the least milliseconds between two starts and its last
// start (-1: never).
struct SpwTicEntry {
    std::string tic;
    std::string anim;
    std::uint32_t probability = 0;
    std::uint32_t interval = 0;
    std::uint32_t lastStart = 0xFFFFFFFFu;
};

// What a sprite character's level record gives its items: the item's name, its sprite file
// (a data name), its animations, the animation it starts with, the mouse settings and the
// idle animations. Every item made from the block shares its animation table and tics.
struct SpwItemParams {
    std::string name;
    std::string file;
    SpwAnimTable anims;
    std::string defaultName;
    bool interactive = false;
    std::uint32_t cursorKind = 0;
    std::vector<SpwTicEntry> tics;
};
