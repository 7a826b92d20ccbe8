/*
 * Maps drive letters to host folders and answers volume queries from that table. SetVolumeFolders
 * replaces the table, and both queries go through FindVolume, which shares a mutex with it.
 */
#include "platform/win32/Volumes.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace {

std::mutex g_mutex;
std::vector<VolumeFolder> g_folders;

char DriveLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<VolumeFolder> FindVolume(char letter)
{
    // The entry is returned as a copy, so callers can use it after the lock is released, even if
    // the table is replaced meanwhile. The first entry for a letter wins.
    std::lock_guard lock(g_mutex);
    for (const VolumeFolder& folder : g_folders)
        if (DriveLetter(folder.letter) == DriveLetter(letter))
            return folder;
    return std::nullopt;
}

bool CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    // A null buffer means that the caller does not want this text, which is not a failure.
    if (!buffer)
        return true;
    // The zero needs room too: a label of 8 characters takes a size of at least 9.
    if (text.size() >= size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

void SetVolumeFolders(std::vector<VolumeFolder> folders)
{
    std::lock_guard lock(g_mutex);
    g_folders = std::move(folders);
}

std::string VolumeFolderRoot(char letter)
{
    std::optional<VolumeFolder> volume = FindVolume(letter);
    return volume ? volume->root : std::string();
}

BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize, DWORD* volumeSerialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, LPSTR fileSystemNameBuffer,
                           DWORD fileSystemNameSize)
{
    if (!rootPathName || std::strlen(rootPathName) < 2 || rootPathName[1] != ':')
        return FALSE;
    // The fourth character is read only after a backslash in the third, so the test never looks
    // past the end of "X:".
    if (rootPathName[2] != '\0' && (rootPathName[2] != '\\' || rootPathName[3] != '\0'))
        return FALSE;
    std::optional<VolumeFolder> volume = FindVolume(rootPathName[0]);
    if (!volume)
        return FALSE;
    if (!CopyOut(volume->label, volumeNameBuffer, volumeNameSize) ||
        !CopyOut("CDFS", fileSystemNameBuffer, fileSystemNameSize))
        return FALSE;
    if (volumeSerialNumber)
        *volumeSerialNumber = 0;
    if (maximumComponentLength)
        *maximumComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = 0;
    return TRUE;
}
