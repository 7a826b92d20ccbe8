#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Error codes of the archive library, with their texts in CBigFileBase::GetErrorText.
namespace BigFileError {
constexpr std::int32_t Undefined = -5050;
constexpr std::int32_t CannotOpen = -5100;
constexpr std::int32_t FileIo = -5110;
constexpr std::int32_t Memory = -5120;
constexpr std::int32_t Fatal = -5130;
constexpr std::int32_t BadParameter = -5360;
constexpr std::int32_t StackFull = -5500;
constexpr std::int32_t StackEmpty = -5510;
constexpr std::int32_t NoMoreEntries = -5520;
constexpr std::int32_t InvalidBigFile = -5530;
constexpr std::int32_t SeekError = -5540;
constexpr std::int32_t BadHandle = -5550;
constexpr std::int32_t CriticalSection = -5560;
constexpr std::int32_t MemberStream = -5570;
constexpr std::int32_t CompressedTextMode = -5580;
} // namespace BigFileError

// A member's 12-byte record, as stored in the directory.
struct BigFileRecord {
    std::uint32_t size = 0;       // bytes after decompression
    std::uint32_t compressed = 0; // non-zero: a codec stream
    std::uint32_t offset = 0;     // from the data base
};

struct BigFileFolder;

struct BigFileEntry {
    static constexpr std::uint32_t FolderFlag = 1;
    static constexpr std::uint32_t FileFlag = 2;

    std::string name;
    std::uint32_t flags = 0;
    std::unique_ptr<BigFileFolder> folder; // set for a folder entry
    BigFileRecord file;                    // meaningful for a file entry
};

// A folder's entries stay sorted by name without regard to case; equal names keep the order
// in which they were read.
struct BigFileFolder {
    std::vector<BigFileEntry> entries;
    BigFileFolder* parent = nullptr;
};

// The state of a listing by FindFirst and FindNext.
struct BigFileIterator {
    std::uint32_t index = 0;
    const BigFileFolder* folder = nullptr;
    const BigFileEntry* entry = nullptr;
    const BigFileRecord* file = nullptr; // null when the entry is a folder
};

// The directory and error part of an archive object: the tree read from the archive, the
// navigation through it, and the last error.
class CBigFileBase {
public:
    static constexpr std::uint32_t LibraryVersion = 2070;
    static constexpr std::size_t FolderStackSize = 256;
    static constexpr std::uint32_t MaxNameLength = 4096;

    CBigFileBase();
    virtual ~CBigFileBase();
    CBigFileBase(const CBigFileBase&) = delete;
    CBigFileBase& operator=(const CBigFileBase&) = delete;

    // Warns (a message box) when version is not the library's own; always true here.
    virtual bool Init(std::uint32_t version);
    // Frees the tree and the name.
    virtual bool CloseArchive();

    bool IsOpen() const { return m_open; }
    const char* GetArchiveName() const { return m_open ? m_name.c_str() : nullptr; }
    const char* GetVersionText() const { return m_versionText; }

    bool PushFolder();
    bool PopFolder();
    bool DropFolder();
    // Follows a path of folder names separated by '\\' or '/'; a leading separator starts
    // at the root. On failure the current folder is unchanged.
    bool ChangeFolder(const char* path);
    bool EnterFolder(const char* name);
    bool FindFirst(BigFileIterator* iterator);
    bool FindNext(BigFileIterator* iterator);

    std::int32_t GetErrorCode() const { return m_errorCode; }
    std::uint32_t GetErrorDetail() const { return m_errorDetail; }
    // "BigFile Error %4d\t" and the code's message.
    static std::string GetErrorText(std::int32_t code, std::uint32_t detail);
    std::string GetLastErrorText() const { return GetErrorText(m_errorCode, m_errorDetail); }

protected:
    void Reset();
    void SetArchiveName(const char* name);
    // Keeps the code and detail (navigation and listing results).
    void SetError(std::int32_t code, std::uint32_t detail);
    // Keeps them and writes the error's text to the debug log (archive and member failures).
    void Fail(std::int32_t code, std::uint32_t detail);

    // Reads the directory from the root's folder record at the stream's position; every
    // size is checked against the fileLength bytes of the file. False with the error set.
    bool ReadDirectory(std::FILE* stream, std::uint64_t fileLength);
    // The entry named name whose flags hold every bit of flags, in the current folder.
    const BigFileEntry* FindEntry(const std::string& name, std::uint32_t flags) const;

    using ProgressCallback = void (*)(int);
    ProgressCallback m_progressCallback = nullptr;
    std::uint32_t m_progressPeriod = 1;
    std::uint32_t m_progressCounter = 0;

    std::string m_name;
    BigFileFolder m_root;
    BigFileFolder* m_current = &m_root;
    std::uint32_t m_fileCount = 0;
    std::uint32_t m_folderCount = 0;
    std::uint32_t m_dataBase = 0;
    std::uint32_t m_directoryOffset = 0;
    bool m_open = false;

private:
    class DirectoryReader;
    bool ReadFolder(DirectoryReader& reader, BigFileFolder& folder, std::size_t depth);
    bool AddEntry(BigFileFolder& folder, BigFileEntry entry);
    void CountProgress();

    std::vector<BigFileFolder*> m_folderStack;
    const char* m_versionText = nullptr;
    std::int32_t m_errorCode = 0;
    std::uint32_t m_errorDetail = 0;
};
