#pragma once

// The kernel32 file and folder calls the engine makes on whole files: finding files of one
// folder by a pattern, deleting and renaming. Paths are engine paths (PathMapping.h).

#include "platform/win32/Types.h"

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// What a search reports of one name: its attributes and its spelling on the disc.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    char cFileName[MAX_PATH] = {};
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// Searches one folder for names matching the last component of pattern, where '*' stands for
// any run of characters and '?' for one, both without regard to case ("." and ".." are never
// reported). The first match fills data; INVALID_HANDLE_VALUE when the folder cannot be read
// or nothing matches. Names that do not fit in cFileName are passed over.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// The next match; FALSE when there is none left.
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE search);

// FALSE when the file does not exist or cannot be removed; a folder is never removed.
BOOL DeleteFileA(LPCSTR fileName);
// Renames a file; an existing target is replaced only with MOVEFILE_REPLACE_EXISTING (other
// flags are ignored). FALSE when the rename fails.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
