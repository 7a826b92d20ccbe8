/*
 * Converts the debugger link's position and variable records between fixed-size byte blocks and
 * structs. The readers check the exact size first, then take the fields in the order the writers
 * put them: path and line, or kind, name, length and value. Texts are cut at their limits in both
 * directions, and no state is shared between calls.
 */
#include "script/LuaDebugRecord.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace LuaDebugRecord {

namespace {

// The text of a fixed field: up to its first zero, never past limit characters.
std::string FieldText(std::span<const std::uint8_t> field, std::size_t limit)
{
    const std::size_t end = std::min(limit, field.size());
    std::size_t length = 0;
    while (length < end && field[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(field.data()), length);
}

// Cuts the text so that at least one zero follows and the field keeps its full width: a name of
// 300 characters becomes 255 characters and 13 zeros.
void WriteField(ByteWriter& writer, const std::string& text, std::size_t field, std::size_t limit)
{
    const std::size_t length = std::min({text.size(), limit, field - 1});
    writer.Text(std::string_view(text.data(), length));
    writer.Zeros(field - length);
}

} // namespace

std::optional<Position> ReadPosition(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != PositionSize)
        return std::nullopt;
    ByteReader reader(bytes);
    Position position;
    position.path = FieldText(reader.Bytes(PathField), MaxPath);
    position.line = reader.I32();
    if (reader.Failed())
        return std::nullopt;
    return position;
}

std::vector<std::uint8_t> WritePosition(const Position& position)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    WriteField(writer, position.path, PathField, MaxPath);
    writer.I32(position.line);
    return bytes;
}

std::optional<Variable> ReadVariable(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != VariableSize)
        return std::nullopt;
    ByteReader reader(bytes);
    Variable variable;
    variable.kind = reader.I32();
    variable.name = FieldText(reader.Bytes(NameField), MaxName);
    // The sender's length is capped here, so users of the struct get at most 4096; the value bytes
    // are copied whole whatever it says.
    variable.length = std::min<std::uint32_t>(reader.U32(), MaxString);
    reader.Copy(variable.value.data(), ValueField);
    if (reader.Failed())
        return std::nullopt;
    return variable;
}

std::vector<std::uint8_t> WriteVariable(const Variable& variable)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    writer.I32(variable.kind);
    WriteField(writer, variable.name, NameField, MaxName);
    writer.U32(std::min<std::uint32_t>(variable.length, MaxString));
    writer.Bytes(variable.value.data(), variable.value.size());
    return bytes;
}

// Goes by the first zero and not by variable.length.
std::string ValueText(const Variable& variable) { return FieldText(variable.value, MaxString); }

} // namespace LuaDebugRecord
