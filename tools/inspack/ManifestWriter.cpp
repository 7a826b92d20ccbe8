/*
 * Turns the collected version, archives and files into manifest text, each group in the order it
 * was added. Entries are checked before they are formatted, so names go between the quotes without
 * escaping. Nothing is written to disk here.
 */
#include "inspack/ManifestWriter.h"

namespace {

// The file manager builds its paths in buffers of 260 bytes.
constexpr std::size_t MaxNameLength = 259;

// 259 characters and a terminating zero fill the 260 bytes.
bool IsReadableName(const std::string& name)
{
    return !name.empty() && name.size() <= MaxNameLength && name.find_first_of("\"\r\n") == std::string::npos;
}

bool IsFileVolume(std::uint8_t volume) { return volume <= 2 || volume == 254 || volume == 255; }

// Line("AddFile", "a.tga", 0, true) gives AddFile("a.tga",0,1) and a line end.
std::string Line(const char* command, const std::string& name, unsigned volume, bool flag)
{
    return std::string(command) + "(\"" + name + "\"," + std::to_string(volume) + "," + (flag ? "1" : "0") + ")\n";
}

} // namespace

// On failure the text still holds the lines before the refused entry, so use it only after true.
bool CManifestWriter::Write(std::string& text, std::string& error) const
{
    text = "SetGameVersion(" + std::to_string(m_version.major) + "." + std::to_string(m_version.minor) + "." +
           std::to_string(m_version.patch) + ")\n";
    for (const ManifestArchive& archive : m_archives) {
        if (!IsReadableName(archive.name) || archive.volume > 2) {
            error =
                "archive \"" + archive.name + "\" on volume " + std::to_string(archive.volume) + " cannot be listed";
            return false;
        }
        text += Line("AddBigFile", archive.name, archive.volume, archive.copied);
    }
    for (const ManifestFile& file : m_files) {
        if (!IsReadableName(file.name) || !IsFileVolume(file.volume)) {
            error = "file \"" + file.name + "\" on volume " + std::to_string(file.volume) + " cannot be listed";
            return false;
        }
        text += Line("AddFile", file.name, file.volume, file.inArchive);
    }
    return true;
}
