#include "platform/win32/TopLevelWindows.h"

#include "platform/win32/WindowState.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Win32Detail;

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    if (className || windowName)
        return nullptr;
    const std::vector<HWND> windows = ListWindows();
    return windows.empty() ? nullptr : windows.front();
}

HWND GetWindow(HWND window, UINT command)
{
    if (command != GW_HWNDNEXT)
        return nullptr;
    const std::vector<HWND> windows = ListWindows();
    auto found = std::find(windows.begin(), windows.end(), window);
    if (found == windows.end() || found + 1 == windows.end())
        return nullptr;
    return *(found + 1);
}

int GetWindowTextA(HWND window, LPSTR text, int count)
{
    if (!text || count <= 0)
        return 0;
    const WindowRecord* record = FindWindowRecord(window);
    const std::size_t length = record ? std::min<std::size_t>(record->title.size(), count - 1) : 0;
    if (length)
        std::memcpy(text, record->title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}
