// The file manager's request for a data volume whose drive it does not know: the game is
// asked where the volume is and, while it is not there, the player is asked to insert it.

#include "core/Core.h"

#include "platform/win32/MessageBox.h"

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

    drive = AskWithSystemBox(volume);
    if (drive == 0) {
        ExitGame();
        return false;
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
