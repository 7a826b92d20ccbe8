#pragma once

// The scripts' fade helpers, which the in-game interface and the notebook's pages drive.

#include <cstdint>

// Calls the global Lua function StartFadeHelper with the name, the four numbers, the global
// DefaultActionNotify and 0; the name is passed as a value, never read as Lua text.
void CallStartFadeHelper(const char* name, int a, int b, int c, int d);
// Calls the global Lua function FadeUpdateHelper; the time is not passed.
void CallFadeUpdateHelper(std::uint32_t time);
