#pragma once

// The record of a fixed view in a level file: its item name, its background picture and its
// ".db" 3D scene (empty: named after the background), each a 32-bit length and the bytes,
// after the item head of class "CFixedViewItem".

#include "base/ByteWriter.h"

#include <string_view>

namespace LevelPack {

// The class record alone.
void WriteFixedViewRecordBody(ByteWriter& out, std::string_view itemName, std::string_view background,
                              std::string_view sceneFile);
// The whole item record, head included.
void WriteFixedViewItem(ByteWriter& out, std::string_view itemName, std::string_view background,
                        std::string_view sceneFile);

} // namespace LevelPack
