#include "platform/win32/Cursor.h"

#include <SDL.h>

namespace {

struct CursorState {
    int displayCount = 0;
    HCURSOR current = nullptr;
    bool currentSet = false;
};

CursorState& GetCursorState()
{
    static CursorState state;
    return state;
}

// System resources answer with their id as the handle; nothing ever frees them.
HICON SystemHandle(LPCSTR name)
{
    ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    return id <= 0xFFFF ? reinterpret_cast<HICON>(id) : nullptr;
}

void ApplyVisibility()
{
    const CursorState& state = GetCursorState();
    bool visible = state.displayCount >= 0 && (!state.currentSet || state.current);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return instance ? nullptr : SystemHandle(name); }

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return instance ? nullptr : SystemHandle(name); }

int ShowCursor(BOOL show)
{
    CursorState& state = GetCursorState();
    state.displayCount += show ? 1 : -1;
    ApplyVisibility();
    return state.displayCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& state = GetCursorState();
    HCURSOR previous = state.current;
    state.current = cursor;
    state.currentSet = true;
    ApplyVisibility();
    return previous;
}
