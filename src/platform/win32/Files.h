#pragma once

// The kernel32 file and folder calls the engine makes on whole files: finding files of one
// folder by a pattern, deleting, renaming and making folders; with the C run time's folder
// making and listing. Paths are engine paths (PathMapping.h).

#include "platform/win32/Types.h"

#include <cstdint>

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

// Makes one folder; FALSE when it exists already (as a folder or a file) or its parent is
// missing. The security attributes are not read.
BOOL CreateDirectoryA(LPCSTR pathName, LPVOID securityAttributes);
// Makes the folder and every missing folder above it; TRUE when the folder exists at the end.
BOOL CreateDirectoryTree(LPCSTR pathName);

//-- The C run time's folder calls

constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_SUBDIR = 0x10;

// What a listing reports of one name: its attributes, its size and its spelling on the disc.
struct _finddata_t {
    unsigned attrib = 0;
    std::uint32_t size = 0;
    char name[MAX_PATH] = {};
};

// 0 when the folder was made; -1 when it exists already or cannot be made.
int _mkdir(const char* dirName);
// Lists one folder as a search does (FindFirstFileA), "." and ".." first when the pattern
// matches them, as Windows lists them; the other names without regard to case in order.
// -1 when the folder cannot be read or nothing matches.
std::intptr_t _findfirst(const char* pattern, _finddata_t* data);
// 0 and the next name; -1 at the end.
int _findnext(std::intptr_t handle, _finddata_t* data);
// 0, or -1 for a handle that is no open listing.
int _findclose(std::intptr_t handle);
