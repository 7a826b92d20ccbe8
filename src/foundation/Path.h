#pragma once

#include <cstddef>
#include <string>
#include <utility>

// File-path helpers on plain strings: '/' and '\' are both separators, in any mix.
// None touches the file system.

// The path up to and including its last separator; empty without a separator.
std::string GetFileDirectory(const std::string& path);
// The part after the last separator (the whole path without one).
std::string GetFileName(const std::string& path);
// The path without the extension of its file name; the folder part stays.
std::string RemoveExtension(const std::string& path);
// The text after the last '.' of the file name; empty when there is none.
std::string GetExtension(const std::string& path);
// folder + name, with a '/' between them unless the folder is empty or ends with a separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Case changes through the fixed table of CaseFold, whatever the process locale.
std::string ToUpper(const std::string& s);
std::string ToLower(const std::string& s);
void ToUpperInPlace(std::string& s);
void ToLowerInPlace(std::string& s);

// A token and the position where the next one starts (std::string::npos when none follows).
using Token = std::pair<std::string, std::size_t>;

// The token of s from position up to the next delimiter. A trailing delimiter yields no
// empty last token; two delimiters in a row yield an empty one.
Token NextToken(const std::string& s, std::size_t position, const std::string& delimiters);
// The same, for a position known to be a valid index of s.
Token NextTokenUnchecked(const std::string& s, std::size_t position, const std::string& delimiters);
