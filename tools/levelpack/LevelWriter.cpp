#include "levelpack/LevelWriter.h"

namespace LevelPack {

void WriteText(ByteWriter& out, std::string_view text)
{
    out.U32(std::uint32_t(text.size()));
    out.Text(text);
}

void WriteItemHead(ByteWriter& out, std::string_view itemName, std::string_view className, std::uint32_t recordSize)
{
    WriteText(out, itemName);
    WriteText(out, className);
    out.U32(recordSize);
}

void WriteItemRecord(ByteWriter& out, std::string_view itemName, std::string_view className,
                     std::span<const std::uint8_t> classRecord)
{
    WriteItemHead(out, itemName, className, std::uint32_t(classRecord.size()));
    out.Bytes(classRecord);
}

} // namespace LevelPack
