#pragma once

#include <ostream>
#include <string>

// The one log of the engine. Silent while the core's log switch is off; otherwise each
// line goes to the debugger output and is appended to the log file. Safe to call from
// the sound timer and movie reader threads.

// Empties the log file at path and writes its header. Returns true in every case.
bool InitDebugLog(const char* path, bool toFile, bool toDebugger);

// printf-style; outside text (file names, script errors) must only ever be a "%s" argument.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While kept, the last line the log switch silences is held for TakeSilencedLine: a start-up
// that fails with the log off can still tell why.
void KeepSilencedLine(bool keep);
// The line held, or "" when none; it is held no more.
std::string TakeSilencedLine();

// Receives each finished line of DebugStream.
using DebugOutputFunction = void (*)(const char* text);
DebugOutputFunction GetDebugOutputFunction();
// Returns the previous function.
DebugOutputFunction SetDebugOutputFunction(DebugOutputFunction function);

// Lines written here go to the debug output function only, whatever the log switch.
extern std::ostream DebugStream;
