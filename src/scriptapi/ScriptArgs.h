#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <tolua++.h>

// The argument and result types of the script API and their conversions. The generator maps
// them (see ScriptTypes.lua) to the tolua_is..., tolua_to... and tolua_push... functions
// below, so every wrapper checks, reads and pushes script values alike. Wherever a script
// value is read, true reads as 1 and false as nil.

using ScriptNumber = float;           // a number (or numeric text), read as a float
using ScriptInteger = std::int32_t;   // a number, truncated as ScriptToInteger says
using ScriptText = const char*;       // a string, a number or nil (a null text)
using ScriptTruth = bool;             // a number or nil; pushed as 1 or nil
using ScriptUnsigned = std::uint32_t; // read as an integer; pushed as 0 to 4294967295
// A text that may arrive as a number, which is then kept as it is rather than written as
// text: nil gives a null text and no number.
struct ScriptNumberText {
    ScriptText text = nullptr;
    double number = 0;
    bool isNumber = false;
};
// Results that a body builds: pushed at once, so no buffer is shared between calls.
using ScriptString = std::string;                         // pushed as a string
using ScriptOptionalString = std::optional<std::string>;  // a string, or nil when empty
using ScriptOptionalNumber = std::optional<ScriptNumber>; // a number, or nil when empty

// The one conversion of script numbers to integers: truncation toward zero to 64 bits, of
// which the low 32 are taken (4294967295 gives -1). NaN, infinities and numbers outside the
// 64-bit range give 0.
constexpr ScriptInteger ScriptToInteger(double value)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (!(value >= -Limit && value < Limit))
        return 0;
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    return static_cast<ScriptInteger>(static_cast<std::uint32_t>(wide));
}

// A colour given as three integers: ARGB with alpha 255 and the low eight bits of each.
constexpr std::uint32_t ScriptColour(ScriptInteger red, ScriptInteger green, ScriptInteger blue)
{
    const auto low = [](ScriptInteger value) { return static_cast<std::uint32_t>(value) & 0xFFu; };
    return 0xFF000000u | low(red) << 16 | low(green) << 8 | low(blue);
}

int tolua_isscriptnumber(lua_State* state, int index, int def, tolua_Error* error);
ScriptNumber tolua_toscriptnumber(lua_State* state, int index, ScriptNumber def);
void tolua_pushscriptnumber(lua_State* state, ScriptNumber value);

int tolua_isscriptinteger(lua_State* state, int index, int def, tolua_Error* error);
ScriptInteger tolua_toscriptinteger(lua_State* state, int index, ScriptInteger def);
void tolua_pushscriptinteger(lua_State* state, ScriptInteger value);

int tolua_isscriptunsigned(lua_State* state, int index, int def, tolua_Error* error);
ScriptUnsigned tolua_toscriptunsigned(lua_State* state, int index, ScriptUnsigned def);
void tolua_pushscriptunsigned(lua_State* state, ScriptUnsigned value);

void tolua_pushscriptstring(lua_State* state, const ScriptString& value);
void tolua_pushscriptoptionalstring(lua_State* state, const ScriptOptionalString& value);
void tolua_pushscriptoptionalnumber(lua_State* state, const ScriptOptionalNumber& value);

int tolua_isscripttext(lua_State* state, int index, int def, tolua_Error* error);
ScriptText tolua_toscripttext(lua_State* state, int index, ScriptText def);
void tolua_pushscripttext(lua_State* state, ScriptText value);

int tolua_isscriptnumbertext(lua_State* state, int index, int def, tolua_Error* error);
ScriptNumberText tolua_toscriptnumbertext(lua_State* state, int index, ScriptText def);

int tolua_isscripttruth(lua_State* state, int index, int def, tolua_Error* error);
ScriptTruth tolua_toscripttruth(lua_State* state, int index, ScriptTruth def);
void tolua_pushscripttruth(lua_State* state, ScriptTruth value);
