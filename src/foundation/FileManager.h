#pragma once

#include "foundation/OpenFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

class ByteReader;
class CBigFile;

// Called when a file lies on a removable volume whose drive is unknown: (volume index
// 0..2, context). True once the volume was found and recorded with SetVolumeDrive.
using VolumeRequestCallback = bool (*)(std::uint8_t volumeIndex, void* context);

// The data-file service. In manifest mode a file is found through the manifest's
// catalogue: loose under the data folder or a volume, a member of a volume's archives,
// or a member of the patch archive; in developer mode only loose files are looked up in
// the development data folder. Names always pass the confinement check first, so no
// name from data ever reaches outside the folder it is looked up in.
class CFileManager {
public:
    static constexpr std::uint8_t PatchVolume = 254;
    static constexpr std::uint8_t HardDiskVolume = 255;
    static constexpr std::uint8_t UnknownDrive = 0xFF;

    CFileManager();
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Drops the callback, the catalogue, the memory files, every open file and archive; ids
    // start again at 1. The paths, the indexes and the mode stay. A stream still open keeps
    // its archive alive until it is closed.
    void Reset();

    // A null callback changes nothing.
    void SetVolumeCallback(VolumeRequestCallback callback, void* context);
    // Both store the text with a trailing backslash; a null text changes nothing.
    void SetDataPath(const char* path);
    void SetDiscFolder(const char* folder);
    const std::string& GetDataPath() const { return m_dataPath; }
    const std::string& GetDiscFolder() const { return m_discFolder; }

    // The core sets both before the manifest is loaded.
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    void SetQualityIndex(int index) { m_qualityIndex = index; }
    int GetLanguageIndex() const { return m_languageIndex; }
    int GetQualityIndex() const { return m_qualityIndex; }
    // "CMN\" for an index outside the table.
    const char* GetQualityFolder() const;
    // Null for an index outside the table.
    const char* GetLanguageFolder() const;

    // Takes the core's developer flag; in developer mode true at once, else reads the
    // manifest found at the first folder candidate of the data path that opens.
    bool LoadManifest(const char* name);
    // The same over a manifest's bytes in memory.
    bool LoadManifest(std::span<const std::uint8_t> manifest);
    // One archive line: volume index 0..2. Naming a listed archive again drops the
    // object opened for it; streams and records that read it keep it until they close.
    bool AddBigFile(const char* name, unsigned volumeIndex, unsigned copied);
    // One file line: volume 0..2, 254 (patch archive) or 255 (data folder).
    bool AddFile(const char* name, unsigned volume, unsigned inArchive);
    bool IsPlainFolderMode() const { return m_plainFolders; }
    // The catalogue entry's volume list, empty when the name is not listed.
    std::vector<std::uint8_t> GetVolumeList(const char* name) const;

    // Records volume number 1..3 on drive (0 = A:); a drive holds one volume at a time.
    void SetVolumeDrive(std::uint8_t volumeNumber, std::uint8_t drive);
    // The drive of volume index 0..2, or UnknownDrive.
    std::uint8_t GetVolumeDrive(std::uint8_t volumeIndex) const;

    // A new, opened archive object, or null.
    std::unique_ptr<CBigFile> OpenArchive(const std::string& path);

    //-- Open files by id

    // Serves the name, exactly as a reader asks Open for it, from bytes the caller keeps alive,
    // before any look-up; for tests and fuzz targets that hold a file in memory. Adding a name
    // again replaces its bytes for the opens that follow.
    void AddMemoryFile(const std::string& name, std::span<const std::uint8_t> bytes);
    void RemoveMemoryFile(const std::string& name);

    // Accepts the read modes "r", "rb" and "rt" only. The id is written (and stays known,
    // with an empty record, until Close) also when the open fails.
    bool Open(std::uint32_t& id, const char* name, const char* mode);
    std::int32_t Read(std::uint32_t id, void* buffer, std::int32_t count);
    std::int32_t Write(std::uint32_t id, const void* buffer, std::int32_t count);
    bool PutChar(std::uint32_t id, int character);
    void Close(std::uint32_t id);
    // The id's record, valid until Close or Reset of that id; null for an unknown id.
    // Safe to call, and the record safe to read, from the sound timer thread.
    COpenFile* GetOpenFile(std::uint32_t id) const;
    std::uint32_t NewOpenFile();
    // Empties every other record (closing its file or member); ids and records stay. A
    // read of such a record in progress on another thread ends first.
    void CloseOtherFiles(std::uint32_t keepId);

    // Bytes between the id's position and its end; -1 for an unknown id or empty record.
    std::int64_t GetRemainingSize(std::uint32_t id);
    // A text stored as a signed 32-bit length n and n bytes: n below 1 is an empty text;
    // false for n of 65,536 or more, n beyond the bytes left, or a short read.
    bool ReadLengthPrefixedText(std::uint32_t id, std::string& text);
    // The same rule over bytes already in memory, at the reader's position.
    static bool ReadLengthPrefixedText(ByteReader& reader, std::string& text);

    //-- Paths and streams

    // The checked host path of a loose file, for code that opens files by path itself.
    bool LocateFile(std::string& path, const char* name);
    // A binary input stream at the file's start, owned by the caller until CloseStream;
    // null when not found or when mode asks for output.
    std::istream* OpenStream(const char* name, std::ios::openmode mode);
    bool CloseStream(std::istream* stream);

private:
    struct CatalogueEntry {
        std::uint8_t inArchive = 0;
        std::vector<std::uint8_t> volumes;
    };
    struct ArchiveEntry {
        std::uint8_t copied = 0;
        // Shared with the streams and records reading it, so dropping it here never pulls
        // an archive from under them.
        std::shared_ptr<CBigFile> archive;
    };
    enum class Caller { OpenById, Stream, Locate };
    using LooseOpener = std::function<bool(const std::string& hostPath)>;
    using MemberOpener = std::function<bool(const std::shared_ptr<CBigFile>& archive, const std::string& member)>;
    struct Lookup {
        Caller caller;
        std::uint32_t keepId; // the id being filled, 0 for none
        LooseOpener loose;
        MemberOpener member;
    };

    bool Find(const char* name, const Lookup& lookup);
    bool FindInManifest(const std::string& name, const Lookup& lookup);
    bool FindDeveloper(const std::string& name, const Lookup& lookup);
    bool TryFolders(const std::string& root, const std::string& name, const Lookup& lookup);
    bool TryArchives(std::uint8_t volume, const std::string& member, const Lookup& lookup);
    bool TryPatch(const std::string& member, const Lookup& lookup);
    std::uint8_t ChooseVolume(const CatalogueEntry& entry, Caller caller) const;
    bool MakeVolumePresent(std::uint8_t volume, const Lookup& lookup);
    std::string VolumeRoot(std::uint8_t volume) const;
    bool ParseManifest(std::span<const std::uint8_t> manifest);

    std::string m_dataPath;
    std::string m_discFolder;
    std::map<std::string, CatalogueEntry> m_catalogue;
    std::array<std::map<std::string, ArchiveEntry>, 3> m_archives;
    std::map<std::string, std::span<const std::uint8_t>> m_memoryFiles;
    std::shared_ptr<CBigFile> m_patchArchive;
    // Records are held by pointer so a record found by GetOpenFile stays put while other
    // ids come and go; the mutex guards the table against the sound timer thread.
    std::map<std::uint32_t, std::unique_ptr<COpenFile>> m_openFiles;
    mutable std::shared_mutex m_openFilesMutex;
    std::array<std::uint8_t, 3> m_volumeDrives;
    VolumeRequestCallback m_volumeCallback = nullptr;
    void* m_volumeContext = nullptr;
    std::uint32_t m_nextId = 1;
    bool m_plainFolders = false;
    int m_qualityIndex = 2;
    int m_languageIndex = 0;
};
