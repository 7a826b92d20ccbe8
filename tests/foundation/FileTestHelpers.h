#pragma once

#include "foundation/FileManager.h"

#include <atomic>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The core's side of volume requests: records each asked index; for an index with a drive
// given here it records that drive, as the core does once the disc is found, and agrees.
struct VolumeRequests {
    CFileManager* files = nullptr;
    std::vector<int> asked;
    std::map<int, std::uint8_t> drives; // volume index -> drive number (0 = A:)

    static bool Callback(std::uint8_t index, void* context)
    {
        auto* self = static_cast<VolumeRequests*>(context);
        self->asked.push_back(index);
        auto found = self->drives.find(index);
        if (found == self->drives.end())
            return false;
        self->files->SetVolumeDrive(static_cast<std::uint8_t>(index + 1), found->second);
        return true;
    }
};

// Reads what is left of a file by id.
inline std::string ReadAll(CFileManager& files, std::uint32_t id)
{
    std::string content;
    char buffer[64];
    for (std::int32_t count; (count = files.Read(id, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<std::size_t>(count));
    return content;
}

// Opens by id, reads and closes; "" when it cannot be opened.
inline std::string OpenAndRead(CFileManager& files, const char* name)
{
    std::uint32_t id = 0;
    bool opened = files.Open(id, name, "rb");
    std::string content = opened ? ReadAll(files, id) : "";
    files.Close(id);
    return content;
}

// The same through a binary input stream.
inline std::string StreamContent(CFileManager& files, const char* name)
{
    std::istream* stream = files.OpenStream(name, std::ios::in | std::ios::binary);
    if (!stream)
        return "";
    std::string content(std::istreambuf_iterator<char>(*stream), {});
    files.CloseStream(stream);
    return content;
}

// Reads the id byte by byte on another thread, as the sound timer does, starting over at
// its end, while this thread empties every record but keepId's. The reader stops once it
// reads nothing after the emptying.
inline void ReadWhileOthersClose(CFileManager& files, std::uint32_t reading, std::uint32_t keepId)
{
    COpenFile* record = files.GetOpenFile(reading);
    std::atomic<int> reads{0};
    std::atomic<bool> emptied{false};
    std::thread timer([&] {
        char byte = 0;
        for (;;) {
            if (files.Read(reading, &byte, 1) == 1) {
                ++reads;
                continue;
            }
            if (emptied)
                return;
            record->Seek(0, SEEK_SET);
        }
    });
    while (reads < 64)
        std::this_thread::yield();
    files.CloseOtherFiles(keepId);
    emptied = true;
    timer.join();
}
