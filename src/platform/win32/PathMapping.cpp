#include "platform/win32/PathMapping.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/Volumes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Trail bytes of double-byte characters keep their case: 0x41 to 0x5A there are not letters.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    const int codePage = MbGetCodePage();
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (MbIsLeadByte(codePage, static_cast<unsigned char>(folded[i]))) {
            ++i;
            continue;
        }
        folded[i] = FoldAscii(folded[i]);
    }
    return folded;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// One folder's names by folded spelling. A listing is trusted to say "absent" only when
// the folder has not changed since it was read and was read well after its last change:
// file times are coarse, so a change in the same tick as the reading would go unseen.
struct Listing {
    timespec modified{};
    ino_t inode = 0;
    bool settled = false;
    std::unordered_map<std::string, std::string> names;
};

class ListingCache {
public:
    // Returns the existing spelling of name in folder, or "" when there is none.
    std::string Find(const std::string& folder, std::string_view name)
    {
        std::lock_guard lock(m_mutex);
        struct stat info;
        if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        Listing* listing = Current(folder, info);
        std::string key = Folded(name);
        auto found = listing->names.find(key);
        if (found != listing->names.end() && Exists(Join(folder, found->second)))
            return found->second;
        if (listing->settled && found == listing->names.end())
            return {};
        listing = Reread(folder, info);
        found = listing->names.find(key);
        return found == listing->names.end() ? std::string() : found->second;
    }

    void Forget(const std::string& folder)
    {
        std::lock_guard lock(m_mutex);
        m_listings.erase(folder);
    }

    static std::string Join(const std::string& folder, const std::string& name)
    {
        if (folder.empty())
            return name;
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    }

private:
    Listing* Current(const std::string& folder, const struct stat& info)
    {
        auto found = m_listings.find(folder);
        if (found == m_listings.end() || found->second.inode != info.st_ino ||
            found->second.modified.tv_sec != info.st_mtim.tv_sec ||
            found->second.modified.tv_nsec != info.st_mtim.tv_nsec)
            return Reread(folder, info);
        return &found->second;
    }

    Listing* Reread(const std::string& folder, const struct stat& info)
    {
        Listing& listing = m_listings[folder];
        listing = Listing{};
        listing.modified = info.st_mtim;
        listing.inode = info.st_ino;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        listing.settled = now.tv_sec > info.st_mtim.tv_sec + 1;
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return &listing;
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Two spellings of one name: keep the first, as a case-blind system has one.
            listing.names.emplace(Folded(name), name);
        }
        ::closedir(dir);
        return &listing;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

ListingCache& Cache()
{
    static ListingCache cache;
    return cache;
}

std::vector<std::string_view> SplitComponents(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = FindPathSeparator(path, start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Appends each component to base, matching it without regard to case while the folders
// exist; from the first missing one on, the rest is kept as written.
std::string ResolveComponents(std::string base, const std::vector<std::string_view>& parts)
{
    bool existing = true;
    for (std::string_view part : parts) {
        std::string name(part);
        if (existing && name != "." && name != "..") {
            std::string exact = ListingCache::Join(base, name);
            if (!Exists(exact)) {
                std::string spelled = Cache().Find(base, name);
                if (spelled.empty())
                    existing = false;
                else
                    name = spelled;
            }
        }
        base = ListingCache::Join(base, name);
    }
    return base;
}

} // namespace

std::size_t FindPathSeparator(std::string_view path, std::size_t from)
{
    const int codePage = MbGetCodePage();
    for (std::size_t i = from; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/')
            return i;
        if (MbIsLeadByte(codePage, static_cast<unsigned char>(path[i])))
            ++i;
    }
    return std::string_view::npos;
}

namespace {

// The host folder an engine path starts from, and its components; false for a drive letter
// that no volume folder serves.
bool SplitEnginePath(std::string_view enginePath, std::string& base, std::vector<std::string_view>& parts)
{
    if (enginePath.size() >= 2 && enginePath[1] == ':') {
        base = VolumeFolderRoot(enginePath[0]);
        if (base.empty())
            return false;
        enginePath.remove_prefix(2);
    } else if (!enginePath.empty() && (enginePath[0] == '\\' || enginePath[0] == '/')) {
        base.assign(1, '/');
    }
    parts = SplitComponents(enginePath);
    return true;
}

std::string Joined(std::string base, const std::vector<std::string_view>& parts)
{
    if (parts.empty())
        return base.empty() ? std::string(".") : base;
    for (std::string_view part : parts)
        base = ListingCache::Join(base, std::string(part));
    return base;
}

} // namespace

std::string MapPath(std::string_view enginePath)
{
    std::string base;
    std::vector<std::string_view> parts;
    if (!SplitEnginePath(enginePath, base, parts))
        return {};
    std::string fast = Joined(base, parts);
    if (parts.empty() || Exists(fast))
        return fast;
    return ResolveComponents(base, parts);
}

std::string MapPathAsWritten(std::string_view enginePath)
{
    std::string base;
    std::vector<std::string_view> parts;
    if (!SplitEnginePath(enginePath, base, parts))
        return {};
    return Joined(base, parts);
}

std::string ResolveBelow(const std::string& hostRoot, std::string_view relativeName)
{
    return ResolveComponents(hostRoot, SplitComponents(relativeName));
}

void NotePathChanged(const std::string& hostPath)
{
    std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) {
        Cache().Forget("");
        return;
    }
    Cache().Forget(slash == 0 ? "/" : hostPath.substr(0, slash));
}
