/*
 * Answers screen size and work area queries from SDL's display 0, or 1024 by 768 when video cannot
 * start.
 */
#include "platform/win32/SystemMetrics.h"

#include "platform/win32/WindowState.h"

#include <SDL.h>

namespace {

// Without any display the answer is an ordinary small screen.
constexpr int FallbackWidth = 1024;
constexpr int FallbackHeight = 768;

SDL_Rect ScreenBounds()
{
    // Filled in beforehand because the result of SDL's call is not checked.
    SDL_Rect bounds{0, 0, FallbackWidth, FallbackHeight};
    if (Win32Detail::EnsureVideo())
        SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

} // namespace

int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN)
        return ScreenBounds().w;
    if (index == SM_CYSCREEN)
        return ScreenBounds().h;
    return 0;
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID data, UINT)
{
    if (action != SPI_GETWORKAREA || !data)
        return FALSE;
    // The whole screen stands in when there is no video. SDL's sizes become edges below: y 25 with
    // height 743 gives bottom 768.
    SDL_Rect area = ScreenBounds();
    if (Win32Detail::EnsureVideo())
        SDL_GetDisplayUsableBounds(0, &area);
    *static_cast<RECT*>(data) = RECT{area.x, area.y, area.x + area.w, area.y + area.h};
    return TRUE;
}
