#pragma once

// Where a movie's bytes come from: a host file, a member of an archive, or memory. Knows the
// size of what it reads, so that no frame asks for more than the movie holds.

#include <atomic>
#include <cstdint>
#include <cstdio>

class CBigFile;

// A movie in memory: what the name given to Open points at for the memory source. Borrowed:
// the bytes must outlive the playback.
struct QmvMemoryMovie {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

class QmvSource {
public:
    enum Kind { HostFile = 0, ArchiveFile = 1, Memory = 2 };

    QmvSource() = default;
    QmvSource(const QmvSource&) = delete;
    QmvSource& operator=(const QmvSource&) = delete;
    ~QmvSource() { Close(); }

    // The archive is borrowed; it is used for the archive kind only.
    void Select(Kind kind, CBigFile* archive);
    Kind GetKind() const { return m_kind; }
    // Host file and archive: a path; memory: a QmvMemoryMovie.
    bool Open(const char* name);
    bool IsOpen() const;
    // True only when the whole size was read.
    bool Read(void* buffer, std::uint32_t size);
    // Absolute offset.
    bool Seek(std::uint32_t offset);
    std::uint64_t Left() const { return m_size - m_position; }
    // Readable from any thread while the reader reads.
    std::uint64_t Position() const { return m_position; }
    void Close();

private:
    Kind m_kind = HostFile;
    CBigFile* m_archive = nullptr;
    std::FILE* m_file = nullptr;
    std::int32_t m_handle = -1;
    const std::uint8_t* m_memory = nullptr;
    std::uint64_t m_size = 0;
    std::atomic<std::uint64_t> m_position{0};
};
