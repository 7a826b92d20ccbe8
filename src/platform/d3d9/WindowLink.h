#pragma once

// How the software device finds the SDL window behind a window handle: through the window
// layer, unless a resolver is installed in its place (tests present into windows of their
// own). For a handle with no window the device presents into a window it makes itself.

#include "platform/win32/Types.h"

struct SDL_Window;

using D3D9WindowResolver = SDL_Window* (*)(HWND window);

// Installs a resolver in place of the window layer (null goes back to the window layer).
void D3D9_SetWindowResolver(D3D9WindowResolver resolver);
// Whether a resolver stands in for the window layer.
bool D3D9_HasWindowResolver();

// The SDL window of a handle, or null.
SDL_Window* D3D9_FindWindow(HWND window);
