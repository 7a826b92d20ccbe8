/*
 * Writes a panorama item: the class record is built in its own buffer, then appended behind a head
 * that states its size.
 */
#include "levelpack/WarpRecordWriter.h"

#include "levelpack/LevelWriter.h"

#include <cstdint>
#include <vector>

namespace LevelPack {

// The item name is repeated here although the item head already holds it.
void WriteWarpRecordBody(ByteWriter& out, std::string_view itemName, std::string_view panoramaFile)
{
    WriteText(out, itemName);
    WriteText(out, panoramaFile);
}

void WriteWarpItem(ByteWriter& out, std::string_view itemName, std::string_view panoramaFile)
{
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteWarpRecordBody(record, itemName, panoramaFile);
    WriteItemRecord(out, itemName, "CWarpItem", body);
}

} // namespace LevelPack
