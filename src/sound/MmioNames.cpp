/*
 * Builds and takes apart the strings that carry a file name together with a four-character
 * procedure code. Both copying functions put the name through the same check first and leave an
 * empty string in the output when it is refused. The reverse function recognises a compound name
 * by its shape alone and asks for no installed procedure.
 */
#include "sound/MmioNames.h"

#include "foundation/DebugLog.h"
#include "platform/winmm/Mmio.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Where the file part of a name starts: after its last separator or drive colon.
std::size_t FilePart(std::string_view name)
{
    std::size_t separator = name.find_last_of("\\/:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsInstalledCode(std::string_view extension)
{
    if (extension.empty() || extension.size() > 4)
        return false;
    // The code is looked up in upper case and padded with blanks, so wav is searched as "WAV ".
    char letters[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < extension.size(); ++i)
        letters[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(extension[i])));
    return mmioInstallIOProcA(mmioFOURCC(letters[0], letters[1], letters[2], letters[3]), nullptr, MMIO_FINDPROC);
}

bool Refused(const char* name, const char* why)
{
    DebugLog("Erreur( MmioNames \\ Route ) : nom de fichier %s refuse (%s) !", name, why);
    return false;
}

// Checks the name and splits it at the dot of its extension (npos without one).
bool Check(std::string_view name, std::size_t& dot)
{
    const std::size_t file = FilePart(name);
    if (name.find('+', file) != std::string_view::npos)
        return false;
    // In dir.x\name the last dot lies before the file part, so the name counts as having no
    // extension.
    dot = name.rfind('.');
    if (dot != std::string_view::npos && dot < file)
        dot = std::string_view::npos;
    return dot == std::string_view::npos || !IsInstalledCode(name.substr(dot + 1));
}

} // namespace

bool RouteToProc(const char* name, const char* code, char* out)
{
    out[0] = '\0';
    std::string_view text(name);
    std::size_t dot = 0;
    if (!Check(text, dot))
        return Refused(name, "procedure");
    std::string_view stem = text.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // dir\name.wav needs 8 + 1 + 4 + 1 + 3 = 17 characters. A length equal to the buffer size is
    // refused, since the terminator needs a byte too.
    const std::size_t length = stem.size() + 1 + 4 + 1 + extension.size();
    if (length >= RoutedNameSize)
        return Refused(name, "longueur");
    std::string routed;
    routed.reserve(length);
    routed.append(stem).append(".").append(code, 4).append("+").append(extension);
    std::memcpy(out, routed.c_str(), routed.size() + 1);
    return true;
}

bool CopyUnrouted(const char* name, char* out)
{
    out[0] = '\0';
    std::string_view text(name);
    std::size_t dot = 0;
    if (!Check(text, dot))
        return Refused(name, "procedure");
    if (text.size() >= RoutedNameSize)
        return Refused(name, "longueur");
    std::memcpy(out, text.data(), text.size() + 1);
    return true;
}

bool UnrouteName(const char* compound, std::string& name)
{
    std::string_view text(compound);
    const std::size_t plus = text.find('+', FilePart(text));
    if (plus == std::string_view::npos || plus < 5 || text[plus - 5] != '.')
        return false;
    // Keeps the dot: in dir\name.CODE+wav the plus is at 13, so the first 9 characters stay and
    // wav follows them.
    name.assign(text.substr(0, plus - 4));
    name.append(text.substr(plus + 1));
    // A name without an extension was routed with an empty one.
    if (plus + 1 == text.size())
        name.pop_back();
    return true;
}
