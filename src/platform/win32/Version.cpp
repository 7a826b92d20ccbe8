/*
 * Answers the system version query and serves a version resource for one file name. The version
 * text sits in one shared optional; VersionTextOf picks it by file name, MakeBlock packs it, and
 * VerQueryValueA later reads the caller's copy of that block. Callers ask for the size, fetch the
 * block into a buffer of that size, then query it.
 */
#include "platform/win32/Version.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "platform/win32/AsciiCase.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // A larger size field passes too, and only the fields of this record are written.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
        return FALSE;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

// ---- version resources ----

const char* const DirectSoundFileVersion = "5.4.0.1";

namespace {

constexpr WORD UsEnglish = 0x0409;
constexpr WORD UnicodeCodePage = 0x04B0;
// Bytes before the version text: the block's size, then the language and code page.
constexpr std::size_t TextOffset = 8;

std::optional<std::string>& DirectSoundVersionText()
{
    // An empty optional means that the file has no version resource, which differs from an empty
    // text.
    static std::optional<std::string> text{DirectSoundFileVersion};
    return text;
}

// The version text of a file, when it has a version resource.
std::optional<std::string> VersionTextOf(LPCSTR file)
{
    if (!file)
        return std::nullopt;
    std::string_view name(file);
    // Either kind of slash ends the folder part, so "C:\game\DSOUND.DLL" is compared as
    // "DSOUND.DLL" and matches.
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (!EqualsNoCase(name, "dsound.dll"))
        return std::nullopt;
    return DirectSoundVersionText();
}

std::vector<std::uint8_t> MakeBlock(const std::string& text)
{
    std::vector<std::uint8_t> block;
    ByteWriter writer(block);
    writer.U32(0);
    writer.U16(UsEnglish);
    writer.U16(UnicodeCodePage);
    writer.Text(text);
    writer.U8(0);
    writer.PatchU32(0, static_cast<std::uint32_t>(block.size()));
    return block;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR file, DWORD* handle)
{
    if (handle)
        *handle = 0;
    auto text = VersionTextOf(file);
    return text ? static_cast<DWORD>(MakeBlock(*text).size()) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data)
{
    (void)handle;
    auto text = VersionTextOf(file);
    if (!text || !data)
        return FALSE;
    std::vector<std::uint8_t> block = MakeBlock(*text);
    // The text may have been replaced since the size was asked for, so the block is built and
    // measured again.
    if (size < block.size())
        return FALSE;
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length)
{
    if (!block || !subBlock || !value || !length)
        return FALSE;
    ByteReader header(block, TextOffset);
    std::uint32_t size = header.U32();
    WORD language = header.U16();
    WORD codePage = header.U16();
    // A size of 8 or less leaves no room for a text, and size - TextOffset below would be zero or
    // wrap.
    if (header.Failed() || size <= TextOffset)
        return FALSE;
    auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));
    if (EqualsNoCase(subBlock, "\\VarFileInfo\\Translation")) {
        *value = bytes + 4;
        *length = 4;
        return TRUE;
    }
    char name[64];
    // The name is built from the block's own header, here "\StringFileInfo\040904b0\FileVersion";
    // the comparison ignores case, so 04B0 matches as well.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\FileVersion", language, codePage);
    if (!EqualsNoCase(subBlock, name))
        return FALSE;
    *value = bytes + TextOffset;
    *length = static_cast<UINT>(size - TextOffset);
    return TRUE;
}

void SetDirectSoundFileVersion(LPCSTR version)
{
    if (version)
        DirectSoundVersionText() = std::string(version);
    else
        DirectSoundVersionText().reset();
}
