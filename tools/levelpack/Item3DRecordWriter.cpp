/*
 * Writes a 3D item's body, and the whole item around a body built in memory first. The state count
 * precedes the states, so adding a state later means writing the body again.
 */
#include "levelpack/Item3DRecordWriter.h"

#include "levelpack/LevelWriter.h"

#include <cstdint>

namespace LevelPack {

void WriteItem3DRecordBody(ByteWriter& out, const Item3DRecord& item)
{
    WriteText(out, item.name);
    WriteText(out, item.model);
    WriteText(out, item.third);
    out.U32(std::uint32_t(item.states.size()));
    for (const Item3DStateRecord& state : item.states) {
        WriteText(out, state.name);
        WriteSoundSetRecord(out, state.sounds);
    }
}

void WriteItem3DItem(ByteWriter& out, const Item3DRecord& item)
{
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteItem3DRecordBody(record, item);
    WriteItemRecord(out, item.name, "C3DItem", body);
}

} // namespace LevelPack
