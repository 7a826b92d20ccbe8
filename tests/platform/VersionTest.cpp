/*
 * Checks the Windows version query and the version-resource calls, whose one resource belongs to
 * dsound.dll with a text that SetDirectSoundFileVersion chooses. The reader walks the usual chain
 * of size, block, translation pair and the string under that pair, and turns a failed step into a
 * marker the table can compare. The chosen text outlives a single call, so the table sets it
 * before each read and the default is put back afterwards.
 */
#include "platform/win32/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TEST(VersionTest, AnswersTheNtFamilyForAFullRecord)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // Five 4-byte fields and a 128-character string: 20 + 128 = 148 bytes.
    ASSERT_EQ(sizeof info, 148u);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 5u);

    OSVERSIONINFOA small{};
    small.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&small));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

namespace {

// Reads "dsound.dll"'s FileVersion as a caller of the version functions does.
std::string ReadFileVersion(const char* file)
{
    // Nonzero at first, so the check below proves that the call cleared it.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(file, &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0)
        return "<none>";
    std::vector<BYTE> block(size);
    EXPECT_FALSE(GetFileVersionInfoA(file, 0, size - 1, block.data())) << "a block too small";
    if (!GetFileVersionInfoA(file, 0, size, block.data()))
        return "<unreadable>";
    LPVOID translation = nullptr;
    UINT length = 0;
    // Four bytes are exactly one pair: a 2-byte language, then a 2-byte code page.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || length != 4)
        return "<no translation>";
    WORD language = 0;
    WORD codePage = 0;
    std::memcpy(&language, translation, 2);
    std::memcpy(&codePage, static_cast<BYTE*>(translation) + 2, 2);
    char name[64];
    // Zero-padded to four hex digits each: a language of 0x409 becomes 0409.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%4.4x%4.4x\\FileVersion", language, codePage);
    LPVOID text = nullptr;
    if (!VerQueryValueA(block.data(), name, &text, &length))
        return "<no text>";
    EXPECT_EQ(length, std::strlen(static_cast<const char*>(text)) + 1);
    return static_cast<const char*>(text);
}

TEST(VersionTest, OnlyDirectSoundHasAVersionResource)
{
    struct Case {
        const char* file;
        const char* version;
        std::string read;
    };
    const Case cases[] = {
        {"dsound.dll", DirectSoundFileVersion, "5.4.0.1"},
        {"C:\\WINDOWS\\system32\\DSOUND.DLL", DirectSoundFileVersion, "5.4.0.1"},
        {"ddraw.dll", DirectSoundFileVersion, "<none>"},
        {"dsound.dll", "4", "4"},
        {"dsound.dll", nullptr, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetDirectSoundFileVersion(c.version);
        EXPECT_EQ(ReadFileVersion(c.file), c.read);
    }
    SetDirectSoundFileVersion(DirectSoundFileVersion);

    std::vector<BYTE> block(GetFileVersionInfoSizeA("dsound.dll", nullptr));
    ASSERT_TRUE(GetFileVersionInfoA("dsound.dll", 0, static_cast<DWORD>(block.size()), block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    // The text sits under the pair the block itself names, so a fixed 040904e4 finds nothing.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\FileVersion", &value, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\", &value, &length));
    EXPECT_FALSE(GetFileVersionInfoSizeA(nullptr, nullptr));
}

} // namespace
