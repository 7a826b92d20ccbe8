#pragma once

#include <string>
#include <string_view>

// The one gate for names that come from data, scripts or saves: such a name may only
// reach below the root it is looked up in. Every caller that opens such a name goes
// through ConfinePath.

enum class ConfineResult {
    Ok,
    Empty,            // nothing left once "." parts are dropped
    Absolute,         // begins with a separator
    DrivePrefix,      // "X:" anywhere a drive or stream name could hide
    ParentComponent,  // a ".." part
    ControlCharacter, // NUL or another control character
    UnknownRoot,      // the root names a drive letter that no volume folder serves
};

struct ConfinedPath {
    ConfineResult result = ConfineResult::Empty;
    std::string hostPath; // set when result is Ok
    explicit operator bool() const { return result == ConfineResult::Ok; }
};

// Checks name (engine form, '\' or '/' separators) and, when it passes, resolves it
// without regard to case below engineRoot (an engine path such as the data folder or
// "D:\datas\"; "" is the working folder). The root itself is trusted.
ConfinedPath ConfinePath(std::string_view engineRoot, std::string_view name);

// Returns the checked name in engine form ('\' separators, "." parts dropped), or the
// refusal. The result's hostPath holds the normalised name.
ConfinedPath NormaliseDataName(std::string_view name);

// A short English description of a refusal, for log lines.
const char* ConfineResultText(ConfineResult result);

// True when name is one folder name that stays where it is put: not empty, "." or "..", and
// no separator, drive colon or control character. In a double-byte code page (MbCodePage.h)
// the byte after a lead byte belongs to its character, so a 0x5C there is no separator.
bool IsFolderName(std::string_view name);
