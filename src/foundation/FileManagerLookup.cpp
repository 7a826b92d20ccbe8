// The lookup that turns a data-file name into a loose file or an archive member, shared
// by the opening by id, the stream opening and the locating of loose files.

#include "foundation/FileManager.h"

#include "foundation/BigFile.h"
#include "foundation/CatalogueKey.h"
#include "foundation/DebugLog.h"
#include "foundation/Path.h"
#include "platform/win32/Confine.h"

namespace {

// Indexed by volume number, 0 to 2, for archives that were copied under the data path.
constexpr const char* CopiedVolumeFolders[] = {"cd1\\", "cd2\\", "cd3\\"};
// Entry 0 doubles as the fallback when the quality index is out of range.
constexpr const char* QualityStems[] = {"cmn", "low", "med", "hig"};
// The position is the language index, so the order matters, and TryArchives' upper limit of 10 has
// to follow the length of this table.
constexpr const char* LanguageStems[] = {"loc_FR", "loc_UK", "loc_US", "loc_RU", "loc_JP", "loc_GE",
                                         "loc_IT", "loc_SP", "loc_HU", "loc_TW", "loc_GK"};

} // namespace

// The normalised form serves only as a check here. The lookups continue with the name as given,
// and each host path they build goes through ConfinePath again.
bool CFileManager::Find(const char* name, const Lookup& lookup)
{
    ConfinedPath checked = NormaliseDataName(name);
    if (!checked) {
        DebugLog("Erreur( CFileManager \\ Find ) : Nom de fichier refuse ( %s ) : %s !\n", name,
                 ConfineResultText(checked.result));
        return false;
    }
    if (m_plainFolders)
        return FindDeveloper(name, lookup);
    return FindInManifest(name, lookup);
}

bool CFileManager::FindDeveloper(const std::string& name, const Lookup& lookup)
{
    if (TryFolders(m_dataPath, name, lookup))
        return true;
    // Locating accepts only the four language and quality folders; the opening calls go on to try
    // the data path itself and then an empty root.
    if (lookup.caller == Caller::Locate)
        return false;
    for (const std::string& root : {m_dataPath, std::string()}) {
        ConfinedPath path = ConfinePath(root, name);
        if (path && lookup.loose(path.hostPath))
            return true;
    }
    return false;
}

// Goes from the most specific folder to the most general: language with quality, language with
// CMN, CMN with quality, CMN with CMN. The parts are simply joined, so the root and both folder
// strings must bring their own trailing backslash. A refused path only skips its folder.
bool CFileManager::TryFolders(const std::string& root, const std::string& name, const Lookup& lookup)
{
    const char* quality = GetQualityFolder();
    const char* language = GetLanguageFolder();
    std::string folders[4];
    if (language) {
        folders[0] = root + "LOC\\" + language + quality;
        folders[1] = root + "LOC\\" + language + "CMN\\";
    }
    folders[2] = root + "CMN\\" + quality;
    folders[3] = root + "CMN\\CMN\\";
    for (int i = language ? 0 : 2; i < 4; ++i) {
        ConfinedPath path = ConfinePath(folders[i], name);
        if (path && lookup.loose(path.hostPath))
            return true;
    }
    return false;
}

bool CFileManager::FindInManifest(const std::string& name, const Lookup& lookup)
{
    // Without a volume callback the opening calls find nothing through the catalogue; only
    // locating goes on.
    if (!m_volumeCallback && lookup.caller != Caller::Locate)
        return false;
    // Every caller asks in the catalogue's form, and the archive member is that same name;
    // only the opening by id takes '/' for a separator.
    const std::string key = CatalogueKey(name, lookup.caller == Caller::OpenById);
    auto found = m_catalogue.find(key);
    if (found == m_catalogue.end() || found->second.volumes.empty())
        return false;
    const CatalogueEntry& entry = found->second;
    std::uint8_t volume = ChooseVolume(entry, lookup.caller);
    // A Locate call can still arrive here with the patch volume, through ChooseVolume's fallback
    // to the first entry. It fails, as an archive member has no path of its own to return.
    if (volume == PatchVolume)
        return lookup.caller != Caller::Locate && TryPatch(key, lookup);
    if (!entry.inArchive) {
        if (volume == HardDiskVolume)
            return TryFolders(m_dataPath, name, lookup);
        // The volume must be made present first, because VolumeRoot builds its path from the
        // recorded drive.
        return MakeVolumePresent(volume, lookup) && TryFolders(VolumeRoot(volume), name, lookup);
    }
    if (volume == HardDiskVolume || lookup.caller == Caller::Locate)
        return false;
    return TryArchives(volume, key, lookup);
}

// Scans from the last entry to the first, so later volumes win if they can be used now. For disc
// volumes 0 and 1 with only the drive of 0 known, 1 is skipped and 0 returned; with neither known,
// the first entry is returned and MakeVolumePresent has to ask for it. The list must not be empty,
// which FindInManifest checks.
std::uint8_t CFileManager::ChooseVolume(const CatalogueEntry& entry, Caller caller) const
{
    for (auto it = entry.volumes.rbegin(); it != entry.volumes.rend(); ++it) {
        std::uint8_t value = *it;
        if (value == HardDiskVolume || (value == PatchVolume && caller != Caller::Locate))
            return value;
        if (value < 3 && m_volumeDrives[value] != UnknownDrive)
            return value;
    }
    return entry.volumes.front();
}

bool CFileManager::MakeVolumePresent(std::uint8_t volume, const Lookup& lookup)
{
    if (lookup.caller == Caller::Locate) {
        // The movie player opens the path itself later: make sure the known volume is
        // in its drive. The callback is asked once; a refusal fails the lookup.
        if (m_volumeDrives[volume] == UnknownDrive || !m_volumeCallback)
            return false;
        return m_volumeCallback(volume, m_volumeContext);
    }
    if (m_volumeDrives[volume] != UnknownDrive)
        return true;
    // The other files are closed before the callback runs, and the record now being opened is
    // kept.
    CloseOtherFiles(lookup.keepId);
    // True means the core found the volume and recorded its drive.
    return m_volumeCallback(volume, m_volumeContext) && m_volumeDrives[volume] != UnknownDrive;
}

// Drive 0 is A, so 3 gives "D:\" followed by the disc folder. Call it only once the drive is
// known.
std::string CFileManager::VolumeRoot(std::uint8_t volume) const
{
    std::string root(1, static_cast<char>('A' + m_volumeDrives[volume]));
    return root + ":\\" + m_discFolder;
}

bool CFileManager::TryPatch(const std::string& member, const Lookup& lookup)
{
    const char* language = GetLanguageFolder();
    if (!language)
        return false;
    // The patch archive is opened on first use and kept for later lookups; after a failed open the
    // next lookup tries again.
    if (!m_patchArchive) {
        ConfinedPath path = ConfinePath(m_dataPath, std::string("LOC\\") + language + "patch.bf");
        if (path)
            m_patchArchive = OpenArchive(path.hostPath);
        if (!m_patchArchive)
            return false;
    }
    return lookup.member(m_patchArchive, member);
}

// A language index outside 0 to 10 fails, whereas a bad quality index falls back to "cmn".
// Language 1 with quality 3 tries loc_UK_hig.bf, loc_UK_cmn.bf, cmn_hig.bf and cmn_cmn.bf, in that
// order.
bool CFileManager::TryArchives(std::uint8_t volume, const std::string& member, const Lookup& lookup)
{
    if (m_languageIndex < 0 || m_languageIndex > 10)
        return false;
    const char* language = LanguageStems[m_languageIndex];
    const char* quality = QualityStems[(m_qualityIndex < 0 || m_qualityIndex > 3) ? 0 : m_qualityIndex];
    const std::string candidates[4] = {
        std::string(language) + "_" + quality + ".bf",
        std::string(language) + "_cmn.bf",
        std::string("cmn_") + quality + ".bf",
        "cmn_cmn.bf",
    };
    for (const std::string& candidate : candidates) {
        auto found = m_archives[volume].find(candidate);
        if (found == m_archives[volume].end())
            continue;
        // Taken by reference so that an archive opened below stays in the table and is reused.
        ArchiveEntry& entry = found->second;
        bool copied = entry.copied == 1;
        // An archive the volume does not list, or one without the member, leads on to the next
        // candidate. A volume that cannot be made present, or an archive that cannot be opened,
        // ends the search instead.
        if (!copied && !MakeVolumePresent(volume, lookup))
            return false;
        if (!entry.archive) {
            // Copied archives are read from the data path and need no disc, which is why they skip
            // MakeVolumePresent above.
            std::string root = copied ? m_dataPath + CopiedVolumeFolders[volume] : VolumeRoot(volume);
            ConfinedPath path = ConfinePath(root, candidate);
            if (path)
                entry.archive = OpenArchive(path.hostPath);
            if (!entry.archive)
                return false;
        }
        if (lookup.member(entry.archive, member))
            return true;
    }
    return false;
}
