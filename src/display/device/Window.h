#pragma once

// The program's top-level window: registration, creation in windowed or full-screen style
// from the display-mode record, the window procedure and the message pump that the window
// task runs once a pass.

#include "display/device/Device.h"
#include "display/device/DisplayMode.h"
#include "foundation/Callback.h"
#include "foundation/Task.h"
#include "platform/win32/Window.h"

#include <string>

class CWindow {
public:
    CWindow() = default;
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Creates the window, or re-styles and re-sizes it when it exists; starts the window task.
    virtual void Create(const CDisplayMode& mode, const char* title);
    // Told when the application's activation changes; the plain window does nothing.
    virtual void OnActivate() {}
    virtual void Destroy();
    // The plain window has no device.
    virtual CDevice* GetDevice() { return nullptr; }
    // The message pump; WM_QUIT ends the process through ExitApplication.
    virtual void Update();
    virtual void OnDisplayChange(WPARAM wParam, LPARAM lParam)
    {
        (void)wParam;
        (void)lParam;
    }
    virtual LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool IsActive() const { return m_active; }
    bool IsCreated() const { return m_created; }
    bool IsCreating() const { return m_creating; }
    bool IsMinimized() const { return m_minimized; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsMessageInput() const { return m_messageInput; }
    HWND GetHandle() const { return m_window; }
    const RECT& GetClientRect() const { return m_clientRect; }

    // The window procedure registered with the class.
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The keyboard, mouse and wheel rows of the procedure; they all go on to the rest.
    void HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RefreshClientRect();
    void StyleFullScreen(const CDisplayMode& mode);
    void StyleWindowed(const CDisplayMode& mode);

    bool m_active = false;
    bool m_created = false;
    std::string m_title;
    bool m_creating = false;
    bool m_minimized = false;
    bool m_fullScreen = false;
    bool m_messageInput = false;
    HWND m_window = nullptr;
    WNDCLASSA m_class{};
    RECT m_clientRect{};
};

// The window the window task updates (the last one created), or null.
CWindow* GetCurrentWindow();
// The window task: endless, period 0, priority 0; every Create starts it.
CTask& GetWindowTask();

// The activation callback, invoked with its context at every activation change; the core
// fills it at its creation.
void SetActivationCallback(const CCallback::Slot& callback, void* context);
void CallActivationCallback();
