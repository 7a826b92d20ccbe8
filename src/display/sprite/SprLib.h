#pragma once

// Setting the sprite library up with the display's pixel layout and file callbacks over
// the core's file manager.

#include "platform/win32/Types.h"

#include <array>

class CFileManager;

// The Spr_Init parameter bytes of a pixel format: mode, then the shift and 8 - width of
// red, green and blue, then 0.
std::array<BYTE, 8> SprLayoutParameters(DWORD pixelFormat);

// Runs once until ReleaseSprLib: Spr_Init with the core's display pixel format, then
// Spr_FileFonction with the callbacks below; each failure is logged and start-up goes on.
void InitializeSprLib();
// Spr_Release when the library was initialised.
void ReleaseSprLib();

namespace SprFileCallbacks {
// The largest piece one read of the file manager is asked for.
constexpr LONG ReadPiece = 256000;

DWORD Open(const char* name, void* fileManager);
// Up to count bytes (count above 0) in pieces, the decor clock kept running between them.
LONG Read(DWORD id, void* buffer, LONG count, void* fileManager);
void Close(DWORD id, void* fileManager);
} // namespace SprFileCallbacks
