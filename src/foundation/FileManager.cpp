/*
 * Keeps the tables by which data files are found: a catalogue of names with their volumes, and the
 * archives listed for three volumes. LoadManifest fills them from a file under the data path or
 * from bytes in memory; both ways end in ParseManifest, which scans the lines in order and hands
 * the entries to AddBigFile and AddFile. A manifest is refused while the catalogue holds entries,
 * so Reset must come before a second load. In developer mode loading succeeds at once and leaves
 * the tables alone. Folder settings and volume drives are kept separately and are not touched by
 * loading.
 */
#include "foundation/FileManager.h"

#include "foundation/BigFile.h"
#include "foundation/CatalogueKey.h"
#include "foundation/CoreLink.h"
#include "foundation/Path.h"
#include "platform/win32/Confine.h"
#include "platform/win32/HostFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// The getters below check their index against 3 and 10, the last positions of these two tables; a
// change of length must be made there too.
constexpr const char* QualityFolders[] = {"CMN\\", "LOW\\", "MED\\", "HIG\\"};
constexpr const char* LanguageFolders[] = {"FR\\", "UK\\", "US\\", "RU\\", "JP\\", "GE\\",
                                           "IT\\", "SP\\", "HU\\", "TW\\", "GK\\"};
constexpr std::uint32_t ArchiveLibraryVersion = 2070;
constexpr std::uint32_t ArchiveHandleCount = 256;

// The text must not be null, which both setters check first. An empty text becomes a lone
// backslash.
std::string WithBackslash(const char* text)
{
    std::string stored = text;
    if (stored.empty() || stored.back() != '\\')
        stored += '\\';
    return stored;
}

//------------------------------------------------------------------------------------
// Manifest lines, matched as C scanf matches "Name(\"%[^\"]\",%u,%d)\n": literal text
// exactly, numbers after optional blanks, each field read only while the previous matched.

class LineScanner {
public:
    explicit LineScanner(std::string_view line) : m_line(line) {}

    bool Literal(std::string_view text)
    {
        // The position never passes the end of the line, so substr cannot throw; a rest shorter
        // than the text simply does not match. The position moves only on a match.
        if (m_line.substr(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    // %[^"]: one character or more up to the next double quote.
    bool Quoted(std::string& text)
    {
        std::size_t end = m_line.find('"', m_at);
        if (end == std::string_view::npos)
            end = m_line.size();
        if (end == m_at)
            return false;
        text = m_line.substr(m_at, end - m_at);
        m_at = end;
        return true;
    }

    // %d and %u: blanks, a sign, decimal digits. A value that does not fit 32 bits is
    // kept as the largest one, which every caller refuses.
    bool Number(long long& value)
    {
        while (m_at < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_at])))
            ++m_at;
        bool negative = false;
        if (m_at < m_line.size() && (m_line[m_at] == '-' || m_line[m_at] == '+'))
            negative = m_line[m_at++] == '-';
        std::size_t digits = m_at;
        long long result = 0;
        while (m_at < m_line.size() && std::isdigit(static_cast<unsigned char>(m_line[m_at]))) {
            // Clamping at each digit keeps the arithmetic inside long long however many digits
            // follow: the largest step is 4294967296 * 10 + 9.
            result = std::min<long long>(result * 10 + (m_line[m_at] - '0'), UINT_MAX + 1LL);
            ++m_at;
        }
        // Without digits the value stays untouched, though blanks and a sign are already consumed,
        // so the callers stop scanning the line here.
        if (m_at == digits)
            return false;
        value = negative ? -result : result;
        return true;
    }

private:
    std::string_view m_line;
    std::size_t m_at = 0;
};

// "SetGameVersion(%d.%d.%d)": the count of fields read.
int ScanVersion(std::string_view line, std::array<long long, 3>& numbers)
{
    LineScanner scan(line);
    if (!scan.Literal("SetGameVersion("))
        return 0;
    int fields = 0;
    for (int i = 0; i < 3; ++i) {
        if ((i > 0 && !scan.Literal(".")) || !scan.Number(numbers[i]))
            break;
        ++fields;
    }
    return fields;
}

// "AddBigFile(\"%[^\"]\",%u,%d)" and its "AddFile" twin: false unless the name matched;
// the numbers keep their values where the line does not supply them.
bool ScanEntry(std::string_view line, std::string_view command, std::string& name, long long& volume, long long& flag)
{
    LineScanner scan(line);
    if (!scan.Literal(command) || !scan.Literal("(\"") || !scan.Quoted(name))
        return false;
    if (scan.Literal("\",") && scan.Number(volume) && scan.Literal(","))
        scan.Number(flag);
    return true;
}

// Blank lines are kept as empty strings, which matters to ParseManifest: one of them ends a run of
// entries.
std::vector<std::string> ReadLines(std::span<const std::uint8_t> text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t c : text) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified contents, so it is emptied before the next line
            // is collected.
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A last line without its line end counts like any other.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The whole of a host file, read to its end; false when a read fails. A text-mode file has
// no length of its own to size the buffer by, so it grows with what was read.
bool ReadWholeFile(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t Piece = 65536;
    std::size_t got = 0;
    // A full piece may have more behind it; a short one means the end or an error. A file of
    // exactly 65536 bytes therefore takes a second pass that reads nothing.
    do {
        bytes.resize(got + Piece);
        got += std::fread(bytes.data() + got, 1, Piece, file);
    } while (got == bytes.size());
    bytes.resize(got);
    return !std::ferror(file);
}

int GameVersionPart(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Without this check, the 4294967296 that Number keeps for oversized values would turn into volume
// 0 when cast to 32 bits. Both 300 and -1 become 256, which AddBigFile and AddFile refuse.
unsigned ManifestNumber(long long value)
{
    // Out of range reads as a value no table accepts.
    return (value < 0 || value > 255) ? 256u : static_cast<unsigned>(value);
}

} // namespace

CFileManager::CFileManager() { m_volumeDrives.fill(UnknownDrive); }

CFileManager::~CFileManager() { Reset(); }

void CFileManager::Reset()
{
    m_volumeCallback = nullptr;
    m_volumeDrives.fill(UnknownDrive);
    m_nextId = 1;
    m_catalogue.clear();
    m_memoryFiles.clear();
    {
        std::unique_lock lock(m_openFilesMutex);
        // Each record lets a read in progress end before it goes.
        for (auto& [id, record] : m_openFiles)
            record->Close();
        m_openFiles.clear();
    }
    // An archive closes when its last reader lets it go: a stream may outlive the reset.
    for (auto& table : m_archives)
        table.clear();
    m_patchArchive.reset();
}

void CFileManager::SetVolumeCallback(VolumeRequestCallback callback, void* context)
{
    // Passing null does not remove a callback; Reset does.
    if (!callback)
        return;
    m_volumeCallback = callback;
    m_volumeContext = context;
}

void CFileManager::SetDataPath(const char* path)
{
    if (path)
        m_dataPath = WithBackslash(path);
}

void CFileManager::SetDiscFolder(const char* folder)
{
    if (folder)
        m_discFolder = WithBackslash(folder);
}

const char* CFileManager::GetQualityFolder() const
{
    if (m_qualityIndex < 0 || m_qualityIndex > 3)
        return QualityFolders[0];
    return QualityFolders[m_qualityIndex];
}

const char* CFileManager::GetLanguageFolder() const
{
    if (m_languageIndex < 0 || m_languageIndex > 10)
        return nullptr;
    return LanguageFolders[m_languageIndex];
}

bool CFileManager::LoadManifest(const char* name)
{
    // The mode is taken before the name is looked at, so in developer mode even a null name
    // succeeds.
    m_plainFolders = CCoreLink::Get().IsDeveloperMode();
    if (m_plainFolders)
        return true;
    if (!name || !m_catalogue.empty())
        return false;
    std::FILE* manifest = nullptr;
    // The opener leaves the opened file in the local variable and reports success by it. No member
    // opener is given, since the manifest is looked for only as a loose file.
    Lookup lookup{Caller::OpenById, 0,
                  [&](const std::string& hostPath) {
                      manifest = OpenHostFile(hostPath, "rt");
                      return manifest != nullptr;
                  },
                  nullptr};
    if (!NormaliseDataName(name) || !TryFolders(m_dataPath, name, lookup))
        return false;
    std::vector<std::uint8_t> bytes;
    // The outcome is held until the file is closed, so a failed read does not leak the handle.
    bool read = ReadWholeFile(manifest, bytes);
    std::fclose(manifest);
    return read && ParseManifest(bytes);
}

bool CFileManager::LoadManifest(std::span<const std::uint8_t> manifest)
{
    m_plainFolders = CCoreLink::Get().IsDeveloperMode();
    if (m_plainFolders)
        return true;
    if (!m_catalogue.empty())
        return false;
    return ParseManifest(manifest);
}

// Expects an optional version line, then the archive lines, then the file lines. The first line
// that fits neither the current run nor the next ends the parse with success and the rest is
// ignored, so an AddBigFile line after an AddFile line is not read. A refused entry gives false,
// but the entries before it stay listed.
bool CFileManager::ParseManifest(std::span<const std::uint8_t> manifest)
{
    std::vector<std::string> lines = ReadLines(manifest);
    std::size_t at = 0;
    // Starts at zero because one number is enough to count: "SetGameVersion(3" sets version 3.0.0.
    std::array<long long, 3> version{};
    if (at < lines.size() && ScanVersion(lines[at], version) > 0) {
        CCoreLink::Get().SetGameVersion(GameVersionPart(version[0]), GameVersionPart(version[1]),
                                        GameVersionPart(version[2]));
        ++at;
    }
    std::string name;
    // These live outside the loops, so a line without its numbers takes over those of the line
    // before.
    long long volume = HardDiskVolume;
    long long flag = 0;
    for (; at < lines.size() && ScanEntry(lines[at], "AddBigFile", name, volume, flag); ++at)
        if (!AddBigFile(name.c_str(), ManifestNumber(volume), flag != 0))
            return false;
    for (; at < lines.size() && ScanEntry(lines[at], "AddFile", name, volume, flag); ++at)
        if (!AddFile(name.c_str(), ManifestNumber(volume), flag != 0))
            return false;
    return true;
}

bool CFileManager::AddBigFile(const char* name, unsigned volumeIndex, unsigned copied)
{
    if (volumeIndex > 2 || !name)
        return false;
    // Listing a name only creates or updates its entry; no archive is opened here.
    ArchiveEntry& entry = m_archives[volumeIndex][name];
    entry.copied = static_cast<std::uint8_t>(copied);
    entry.archive.reset();
    return true;
}

bool CFileManager::AddFile(const char* name, unsigned volume, unsigned inArchive)
{
    if (!name)
        return false;
    if (volume > 2 && volume != PatchVolume && volume != HardDiskVolume)
        return false;
    // Narrowed only after the range check, as 256 would otherwise become volume 0.
    auto value = static_cast<std::uint8_t>(volume);
    // The key must be built as in GetVolumeList, or listed names would not be found.
    auto [found, added] = m_catalogue.try_emplace(CatalogueKey(name, false));
    CatalogueEntry& entry = found->second;
    if (added) {
        entry.volumes = {value};
        entry.inArchive = (value == PatchVolume) ? 1 : static_cast<std::uint8_t>(inArchive);
        return true;
    }
    // The patch volume beats the hard disk, which beats volumes 0 to 2. Lines with 0, 1, 255 and
    // 254 give {0}, {0, 1}, {255} and {254} in turn; a further 255 changes nothing, while a
    // further 1 is appended behind the 254.
    if (value == PatchVolume)
        entry.volumes = {PatchVolume};
    else if (value == HardDiskVolume) {
        if (entry.volumes.empty() || entry.volumes.front() != PatchVolume)
            entry.volumes = {HardDiskVolume};
    } else
        entry.volumes.push_back(value);
    return true;
}

std::vector<std::uint8_t> CFileManager::GetVolumeList(const char* name) const
{
    if (!name)
        return {};
    auto found = m_catalogue.find(CatalogueKey(name, false));
    return found == m_catalogue.end() ? std::vector<std::uint8_t>() : found->second.volumes;
}

void CFileManager::SetVolumeDrive(std::uint8_t volumeNumber, std::uint8_t drive)
{
    // The drive is first taken from whichever volume held it. With volume 1 on drive 3, recording
    // volume 2 there leaves volume 1 unknown. A number outside 1 to 3 only frees the drive.
    for (std::uint8_t& known : m_volumeDrives)
        if (known == drive)
            known = UnknownDrive;
    if (volumeNumber >= 1 && volumeNumber <= 3)
        m_volumeDrives[volumeNumber - 1] = drive;
}

std::uint8_t CFileManager::GetVolumeDrive(std::uint8_t volumeIndex) const
{
    return volumeIndex < 3 ? m_volumeDrives[volumeIndex] : UnknownDrive;
}

std::unique_ptr<CBigFile> CFileManager::OpenArchive(const std::string& path)
{
    std::unique_ptr<CBigFile> archive;
    // A standard exception from construction or Init becomes the same null as a refusal, so
    // callers have one failure to test.
    try {
        archive = std::make_unique<CBigFile>(ArchiveHandleCount);
        if (!archive->Init(ArchiveLibraryVersion))
            return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    struct stat info;
    // A path that stat cannot find returns null before the archive object is asked to open it.
    if (::stat(path.c_str(), &info) != 0 || !archive->OpenArchive(path.c_str(), 0))
        return nullptr;
    return archive;
}
