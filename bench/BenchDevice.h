#pragma once

// A software device with a 1024 by 768 X8R8G8B8 back buffer and a D24S8 depth buffer, for
// the benchmarks that go through the Direct3D 9 interface.

#include "platform/d3d9/Direct3D9.h"

#include <cstdint>
#include <cstdlib>

struct BenchDevice {
    static constexpr int WIDTH = 1024, HEIGHT = 768;

    BenchDevice()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = WIDTH;
        p.BackBufferHeight = HEIGHT;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = reinterpret_cast<HWND>(std::uintptr_t{1});
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
    }
    ~BenchDevice()
    {
        device->Release();
        d3d->Release();
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};
