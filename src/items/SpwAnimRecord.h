#pragma once

#include "core/ItemSoundSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One named animation of a sprite character: up to three sequences of sprite frames (start,
// loop, end, each first to last inclusive), how often the loop runs, which script
// notifications it sends, where it is being played and its sounds.
struct SpwAnimRecord {
    // The sequence being played.
    enum Mode : std::int32_t { ModeNone = 0, ModeStart = 1, ModeLoop = 2, ModeEnd = 3 };
    static constexpr std::int32_t EndlessLoop = -1;

    // Back to no sequence and an endless loop count; the sound set stays.
    void Reset()
    {
        isDefault = hasStart = hasLoop = hasEnd = false;
        startFirst = startLast = loopFirst = loopLast = endFirst = endLast = 0;
        loopCount = EndlessLoop;
        notifyStart = notifyLoop = notifyEnd = false;
        mode = ModeNone;
        frame = 0;
        loopCounter = 0;
    }

    bool isDefault = false;
    bool hasStart = false;
    bool hasLoop = false;
    bool hasEnd = false;
    std::int32_t startFirst = 0;
    std::int32_t startLast = 0;
    std::int32_t loopFirst = 0;
    std::int32_t loopLast = 0;
    std::int32_t loopCount = EndlessLoop;
    std::int32_t endFirst = 0;
    std::int32_t endLast = 0;
    bool notifyStart = false;
    bool notifyLoop = false;
    bool notifyEnd = false;
    std::int32_t mode = ModeNone;
    std::int32_t frame = 0; // an index into the sprite file's frames
    std::int32_t loopCounter = 0;
    // Never null: a record always has a set, empty until sounds are loaded into it.
    std::unique_ptr<CItemSoundSet> sounds = std::make_unique<CItemSoundSet>();
};

// The animations of a sprite character by name, in byte order of the names.
using SpwAnimTable = std::map<std::string, SpwAnimRecord>;
