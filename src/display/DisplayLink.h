#pragma once

class CCamera;
namespace Tarnwel {
class CDirectDrawSurface;
class CSurface;
} // namespace Tarnwel

// What the display reads of the engine core, which sits above it. CCore implements this
// interface and installs itself; until then Get() answers with a plain core of the
// configuration's default mode and without surfaces, so the result is never null.
class CDisplayLink {
public:
    // What the plain core answers, and what the core's constructor starts from.
    static constexpr unsigned DefaultDisplayPixelFormat = 11; // "r5g6b5"
    // Software sprite drawing writes the display's own format.
    static constexpr unsigned DefaultSpriteTextureFormat = DefaultDisplayPixelFormat;
    static constexpr bool DefaultHardwareRendering = false;
    static constexpr unsigned DefaultScreenWidth = 640;
    static constexpr unsigned DefaultScreenHeight = 480;

    virtual ~CDisplayLink() = default;

    // Returns the display's pixel-format id (27 "x8r8g8b8" or 11 "r5g6b5").
    virtual unsigned GetDisplayPixelFormat() const { return DefaultDisplayPixelFormat; }
    // Returns the hardware flag (configuration key bUseHardware is "1").
    virtual bool IsHardwareRendering() const { return DefaultHardwareRendering; }
    // Returns the pixel-format id sprites are drawn in: 31 "a8r8g8b8" with hardware sprite
    // drawing on either display depth, else the display's format.
    virtual unsigned GetSpriteTextureFormat() const { return DefaultSpriteTextureFormat; }
    // Serves the current decor's clock, so its sounds go on during long sprite loads;
    // nothing without a decor.
    virtual void UpdateDecorClock() {}

    // Returns the surface items draw on (the back buffer); the plain core has none.
    virtual Tarnwel::CSurface* GetScreenSurface() { return nullptr; }
    // Returns the off-screen surface of the screen's size in "x8r8g8b8" that screen text is
    // rendered into before it is composited; the core creates it in both rendering modes.
    virtual Tarnwel::CDirectDrawSurface* GetTextSurface() { return nullptr; }
    // Returns the core's square "a8r8g8b8" text tile for a side of size pixels: up to 16 the
    // first, up to 32 the second, up to 64 the third, up to 128 the fourth, else the 256 one.
    // The core creates them with the text surface, in both rendering modes.
    virtual Tarnwel::CDirectDrawSurface* GetTextTile(unsigned size)
    {
        (void)size;
        return nullptr;
    }
    // Returns the screen width and height in pixels; the plain core answers with the
    // configuration's default resolution.
    virtual unsigned GetScreenWidth() const { return DefaultScreenWidth; }
    virtual unsigned GetScreenHeight() const { return DefaultScreenHeight; }

    // Returns one of the core's two cameras: 0 is given the display resolution, 1 the
    // interface size; hardware sprite positions are scaled from the first to the second. The
    // plain core's two are default cameras of the same size.
    virtual const CCamera& GetCamera(unsigned index) const;
    // Returns the surface of the pooled square texture that sprites of at most size pixels
    // draw through: 16, 32, 64, 128, else 256 pixels. The core makes the five textures at
    // start-up and at a display reset, only in hardware mode, in the sprite texture format
    // (a8r8g8b8, the layout the sprite library's texture output writes). Null without a pool,
    // as in the plain core.
    virtual Tarnwel::CDirectDrawSurface* GetSpriteTexturePool(unsigned size)
    {
        (void)size;
        return nullptr;
    }

    // Returns the installed core, or the plain one when none is installed.
    static CDisplayLink& Get();
    // Installs a core (or, with null, goes back to the plain one). Not owned.
    static void Install(CDisplayLink* core);
};
