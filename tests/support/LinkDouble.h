#pragma once

// The engine core as every library below it reads it: the foundation's answers of
// CoreLinkDouble and the display's, from plain fields a test sets. It installs itself as
// both links for its lifetime and starts with the plain core's answers.

#include "display/DisplayLink.h"
#include "display/text/TextTiles.h"
#include "foundation/Camera.h"
#include "support/CoreLinkDouble.h"

#include <array>
#include <cstddef>
#include <vector>

struct LinkDouble : CoreLinkDouble, CDisplayLink {
    LinkDouble() { CDisplayLink::Install(this); }
    ~LinkDouble() override { CDisplayLink::Install(nullptr); }

    unsigned GetDisplayPixelFormat() const override { return displayPixelFormat; }
    bool IsHardwareRendering() const override { return hardwareRendering; }
    void UpdateDecorClock() override { ++decorClockUpdates; }
    Tarnwel::CSurface* GetScreenSurface() override { return screenSurface; }
    Tarnwel::CDirectDrawSurface* GetTextSurface() override { return textTiles ? textTiles->GetTextSurface() : nullptr; }
    Tarnwel::CDirectDrawSurface* GetTextTile(unsigned size) override
    {
        return textTiles ? textTiles->GetTile(size) : nullptr;
    }
    unsigned GetScreenWidth() const override { return screenWidth; }
    unsigned GetScreenHeight() const override { return screenHeight; }
    const CCamera& GetCamera(unsigned index) const override { return cameras[index == 0 ? 0 : 1]; }
    Tarnwel::CDirectDrawSurface* GetSpriteTexturePool(unsigned size) override
    {
        spriteTexturePoolRequests.push_back(size);
        std::size_t i = 0;
        while (i + 1 < spriteTexturePool.size() && size > (16u << i))
            ++i;
        return spriteTexturePool[i];
    }

    unsigned displayPixelFormat = DefaultDisplayPixelFormat;
    bool hardwareRendering = DefaultHardwareRendering;
    int decorClockUpdates = 0;
    Tarnwel::CSurface* screenSurface = nullptr;
    // The text surface and tiles, as the core holds them; none while null.
    CTextTiles* textTiles = nullptr;
    unsigned screenWidth = DefaultScreenWidth;
    unsigned screenHeight = DefaultScreenHeight;
    CCamera cameras[2];
    // The textures of 16, 32, 64, 128 and 256 pixels; none while null.
    std::array<Tarnwel::CDirectDrawSurface*, 5> spriteTexturePool{};
    // The sizes the pool was asked for, in order.
    std::vector<unsigned> spriteTexturePoolRequests;
};
