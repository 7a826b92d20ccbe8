#pragma once

// Files that must never be seen half-written (profiles, saved games): the new contents go to
// a new file in the same folder, which is flushed to the disc, closed and only then renamed
// over the target, and the folder is flushed after the rename, so a failure at any point
// leaves the old file as it was.

#include <cstdio>
#include <functional>
#include <string>

// The new file is this prefix, the target's name, a dot and six characters of mkstemp: a name
// that no pattern of the target's own names ("Save.*") takes in. A crash mid-write leaves it
// behind; its owner removes such files when it next lists the folder.
constexpr const char* ReplacingPrefix = "~";

// Writes the file at hostPath through write, which gets the new file open for binary writing
// and returns false to abandon it. The new file takes the old one's permissions (0644 for a
// new one). False, with the target untouched and no new file left, when anything fails.
bool WriteFileReplacing(const std::string& hostPath, const std::function<bool(std::FILE*)>& write);

// The same, and check, when given, reads the new file complete on the disc by its host path
// before it is renamed into place; its false abandons the file too. error is the system's
// errno of the step that failed on the file itself (making, writing, flushing, renaming it),
// 0 when all went through or write or check gave up on their own.
bool WriteFileReplacing(const std::string& hostPath, const std::function<bool(std::FILE*)>& write, int& error,
                        const std::function<bool(const std::string& newFile)>& check = {});
