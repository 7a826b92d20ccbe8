/*
 * Owns the Win32 window and turns its messages into keyboard, mouse and activation state. Create
 * stores the object's pointer in the window's extra bytes, and WindowProc reads it back to route
 * messages to HandleMessage, which offers each one to HandleInputMessage first. While that pointer
 * is null, messages get only the static fallback handling; Create and Destroy rely on this to keep
 * messages away from the object at delicate moments. A task calls Update on the current window,
 * which drains the message queue.
 */
#include "display/device/Window.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Messages.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Time.h"

#include <algorithm>

namespace {

// Every frame bit is cleared before a restyle, so switching modes leaves none of the old frame
// behind.
constexpr DWORD FrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WindowedStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr UINT StayFlags = SWP_NOZORDER | SWP_NOACTIVATE;

// The window whose Create ran last; the task's tick updates this one only.
CWindow* g_currentWindow = nullptr;
CCallback::Slot g_activationCallback;
void* g_activationContext = nullptr;

// A function-local static is built on first use, so callers need not care about initialization
// order between files.
CTask& WindowTask()
{
    static CTask task;
    return task;
}

int UpdateCurrentWindow(CTask*)
{
    // Destroying the window does not stop the task, so a tick can find no current window.
    if (g_currentWindow)
        g_currentWindow->Update();
    return 0;
}

// Null until Create attaches the object, since Windows zeroes a window's extra bytes.
CWindow* WindowObject(HWND window) { return reinterpret_cast<CWindow*>(GetWindowLongPtrA(window, 0)); }

// Button of a mouse button message, and whether it is a press.
struct ButtonMessage {
    UINT message;
    BYTE button;
    bool down;
};

constexpr ButtonMessage ButtonMessages[] = {
    {WM_LBUTTONDOWN, MouseButtonLeft, true},   {WM_LBUTTONUP, MouseButtonLeft, false},
    {WM_RBUTTONDOWN, MouseButtonRight, true},  {WM_RBUTTONUP, MouseButtonRight, false},
    {WM_MBUTTONDOWN, MouseButtonMiddle, true}, {WM_MBUTTONUP, MouseButtonMiddle, false},
};

const ButtonMessage* FindButtonMessage(UINT message)
{
    for (const ButtonMessage& entry : ButtonMessages)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

// Commands that would move, resize or cover a full-screen window, open its menu from the keyboard
// or power down the monitor.
bool IsSwallowedCommand(WPARAM command)
{
    return command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
           command == SC_MONITORPOWER;
}

} // namespace

CWindow* GetCurrentWindow() { return g_currentWindow; }

CTask& GetWindowTask() { return WindowTask(); }

void SetActivationCallback(const CCallback::Slot& callback, void* context)
{
    CCallback::Assign(g_activationCallback, callback);
    g_activationContext = context;
}

void CallActivationCallback() { CCallback::Call(g_activationCallback, g_activationContext); }

CWindow::~CWindow()
{
    // Must come first: it detaches the object, so no message reaches it while it is being torn
    // down.
    Destroy();
    if (g_currentWindow == this)
        g_currentWindow = nullptr;
}

void CWindow::Create(const CDisplayMode& mode, const char* title)
{
    g_currentWindow = this;
    m_fullScreen = (mode.flags & DisplayFullscreen) != 0;
    m_title = title ? title : "";
    m_creating = true;
    m_messageInput = true;

    bool justCreated = false;
    // A second Create on a live window skips creation and only restyles it for the new mode.
    if (!m_window) {
        HINSTANCE instance = GetInstanceHandle();
        // The title doubles as the class name, so a class is registered once for each title and
        // found again later.
        if (!GetClassInfoA(instance, m_title.c_str(), &m_class)) {
            m_class = WNDCLASSA{};
            m_class.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
            m_class.lpfnWndProc = &CWindow::WindowProc;
            // Room for one 64-bit pointer, the object's, at offset 0.
            m_class.cbWndExtra = 8;
            m_class.hInstance = instance;
            m_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
            m_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            m_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
            m_class.lpszMenuName = m_title.c_str();
            m_class.lpszClassName = m_title.c_str();
            if (!RegisterClassA(&m_class))
                DebugStream << "GetClassInfo error\n";
        }
        DWORD style = WindowedStyle;
        if (m_fullScreen) {
            ShowCursor(FALSE);
            style = WS_POPUP;
        }
        // The screen-sized extent is provisional; the styling step below sets the final size.
        m_window = CreateWindowExA(WS_EX_APPWINDOW, m_title.c_str(), m_title.c_str(), style, CW_USEDEFAULT,
                                   CW_USEDEFAULT, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                   nullptr, instance, nullptr);
        justCreated = m_window != nullptr;
    }

    CFunctionCallback<CTask*> tick(UpdateCurrentWindow);
    WindowTask().SetTickCallback(tick);
    WindowTask().Start();

    auto pairs = GetVirtualKeyPairs();
    SetKeyTranslation(pairs.data(), pairs.size(), VirtualKeyToAscii);
    // The clamp's edges are the last valid pixels: an 800 by 600 mode gives 0..799 and 0..599.
    g_mouse.clamp = CClipRect(0, 0, static_cast<LONG>(mode.width) - 1, static_cast<LONG>(mode.height) - 1);

    // Detached while restyling: otherwise the WM_GETMINMAXINFO handler would pin the window to its
    // present size and SetWindowPos could not change it.
    SetWindowLongPtrA(m_window, 0, 0);
    if (m_fullScreen)
        StyleFullScreen(mode);
    else
        StyleWindowed(mode);
    SetWindowLongPtrA(m_window, 0, reinterpret_cast<LONG_PTR>(this));

    if (justCreated) {
        SetFocus(m_window);
        ShowWindow(m_window, GetShowCommand());
        // Sends WM_PAINT at once to the attached object; m_creating is still set, so that paint
        // does not present.
        UpdateWindow(m_window);
    }
    m_created = true;
    // The move and size messages sent during styling bypassed the object, so the rectangle is read
    // here.
    RefreshClientRect();
    SetForegroundWindow(m_window);
    m_creating = false;
}

void CWindow::StyleFullScreen(const CDisplayMode&)
{
    DWORD style = (static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)) & ~FrameStyles) | WS_POPUP;
    SetWindowLongA(m_window, GWL_STYLE, static_cast<LONG>(style));
    // The size comes from the screen, not from the mode.
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    AdjustWindowRectEx(&rect, style, GetMenu(m_window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | StayFlags);
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | StayFlags);
}

void CWindow::StyleWindowed(const CDisplayMode& mode)
{
    DWORD style = (static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)) & ~(WS_POPUP | FrameStyles)) | WindowedStyle;
    SetWindowLongA(m_window, GWL_STYLE, static_cast<LONG>(style));
    RECT rect{0, 0, static_cast<LONG>(mode.width), static_cast<LONG>(mode.height)};
    // Grows the client rectangle by the frame, so its left and top turn negative and the size must
    // be taken as a difference. With borders of 8 and a top of 31, 800 by 600 becomes {-8, -31,
    // 808, 608}, a window of 816 by 639.
    AdjustWindowRectEx(&rect, style, GetMenu(m_window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | StayFlags);
    // Takes the window out of the topmost group if it was there.
    SetWindowPos(m_window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    RECT workArea{};
    RECT window{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    GetWindowRect(m_window, &window);
    // Only the left and top edges are pulled into the work area: with a work area starting at 60,
    // a window at 20 moves to 60 and one at 100 stays.
    LONG left = std::max(window.left, workArea.left);
    LONG top = std::max(window.top, workArea.top);
    SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | StayFlags);
}

void CWindow::Destroy()
{
    // Makes a repeated call do nothing, as when the destructor runs after WM_CLOSE has destroyed
    // the window.
    if (!m_window)
        return;
    // With the object detached, the WM_DESTROY sent by DestroyWindow goes to WindowProc's
    // fallback, which posts the quit message.
    SetWindowLongPtrA(m_window, 0, 0);
    DestroyWindow(m_window);
    m_window = nullptr;
    m_created = false;
}

void CWindow::Update()
{
    // Cleared before the queue is drained, so an update without mouse messages reports no
    // movement.
    if (m_active && m_messageInput) {
        g_mouse.dx = 0;
        g_mouse.dy = 0;
        g_mouse.dwheel = 0;
    }
    MSG message;
    // GetMessageA blocks on an empty queue, so the peek lets it run only when a message waits. It
    // returns 0 for WM_QUIT, which ends the application.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!GetMessageA(&message, nullptr, 0, 0))
            CApplication().ExitApplication(0);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // An inactive window gives up the rest of its time slice.
    if (!m_active)
        SwitchToThread();
}

LRESULT CWindow::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void CWindow::RefreshClientRect()
{
    RECT client{};
    ::GetClientRect(m_window, &client);
    // Client coordinates start at 0, 0, so both corners are converted to place the rectangle on
    // the screen.
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(m_window, &topLeft);
    ClientToScreen(m_window, &bottomRight);
    m_clientRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

LRESULT CWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindow* object = WindowObject(window);
    if (object)
        return object->HandleMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    if (message == WM_SETCURSOR)
        return TRUE;
    return DefWindowProcA(window, message, wParam, lParam);
}

void CWindow::HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_active)
        return;
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        // Masked to 0..255 to index the key tables.
        DWORD key = static_cast<DWORD>(wParam) & 0xFF;
        if (!m_messageInput)
            return;
        if (message == WM_KEYDOWN) {
            // Bit 30 is set when the key was already down, so auto-repeat fires no further
            // key-down events.
            if (static_cast<DWORD>(lParam) & (1u << 30))
                return;
            g_keyboard.keyState[key] = 1;
            g_keyboard.lastKey = key;
            FireKeyDown();
            return;
        }
        // Flips on release, so it changes once per full press.
        g_keyboard.toggleState[key] ^= 1;
        g_keyboard.keyState[key] = 0;
        g_keyboard.lastKey = key;
        FireKeyUp();
        return;
    }
    if (message == WM_MOUSEWHEEL) {
        // The high word is signed, in units of 120 per notch: -240 gives -2, and a partial turn of
        // 60 gives 0.
        if (m_messageInput)
            g_mouse.dwheel = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
        g_mouse.wheel += g_mouse.dwheel;
        FireMouseMove();
        return;
    }
    const ButtonMessage* button = FindButtonMessage(message);
    if (message != WM_MOUSEMOVE && !button)
        return;
    LONG x = LOWORD(static_cast<DWORD_PTR>(lParam));
    LONG y = HIWORD(static_cast<DWORD_PTR>(lParam));
    // With message input off, a button message only updates the position; the button state stays
    // and no event fires.
    if (button && !m_messageInput) {
        g_mouse.x = x;
        g_mouse.y = y;
        return;
    }
    // Must precede the position update below, or the difference would always be 0.
    if (m_messageInput) {
        g_mouse.dx = x - g_mouse.x;
        g_mouse.dy = y - g_mouse.y;
    }
    // In exclusive mode the stored position stays put, so each delta is measured from that same
    // point.
    if (!g_mouse.exclusive) {
        g_mouse.x = x;
        g_mouse.y = y;
    }
    if (!button) {
        FireMouseMove();
        return;
    }
    g_mouse.lastButton = button->button;
    if (button->down) {
        g_mouse.buttons |= button->button;
        FireMouseDown();
        return;
    }
    g_mouse.toggles ^= button->button;
    // The cast drops the high bits that ~ sets after promotion to int.
    g_mouse.buttons &= static_cast<BYTE>(~button->button);
    FireMouseUp();
}

LRESULT CWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Input is recorded first, and the message still goes through the switch and usually on to the
    // default handling.
    HandleInputMessage(message, wParam, lParam);
    switch (message) {
    // Hides the cursor while the application is active; TRUE stops further cursor processing.
    case WM_SETCURSOR:
        if (m_active)
            SetCursor(nullptr);
        return TRUE;
    case WM_GETMINMAXINFO: {
        // A minimized window's rectangle is not its normal size, so it must not become the limit.
        if (m_minimized)
            break;
        RECT rect{};
        GetWindowRect(window, &rect);
        POINT size{rect.right - rect.left, rect.bottom - rect.top};
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Equal minimum and maximum sizes keep the user from resizing the window by its frame.
        info->ptMaxSize = size;
        info->ptMinTrackSize = size;
        info->ptMaxTrackSize = size;
        return 0;
    }
    case WM_DISPLAYCHANGE:
        OnDisplayChange(wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        if (m_fullScreen && IsSwallowedCommand(wParam))
            return 1;
        break;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        return 1;
    case WM_ACTIVATEAPP: {
        bool active = wParam != 0;
        // OnActivate runs only on a real change, not on a repeated notice.
        if (active != m_active) {
            m_active = active;
            OnActivate();
        }
        break;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_MOVE:
    case WM_SIZE:
        // WM_MOVE leaves m_minimized alone; only the size messages tell the state.
        if (message == WM_SIZE && wParam == SIZE_MINIMIZED)
            m_minimized = true;
        else if (message == WM_SIZE && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED))
            m_minimized = false;
        RefreshClientRect();
        return 0;
    case WM_PAINT:
        if (!m_creating)
            if (CDevice* device = GetDevice())
                device->Present();
        // Goes on to the default handling, which validates the painted area; otherwise Windows
        // would keep sending WM_PAINT.
        break;
    case WM_CLOSE:
        Destroy();
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, so the class brush is not painted over the rendered
        // picture.
        return 1;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
