/*
 * Provides the Windows and C run-time calls for finding, deleting, moving and creating files on
 * top of POSIX ones. Engine paths go through MapPath before the host sees them, and each
 * successful change is reported with NotePathChanged. Both families of find calls use List, which
 * reads and sorts the whole folder at the first call, so the later ones only step through a stored
 * result. They differ in the handle: one is the Search itself, the other a number looked up in a
 * map.
 */
#include "platform/win32/Files.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathMapping.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Search {
    std::vector<std::string> names;
    std::vector<bool> folders;
    std::vector<std::uint32_t> sizes;
    // The index of the entry the next call hands out; the first call has already given entry 0.
    std::size_t next = 0;
};

// '*' any run, '?' one character; the classic walk with one back-up point for the last '*'.
bool Matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last '*' takes one character more and matching restarts after it.
            // With "a*b" and "abcb" the 'b' at index 1 is tried first, then the '*' grows until
            // the 'b' at index 3 ends the name.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, and only stars can still match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void Fill(const Search& search, std::size_t index, LPWIN32_FIND_DATAA data)
{
    *data = WIN32_FIND_DATAA{};
    data->dwFileAttributes = search.folders[index] ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // The extra byte is the terminator. List drops names of MAX_PATH bytes or more, so both
    // together take at most MAX_PATH bytes.
    std::memcpy(data->cFileName, search.names[index].c_str(), search.names[index].size() + 1);
}

bool IsFile(const std::string& hostPath)
{
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The names of the pattern's folder that match its last component, in an order of their own
// (the names without regard to case, "." and ".." first when they are kept); null when the
// folder cannot be read or nothing matches.
std::unique_ptr<Search> List(std::string_view pattern, bool keepDots)
{
    std::size_t cut = std::string_view::npos;
    // Walks forward to the last separator. "save\*.dat" splits into the folder "save\" and the
    // name pattern "*.dat"; a pattern without a separator searches the current folder.
    for (std::size_t at = FindPathSeparator(pattern); at != std::string_view::npos;
         at = FindPathSeparator(pattern, at + 1))
        cut = at;
    const std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : pattern.substr(0, cut + 1);
    const std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    const std::string hostFolder = MapPath(folder);
    DIR* listing = hostFolder.empty() ? nullptr : ::opendir(hostFolder.c_str());
    if (!listing)
        return nullptr;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        const bool dots = name == "." || name == "..";
        if ((dots && !keepDots) || name.size() >= MAX_PATH || !Matches(namePattern, name))
            continue;
        names.emplace_back(name);
    }
    ::closedir(listing);
    // Callers rely on this: a Search they receive has at least one name, so they fill in entry 0
    // without a check.
    if (names.empty())
        return nullptr;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool aDots = a == "." || a == "..";
        const bool bDots = b == "." || b == "..";
        // Needed as a rule of its own, since characters such as '!' sort before '.' and would
        // otherwise put a name ahead of the dots.
        if (aDots != bDots)
            return aDots;
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
    });
    auto search = std::make_unique<Search>();
    for (const std::string& name : names) {
        struct stat info;
        const std::string full = hostFolder + "/" + name;
        // An entry that cannot be examined, such as a link to nothing, stays in the list as a
        // plain file of size 0.
        const bool known = ::stat(full.c_str(), &info) == 0;
        search->folders.push_back(known && S_ISDIR(info.st_mode));
        search->sizes.push_back(known && S_ISREG(info.st_mode) ? static_cast<std::uint32_t>(info.st_size) : 0);
    }
    search->names = std::move(names);
    return search;
}

// The host folder of an engine path without its trailing separators; empty when it maps nowhere.
std::string HostFolder(LPCSTR pathName)
{
    std::string hostPath = MapPath(pathName);
    // Stops at one character so that the root "/" is not reduced to an empty path.
    while (hostPath.size() > 1 && hostPath.back() == '/')
        hostPath.pop_back();
    return hostPath;
}

bool MakeFolder(const std::string& hostPath)
{
    // An existing folder makes mkdir fail, so this returns false for it as well.
    if (hostPath.empty() || ::mkdir(hostPath.c_str(), 0777) != 0)
        return false;
    NotePathChanged(hostPath);
    return true;
}

bool IsFolder(const std::string& hostPath)
{
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FillFound(const Search& search, std::size_t index, _finddata_t* data)
{
    *data = _finddata_t{};
    data->attrib = search.folders[index] ? _A_SUBDIR : _A_NORMAL;
    data->size = search.sizes[index];
    std::memcpy(data->name, search.names[index].c_str(), search.names[index].size() + 1);
}

// The listings of _findfirst by their handle, which is a number: the handle type of the
// run time is not a pointer.
std::map<std::intptr_t, std::unique_ptr<Search>>& Listings()
{
    static std::map<std::intptr_t, std::unique_ptr<Search>> listings;
    return listings;
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    std::unique_ptr<Search> search = List(pattern, false);
    if (!search)
        return INVALID_HANDLE_VALUE;
    Fill(*search, 0, data);
    search->next = 1;
    // The handle now owns the Search, and FindClose must delete it.
    return search.release();
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    if (!handle || handle == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    auto* search = static_cast<Search*>(handle);
    // The end of the list leaves the handle open; it still has to be closed.
    if (search->next >= search->names.size())
        return FALSE;
    Fill(*search, search->next++, data);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<Search*>(handle);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    if (!fileName)
        return FALSE;
    const std::string hostPath = MapPath(fileName);
    // remove would also delete an empty folder on POSIX, so anything but a file is turned away
    // first.
    if (hostPath.empty() || !IsFile(hostPath) || std::remove(hostPath.c_str()) != 0)
        return FALSE;
    NotePathChanged(hostPath);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    if (!existingFileName || !newFileName)
        return FALSE;
    const std::string from = MapPath(existingFileName);
    const std::string to = MapPath(newFileName);
    if (from.empty() || to.empty() || !IsFile(from))
        return FALSE;
    struct stat info;
    // rename silently replaces an existing file, so the check has to come before it. lstat is used
    // so that a link pointing nowhere still counts as existing.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && ::lstat(to.c_str(), &info) == 0)
        return FALSE;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return FALSE;
    // Both names are reported, as one has vanished and the other has appeared.
    NotePathChanged(from);
    NotePathChanged(to);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPVOID securityAttributes)
{
    (void)securityAttributes;
    return pathName && MakeFolder(HostFolder(pathName)) ? TRUE : FALSE;
}

BOOL CreateDirectoryTree(LPCSTR pathName)
{
    if (!pathName)
        return FALSE;
    const std::string hostPath = HostFolder(pathName);
    if (hostPath.empty())
        return FALSE;
    // Starts at 1 to pass over a leading '/'. For "/a/b/c" it makes "/a" and "/a/b" where they are
    // absent, and the last folder is made after the loop.
    for (std::size_t at = hostPath.find('/', 1); at != std::string::npos; at = hostPath.find('/', at + 1)) {
        const std::string above = hostPath.substr(0, at);
        if (!IsFolder(above))
            MakeFolder(above);
    }
    if (!IsFolder(hostPath))
        MakeFolder(hostPath);
    // Judged by what exists at the end, so a tree that was already there counts as success, unlike
    // in CreateDirectoryA.
    return IsFolder(hostPath) ? TRUE : FALSE;
}

int _mkdir(const char* dirName) { return CreateDirectoryA(dirName, nullptr) ? 0 : -1; }

std::intptr_t _findfirst(const char* pattern, _finddata_t* data)
{
    if (!pattern || !data)
        return -1;
    std::unique_ptr<Search> search = List(pattern, true);
    if (!search)
        return -1;
    FillFound(*search, 0, data);
    search->next = 1;
    static std::intptr_t lastHandle = 0;
    // Handles count up from 1 and are not used again after closing, so a stale one finds no
    // listing and none equals the failure value -1.
    const std::intptr_t handle = ++lastHandle;
    Listings().emplace(handle, std::move(search));
    return handle;
}

int _findnext(std::intptr_t handle, _finddata_t* data)
{
    const auto found = Listings().find(handle);
    // Unlike FindNextFileA, this can recognise an unknown or closed handle, because the number is
    // looked up and not used as a pointer.
    if (found == Listings().end() || !data)
        return -1;
    Search& search = *found->second;
    if (search.next >= search.names.size())
        return -1;
    FillFound(search, search.next++, data);
    return 0;
}

// Erasing the entry also frees its Search; closing the same handle twice gives -1 the second time.
int _findclose(std::intptr_t handle) { return Listings().erase(handle) == 1 ? 0 : -1; }
