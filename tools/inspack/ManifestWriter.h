#pragma once

// The text of the manifest "INS\\Install.ins" that the file manager reads outside developer
// mode: the game version, then one line for each archive of a volume, then one for each data
// file with the volume it lies on.

#include <cstdint>
#include <string>
#include <vector>

struct ManifestVersion {
    int major = 1;
    int minor = 0;
    int patch = 0;
};

struct ManifestArchive {
    std::string name;
    // The volume index 0 to 2.
    std::uint8_t volume = 0;
    // The archive was copied to that volume's folder on the hard disk.
    bool copied = true;
};

struct ManifestFile {
    std::string name;
    // A volume index 0 to 2, 254 for the patch archive or 255 for the data folder.
    std::uint8_t volume = 0;
    bool inArchive = true;
};

class CManifestWriter {
public:
    void SetVersion(const ManifestVersion& version) { m_version = version; }
    void AddArchive(const ManifestArchive& archive) { m_archives.push_back(archive); }
    void AddFile(const ManifestFile& file) { m_files.push_back(file); }

    // The manifest's lines; false, with what is wrong in error, for a name the file manager
    // could not read back (empty, a double quote or a line end in it, or too long) or a
    // volume it does not know.
    bool Write(std::string& text, std::string& error) const;

private:
    ManifestVersion m_version;
    std::vector<ManifestArchive> m_archives;
    std::vector<ManifestFile> m_files;
};
