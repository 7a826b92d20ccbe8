#pragma once

// One sprite character of a tic group, for the tests of the tic manager and of the scripts
// that reset it: its sprite file, its animations (each a loop of frames 0 to 9 or a start of
// frames 20 to 24, in a file of 30 frames) and its tic entries.

#include "items/SpwItem.h"
#include "items/SpwItemParams.h"

#include <cstdint>
#include <string>
#include <vector>

struct TicEntity {
    TicEntity(const char* file, const std::vector<std::string>& loops, const std::vector<std::string>& starts = {})
    {
        for (const std::string& name : loops) {
            SpwAnimRecord& anim = params.anims[name];
            anim.hasLoop = true;
            anim.loopLast = 9;
            anim.loopCount = -1;
        }
        for (const std::string& name : starts) {
            SpwAnimRecord& anim = params.anims[name];
            anim.hasStart = true;
            anim.startFirst = 20;
            anim.startLast = 24;
        }
        item.SetSpriteFile(file);
        item.SetAnimations(&params.anims);
        item.SetTics(&params.tics);
        item.SetFrameCount(30);
    }
    void AddTic(const std::string& tic, const std::string& anim, std::uint32_t probability, std::uint32_t interval)
    {
        params.tics.push_back({tic, anim, probability, interval});
    }

    SpwItemParams params;
    CSpwItem item;
};
