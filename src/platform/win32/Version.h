#pragma once

// The operating-system version query. This platform answers as a Windows NT family system.

#include "platform/win32/Types.h"

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};

// Fills the record when its size field holds at least the record's 148 bytes.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Version resources. Only "dsound.dll" (our DirectSound layer, src/platform/dsound) has one;
// its "FileVersion" is the layer's four-part version, in US English (0409) and Unicode code
// page (04B0). The block's layout is ours: VerQueryValueA is the only reader.

// Returns the bytes GetFileVersionInfoA needs for a file's version block, 0 when it has none.
DWORD GetFileVersionInfoSizeA(LPCSTR file, DWORD* handle);
// Fills data with the file's version block; FALSE when it has none or size is too small.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
// Points value into the block at "\VarFileInfo\Translation" (one language and code page) or
// "\StringFileInfo\<language><code page>\FileVersion" (the text, with its length counting
// the terminating zero); FALSE for any other name.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length);

// Replaces the version text that "dsound.dll" reports, so that tests can give the readers a
// bad one; null takes its version resource away. Restored by SetDirectSoundFileVersion(
// DirectSoundFileVersion).
extern const char* const DirectSoundFileVersion;
void SetDirectSoundFileVersion(LPCSTR version);
