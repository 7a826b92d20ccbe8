/*
 * Answers a display mode request by comparing its size with the screen's current metrics, changing
 * nothing.
 */
#include "platform/gdi/DisplaySettings.h"

#include "platform/win32/SystemMetrics.h"

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD)
{
    if (mode == nullptr)
        return DISP_CHANGE_SUCCESSFUL;
    const auto width = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    const auto height = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    // A request of 0 by 480 depends on its height alone.
    const bool sameWidth = mode->dmPelsWidth == 0 || mode->dmPelsWidth == width;
    const bool sameHeight = mode->dmPelsHeight == 0 || mode->dmPelsHeight == height;
    return sameWidth && sameHeight ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}
