/*
 * Splits and joins path strings by searching for separators and dots, changes case character by
 * character, and cuts strings into tokens. The copying case functions rest on the in-place ones.
 * For tokens the caller drives the loop, passing the position returned with one token to the next
 * call until it is npos.
 */
#include "foundation/Path.h"

#include "foundation/CaseFold.h"

namespace {

constexpr const char* Separators = "/\\";

std::size_t LastSeparator(const std::string& path) { return path.find_last_of(Separators); }

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

} // namespace

std::string GetFileDirectory(const std::string& path)
{
    const std::size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return {};
    // The separator stays, so JoinPath of this and GetFileName gives the original path back.
    return path.substr(0, sep + 1);
}

std::string GetFileName(const std::string& path)
{
    const std::size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return path;
    return path.substr(sep + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const std::size_t sep = LastSeparator(path);
    // A dot before the last separator belongs to a folder: "a.b/c" stays whole, while "a.b/c.d"
    // becomes "a.b/c".
    if (sep != std::string::npos && dot < sep)
        return path;
    return path.substr(0, dot);
}

std::string GetExtension(const std::string& path)
{
    const std::string name = GetFileName(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    return name.substr(dot + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || EndsWithSeparator(folder))
        return folder + name;
    return folder + "/" + name;
}

void ToUpperInPlace(std::string& s)
{
    for (char& c : s)
        c = CaseFold::ToUpper(c);
}

void ToLowerInPlace(std::string& s)
{
    for (char& c : s)
        c = CaseFold::ToLower(c);
}

std::string ToUpper(const std::string& s)
{
    std::string copy = s;
    ToUpperInPlace(copy);
    return copy;
}

std::string ToLower(const std::string& s)
{
    std::string copy = s;
    ToLowerInPlace(copy);
    return copy;
}

Token NextTokenUnchecked(const std::string& s, std::size_t position, const std::string& delimiters)
{
    const std::size_t d = s.find_first_of(delimiters, position);
    // A position equal to the size gives an empty token; beyond it substr throws.
    if (d == std::string::npos)
        return {s.substr(position), std::string::npos};
    // A delimiter in last place ends the walk: in "a,b," the token at 2 is "b" and the next
    // position is npos, not 4.
    const std::size_t next = d + 1 == s.size() ? std::string::npos : d + 1;
    return {s.substr(position, d - position), next};
}

Token NextToken(const std::string& s, std::size_t position, const std::string& delimiters)
{
    // A position past the end (npos included) has no token rather than throwing.
    if (position == std::string::npos || position > s.size())
        return {std::string(), std::string::npos};
    return NextTokenUnchecked(s, position, delimiters);
}
