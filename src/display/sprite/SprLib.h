#pragma once

// Setting the sprite library up with the core's sprite pixel layout and the file callbacks
// of CSpr over the core's file manager, and sizing the files it loads.

#include "platform/win32/Types.h"

#include <array>
#include <cstdint>

class CFileManager;

// The Spr_Init parameter bytes of a pixel format: mode, then the shift and 8 - width of
// red, green and blue, then 0.
std::array<BYTE, 8> SprLayoutParameters(DWORD pixelFormat);

// Runs once until ReleaseSprLib: Spr_Init with the core's sprite pixel format (a8r8g8b8 with
// hardware sprite drawing, else the screen's), then Spr_FileFonction with CSpr's file
// callbacks; each failure is logged, start-up goes on and the flag is set all the same.
void InitializeSprLib();
// Spr_Release when the library was initialised.
void ReleaseSprLib();

// The size of a file that Spr_Load or Spw_Load is to read whole, for its buffer; 0 when it
// cannot be opened. No id is left open.
std::int64_t SizeOfSpriteFile(CFileManager& files, const char* name);
