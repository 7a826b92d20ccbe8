/*
 * Rebuilds an older set of global names over the Lua 5.1 libraries, partly as C functions and
 * partly in an embedded Lua chunk. OpenPrelude enters Open through a protected call; Open
 * registers the C functions, then loads the chunk and runs it with the precompiled test as its
 * argument. The chunk reads string, table and math as it runs, so those libraries must be open
 * first. It then replaces the global loaders with wrappers that look at the first byte before the
 * runtime's own loader is called.
 */
#include "script/Prelude.h"

#include "platform/win32/Random.h"
#include "script/LuaRun.h"

#include <lua.hpp>

#include <array>
#include <ctime>

namespace {

// Lua 4.0's random: the run time's rand scaled by its range, as the scripts expect.
int Random(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count > 2)
        return luaL_error(state, "wrong number of arguments");
    // One argument is the upper bound with 1 below it, so random(6) draws from 1 to 6, while
    // random(0) is an empty interval and raises an error.
    const int low = count == 2 ? luaL_checkint(state, 1) : 1;
    const int high = count == 2 ? luaL_checkint(state, 2) : count == 1 ? luaL_checkint(state, 1) : 0;
    if (count > 0)
        luaL_argcheck(state, low <= high, count, "interval is empty");
    // The remainder keeps r below 1, so the result cannot pass high: for random(6), r = 0.5 gives
    // int(0.5 * 6) + 1 = 4. The width is computed in double because high - low + 1 may not fit an
    // int.
    const double r = static_cast<double>(Crt::rand() % Crt::RAND_MAX_VALUE) / Crt::RAND_MAX_VALUE;
    if (count == 0)
        lua_pushnumber(state, r);
    else
        lua_pushnumber(state, static_cast<int>(r * (static_cast<double>(high) - low + 1)) + low);
    return 1;
}

int RandomSeed(lua_State* state)
{
    Crt::srand(static_cast<unsigned>(luaL_checkint(state, 1)));
    return 0;
}

int Date(lua_State* state)
{
    const char* format = luaL_optstring(state, 1, "%c");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::array<char, 256> text{};
    // strftime returns 0 when the text does not fit the buffer; the script then gets nil.
    if (localtime_r(&now, &local) && std::strftime(text.data(), text.size(), format, &local) > 0)
        lua_pushstring(state, text.data());
    else
        lua_pushnil(state);
    return 1;
}

int Clock(lua_State* state)
{
    lua_pushnumber(state, static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    return 1;
}

// Lua 4.0's dostring: runs the text, returns its results, or nil once the error is reported.
int DoString(lua_State* state)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    // Fixes the stack at two slots whether or not a name was given, so the text stays anchored at
    // 1 and results start at 3. A chunk returning three values leaves the top at 5, and 5 - 2 = 3
    // are handed back.
    lua_settop(state, 2);
    if (LuaRun::Load(state, {text, size}, name) != 0 || LuaRun::Call(state, 0, LUA_MULTRET) != 0) {
        lua_pushnil(state);
        return 1;
    }
    return lua_gettop(state) - 2;
}

// True when the first piece of a chunk marks it precompiled.
int IsPrecompiled(lua_State* state)
{
    std::size_t size = 0;
    // A value that is neither text nor number gives null and answers false, which covers the nil
    // read from an empty file.
    const char* text = lua_tolstring(state, 1, &size);
    lua_pushboolean(state, text && size > 0 && static_cast<unsigned char>(text[0]) == 27);
    return 1;
}

// The C test arrives as the chunk's vararg and stays in a local shared by the wrappers. Angles are
// converted on the way in or out: sin(90) computes math.sin(pi / 2) = 1 and atan(1) gives 45. load
// tests only the first non-empty piece, since the marker byte can stand only at the start.
constexpr const char* PreludeChunk = R"lua(
local string, table, math = string, table, math
local isprecompiled = ...

strlen, strsub, strfind, gsub = string.len, string.sub, string.find, string.gsub
format, strupper, strlower, strrep = string.format, string.upper, string.lower, string.rep
strbyte, strchar = string.byte, string.char
tinsert, tremove, getn, sort = table.insert, table.remove, table.getn, table.sort
foreach, foreachi = table.foreach, table.foreachi

PI = math.pi
local rad, deg = math.rad, math.deg
function sin(x) return math.sin(rad(x)) end
function cos(x) return math.cos(rad(x)) end
function tan(x) return math.tan(rad(x)) end
function asin(x) return deg(math.asin(x)) end
function acos(x) return deg(math.acos(x)) end
function atan(x) return deg(math.atan(x)) end
function atan2(y, x) return deg(math.atan2(y, x)) end
abs, ceil, floor, sqrt = math.abs, math.ceil, math.floor, math.sqrt
exp, log, log10, mod = math.exp, math.log, math.log10, math.fmod
min, max, frexp, ldexp = math.min, math.max, math.frexp, math.ldexp
deg, rad = math.deg, math.rad

function call(f, args) return f(unpack(args)) end
function getglobal(name) return rawget(_G, name) end
function setglobal(name, value) rawset(_G, name, value) end

-- Lua 5.1 runs bytecode unverified: no road may hand it a precompiled chunk.
local rawloadstring, rawload, rawloadfile = loadstring, load, loadfile
local refused = "precompiled chunks are not loaded"
function loadstring(text, name)
  if isprecompiled(text) then return nil, refused end
  return rawloadstring(text, name)
end
function load(reader, name)
  local first = true
  return rawload(function()
    local piece = reader()
    if first and piece ~= "" then
      first = false
      if isprecompiled(piece) then error(refused, 0) end
    end
    return piece
  end, name)
end
local function precompiledfile(name)
  local file = name and io.open(name, "rb")
  if not file then return false end
  local piece = file:read(1)
  file:close()
  return isprecompiled(piece)
end
function loadfile(name)
  if precompiledfile(name) then return nil, refused end
  return rawloadfile(name)
end
function dofile(name)
  local chunk = assert(loadfile(name))
  return chunk()
end
)lua";

int Open(lua_State* state)
{
    lua_register(state, "random", Random);
    lua_register(state, "randomseed", RandomSeed);
    lua_register(state, "date", Date);
    lua_register(state, "clock", Clock);
    lua_register(state, "dostring", DoString);
    if (LuaRun::Load(state, PreludeChunk, "=prelude") != 0)
        return luaL_error(state, "prelude");
    // The argument goes above the chunk's function, where lua_call looks for it. lua_call catches
    // nothing, so an error in the chunk unwinds to the protected call in OpenPrelude.
    lua_pushcfunction(state, IsPrecompiled);
    lua_call(state, 1, 0);
    return 0;
}

} // namespace

int OpenPrelude(lua_State* state) { return lua_cpcall(state, Open, nullptr); }
