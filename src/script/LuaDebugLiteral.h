#pragma once

// What the debugger's set command may carry: a name of one identifier or two joined by
// ".", and a literal value. Peer text is never run as Lua.

#include <optional>
#include <string>
#include <string_view>

namespace LuaDebugLiteral {

struct Name {
    std::string global;
    std::string field; // empty for a plain global
};

struct Value {
    enum class Kind { Nil, Number, String } kind = Kind::Nil;
    double number = 0.0;
    std::string text;
};

// Lua's identifiers, keywords refused.
std::optional<Name> ParseName(std::string_view text);
// A number as Lua reads one (decimal or hexadecimal), a quoted string with Lua's escapes, or
// nil; spaces around it are allowed.
std::optional<Value> ParseValue(std::string_view text);

} // namespace LuaDebugLiteral
