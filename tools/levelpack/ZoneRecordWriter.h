#pragma once

// The record of a click zone in a level file, after the item head of class "CZoneItem": its
// name, its four corners as twelve floats, three texts, the view-sequence flag byte, and with
// the flag two more texts.

#include "base/ByteWriter.h"

#include <array>
#include <string>
#include <string_view>

namespace LevelPack {

struct ZoneRecord {
    std::string name;
    // P0.x, P0.y, P0.z, P1.x ... P3.z.
    std::array<float, 12> corners{};
    // Decor, scene and view of the target, or with the flag five view names.
    std::array<std::string, 5> texts;
    bool viewSequence = false;
};

// The class record alone.
void WriteZoneRecordBody(ByteWriter& out, const ZoneRecord& zone);
// The whole item record, head included.
void WriteZoneItem(ByteWriter& out, const ZoneRecord& zone);

} // namespace LevelPack
