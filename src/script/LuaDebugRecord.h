#pragma once

// The two records of the debugger link, read and written field by field, little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LuaDebugRecord {

constexpr std::size_t PositionSize = 264;
constexpr std::size_t PathField = 260;
// The longest path the game reports: its field keeps room for the zero.
constexpr std::size_t MaxPath = PathField - 1;

constexpr std::size_t VariableSize = 4376;
constexpr std::size_t NameField = 268;
constexpr std::size_t MaxName = 255;
constexpr std::size_t ValueField = 4100;
constexpr std::size_t MaxString = 4096;

// Value kinds of a variable record.
constexpr std::int32_t KindNumber = 4;
constexpr std::int32_t KindString = 5;
constexpr std::int32_t KindNil = 6;
constexpr std::int32_t KindUserData = 7;

struct Position {
    std::string path;
    std::int32_t line = 0;
};

struct Variable {
    std::int32_t kind = 0;
    std::string name;
    std::uint32_t length = 0;
    std::array<std::uint8_t, ValueField> value{};
};

// A record of any other size is refused; texts end inside their fields whatever was sent.
std::optional<Position> ReadPosition(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WritePosition(const Position& position);
std::optional<Variable> ReadVariable(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteVariable(const Variable& variable);

// The text in the value field up to its first zero, at most MaxString bytes.
std::string ValueText(const Variable& variable);

} // namespace LuaDebugRecord
