/*
 * Writes a click zone as an item record, its body built first so that the head can state its size.
 */
#include "levelpack/ZoneRecordWriter.h"

#include "levelpack/LevelWriter.h"

#include <cstdint>
#include <vector>

namespace LevelPack {

void WriteZoneRecordBody(ByteWriter& out, const ZoneRecord& zone)
{
    WriteText(out, zone.name);
    for (const float value : zone.corners)
        out.F32(value);
    for (std::size_t k = 0; k < 3; ++k)
        WriteText(out, zone.texts[k]);
    // The flag byte decides the record's length: at 0 the record ends here and texts[3] and
    // texts[4] are not written.
    out.U8(zone.viewSequence ? 1 : 0);
    if (!zone.viewSequence)
        return;
    WriteText(out, zone.texts[3]);
    WriteText(out, zone.texts[4]);
}

void WriteZoneItem(ByteWriter& out, const ZoneRecord& zone)
{
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteZoneRecordBody(record, zone);
    WriteItemRecord(out, zone.name, "CZoneItem", body);
}

} // namespace LevelPack
