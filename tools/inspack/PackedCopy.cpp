#include "inspack/PackedCopy.h"

#include "bfpack/BigFileWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 4> QualityFolders = {"CMN", "LOW", "MED", "HIG"};
constexpr std::array<const char*, 11> LanguageFolders = {"FR", "UK", "US", "RU", "JP", "GE",
                                                         "IT", "SP", "HU", "TW", "GK"};
// Volume 0's archives are read from this folder of the data folder.
constexpr const char* CopiedVolumeFolder = "cd1";
constexpr const char* ManifestPath = "CMN/CMN/INS/Install.ins";

std::string Cased(std::string text, int (*change)(int))
{
    std::transform(text.begin(), text.end(), text.begin(), [change](unsigned char c) { return char(change(c)); });
    return text;
}

bool IsIn(const auto& table, const std::string& name)
{
    return std::find(table.begin(), table.end(), name) != table.end();
}

// The archive name of a lookup folder ("CMN/MED", "LOC/UK/CMN"), or none for another folder.
// The engine finds folders whatever their case, and so does the copy.
std::optional<std::string> ArchiveName(const fs::path& folder)
{
    std::vector<std::string> parts;
    for (const fs::path& part : folder)
        parts.push_back(Cased(part.string(), std::toupper));
    if (parts.size() == 2 && parts[0] == "CMN" && IsIn(QualityFolders, parts[1]))
        return "cmn_" + Cased(parts[1], std::tolower) + ".bf";
    if (parts.size() == 3 && parts[0] == "LOC" && IsIn(LanguageFolders, parts[1]) && IsIn(QualityFolders, parts[2]))
        return "loc_" + parts[1] + "_" + Cased(parts[2], std::tolower) + ".bf";
    return std::nullopt;
}

// The lookup folder a file of the data folder lies in, and its name below it.
struct Member {
    fs::path folder;
    fs::path name;
};

std::optional<Member> Split(const fs::path& relative)
{
    fs::path folder;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        folder /= *part;
        if (ArchiveName(folder) && std::next(part) != relative.end())
            return Member{folder, fs::relative(relative, folder)};
    }
    return std::nullopt;
}

// The name as the game asks for it, with the engine's separators.
std::string EngineName(const fs::path& name)
{
    std::string text = name.generic_string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Records every folder and file name of a member by its lower-cased spelling; false, with
// the two names in error, when another spelling of it came before: the archive's lookup
// would find only one of them.
bool KeepsOneSpelling(std::map<std::string, std::string>& spellings, const fs::path& name, std::string& error)
{
    fs::path prefix;
    for (const fs::path& part : name) {
        prefix /= part;
        const std::string exact = prefix.generic_string();
        const auto [entry, added] = spellings.try_emplace(Cased(exact, std::tolower), exact);
        if (!added && entry->second != exact) {
            error = entry->second + " and " + exact + " differ only in case";
            return false;
        }
    }
    return true;
}

bool WriteText(const fs::path& path, const std::string& text)
{
    const fs::path work = path.string() + ".tmp";
    {
        std::ofstream out(work, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out)
            return false;
    }
    std::error_code fault;
    fs::rename(work, path, fault);
    return !fault;
}

} // namespace

bool WritePackedCopy(const std::string& dataFolder, const std::string& packedFolder, const ManifestVersion& version,
                     std::string& error)
{
    std::error_code fault;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dataFolder, fault), end; !fault && it != end; it.increment(fault))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), dataFolder));
    if (fault) {
        error = "cannot read " + dataFolder;
        return false;
    }
    std::sort(files.begin(), files.end());

    CManifestWriter manifest;
    manifest.SetVersion(version);
    // Folders that differ only in case make one archive.
    std::map<std::string, std::vector<fs::path>> archives;
    std::map<std::string, std::map<std::string, std::string>> spellings;
    for (const fs::path& file : files) {
        const std::optional<Member> member = Split(file);
        if (!member) {
            error = file.generic_string() + " lies outside the lookup folders";
            return false;
        }
        const std::string archive = *ArchiveName(member->folder);
        if (!KeepsOneSpelling(spellings[archive], member->name, error))
            return false;
        std::vector<fs::path>& folders = archives[archive];
        if (std::find(folders.begin(), folders.end(), member->folder) == folders.end())
            folders.push_back(member->folder);
        manifest.AddFile({EngineName(member->name), 0, true});
    }

    const fs::path packed(packedFolder);
    fs::create_directories(packed / CopiedVolumeFolder, fault);
    fs::create_directories((packed / ManifestPath).parent_path(), fault);
    for (const auto& [archive, folders] : archives) {
        CBigFileWriter writer;
        const fs::path archivePath = packed / CopiedVolumeFolder / archive;
        const bool read = std::all_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
            return writer.AddTree((fs::path(dataFolder) / folder).string(), CBigFileWriter::Storage::Compressed);
        });
        if (!read || !writer.Save(archivePath.string())) {
            error = "cannot write " + archivePath.string();
            return false;
        }
        manifest.AddArchive({archive, 0, true});
    }
    std::string text;
    if (!manifest.Write(text, error))
        return false;
    if (!WriteText(packed / ManifestPath, text)) {
        error = "cannot write " + (packed / ManifestPath).string();
        return false;
    }
    return true;
}
