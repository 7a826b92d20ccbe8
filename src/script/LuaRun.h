#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

struct lua_State;

// The host's protected roads into Lua. Lua 5.1 is C: an error unwinds by longjmp, so every
// run goes through lua_pcall with the reporter below, and stack work outside a run reads
// values raw (no metamethod can raise outside a protected call).
namespace LuaRun {

// Writes a Lua error to the debug log the way the runtime reports it.
void ReportError(const char* message);

// Calls the function under nargs arguments with the error reporter; nresults as lua_pcall.
// On failure the error is reported and nothing is left in place of the function and its
// arguments. Returns the runtime's status.
int Call(lua_State* state, int nargs, int nresults);

// Loads one chunk from memory under chunkName (null: the runtime's unnamed chunk "?") and
// leaves its function on the stack. A precompiled chunk (first byte 27) never reaches the
// runtime, which does not verify bytecode: it fails as a syntax error. Load errors are
// reported. Returns the runtime's status.
int Load(lua_State* state, std::string_view chunk, const char* chunkName);

// Load, then Call with no result.
int RunChunk(lua_State* state, std::string_view chunk, const char* chunkName);

// Runs a Lua text as a chunk named after the text itself.
int RunString(lua_State* state, const char* text);

// Pushes the global of that name, read raw.
void GetGlobal(lua_State* state, const char* name);
// Pushes field of the table at index, read raw, or nil when the value there is no table.
void GetField(lua_State* state, int index, const char* field);
// Pushes the function field of the global table, or nothing: true when it pushed one.
bool PushTableFunction(lua_State* state, const std::string& table, const char* field);

// Reads a script value as the engine reads numbers: a number, a numeric text, or true
// (1). False for anything else (false reads as nil).
bool ReadNumber(lua_State* state, int index, double& value);

// Pushes one value per character of format: "d" a double, "f" a float (promoted to double
// by the variadic call), "i" an int, "s" a text (nil for null). False, with nothing pushed,
// for any other character.
bool PushValues(lua_State* state, const char* format, std::va_list values, int& count);

// Pushes a text, nil for a null one.
void PushText(lua_State* state, const char* text);

} // namespace LuaRun
