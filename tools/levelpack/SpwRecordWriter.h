#pragma once

// The record of a sprite character in a level file, after the item head of class
// "CSpwItem": name, sprite file, the animation count, the interactive flag byte, the cursor
// kind, each animation with its sound set and tics, and the default animation.

#include "base/ByteWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace LevelPack {

// An animation's sound set. Period -1 plays once per state, -2 one sound after another,
// any other value waits that many seconds after each play.
struct SpwSoundSetRecord {
    std::uint32_t volume = 100;
    std::int32_t pitch = 0;
    std::uint32_t probability = 100;
    float minDistance = 100.0f;
    float maxDistance = 1000.0f;
    std::int32_t period = 0;
    std::vector<std::string> names;
};

struct SpwTicRecord {
    std::string anim;
    std::uint32_t probability = 0;
    std::uint32_t interval = 0;
};

struct SpwAnimEntry {
    std::string name;
    bool isDefault = false;
    bool hasStart = false;
    bool hasLoop = false;
    bool hasEnd = false;
    // startFirst, startLast, loopFirst, loopLast, loopCount, endFirst, endLast.
    std::array<std::int32_t, 7> frames{};
    bool notifyStart = false;
    bool notifyLoop = false;
    bool notifyEnd = false;
    SpwSoundSetRecord sounds;
    std::vector<SpwTicRecord> tics;
};

struct SpwRecord {
    std::string name;
    std::string file;
    bool interactive = false;
    std::uint32_t cursorKind = 0;
    std::vector<SpwAnimEntry> anims;
    std::string defaultName;
};

void WriteSoundSetRecord(ByteWriter& out, const SpwSoundSetRecord& sounds);
// The class record alone.
void WriteSpwRecordBody(ByteWriter& out, const SpwRecord& sprite);
// The whole item record, head included.
void WriteSpwItem(ByteWriter& out, const SpwRecord& sprite);

} // namespace LevelPack
