#include "platform/win32/Files.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathMapping.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Search {
    std::vector<std::string> names;
    std::vector<bool> folders;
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
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void Fill(const Search& search, std::size_t index, LPWIN32_FIND_DATAA data)
{
    *data = WIN32_FIND_DATAA{};
    data->dwFileAttributes = search.folders[index] ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    std::memcpy(data->cFileName, search.names[index].c_str(), search.names[index].size() + 1);
}

bool IsFile(const std::string& hostPath)
{
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    const std::string_view whole(pattern);
    std::size_t cut = std::string_view::npos;
    for (std::size_t at = FindPathSeparator(whole); at != std::string_view::npos; at = FindPathSeparator(whole, at + 1))
        cut = at;
    const std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : whole.substr(0, cut + 1);
    const std::string_view namePattern = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
    const std::string hostFolder = MapPath(folder);
    DIR* listing = hostFolder.empty() ? nullptr : ::opendir(hostFolder.c_str());
    if (!listing)
        return INVALID_HANDLE_VALUE;
    auto* search = new Search;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || name.size() >= MAX_PATH || !Matches(namePattern, name))
            continue;
        struct stat info;
        const std::string full = hostFolder + "/" + std::string(name);
        search->names.emplace_back(name);
        search->folders.push_back(::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    }
    ::closedir(listing);
    if (search->names.empty()) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    Fill(*search, 0, data);
    search->next = 1;
    return search;
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    if (!handle || handle == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    auto* search = static_cast<Search*>(handle);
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
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && ::lstat(to.c_str(), &info) == 0)
        return FALSE;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return FALSE;
    NotePathChanged(from);
    NotePathChanged(to);
    return TRUE;
}
