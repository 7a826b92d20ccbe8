/*
 * Writes a viewpoint as an item record, building the class record in a separate buffer so that its
 * size is known for the head.
 */
#include "levelpack/ViewRecordWriter.h"

#include "levelpack/LevelWriter.h"

#include <cstdint>
#include <vector>

namespace LevelPack {

// Eight floats follow the name, 32 bytes in a fixed order.
void WriteViewRecordBody(ByteWriter& out, const ViewRecord& view)
{
    WriteText(out, view.name);
    for (const float value : view.rotation)
        out.F32(value);
    for (const float value : view.position)
        out.F32(value);
    out.F32(view.fieldOfView);
}

void WriteViewItem(ByteWriter& out, const ViewRecord& view)
{
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteViewRecordBody(record, view);
    WriteItemRecord(out, view.name, "CViewItem", body);
}

} // namespace LevelPack
