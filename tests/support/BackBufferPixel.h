#pragma once

// One pixel of the display's x8r8g8b8 back buffer, read back for pixel checks: its 32-bit
// value, or 0xDEADBEEF when the buffer cannot be read or the pixel lies outside it (a test
// that left the display at another size must fail its check, not read past the buffer).

#include "display/device/Display.h"

#include <cstdint>
#include <cstring>

inline DWORD BackBufferPixel(int x = 0, int y = 0)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return 0xDEADBEEF;
    D3DSURFACE_DESC desc{};
    const bool inside =
        SUCCEEDED(surface->GetDesc(&desc)) && x >= 0 && y >= 0 && UINT(x) < desc.Width && UINT(y) < desc.Height;
    D3DLOCKED_RECT locked{};
    DWORD pixel = 0xDEADBEEF;
    if (inside && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
        std::memcpy(&pixel, row + 4 * x, 4);
        surface->UnlockRect();
    }
    surface->Release();
    return pixel;
}
