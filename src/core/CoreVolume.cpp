// The file manager's request for a data volume whose drive it does not know: the game is
// asked where the volume is and, while it is not there, the player is asked to insert it.

#include "core/Core.h"

#include "core/Item.h"
#include "core/ui/Interface.h"
#include "display/device/Display.h"
#include "display/device/Window.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Time.h"

namespace {

// How long the box stays once the volume is in, so the player sees that it was taken.
constexpr DWORD FoundMessageTime = 1000;

} // namespace

bool CCore::s_volumeRequestInProgress = false;

bool CCore::OnVolumeRequest(std::uint8_t volumeIndex, void* core)
{
    return core && static_cast<CCore*>(core)->RequestVolume(std::uint32_t(volumeIndex) + 1);
}

bool CCore::RequestVolume(std::uint32_t volume)
{
    // The development data is all on the hard disk.
    if (m_developerMode)
        return false;
    std::uint8_t drive = FindVolumeDrive(volume);
    if (drive != 0) {
        m_files.SetVolumeDrive(static_cast<std::uint8_t>(volume), drive);
        return true;
    }
    // A file access of the frames run while waiting: the wait in progress goes on.
    if (s_volumeRequestInProgress) {
        m_awaitedVolume = volume;
        return true;
    }
    s_volumeRequestInProgress = true;
    m_cursorState.SetHidden(false);
    ShowCursor(true);
    SetCurCursor(WaitCursor);
    m_cursorReShown = false;

    if (!m_window) {
        drive = AskWithSystemBox(volume);
        if (drive == 0) {
            ExitGame();
            return false;
        }
    } else {
        drive = WaitWithEngineBox(volume);
    }
    m_files.SetVolumeDrive(static_cast<std::uint8_t>(volume), drive);
    s_volumeRequestInProgress = false;
    return true;
}

std::uint8_t CCore::AskWithSystemBox(std::uint32_t volume)
{
    for (;;) {
        const std::string text = GetVolumeRequestText(volume);
        const std::string title = GetVolumeRequestTitle();
        if (MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return 0;
        if (const std::uint8_t drive = FindVolumeDrive(volume))
            return drive;
    }
}

std::uint8_t CCore::WaitWithEngineBox(std::uint32_t volume)
{
    ClearScreen(CColor(0));
    Render();
    m_volumeRequestRunning = true;
    m_awaitedVolume = volume;
    ShowMessageTBox(nullptr, GetVolumeRequestText(volume).c_str(), false, false, CItem::NoScript);
    m_paused = true;
    const bool cursorShown = m_cursorState.IsShown();
    ShowCursor(false);

    // Frames go on, paused, with the window's input read as the main loop reads it, so the
    // interface and the box stay live. The wait ends on this request's own volume: a request
    // made by these frames records its volume as the awaited one, and must not keep this one
    // waiting for it.
    std::uint8_t drive = 0;
    m_foundVolume = -1;
    while (m_foundVolume != static_cast<std::int32_t>(volume)) {
        if (CWindow* window = GetCurrentWindow())
            window->Update();
        Step();
        drive = FindVolumeDrive(volume);
        if (drive != 0)
            m_foundVolume = static_cast<std::int32_t>(volume);
    }

    Sleep(FoundMessageTime);
    if (m_curInterface)
        m_curInterface->CloseMessageBox();
    m_volumeRequestRunning = false;
    m_paused = false;
    ShowCursor(cursorShown);
    return drive;
}
