#pragma once

// A software device with a 1024 by 768 X8R8G8B8 back buffer and a D24S8 depth buffer, for
// the benchmarks that go through the Direct3D 9 interface.

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/SoftDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

struct BenchDevice {
    static constexpr int ScreenWidth = 1024, ScreenHeight = 768;

    BenchDevice()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = ScreenWidth;
        p.BackBufferHeight = ScreenHeight;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = reinterpret_cast<HWND>(std::uintptr_t{1});
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Lockable, so that benchmarks can count the pixels they draw.
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
    }
    // A device whose rasteriser uses this many threads (0: one a core).
    explicit BenchDevice(int threads) : BenchDevice() { static_cast<SoftDevice*>(device)->SetRasterThreads(threads); }

    ~BenchDevice()
    {
        for (IDirect3DTexture9* t : textures)
            t->Release();
        device->Release();
        d3d->Release();
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    // Back-buffer pixels that differ from the colour it was cleared to.
    double PixelsOtherThan(std::uint32_t clear) const
    {
        IDirect3DSurface9* surface = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        D3DLOCKED_RECT locked{};
        double count = 0;
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < ScreenHeight; ++y) {
                const auto* row =
                    static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
                for (int x = 0; x < ScreenWidth; ++x) {
                    std::uint32_t pixel = 0;
                    std::memcpy(&pixel, row + x * 4, 4);
                    count += (pixel & 0xFFFFFFu) != (clear & 0xFFFFFFu) ? 1 : 0;
                }
            }
            surface->UnlockRect();
        }
        surface->Release();
        return count;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    // Textures the benchmark made, released with the device.
    std::vector<IDirect3DTexture9*> textures;
};
