/*
 * Turns a name from outside into a path below a given root, or into the reason for refusing it.
 * ConfinePath first has NormaliseDataName check and tidy the name, and only then maps the root and
 * resolves the name below it. IsFolderName is a separate test for a single path component.
 */
#include "platform/win32/Confine.h"

#include "platform/win32/MbCodePage.h"
#include "platform/win32/PathMapping.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

ConfinedPath NormaliseDataName(std::string_view name)
{
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {ConfineResult::ControlCharacter, {}};
    if (!name.empty() && IsSeparator(name[0]))
        return {ConfineResult::Absolute, {}};
    // A colon is refused at any position, not just after a first letter.
    if (name.find(':') != std::string_view::npos)
        return {ConfineResult::DrivePrefix, {}};
    std::string normal;
    std::size_t start = 0;
    // Runs once more when a separator ends the name; that last part is empty and dropped. For
    // example, ".\a\\b\" becomes "a\b".
    while (start <= name.size()) {
        std::size_t end = FindPathSeparator(name, start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        // Refused even where the name would stay below the root, as in "a\..\b".
        if (part == "..")
            return {ConfineResult::ParentComponent, {}};
        if (!part.empty() && part != ".") {
            if (!normal.empty())
                normal += '\\';
            normal += part;
        }
        start = end + 1;
    }
    if (normal.empty())
        return {ConfineResult::Empty, {}};
    return {ConfineResult::Ok, normal};
}

ConfinedPath ConfinePath(std::string_view engineRoot, std::string_view name)
{
    ConfinedPath checked = NormaliseDataName(name);
    if (!checked)
        return checked;
    std::string hostRoot;
    // An empty root skips the mapping, so that an empty result from MapPath can only mean a root
    // that maps nowhere.
    if (!engineRoot.empty()) {
        hostRoot = MapPath(engineRoot);
        if (hostRoot.empty())
            return {ConfineResult::UnknownRoot, {}};
    }
    return {ConfineResult::Ok, ResolveBelow(hostRoot, checked.hostPath)};
}

const char* ConfineResultText(ConfineResult result)
{
    switch (result) {
    case ConfineResult::Ok:
        return "ok";
    case ConfineResult::Empty:
        return "empty name";
    case ConfineResult::Absolute:
        return "absolute name";
    case ConfineResult::DrivePrefix:
        return "drive prefix";
    case ConfineResult::ParentComponent:
        return "parent folder";
    case ConfineResult::ControlCharacter:
        return "control character";
    case ConfineResult::UnknownRoot:
        return "unknown volume";
    }
    return "refused";
}

bool IsFolderName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    const int codePage = MbGetCodePage();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == ':' || c == '/')
            return false;
        // Steps over the second byte of a character before the backslash test sees it. A lead byte
        // at the very end has no partner and is tested like any other.
        if (MbIsLeadByte(codePage, c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '\\')
            return false;
    }
    return true;
}
