#include "platform/d3d9/WindowLink.h"

namespace {

D3D9WindowResolver g_resolver = nullptr;

} // namespace

void D3D9_SetWindowResolver(D3D9WindowResolver resolver) { g_resolver = resolver; }

SDL_Window* D3D9_FindWindow(HWND window)
{
    if (g_resolver == nullptr || window == nullptr)
        return nullptr;
    return g_resolver(window);
}
