#pragma once

#include <cstdint>
#include <cstdio>

class CBigFile;

// What one file-manager id reads from: a loose file, or a member of an archive. Readers
// test the file first; a record with neither is empty (a failed open, or a file closed
// for a volume change) and reads nothing.
struct COpenFile {
    CBigFile* archive = nullptr; // not owned: the file manager keeps its archives
    std::int32_t handle = -1;    // the archive's handle of the open member
    std::FILE* file = nullptr;   // owned
};
