/*
 * Chooses between an installed lookup function and the window layer for each call. An installed
 * resolver's null answer is final, with no second lookup.
 */
#include "platform/d3d9/WindowLink.h"

#include "platform/win32/Window.h"

namespace {

D3D9WindowResolver g_resolver = nullptr;

} // namespace

void D3D9_SetWindowResolver(D3D9WindowResolver resolver) { g_resolver = resolver; }

bool D3D9_HasWindowResolver() { return g_resolver != nullptr; }

SDL_Window* D3D9_FindWindow(HWND window)
{
    if (window == nullptr)
        return nullptr;
    return g_resolver != nullptr ? g_resolver(window) : GetSDLWindow(window);
}
