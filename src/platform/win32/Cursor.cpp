/*
 * Keeps the cursor's state in one static record and passes only its visibility on to SDL.
 * ShowCursor and SetCursor each change their part of the record and then call ApplyVisibility,
 * which works the result out from both. SetCursorPos merely records a place for others to poll.
 * Icons come from a cache of pictures by resource id.
 */
#include "platform/win32/Cursor.h"

#include "platform/win32/WindowState.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

struct CursorState {
    int displayCount = 0;
    HCURSOR current = nullptr;
    // Tells a cursor never set, which leaves the pointer visible, from one set to null, which
    // hides it.
    bool currentSet = false;
    Win32Detail::CursorPlacement placement;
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

// The program's icons by resource id; a failed load is remembered as null.
std::map<ULONG_PTR, SDL_Surface*>& OwnIcons()
{
    static auto* icons = new std::map<ULONG_PTR, SDL_Surface*>;
    return *icons;
}

HICON LoadOwnIcon(LPCSTR name)
{
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    if (id > 0xFFFF)
        return nullptr;
    auto [entry, added] = OwnIcons().try_emplace(id, nullptr);
    // Only the first request for an id tries the disk; a null entry left by a failure is returned
    // from then on.
    if (added) {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            entry->second = SDL_LoadBMP((program.parent_path() / ("Icon" + std::to_string(id) + ".bmp")).c_str());
    }
    return reinterpret_cast<HICON>(entry->second);
}

void ApplyVisibility()
{
    const CursorState& state = GetCursorState();
    // Both conditions must hold. After two ShowCursor(FALSE) calls the counter is -2, and it takes
    // two ShowCursor(TRUE) calls to show the pointer again.
    bool visible = state.displayCount >= 0 && (!state.currentSet || state.current);
    // Before SDL's video starts only the record changes; a later call that comes here applies it.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return instance ? nullptr : SystemHandle(name); }

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return instance ? LoadOwnIcon(name) : SystemHandle(name); }

SDL_Surface* Win32Detail::GetIconSurface(HICON icon)
{
    if (!icon)
        return nullptr;
    // Looked up rather than cast back, because a system icon's handle is just its id and points at
    // no surface.
    for (const auto& entry : OwnIcons())
        if (reinterpret_cast<HICON>(entry.second) == icon)
            return entry.second;
    return nullptr;
}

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

BOOL SetCursorPos(int x, int y)
{
    Win32Detail::CursorPlacement& placement = GetCursorState().placement;
    placement.place = POINT{x, y};
    // Counts even when the place is unchanged, so a repeated placement is still noticed.
    ++placement.count;
    return TRUE;
}

Win32Detail::CursorPlacement Win32Detail::GetCursorPlacement() { return GetCursorState().placement; }
