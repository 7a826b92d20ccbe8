/*
 * Presents the program's own top-level windows and the peers' windows as one sequence, so that
 * callers can walk it and read titles. FindWindowA starts a walk and refreshes the peer list;
 * GetWindow steps through the list as it then stands, rebuilding it on each call.
 */
#include "platform/win32/TopLevelWindows.h"

#include "platform/win32/PeerWindows.h"
#include "platform/win32/WindowState.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Win32Detail;

namespace {

// Our own windows, then those other programs published.
std::vector<HWND> AllWindows(std::vector<HWND> peers)
{
    std::vector<HWND> windows = ListWindows();
    // Children are dropped so that only top-level windows remain. Each handle has just come from
    // ListWindows, so its record is there to read.
    std::erase_if(windows, [](HWND window) { return FindWindowRecord(window)->parent != nullptr; });
    windows.insert(windows.end(), peers.begin(), peers.end());
    return windows;
}

} // namespace

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    if (className || windowName)
        return nullptr;
    // Looking from the first window is where a search begins: windows published since the
    // last one are connected here.
    const std::vector<HWND> windows = AllWindows(PeerWindows::Refresh());
    return windows.empty() ? nullptr : windows.front();
}

HWND GetWindow(HWND window, UINT command)
{
    if (command != GW_HWNDNEXT)
        return nullptr;
    const std::vector<HWND> windows = AllWindows(PeerWindows::List());
    auto found = std::find(windows.begin(), windows.end(), window);
    // A window that has left the list ends the walk just as the last one does.
    if (found == windows.end() || found + 1 == windows.end())
        return nullptr;
    return *(found + 1);
}

int GetWindowTextA(HWND window, LPSTR text, int count)
{
    if (!text || count <= 0)
        return 0;
    std::string title;
    if (const WindowRecord* record = FindWindowRecord(window))
        title = record->title;
    else
        PeerWindows::GetTitle(window, title);
    // The guard above keeps count - 1 from going negative, which would turn into a huge size. With
    // count 5 a title of 10 characters gives 4 and the zero.
    const std::size_t length = std::min<std::size_t>(title.size(), count - 1);
    if (length)
        std::memcpy(text, title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}
