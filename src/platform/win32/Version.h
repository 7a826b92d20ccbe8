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
