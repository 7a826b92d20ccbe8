/*
 * Writes fixed view records either as the bare body or as a whole item. The whole item is made by
 * building the body in memory first and handing it to WriteItemRecord, so both forms share one
 * field order.
 */
#include "levelpack/FixedViewRecordWriter.h"

#include "levelpack/LevelWriter.h"

#include <cstdint>
#include <vector>

namespace LevelPack {

void WriteFixedViewRecordBody(ByteWriter& out, std::string_view itemName, std::string_view background,
                              std::string_view sceneFile)
{
    WriteText(out, itemName);
    WriteText(out, background);
    WriteText(out, sceneFile);
}

void WriteFixedViewItem(ByteWriter& out, std::string_view itemName, std::string_view background,
                        std::string_view sceneFile)
{
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteFixedViewRecordBody(record, itemName, background, sceneFile);
    WriteItemRecord(out, itemName, "CFixedViewItem", body);
}

} // namespace LevelPack
