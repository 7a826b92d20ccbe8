#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

// Removable data volumes. Each drive letter the engine may ask for is a folder on the
// host with a label; the table is empty unless filled, so by default no volume is ever
// found and a volume request can only be refused.
struct VolumeFolder {
    char letter;       // 'A'..'Z' (a lower-case letter is taken as its capital)
    std::string root;  // host folder standing for "X:\"
    std::string label; // the volume label GetVolumeInformationA reports
};

// Replaces the whole table.
void SetVolumeFolders(std::vector<VolumeFolder> folders);
// Returns the host root of the letter's volume folder, or "" when the letter has none.
std::string VolumeFolderRoot(char letter);

// rootPathName is "X:\" (or "X:"); fails for a letter without a volume folder, and when
// the label does not fit volumeNameSize with its terminator. The serial number is 0, the
// longest component 255, the flags 0 and the file system "CDFS".
BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize, DWORD* volumeSerialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, LPSTR fileSystemNameBuffer,
                           DWORD fileSystemNameSize);
