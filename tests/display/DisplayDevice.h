#pragma once

// A windowed engine device of 32 x 24 over a hidden SDL window, for tests of the display
// resources: x8r8g8b8 back buffer, d24s8 depth.

#include "display/device/AdapterInfo.h"
#include "display/device/Direct3DDevice.h"
#include "display/surface/PixelFormat.h"
#include "platform/d3d9/WindowLink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

class DisplayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        s_window = SDL_CreateWindow("test", 0, 0, 32, 24, SDL_WINDOW_HIDDEN);
        D3D9_SetWindowResolver([](HWND) { return s_window; });
        ReleaseAdapters();
        CDisplayMode mode;
        mode.displayFormat = PF_X8R8G8B8;
        mode.depthFormat = PF_D24S8;
        SelectDevice(mode);
        device->Initialize(reinterpret_cast<HWND>(std::uintptr_t{0x20}), *GetCurrentAdapter(), *GetCurrentDeviceInfo(),
                           mode);
        ASSERT_NE(device->GetD3DDevice(), nullptr);
    }
    void TearDown() override
    {
        device.reset();
        ReleaseAdapters();
        D3D9_SetWindowResolver(nullptr);
        SDL_DestroyWindow(s_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // What the window does around a device reset.
    void ResetDevice()
    {
        device->ReleaseResources();
        device->Reset();
        device->RestoreResources();
    }

    IDirect3DDevice9* D3D() const { return device->GetD3DDevice(); }

    static inline SDL_Window* s_window = nullptr;
    std::unique_ptr<CDirect3DDevice> device = std::make_unique<CDirect3DDevice>();
};
