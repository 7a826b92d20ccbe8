#pragma once

// The record of a viewpoint in a level file, after the item head of class "CViewItem": its
// name, the camera rotation (x, y, z, w), position (x, y, z) and field of view as floats.

#include "base/ByteWriter.h"

#include <array>
#include <string>

namespace LevelPack {

struct ViewRecord {
    std::string name;
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> position{};
    float fieldOfView = 0.0f;
};

// The class record alone.
void WriteViewRecordBody(ByteWriter& out, const ViewRecord& view);
// The whole item record, head included.
void WriteViewItem(ByteWriter& out, const ViewRecord& view);

} // namespace LevelPack
