#pragma once

// How the software device finds the SDL window behind a window handle. The window layer
// installs a resolver; without one (or for a handle it does not know) the device presents
// into a window of its own, made on the first Present.

#include "platform/win32/Types.h"

struct SDL_Window;

using D3D9WindowResolver = SDL_Window* (*)(HWND window);

// Installs the resolver (null removes it).
void D3D9_SetWindowResolver(D3D9WindowResolver resolver);

// The SDL window of a handle, or null.
SDL_Window* D3D9_FindWindow(HWND window);
