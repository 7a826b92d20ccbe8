#pragma once

// The record of a cube panorama in a level file: its item name and its panorama file, each
// a 32-bit length and the bytes, after the item head of class "CWarpItem".

#include "base/ByteWriter.h"

#include <string_view>

namespace LevelPack {

// The class record alone.
void WriteWarpRecordBody(ByteWriter& out, std::string_view itemName, std::string_view panoramaFile);
// The whole item record, head included.
void WriteWarpItem(ByteWriter& out, std::string_view itemName, std::string_view panoramaFile);

} // namespace LevelPack
