#pragma once

#include <string>
#include <string_view>

// Engine paths use '\' and were written for a file system that ignores case. These map
// them onto the host: separators become '/', a drive prefix "X:" becomes the root of the
// volume folder given for that letter (Volumes.h), and every component is matched without
// regard to case against what exists. Components that do not exist are kept as written,
// so the result also names files about to be created.

// Returns the host path for an engine path; empty when it names a drive letter that no
// volume folder serves. Parent components ("..") are kept: this is for the engine's own
// paths (the executable folder, the data path), never for names read from data.
std::string MapPath(std::string_view enginePath);

// The host path of an engine path with its components as written, matched against nothing:
// MapPath's answer whenever a file or folder lies there, found without asking the system.
// Empty where MapPath's is.
std::string MapPathAsWritten(std::string_view enginePath);

// Returns the host path of a relative name resolved below hostRoot (an existing or not
// host folder, "" for the working folder). The name must already be checked (Confine.h).
std::string ResolveBelow(const std::string& hostRoot, std::string_view relativeName);

// The offset of the first separator ('\\' or '/') at or after from, npos when there is none.
// In a double-byte code page (MbCodePage.h) the byte after a lead byte belongs to its
// character, so a 0x5C there is not a separator.
std::size_t FindPathSeparator(std::string_view path, std::size_t from = 0);

// Tells the listing cache that a file or folder was created or removed at hostPath, so
// the next look-up in its folder sees it at once.
void NotePathChanged(const std::string& hostPath);
