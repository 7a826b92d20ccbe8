#pragma once

// The ".apc" data sources over files of the core's file manager, loose or archive members:
// one that reads and decodes the whole file, one that streams it request by request.
// Stream positions are sample frames counted from the first.

#include "platform/win32/Types.h"
#include "sound/Adpcm.h"

#include <cstdint>
#include <vector>

// The whole form: the file read into memory at the information call.
struct ApcWholeState {
    std::uint32_t fileId = 0;
    std::vector<std::uint8_t> file;
    std::uint16_t bits = 16;
    std::uint16_t channels = 0;
};

// The streaming form.
struct ApcStreamState {
    std::uint32_t fileId = 0;
    // The codes of the current request.
    std::vector<std::uint8_t> block;
    std::uint16_t bits = 16;
    std::uint16_t channels = 0;
    AdpcmDecodeState decoder;
    std::uint8_t header[AdpcmHeaderSize] = {};
    // The next read starts a pass from the saved header.
    bool restart = false;
    std::uint32_t totalFrames = 0;
    std::uint32_t position = 0;
};

// Both information calls close the file and answer 0 for a file that is not ".apc" or
// whose codes it cannot hold.
int ApcSourceInfoWhole(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
int ApcSourceReadWhole(void* destination, DWORD bytes, void* state);
int ApcSourceInfoStream(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
// 0 for a short read of the file or a request past the end of the data.
int ApcSourceReadStream(void* destination, DWORD bytes, void* state);
// Origins 1 (start), 2 (current), 4 (end), in sample frames; the new position, or -1. The
// streaming form only.
long ApcSourceSeek(long offset, int origin, void* state);
// Closes either form.
int ApcSourceCloseWhole(void* state);
int ApcSourceClose(void* state);
