#pragma once

// The application window with the Direct3D device and the DirectInput keyboard and mouse:
// while active and not minimised, every pass reads the keyboard and the mouse, then pumps the
// messages; deactivation releases the device's resources and reactivation restores them.

#include "display/device/Direct3DDevice.h"
#include "display/device/Window.h"

class CDirect3DWindow : public CWindow {
public:
    CDirect3DWindow() = default;
    ~CDirect3DWindow() override;

    // The first creation makes the window, the input devices and the Direct3D device; a later
    // one re-styles and re-sizes the window, then re-initialises the device, keeping DirectInput
    // input.
    void Create(const CDisplayMode& mode, const char* title) override;
    void OnActivate() override;
    void Destroy() override;
    CDevice* GetDevice() override { return &m_device; }
    void Update() override;

    CDirect3DDevice& GetDirect3DDevice() { return m_device; }

    // Find, create, configure and acquire the devices; a missing one is logged and left out.
    // CreateInput starts DirectInput and makes both on this window.
    void CreateInput();
    void CreateKeyboard();
    void CreateMouse();
    // One read each into the keyboard and mouse blocks.
    void ReadKeyboard();
    void ReadMouse();

private:
    void AcquireInput();
    void UnacquireInput();

    CDirect3DDevice m_device;
    // The mouse's place as the last read left it, to tell when the program has moved it since.
    LONG m_readMouseX = 0;
    LONG m_readMouseY = 0;
    bool m_mouseRead = false;
};

// The program's one application window.
CDirect3DWindow& GetDirect3DWindow();
