/*
 * Turns SDL events into queued window messages and hands these to the window procedures. A peek or
 * a get first drains SDL's events through the translators, which append to one process-wide queue,
 * then polls the peer windows and takes the first message that passes the filter. The caller gives
 * it to TranslateMessage, which may append a WM_CHAR, and then to DispatchMessageA, which reaches
 * the procedure through SendMessageA. The queue has no lock of its own, so its users must share
 * one thread.
 */
#include "platform/win32/Messages.h"

#include "platform/win32/DropFiles.h"
#include "platform/win32/KeyCodes.h"
#include "platform/win32/PeerWindows.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowState.h"

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

using namespace Win32Detail;

namespace {

struct Queue {
    std::deque<MSG> posted;
    // Kept apart from the posted messages so that WM_QUIT can wait behind those posted after it. A
    // second quit before the first is taken only replaces the code.
    bool quit = false;
    int quitCode = 0;
    WPARAM mouseButtons = 0;
    bool mouseSuppressed = false;
    // Alt is down and no other key went down since.
    bool altAlone = false;
    // The files of the drop under way.
    std::vector<std::string> dropped;
};

constexpr BYTE AltKey = 0x12;
// Milliseconds of each turn of a wait on both SDL's events and the other programs' records.
constexpr int PeerWait = 5;

// Never destroyed, like the windows' state: windows destroyed at exit still post their quit.
Queue& GetQueue()
{
    static Queue* queue = new Queue;
    return *queue;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The time is that of queueing, not the SDL event's own, and the point stays 0,0.
    GetQueue().posted.push_back(MSG{window, message, wParam, lParam, SDL_GetTicks(), POINT{0, 0}});
}

// Input goes to the window SDL names, else to the one with the focus.
HWND InputTarget(Uint32 windowId)
{
    HWND window = GetWindowFromSDLWindowId(windowId);
    return window ? window : GetFocus();
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = GetWindowFromSDLWindowId(event.windowID);
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!IsApplicationActive())
            SetApplicationActive(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The application stays active while GetForegroundWindow still names the window that lost
        // the focus.
        if (GetForegroundWindow() != window && IsApplicationActive())
            SetApplicationActive(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag swallows a repeated minimise event, so one minimise posts one WM_SIZE.
        if (!record->minimized) {
            record->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
        bool wasMinimized = record->minimized;
        record->minimized = false;
        // A restore that ends no minimise posts nothing; a maximise posts in either case. The
        // width goes in the low word and the height in the high one: 1024 by 768 gives 0x03000400.
        if (wasMinimized || event.event == SDL_WINDOWEVENT_MAXIMIZED) {
            RECT client{};
            GetClientRect(window, &client);
            Post(window, WM_SIZE, event.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(client.right, client.bottom));
        }
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        Post(window, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// Packs a repeat count of 1, the scan code from bit 16, the extended-key bit 24, the was-down bit
// 30 and the release bit 31. Scan code 0x1E gives 0x001E0001 on the first press and 0xC01E0001 on
// release; 0xC8 has its bit 7 moved to bit 24 and gives 0x01480001 when pressed.
LPARAM KeyParam(const KeyCode& key, bool down, bool repeat)
{
    DWORD value = 1 | (static_cast<DWORD>(key.scanCode & 0x7F) << 16);
    if (key.scanCode & 0x80)
        value |= 1u << 24;
    if (repeat || !down)
        value |= 1u << 30;
    if (!down)
        value |= 1u << 31;
    return static_cast<LPARAM>(value);
}

void TranslateKeyEvent(const SDL_KeyboardEvent& event)
{
    const KeyCode* key = FindKeyBySDLScancode(event.keysym.scancode);
    HWND window = InputTarget(event.windowID);
    // A key dropped here leaves no trace: it neither reaches NoteKey nor ends a lone Alt.
    if (!key || key->virtualKey == 0 || !window)
        return;
    bool down = event.type == SDL_KEYDOWN;
    NoteKey(key->virtualKey, key->sidedKey, down);
    Post(window, down ? WM_KEYDOWN : WM_KEYUP, key->virtualKey, KeyParam(*key, down, event.repeat != 0));
    // Alt released with no other key meanwhile asks for the window's menu, as on Windows.
    Queue& queue = GetQueue();
    if (key->virtualKey != AltKey) {
        if (down)
            queue.altAlone = false;
        return;
    }
    if (down) {
        // A held Alt repeats its press. Only the first may set the flag, else Alt, F and a further
        // Alt repeat would count as Alt alone again.
        if (!event.repeat)
            queue.altAlone = true;
        return;
    }
    if (queue.altAlone)
        Post(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    queue.altAlone = false;
}

void TranslateDropEvent(const SDL_DropEvent& event)
{
    Queue& queue = GetQueue();
    if (event.type == SDL_DROPTEXT) {
        // SDL leaves the string of a drop event to its receiver, so it is freed even though
        // dropped text is ignored.
        SDL_free(event.file);
        return;
    }
    if (event.type == SDL_DROPFILE) {
        if (event.file)
            queue.dropped.emplace_back(event.file);
        SDL_free(event.file);
        return;
    }
    if (event.type != SDL_DROPCOMPLETE)
        return;
    HWND window = InputTarget(event.windowID);
    std::vector<std::string> files;
    // The swap empties the shared list even when no window takes the files.
    files.swap(queue.dropped);
    // The list is made only when a message will carry it, as wParam is then what leads to it.
    if (window && !files.empty())
        Post(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropList(std::move(files))), 0);
}

WPARAM ButtonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

void TranslateButtonEvent(const SDL_MouseButtonEvent& event)
{
    HWND window = InputTarget(event.windowID);
    WPARAM bit = ButtonBit(event.button);
    if (!window || !bit)
        return;
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    Queue& queue = GetQueue();
    // Updated before posting, so a press carries its own bit and a release no longer does: with
    // the right button held, a left press sends 3 and its release 2.
    queue.mouseButtons = down ? (queue.mouseButtons | bit) : (queue.mouseButtons & ~bit);
    UINT message = 0;
    if (bit == MK_LBUTTON)
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (bit == MK_RBUTTON)
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    Post(window, message, queue.mouseButtons, MAKELPARAM(event.x, event.y));
}

void TranslateWheelEvent(const SDL_MouseWheelEvent& event)
{
    HWND window = InputTarget(event.windowID);
    if (!window || event.y == 0)
        return;
    // SDL reports a flipped wheel with the sign reversed, so it is turned back.
    int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    // Cut to 16 bits so the sign stays within the high word: one step of -1 gives -120, or 0xFF88,
    // and with the left button held wParam is 0xFF880001.
    WPARAM delta = static_cast<WORD>(static_cast<SHORT>(steps * WHEEL_DELTA));
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and motion messages, which carry
    // client ones.
    POINT point{x, y};
    ClientToScreen(window, &point);
    Post(window, WM_MOUSEWHEEL, (delta << 16) | GetQueue().mouseButtons, MAKELPARAM(point.x, point.y));
}

bool IsMouseEvent(Uint32 type)
{
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

void Translate(const SDL_Event& event)
{
    // Dropped before translation; mouse messages already queued are still delivered.
    if (GetQueue().mouseSuppressed && IsMouseEvent(event.type))
        return;
    switch (event.type) {
    case SDL_QUIT:
        PostQuitMessage(0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKeyEvent(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (HWND window = InputTarget(event.motion.windowID)) {
            // The high word names the message that caused the cursor query, so lParam is
            // 0x02000001.
            Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            Post(window, WM_MOUSEMOVE, GetQueue().mouseButtons, MAKELPARAM(event.motion.x, event.motion.y));
        }
        break;
    case SDL_DROPBEGIN:
        // Files left from a drop that never completed must not join this one.
        GetQueue().dropped.clear();
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        TranslateDropEvent(event.drop);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButtonEvent(event.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheelEvent(event.wheel);
        break;
    default:
        break;
    }
}

void TakeSDLEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    // A message posted without a window is passed over whenever a filter window is given.
    if (window && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// Finds the next message for the filter; WM_QUIT only once nothing else is waiting.
bool Take(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    Queue& queue = GetQueue();
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *message = *it;
        // Erasing invalidates the iterator, so the search has to end here. Messages passed over
        // keep their order.
        if (remove)
            queue.posted.erase(it);
        return true;
    }
    // The filter is not applied to the quit, so it also comes while messages the filter rejects
    // are still queued.
    if (!queue.quit)
        return false;
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, SDL_GetTicks(), POINT{0, 0}};
    if (remove)
        queue.quit = false;
    return true;
}

} // namespace

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!message)
        return FALSE;
    TakeSDLEvents();
    PeerWindows::Poll(0);
    return Take(message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message)
        return FALSE;
    for (;;) {
        TakeSDLEvents();
        const bool peers = PeerWindows::Poll(0);
        if (Take(message, window, filterMin, filterMax, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        // Records of other programs wake us as SDL events do: wait on both in turn.
        if (peers) {
            // With a null event SDL only waits and leaves the event in its own queue, where
            // TakeSDLEvents finds it on the next turn.
            if (SDL_WasInit(SDL_INIT_EVENTS))
                SDL_WaitEventTimeout(nullptr, PeerWait);
            PeerWindows::Poll(PeerWait);
            continue;
        }
        // Neither peers nor SDL events are left to wait on, or the wait failed; the caller gets
        // the same FALSE as for WM_QUIT.
        if (!SDL_WasInit(SDL_INIT_EVENTS) || !SDL_WaitEvent(nullptr))
            return FALSE;
    }
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message || message->message != WM_KEYDOWN)
        return FALSE;
    BYTE state[256];
    GetKeyboardState(state);
    WORD character = 0;
    // Takes back the scan code that KeyParam stored; the mask leaves out the extended bit, so
    // 0x01480001 gives 0x48.
    UINT scan = (static_cast<DWORD>(message->lParam) >> 16) & 0xFF;
    // WM_CHAR joins the end of the queue, behind messages already waiting. A key without a single
    // character posts nothing, yet the result is still TRUE.
    if (ToAscii(static_cast<UINT>(message->wParam), scan, state, &character, 0) == 1)
        Post(message->hwnd, WM_CHAR, character, message->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    const LRESULT result = SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
    // Released only after the procedure has returned, since it reads the record through lParam.
    if (message->message == WM_COPYDATA)
        PeerWindows::ReleaseRecord(message->lParam);
    return result;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Must come before the procedure lookup: a peer window belongs to another program, whose
    // procedure cannot be called from here.
    if (PeerWindows::IsPeerWindow(window))
        return PeerWindows::Send(window, message, wParam, lParam);
    WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWL_WNDPROC));
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted, and its message is found only by a take without a filter window.
    if (window && !IsWindow(window))
        return FALSE;
    Post(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    Queue& queue = GetQueue();
    queue.quit = true;
    queue.quitCode = exitCode;
}

void SuppressMouseMessages(bool suppressed) { GetQueue().mouseSuppressed = suppressed; }
