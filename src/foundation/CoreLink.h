#pragma once

class CCamera;
class CFileManager;
namespace Tarnwel {
class CDirectDrawSurface;
class CSurface;
}

// What the foundation and display layers read of the engine core, which sits above them.
// CCore implements this interface and installs itself; until then Get() answers with a
// plain core whose switches are all off, so the result is never null.
class CCoreLink {
public:
    virtual ~CCoreLink() = default;

    // Returns the core's log switch: DebugLog writes nothing while it is off.
    virtual bool IsLogEnabled() const { return false; }
    // Returns the developer flag (configuration key DEVMODE is "1").
    virtual bool IsDeveloperMode() const { return false; }
    // Keeps the game version read from the manifest's version line.
    virtual void SetGameVersion(int major, int minor, int patch) { (void)major; (void)minor; (void)patch; }
    // Shows a message box without owner window and with an OK button (MessageBoxA with
    // MB_OK), returning once it is closed. The plain core shows nothing.
    virtual void ShowMessageBox(const char* text, const char* caption) { (void)text; (void)caption; }
    // Returns the core's file manager, through which the string table reads its file.
    virtual CFileManager& GetFileManager();
    // Returns the display's pixel-format id (27 "x8r8g8b8" or 11 "r5g6b5").
    virtual unsigned GetDisplayPixelFormat() const { return 11; }
    // Returns the hardware flag (configuration key bUseHardware is "1").
    virtual bool IsHardwareRendering() const { return false; }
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
    virtual Tarnwel::CDirectDrawSurface* GetTextTile(unsigned size) { (void)size; return nullptr; }
    // Returns the screen width and height in pixels; the plain core answers with the
    // configuration's default resolution.
    virtual unsigned GetScreenWidth() const { return 640; }
    virtual unsigned GetScreenHeight() const { return 480; }

    // Returns one of the core's two cameras: 0 is given the display resolution, 1 the
    // interface size; hardware sprite positions are scaled from the first to the second. The
    // plain core's two are default cameras of the same size.
    virtual const CCamera& GetCamera(unsigned index) const;
    // Returns the surface of the pooled square texture that sprites of at most size pixels
    // draw through: 16, 32, 64, 128, else 256 pixels. The core makes the five
    // textures at start-up and at a display reset, only in hardware mode, in the layouts the
    // sprite library's texture output writes: a8r8g8b8 on a 32-bit display, a4r4g4b4 on a
    // 16-bit one. Null without a pool, as in the plain core.
    virtual Tarnwel::CDirectDrawSurface* GetSpriteTexturePool(unsigned size) { (void)size; return nullptr; }

    // Returns the installed core, or the plain one when none is installed.
    static CCoreLink& Get();
    // Installs a core (or, with null, goes back to the plain one). Not owned.
    static void Install(CCoreLink* core);
};
