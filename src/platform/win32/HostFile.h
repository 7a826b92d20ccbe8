#pragma once

#include <cstdio>
#include <string>

// Opens a host file with a C run-time mode of the engine ("rb", "rt", "r", "wt", "a+b"...).
// 'b' and 't' are Windows mode letters: binary is the host's only mode, and a file read in
// text mode (no 'b') delivers "\r\n" as "\n", as the Windows run time does, so readers of
// text written on Windows see the same lines. A file created by the open is made known
// to the path mapping's listing cache.
std::FILE* OpenHostFile(const std::string& hostPath, const char* mode);

// Returns true when mode only reads: "r", "rb" or "rt".
bool IsReadMode(const char* mode);
