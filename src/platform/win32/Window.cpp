/*
 * Keeps the program's window classes and windows, and maps top-level windows onto SDL windows. A
 * class is registered first; CreateWindowExA then stores a WindowRecord in one shared State under
 * a number that serves as the handle, and later calls look the record up by it. Record rectangles
 * are in screen coordinates and include the frame, and the client area is worked out from the
 * style. Child windows get no SDL window, only a presented frame. Messages go out through
 * SendMessageA, and since a window procedure may destroy windows, a record pointer held across a
 * message can go stale.
 */
#include "platform/win32/Window.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PeerWindows.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace Win32Detail {
namespace {

// Frame sizes of our own windows, in pixels.
constexpr int ThickFrame = 4;
constexpr int ThinBorder = 1;
constexpr int Caption = 19;

struct ClassRecord {
    HINSTANCE instance;
    WNDCLASSA description;
    std::string name;
    std::string menuName;
    // WNDCLASSA has no field for a small icon, so SetClassLongPtrA keeps it here.
    HICON smallIcon = nullptr;
};

struct DestroyHook {
    WindowDestroyHook hook;
    void* context;
    // A hook is identified by function and context together, so one function can be hooked several
    // times with different contexts.
    bool operator==(const DestroyHook&) const = default;
};

struct State {
    std::vector<ClassRecord> classes;
    std::vector<DestroyHook> destroyHooks;
    // Ordered by handle value, which is the order of creation. Each record has its own allocation,
    // so its address holds until the window is erased.
    std::map<ULONG_PTR, std::unique_ptr<WindowRecord>> windows;
    // Starts at 1 so that no window has the null handle, and only goes up, so the handle of a
    // destroyed window is not given out again.
    ULONG_PTR nextHandle = 1;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    bool applicationActive = false;
};

// Never destroyed: window objects that live until exit still destroy their windows then.
State& GetState()
{
    static State* state = new State;
    return *state;
}

ULONG_PTR HandleValue(HWND window) { return reinterpret_cast<ULONG_PTR>(window); }
HWND MakeHandle(ULONG_PTR value) { return reinterpret_cast<HWND>(value); }

// Names match without regard to case and only within one instance, so two instances can each have
// a class of the same name. The result points into the vector and is good only until another class
// is added.
ClassRecord* FindClass(HINSTANCE instance, LPCSTR name)
{
    for (ClassRecord& record : GetState().classes)
        if (record.instance == instance && strcasecmp(record.name.c_str(), name) == 0)
            return &record;
    return nullptr;
}

// SDL tells focus changes as soon as they happen; the windows hear of them through the queue.
int WatchFocus(void*, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT)
        return 0;
    HWND window = GetWindowFromSDLWindowId(event->window.windowID);
    if (!window)
        return 0;
    // A loss clears the foreground only when it names the current foreground window. If focus
    // passes between two of our windows and the gain is told first, the late loss leaves the new
    // window in place.
    if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        SetForeground(window);
    else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST && GetState().foreground == window)
        SetForeground(nullptr);
    return 0;
}

void ApplyToSDL(const WindowRecord& record)
{
    if (!record.sdl)
        return;
    // SDL's size and position describe the client area without the border, so the frame is taken
    // off first.
    RECT client = ClientFromWindowRect(record.rect, record.style);
    // SDL refuses sizes below 1, while a frame can use up a small window: a captioned window 10
    // high has a client height of 10 - 21 = -11 and gets 1.
    int width = std::max<LONG>(1, client.right - client.left);
    int height = std::max<LONG>(1, client.bottom - client.top);
    bool popup = (record.style & WS_CAPTION) != WS_CAPTION;
    // Only a window without a full caption that covers the whole primary screen goes fullscreen.
    // Shrinking it or moving an edge onto the screen takes it back out on the next call.
    bool coversScreen = record.rect.left <= 0 && record.rect.top <= 0 &&
                        record.rect.right >= GetSystemMetrics(SM_CXSCREEN) &&
                        record.rect.bottom >= GetSystemMetrics(SM_CYSCREEN);
    SDL_SetWindowBordered(record.sdl, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowFullscreen(record.sdl, popup && coversScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowSize(record.sdl, width, height);
    SDL_SetWindowPosition(record.sdl, client.left, client.top);
}

// The screen position of a point of the parent's client area.
POINT ParentClientToScreen(HWND parent, int x, int y)
{
    POINT point{x, y};
    // If the parent has no record, the point stays as it was given.
    ClientToScreen(parent, &point);
    return point;
}

// Children keep their place in their parent's client area when the parent moves.
void MoveChildren(HWND parent, LONG dx, LONG dy)
{
    for (HWND window : ListWindows()) {
        WindowRecord* record = FindWindowRecord(window);
        if (record->parent != parent)
            continue;
        // Child rectangles are stored in screen coordinates, so a move of the parent has to be
        // added to each of them.
        record->rect =
            RECT{record->rect.left + dx, record->rect.top + dy, record->rect.right + dx, record->rect.bottom + dy};
        // Grandchildren shift by the same distance, since their rectangles are on the screen too
        // and not relative to this child.
        MoveChildren(window, dx, dy);
    }
}

// A child shows black until GDI draws into it: nothing presents into it but GDI.
void ShowBlank(HWND window, const RECT& rect)
{
    const int width = static_cast<int>(rect.right - rect.left);
    const int height = static_cast<int>(rect.bottom - rect.top);
    if (width <= 0 || height <= 0)
        return;
    // One 32-bit value for each pixel, which makes a row width * 4 bytes long.
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * height, 0);
    SetPresentedFrame(window, black.data(), width * 4, width, height);
}

LPARAM ClientSizeParam(const WindowRecord& record)
{
    RECT client = ClientFromWindowRect(record.rect, record.style);
    // Width goes in the low 16 bits and height in the high 16, as WM_SIZE carries them.
    return MAKELPARAM(client.right - client.left, client.bottom - client.top);
}

} // namespace

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Added only on the call that brings video up; the early return above keeps repeated calls
    // from adding the watch again.
    SDL_AddEventWatch(WatchFocus, nullptr);
    return true;
}

// Gives null for a null handle, a destroyed window or a peer's window, so a lookup also serves as
// the test for one of our live windows.
WindowRecord* FindWindowRecord(HWND window)
{
    auto& windows = GetState().windows;
    auto found = windows.find(HandleValue(window));
    return found == windows.end() ? nullptr : found->second.get();
}

// Returns a copy of the handles, so callers can go on looping while windows are created or
// destroyed. Where messages are sent in the loop, a handle must be looked up again before use.
std::vector<HWND> ListWindows()
{
    std::vector<HWND> list;
    for (const auto& entry : GetState().windows)
        list.push_back(MakeHandle(entry.first));
    return list;
}

bool IsApplicationActive() { return GetState().applicationActive; }

void SetApplicationActive(bool active)
{
    State& state = GetState();
    if (state.applicationActive == active)
        return;
    // Set before the messages go out, so a handler that asks sees the new state, and one that sets
    // the same state again returns at once instead of sending a second round.
    state.applicationActive = active;
    for (HWND window : ListWindows())
        if (const WindowRecord* record = FindWindowRecord(window); record && !record->parent)
            SendMessageA(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// Changes only the stored handle; focus, raising and WM_ACTIVATEAPP belong to SetForegroundWindow.
void SetForeground(HWND window) { GetState().foreground = window; }

RECT ClientFromWindowRect(const RECT& windowRect, DWORD style)
{
    // Growing an empty rectangle yields the frame's widths as signed offsets, and subtracting them
    // undoes the growth. With a caption and thick frame that is {-4, -23, 4, 4}, so a window of
    // {100, 100, 500, 400} has the client area {104, 123, 496, 396}.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    return RECT{windowRect.left - frame.left, windowRect.top - frame.top, windowRect.right - frame.right,
                windowRect.bottom - frame.bottom};
}

} // namespace Win32Detail

using namespace Win32Detail;

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* description)
{
    if (!className || !description)
        return FALSE;
    const ClassRecord* record = FindClass(instance, className);
    if (!record)
        return FALSE;
    *description = record->description;
    return TRUE;
}

WORD RegisterClassA(const WNDCLASSA* description)
{
    if (!description || !description->lpszClassName || !description->lpfnWndProc || description->cbWndExtra < 0)
        return 0;
    // A name can be registered once per instance; a second attempt returns 0 and leaves the first
    // class as it was.
    if (FindClass(description->hInstance, description->lpszClassName))
        return 0;
    auto& classes = GetState().classes;
    ClassRecord record{description->hInstance, *description, description->lpszClassName,
                       description->lpszMenuName ? description->lpszMenuName : ""};
    classes.push_back(std::move(record));
    ClassRecord& stored = classes.back();
    // The description keeps pointing into our own copies of its texts.
    stored.description.lpszClassName = stored.name.c_str();
    stored.description.lpszMenuName = description->lpszMenuName ? stored.menuName.c_str() : nullptr;
    // The first class gets 0xC001. The number is never 0 for success, but it is not stored, and
    // classes are found by name only.
    return static_cast<WORD>(0xC000 + classes.size());
}

namespace {

HWND CreateChild(std::unique_ptr<WindowRecord> record, HWND parent, int x, int y)
{
    // A default x puts the child at the parent's client origin and ignores y, as for top-level
    // windows.
    const POINT origin = ParentClientToScreen(parent, x == CW_USEDEFAULT ? 0 : x, x == CW_USEDEFAULT ? 0 : y);
    const LONG width = record->rect.right - record->rect.left;
    const LONG height = record->rect.bottom - record->rect.top;
    // Only the size of the rectangle made by CreateWindowExA is kept; its position was not yet
    // relative to the parent.
    record->rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
    record->parent = parent;
    const DWORD style = record->style;
    State& state = GetState();
    HWND handle = MakeHandle(state.nextHandle++);
    // Worked out before the record is moved into the map, after which the local pointer is empty.
    const RECT client = ClientFromWindowRect(record->rect, style);
    state.windows.emplace(HandleValue(handle), std::move(record));
    ShowBlank(handle, client);
    return handle;
}

} // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE instance, LPVOID)
{
    if (!className)
        return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // A child needs a living parent of our own; a peer's window has no record and is refused.
    // Without WS_CHILD the parent argument is not used.
    if (child && !FindWindowRecord(parent))
        return nullptr;
    const ClassRecord* cls = FindClass(instance, className);
    if (!cls || !EnsureVideo())
        return nullptr;

    auto record = std::make_unique<WindowRecord>();
    record->instance = cls->instance;
    record->className = cls->name;
    record->title = windowName ? windowName : "";
    record->procedure = cls->description.lpfnWndProc;
    // Visibility is kept in the record's own flag, and GetWindowLongA puts the bit back when the
    // style is read.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    // The extra bytes start at zero, so a program can read a slot before its first write and find
    // 0 there.
    record->extra.assign(static_cast<std::size_t>(cls->description.cbWndExtra), 0);
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    // The x argument alone decides about the default place: with CW_USEDEFAULT there, y is ignored
    // and the window starts at the work area's corner.
    int left = x == CW_USEDEFAULT ? workArea.left : x;
    int top = x == CW_USEDEFAULT ? workArea.top : y;
    // A negative width or height, as CW_USEDEFAULT is, becomes 0.
    record->rect = RECT{left, top, left + std::max(0, width), top + std::max(0, height)};
    if (child) {
        // WS_VISIBLE shows a child at once, within its parent.
        record->visible = (style & WS_VISIBLE) != 0;
        return CreateChild(std::move(record), parent, x, y);
    }

    Uint32 flags = SDL_WINDOW_HIDDEN;
    // Made hidden and 1 by 1; ApplyToSDL gives it its real size, place and border before anything
    // can be seen.
    record->sdl = SDL_CreateWindow(MbToUtf8(MbGetCodePage(), record->title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                   SDL_WINDOWPOS_UNDEFINED, 1, 1, flags);
    if (!record->sdl)
        return nullptr;
    ApplyToSDL(*record);
    if (SDL_Surface* icon = GetIconSurface(cls->description.hIcon))
        SDL_SetWindowIcon(record->sdl, icon);

    State& state = GetState();
    HWND handle = MakeHandle(state.nextHandle++);
    // The record has to be in the map before ShowWindow, which finds the window by its handle.
    state.windows.emplace(HandleValue(handle), std::move(record));
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

HWND GetParent(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    return record ? record->parent : nullptr;
}

int GetClassNameA(HWND window, LPSTR name, int size)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !name || size <= 0)
        return 0;
    // With a size of 5, a class name of 9 characters is cut to 4 and the zero, and 4 is returned.
    const std::size_t length = std::min<std::size_t>(record->className.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(name, record->className.data(), length);
    name[length] = '\0';
    return static_cast<int>(length);
}

BOOL DestroyWindow(HWND window)
{
    State& state = GetState();
    if (!FindWindowRecord(window))
        return FALSE;
    // Children go first, each through this same function, so they get their own WM_DESTROY and
    // hooks while the parent's record still exists. The list is a snapshot, hence the new lookup
    // for each handle.
    for (HWND other : ListWindows())
        if (const WindowRecord* record = FindWindowRecord(other); record && record->parent == window)
            DestroyWindow(other);
    // The foreground is cleared before WM_ACTIVATEAPP goes out, so handlers no longer see the
    // dying window there. This window still has its record and is told as well.
    if (state.foreground == window) {
        state.foreground = nullptr;
        SetApplicationActive(false);
    }
    if (state.focus == window)
        state.focus = nullptr;
    SendMessageA(window, WM_DESTROY, 0, 0);
    // The procedure may have destroyed the window itself meanwhile.
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return TRUE;
    // A copy, since a hook may take hooks out while it runs; one taken out is not called.
    const std::vector<DestroyHook> hooks = state.destroyHooks;
    for (const DestroyHook& entry : hooks)
        if (std::find(state.destroyHooks.begin(), state.destroyHooks.end(), entry) != state.destroyHooks.end())
            entry.hook(window, entry.context);
    // A hook may have destroyed the window too, in which case the inner call has already done the
    // rest.
    record = FindWindowRecord(window);
    if (!record)
        return TRUE;
    if (record->sdl)
        SDL_DestroyWindow(record->sdl);
    // Drops the frame that ShowBlank or later drawing stored for a child.
    if (record->parent)
        ForgetPresentedFrame(window);
    // Frees the record; from here on the handle is unknown to every lookup.
    state.windows.erase(HandleValue(window));
    return TRUE;
}

void AddWindowDestroyHook(WindowDestroyHook hook, void* context)
{
    std::vector<DestroyHook>& hooks = GetState().destroyHooks;
    const DestroyHook entry{hook, context};
    // Adding the same pair twice has no effect, so a single removal is enough to take it out.
    if (hook != nullptr && std::find(hooks.begin(), hooks.end(), entry) == hooks.end())
        hooks.push_back(entry);
}

void RemoveWindowDestroyHook(WindowDestroyHook hook, void* context)
{
    std::erase(GetState().destroyHooks, DestroyHook{hook, context});
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) || PeerWindows::IsPeerWindow(window) ? TRUE : FALSE; }

namespace {

// A slot of the extra memory, or null when it does not lie wholly inside.
BYTE* ExtraSlot(WindowRecord& record, int index, std::size_t size)
{
    // The negative test comes before the cast, which would make such an index huge. With 8 extra
    // bytes, a 4-byte slot fits at 0 to 4, and an 8-byte one only at 0.
    if (index < 0 || static_cast<std::size_t>(index) + size > record.extra.size())
        return nullptr;
    return record.extra.data() + index;
}

} // namespace

LONG GetWindowLongA(HWND window, int index)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    // The stored style lacks the visible and minimized state, so both bits are added from the
    // flags that ShowWindow keeps.
    if (index == GWL_STYLE)
        return static_cast<LONG>(record->style | (record->visible ? WS_VISIBLE : 0) |
                                 (record->minimized ? WS_MINIMIZE : 0));
    if (index == GWL_EXSTYLE)
        return static_cast<LONG>(record->exStyle);
    LONG value = 0;
    // The index counts bytes and need not be aligned, so the value is copied instead of read
    // through a cast pointer. An index outside the extra memory reads as 0.
    if (BYTE* slot = ExtraSlot(*record, index, sizeof value))
        std::memcpy(&value, slot, sizeof value);
    return value;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    LONG previous = GetWindowLongA(window, index);
    // The two state bits are dropped, so writing a style cannot show, hide or minimize a window.
    // The client area follows the new style at once, but SDL's border changes only when
    // SetWindowPos next runs ApplyToSDL.
    if (index == GWL_STYLE)
        record->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
    else if (index == GWL_EXSTYLE)
        record->exStyle = static_cast<DWORD>(value);
    else if (BYTE* slot = ExtraSlot(*record, index, sizeof value))
        std::memcpy(slot, &value, sizeof value);
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    // Pointers are answered here because the LONG of GetWindowLongA holds only 32 bits and would
    // cut them.
    if (index == GWL_WNDPROC)
        return reinterpret_cast<LONG_PTR>(record->procedure);
    if (index == GWLP_HINSTANCE)
        return reinterpret_cast<LONG_PTR>(record->instance);
    // The other negative indexes name 32-bit values, which are widened with their sign.
    if (index < 0)
        return GetWindowLongA(window, index);
    LONG_PTR value = 0;
    if (BYTE* slot = ExtraSlot(*record, index, sizeof value))
        std::memcpy(&value, slot, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    LONG_PTR previous = GetWindowLongPtrA(window, index);
    if (index == GWL_WNDPROC) {
        // A null procedure is ignored, so a window keeps one that can be called; the old procedure
        // is returned either way.
        if (value)
            record->procedure = reinterpret_cast<WNDPROC>(value);
    } else if (index < 0) {
        SetWindowLongA(window, index, static_cast<LONG>(value));
    } else if (BYTE* slot = ExtraSlot(*record, index, sizeof value)) {
        std::memcpy(slot, &value, sizeof value);
    }
    return previous;
}

namespace {

ClassRecord* ClassOfWindow(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    // The class is looked up by name each time, since a stored pointer into the class vector would
    // not survive its growth.
    return record ? FindClass(record->instance, record->className.c_str()) : nullptr;
}

} // namespace

// Changes the class and not just the given window, so other windows of that class are affected
// too. A result of 0 can mean an unknown window, an unknown index or simply no earlier handle.
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value)
{
    ClassRecord* cls = ClassOfWindow(window);
    if (!cls)
        return 0;
    // One type serves all three cases, because HCURSOR is another name for HICON.
    HICON handle = reinterpret_cast<HICON>(value);
    HICON previous = nullptr;
    switch (index) {
    case GCLP_HCURSOR:
        previous = cls->description.hCursor;
        cls->description.hCursor = handle;
        break;
    case GCLP_HICONSM:
        previous = cls->smallIcon;
        cls->smallIcon = handle;
        break;
    case GCLP_HICON:
        previous = cls->description.hIcon;
        cls->description.hIcon = handle;
        // A window without an icon of ours keeps the one SDL gave it.
        if (SDL_Surface* icon = GetIconSurface(handle))
            for (HWND other : ListWindows())
                if (ClassOfWindow(other) == cls)
                    SDL_SetWindowIcon(FindWindowRecord(other)->sdl, icon);
        break;
    default:
        return 0;
    }
    return reinterpret_cast<ULONG_PTR>(previous);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (!rect)
        return FALSE;
    // WS_CAPTION is made of two bits, and only both together mean a title bar; testing for a
    // nonzero result would also take a plain border for one.
    bool caption = (style & WS_CAPTION) == WS_CAPTION;
    // A thick frame gives 4 on each side, a caption without it 1, and neither gives 0. The
    // caption's 19 is added on top only, so the upper edge moves by 23 or 20.
    int frame = (style & WS_THICKFRAME) ? ThickFrame : (caption ? ThinBorder : 0);
    rect->left -= frame;
    rect->top -= frame + (caption ? Caption : 0);
    rect->right += frame;
    rect->bottom += frame;
    return TRUE;
}

HMENU GetMenu(HWND) { return nullptr; }

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    if (record->parent) {
        // A child's position is given in its parent's client area and turned into the screen
        // coordinates that records hold.
        const POINT origin = ParentClientToScreen(record->parent, x, y);
        x = origin.x;
        y = origin.y;
    }
    // Kept to tell a real change from a call that sets the same values, which sends neither
    // WM_MOVE nor WM_SIZE.
    RECT previous = record->rect;
    RECT& rect = record->rect;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges move before left and top are overwritten, since the distance comes from
        // the old values. For a window from 10 to 110 moved to 30, right becomes 110 + 20 = 130
        // and the width stays 100.
        rect.right += x - rect.left;
        rect.bottom += y - rect.top;
        rect.left = x;
        rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left edge just set, so moving and sizing in one call work together.
        rect.right = rect.left + std::max(0, width);
        rect.bottom = rect.top + std::max(0, height);
    }
    ApplyToSDL(*record);
    // Hidden windows and children are not brought to the foreground by a change of place.
    if (!(flags & SWP_NOACTIVATE) && record->visible && !record->parent)
        SetForegroundWindow(window);

    bool moved = previous.left != rect.left || previous.top != rect.top;
    if (moved)
        MoveChildren(window, rect.left - previous.left, rect.top - previous.top);
    bool sized = previous.right - previous.left != rect.right - rect.left ||
                 previous.bottom - previous.top != rect.bottom - rect.top;
    // Both message values are taken before WM_MOVE is sent, since its handler may destroy the
    // window or change its rectangle.
    RECT client = ClientFromWindowRect(rect, record->style);
    LPARAM size = ClientSizeParam(*record);
    if (moved)
        SendMessageA(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    // Looked up again because the WM_MOVE handler may have destroyed the window.
    if (sized && FindWindowRecord(window))
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, size);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    *rect = record->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    // The result starts at 0, 0, so only the size matters: a 400 by 300 window with a caption and
    // thick frame gives 392 by 273.
    RECT client = ClientFromWindowRect(record->rect, record->style);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !point)
        return FALSE;
    RECT client = ClientFromWindowRect(record->rect, record->style);
    point->x += client.left;
    point->y += client.top;
    return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

namespace {

// The other show commands make a window visible without taking the foreground.
bool Activates(int command)
{
    return command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_SHOW || command == SW_RESTORE ||
           command == SW_SHOWDEFAULT;
}

bool Minimizes(int command)
{
    return command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
}

} // namespace

BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    // A child only shows or hides within its parent.
    if (record->parent) {
        // Returns before the SDL calls below, which need an SDL window that a child does not have.
        record->visible = command != SW_HIDE;
        return wasVisible;
    }
    if (command == SW_HIDE) {
        record->visible = false;
        SDL_HideWindow(record->sdl);
        return wasVisible;
    }
    // Set before the activation at the end, because SetForegroundWindow raises only a visible
    // window.
    record->visible = true;
    SDL_ShowWindow(record->sdl);
    if (Minimizes(command)) {
        SDL_MinimizeWindow(record->sdl);
        // WM_SIZE is sent only on the change to minimized, and the flag is set first so that the
        // handler reads the new state.
        if (!record->minimized) {
            record->minimized = true;
            SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return wasVisible;
    }
    // SW_SHOW is not in this list, so it leaves a minimized window minimized.
    if (record->minimized && (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT)) {
        SDL_RestoreWindow(record->sdl);
        record->minimized = false;
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*record));
    }
    // The WM_SIZE handler may have destroyed the window, so it is looked up once more before
    // activation.
    if (Activates(command) && FindWindowRecord(window))
        SetForegroundWindow(window);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // A hidden or minimized window gets no WM_PAINT, yet the call still succeeds.
    if (record->visible && !record->minimized)
        SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

HWND SetFocus(HWND window)
{
    State& state = GetState();
    HWND previous = state.focus;
    // Null is allowed and clears the focus. An unknown window changes nothing and returns null,
    // which looks the same as having had no focus before.
    if (window && !FindWindowRecord(window))
        return nullptr;
    state.focus = window;
    return previous;
}

HWND GetFocus() { return GetState().focus; }

BOOL SetForegroundWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    State& state = GetState();
    // Foreground and focus are set before SetApplicationActive, so that handlers of WM_ACTIVATEAPP
    // already find this window in both places.
    state.foreground = window;
    state.focus = window;
    if (record->visible)
        SDL_RaiseWindow(record->sdl);
    // Sends WM_ACTIVATEAPP only if the program was inactive; a switch between its own windows
    // sends none.
    SetApplicationActive(true);
    return TRUE;
}

HWND GetForegroundWindow() { return GetState().foreground; }

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // The title stays in the process's code page, as GetWindowTextA hands it back; SDL takes
    // UTF-8.
    record->title = text ? text : "";
    SDL_SetWindowTitle(record->sdl, MbToUtf8(MbGetCodePage(), record->title).c_str());
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are for the system's own use, so they are masked
        // off: 0xF063 still counts as 0xF060, SC_CLOSE. It is passed on as WM_CLOSE so that the
        // window's own procedure can decide first.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    // A nonzero answer says that the background is taken care of; nothing is drawn here.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        // A class without a cursor leaves the pointer as it is.
        if (const ClassRecord* cls = ClassOfWindow(window); cls && cls->description.hCursor)
            SetCursor(cls->description.hCursor);
        return TRUE;
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the given procedure directly and not the window's current one, which lets a replaced
    // procedure be reached from its replacement.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Gives null for children as well as for unknown windows, so callers have to allow for it.
SDL_Window* GetSDLWindow(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    return record ? record->sdl : nullptr;
}

HWND GetWindowFromSDLWindowId(std::uint32_t id)
{
    // Searches all windows, skipping those without an SDL window. An id that matches none gives
    // null, which WatchFocus takes as an event to ignore.
    for (const auto& entry : GetState().windows)
        if (entry.second->sdl && SDL_GetWindowID(entry.second->sdl) == id)
            return MakeHandle(entry.first);
    return nullptr;
}
