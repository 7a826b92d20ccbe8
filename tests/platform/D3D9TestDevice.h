#pragma once

// A software Direct3D 9 device for tests, made with the present parameters the engine uses:
// windowed, lockable back buffer, discard swap, D24S8 automatic depth-stencil.

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/SoftDevice.h"

#include <gtest/gtest.h>

#include <cstring>

// Any non-null handle: the device presents into a window of its own when none resolves.
inline HWND TestWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0x10}); }

inline D3DPRESENT_PARAMETERS EngineParameters(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = TestWindow();
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// A matrix moving row-vector points by (x, y, z).
inline D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Holds a Direct3D object and one device, released in order at the end of the test.
class D3D9Fixture : public ::testing::Test {
protected:
    void SetUp() override { CreateDevice(EngineParameters(8, 8)); }
    void TearDown() override
    {
        if (device != nullptr) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d != nullptr)
            d3d->Release();
    }

    void CreateDevice(D3DPRESENT_PARAMETERS parameters)
    {
        if (device != nullptr)
            device->Release();
        device = nullptr;
        if (d3d == nullptr)
            d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
    }

    SoftDevice& Soft() { return *AsSoftDevice(device); }

    // Reads one 32-bit pixel of a lockable surface.
    static DWORD Pixel32(IDirect3DSurface9* surface, int x, int y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD value = 0;
        std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        surface->UnlockRect();
        return value;
    }

    static WORD Pixel16(IDirect3DSurface9* surface, int x, int y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        WORD value = 0;
        std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 2, 2);
        surface->UnlockRect();
        return value;
    }

    IDirect3DSurface9* BackBuffer()
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        return surface;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};
