#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>

class CBigFile;

// What one file-manager id reads from: a loose file, a member of an archive, or bytes held in
// memory (read-only); a record with none of them is empty (a failed open, or a file closed for a volume change) and
// reads nothing. Readers go through the record itself, whatever it holds. Each call holds the record's own lock from
// start to end, so the sound timer thread may read a record while the main thread empties it: the emptying waits for
// the read in progress.
class COpenFile {
public:
    COpenFile() = default;
    // Closes what the record holds.
    ~COpenFile();
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;

    // Takes the host file; the record must be empty.
    void AttachFile(std::FILE* file);
    // Takes the archive's open member; the record keeps the archive alive until emptied.
    void AttachMember(std::shared_ptr<CBigFile> archive, std::int32_t handle);
    // Reads the bytes, which must outlive the record's use of them, as a file; writes fail.
    void AttachMemory(std::span<const std::uint8_t> bytes);
    // Closes the file or the member; the record is empty afterwards.
    void Close();

    bool IsEmpty() const;
    bool IsLooseFile() const;
    bool IsMember() const;
    // The archive's handle of the open member; -1 when the record holds none.
    std::int32_t GetHandle() const;

    // Returns the bytes read, fewer at the end; 0 for an empty record.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    // Returns the bytes written: loose files only, 0 for a member or an empty record.
    std::uint32_t Write(const void* buffer, std::uint32_t count);
    bool PutChar(int character);
    // Origins as the C library's: SEEK_SET, SEEK_CUR, SEEK_END (offset from the end).
    bool Seek(std::int64_t offset, int origin);
    // Returns the position from the start, -1 for an empty record.
    std::int64_t Tell() const;
    // Returns the length in bytes, -1 for an empty record.
    std::int64_t Size() const;
    // Whether a read has asked for bytes past the end.
    bool Eof() const;

private:
    void CloseUnlocked();
    std::uint32_t ReadMemory(void* buffer, std::uint32_t count);
    bool SeekMemory(std::int64_t offset, int origin);

    mutable std::mutex m_mutex;
    std::shared_ptr<CBigFile> m_archive;
    std::int32_t m_handle = -1; // the archive's handle of the open member
    std::FILE* m_file = nullptr;
    bool m_inMemory = false;
    std::span<const std::uint8_t> m_memory;
    std::int64_t m_memoryPosition = 0; // may lie past the end, as a seek on a file may
    bool m_memoryEof = false;
};
