#pragma once

// The record of a 3D item in a level file, after the item head of class "C3DItem": its name,
// the data path of its ".db" model, a third text, and the count of automaton states each
// with its name and the sound set played while the automaton is in it.

#include "levelpack/SpwRecordWriter.h"

#include "base/ByteWriter.h"

#include <string>
#include <vector>

namespace LevelPack {

struct Item3DStateRecord {
    std::string name;
    SpwSoundSetRecord sounds;
};

struct Item3DRecord {
    std::string name;
    std::string model;
    std::string third;
    std::vector<Item3DStateRecord> states;
};

// The class record alone.
void WriteItem3DRecordBody(ByteWriter& out, const Item3DRecord& item);
// The whole item record, head included.
void WriteItem3DItem(ByteWriter& out, const Item3DRecord& item);

} // namespace LevelPack
