#pragma once

#include "foundation/BigFileBase.h"
#include "foundation/BigFileMemberStream.h"
#include "platform/win32/Sync.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

// One ".bf" archive: its directory, and its members opened by handle, stored or compressed.
// Every operation on a member holds the object's critical section from start to end, so the
// main thread, the sound timer thread and the movie reader may read members at once.
// Archive members are only ever looked up in the tree; a name never becomes a disk path.
class CBigFile : public CBigFileBase {
public:
    static constexpr std::uint32_t BinaryMode = 0x8000;
    static constexpr std::uint32_t TextMode = 0x4000;
    static constexpr std::uint32_t UnbufferedFlag = 1;

    // Handles are 1 to handleCount - 1.
    explicit CBigFile(std::uint32_t handleCount = 256);
    ~CBigFile() override;

    bool Init(std::uint32_t version) override;
    // Reads the header and the directory; flags bit 0 makes the archive stream unbuffered.
    // A failed open leaves the object closed.
    bool OpenArchive(const char* name, std::uint32_t flags);
    // Closes every open handle and the archive.
    bool CloseArchive() override;

    // Opens the member at path ('\\' or '/' separators, any case) in BinaryMode or TextMode.
    bool OpenFile(const char* path, std::int32_t* handle, std::uint32_t mode);
    // Reads up to size bytes, cut at the member's end (which sets the end-of-file flag).
    bool ReadFile(std::int32_t handle, void* buffer, std::uint32_t size, std::uint32_t* count);
    // Archives are read-only: always false.
    bool WriteFile(std::int32_t handle, const void* buffer, std::uint32_t size, std::uint32_t* count);
    std::uint32_t GetFileSize(std::int32_t handle);
    // Bytes delivered from the member's start.
    std::uint32_t Tell(std::int32_t handle);
    // Origin 0: from the start; 1: from the position; 2: offset bytes back from the end.
    // A target outside the member fails and leaves the position as it was.
    bool Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin);
    // 1 once a read asked for bytes past the end, until the next successful Seek.
    std::uint32_t Eof(std::int32_t handle);
    bool CloseFile(std::int32_t handle);

    std::FILE* GetArchiveStream() const { return m_stream; }
    // The callback gets -1 before the directory, then counter * 100 / file count every
    // period files, then -2.
    void SetProgressCallback(ProgressCallback callback, std::uint32_t period);
    // Checks that the file starts with an archive header.
    bool CheckArchiveFile(const char* name);

private:
    struct Member {
        const BigFileRecord* record = nullptr;
        std::uint64_t start = 0;    // absolute offset of the member's first byte
        std::uint64_t position = 0; // start + bytes delivered
        std::uint64_t end = 0;      // start + size
        bool endOfFile = false;
        std::uint32_t mode = BinaryMode;
        std::unique_ptr<CBigFileMemberStream> stream; // compressed members only
    };

    class Lock;
    bool ReadHeader();
    Member* FindMember(std::int32_t handle);
    std::int32_t FreeHandle() const;
    bool ReadStored(Member& member, void* buffer, std::uint32_t size, std::uint32_t* count);
    bool ReadCompressed(Member& member, void* buffer, std::uint32_t size, std::uint32_t* count);
    void CloseStream();

    std::FILE* m_stream = nullptr;
    std::uint64_t m_archiveLength = 0; // the archive file's size when it was opened
    std::vector<std::unique_ptr<Member>> m_handles;
    std::uint32_t m_handleCount;
    // Where the archive stream stood after the last stored-member read; empty when unknown.
    std::optional<std::uint64_t> m_remembered;
    CRITICAL_SECTION m_section;
};
