#pragma once

#include "platform/win32/Types.h"

#include <string>

// Windows profile ("ini") files: "[section]" lines, "key=value" lines, ';' comments.
// Sections and keys match without regard to case; values lose their surrounding blanks
// and one pair of matching quotes; the first of duplicate sections or keys is the one
// read and written. File names are engine paths (PathMapping.h). Every write rewrites
// the file through a temporary file renamed into place; lines the write does not touch
// (comments, unknown lines, blank lines) stay as they were.

// With section and key: copies the value, or the default (NULL = "", trailing blanks
// dropped) when the key is absent, truncated to size - 1 characters; returns the
// characters copied (size - 1 when truncated). With a null section: every section name;
// with a null key: every key of the section; each name followed by a NUL and the list by
// one more, truncated with two NULs and size - 2 returned when it does not fit.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// Sets key to value in section, creating the file and the section as needed. A null
// value deletes the key, a null key deletes the section with its keys (its comments
// stay). Refuses (FALSE) a null section, and a section, key or value holding CR or LF.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The value read as an integer (blanks, a sign, "0x"/"0o"/"0b" prefixes, digits up to
// the first other character); defaultValue when the key is absent or its value empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// The system profile holds no file here: its one key, "device" of section "windows", names
// the default printer as "name,cups,name" through a query that the printing layer installs
// (the name, or "" when there is none); every other key, and that one without a default
// printer, gives the default as GetPrivateProfileStringA does.
using DefaultPrinterQuery = std::string (*)();
void SetDefaultPrinterQuery(DefaultPrinterQuery query);
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
