// Whole-file calls of the files layer: searching a folder, deleting, renaming, the
// new-file-and-rename writer, and double-byte names in paths.

#include "platform/win32/Confine.h"
#include "platform/win32/Files.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ReplaceFile.h"
#include "platform/win32/Time.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Collects the matches of one search, with "/" after a folder's name, and returns an empty list
// when the search cannot start. The names are sorted by byte value, so the expected lists do not
// depend on the folder's own order, and capitals come before small letters: "Save.tmp" precedes
// "save.012".
std::vector<std::string> Found(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(std::string(data.cFileName) + (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "/" : ""));
    while (FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FindFiles, MatchesOneFolderWithoutRegardToCase)
{
    TempFolder tree;
    for (const char* name : {"Save.000", "save.012", "Save000.tmp", "Save.tmp", "Other.txt", "Sub/Save.001"})
        tree.Write(std::string("Users/Player/") + name, "x");
    // Spelled in other capitals than the folders on disk, so each search also goes through the
    // case-blind path lookup.
    const std::string folder = tree.Path() + "\\users\\PLAYER\\";
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The dot is matched literally, so "Save.*" leaves out "Save000.tmp". Each "?" stands for one
    // character here: "Save.0?" finds nothing because "Save.000" has two characters after the "0".
    // "*" names the folder "Sub/" but not the file inside it, and lists no dot entries.
    const Case cases[] = {
        {"Save.*", {"Save.000", "Save.tmp", "save.012"}},
        {"SAVE.???", {"Save.000", "Save.tmp", "save.012"}},
        {"Save???.tmp", {"Save000.tmp"}},
        {"*", {"Other.txt", "Save.000", "Save.tmp", "Save000.tmp", "Sub/", "save.012"}},
        {"*.txt", {"Other.txt"}},
        {"Save.0?", {}},
        {"Missing*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(folder + c.pattern), c.names) << c.pattern;
    EXPECT_TRUE(Found(tree.Path() + "\\Nowhere\\*").empty());
    WIN32_FIND_DATAA data;
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(DeleteAndMove, WorkOnFilesOnly)
{
    TempFolder tree;
    tree.Write("A/one.bin", "1");
    tree.Write("A/two.bin", "2");
    const std::string a = tree.Path() + "\\a\\";
    // Without the replace flag an existing target refuses the move; the next call passes the flag,
    // and the content "1" shows that the source took the target's place.
    EXPECT_FALSE(MoveFileExA((a + "ONE.bin").c_str(), (a + "two.bin").c_str(), 0));
    EXPECT_TRUE(MoveFileExA((a + "ONE.bin").c_str(), (a + "two.bin").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(tree.Read("A/two.bin"), "1");
    EXPECT_FALSE(std::filesystem::exists(tree.Path() + "/A/one.bin"));
    EXPECT_TRUE(MoveFileExA((a + "two.bin").c_str(), (a + "three.bin").c_str(), 0));
    EXPECT_EQ(tree.Read("A/three.bin"), "1");
    EXPECT_FALSE(MoveFileExA((a + "missing").c_str(), (a + "four.bin").c_str(), 0));

    // The path names the folder itself, which must survive, as the last check confirms.
    EXPECT_FALSE(DeleteFileA(a.c_str()));
    EXPECT_TRUE(DeleteFileA((a + "THREE.BIN").c_str()));
    EXPECT_FALSE(DeleteFileA((a + "three.bin").c_str()));
    EXPECT_TRUE(std::filesystem::exists(tree.Path() + "/A"));
}

TEST(ReplaceFile, TheTargetChangesOnlyWhenTheWriteSucceeds)
{
    TempFolder tree;
    const std::string path = tree.Write("Save.001", "old");
    // Narrower than the permissions a new file usually gets, so the check further down can tell
    // carried-over permissions from default ones.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The text is written and the callback then reports failure, so "old" must survive even though
    // output was already produced.
    EXPECT_FALSE(WriteFileReplacing(path, [](std::FILE* file) { return std::fputs("half", file) >= 0 && false; }));
    EXPECT_EQ(tree.Read("Save.001"), "old");
    EXPECT_TRUE(WriteFileReplacing(path, [](std::FILE* file) { return std::fputs("new", file) >= 0; }));
    EXPECT_EQ(tree.Read("Save.001"), "new");
    // The old file's permissions carry over, and no work file stays behind.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Path()), {}), 1);
    // A folder that does not exist takes nothing.
    EXPECT_FALSE(WriteFileReplacing(tree.Path() + "/Missing/Save.001", [](std::FILE*) { return true; }));
}

TEST(LocalTime, IsTheHostsCalendarTime)
{
    SYSTEMTIME time;
    const std::time_t before = std::time(nullptr);
    GetLocalTime(&time);
    std::tm local{};
    ::localtime_r(&before, &local);
    // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    EXPECT_EQ(time.wYear, local.tm_year + 1900);
    EXPECT_EQ(time.wMonth, local.tm_mon + 1);
    // Day and hour are only held to their bounds, as the two clock readings are taken at different
    // moments.
    EXPECT_GE(time.wDay, 1);
    EXPECT_LE(time.wHour, 23);
    EXPECT_LT(time.wMilliseconds, 1000);
}

TEST(KeyboardLayout, AnswersTheLanguageSetForIt)
{
    // The language is the low 16 bits of the layout handle, so the handle is turned into an
    // integer and masked.
    auto language = [] { return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF); };
    EXPECT_EQ(language(), 0x040C);
    SetKeyboardLayoutLanguage(0x0411);
    EXPECT_EQ(language(), 0x0411);
    // The language stays set after the test, so the value expected at the start is put back.
    SetKeyboardLayoutLanguage(0x040C);
}

// In code page 932 "\x83\x5C" is one character whose trail byte is a backslash.
class DoubleBytePaths : public testing::Test {
protected:
    // The code page outlives a test, and TearDown runs even when a fatal assertion ends the body
    // early.
    void TearDown() override { MbSetCodePage(1252); }
};

TEST_F(DoubleBytePaths, ATrailByteIsNeverASeparator)
{
    TempFolder tree;
    // Two characters in code page 932, the bytes 83 5C and 83 76; read as single bytes, the 5C at
    // index 1 is a backslash.
    const std::string name = "\x83\x5C\x83\x76";
    tree.Write("Users/" + name + "/Save.001", "x");
    MbSetCodePage(932);
    EXPECT_EQ(FindPathSeparator(name), std::string::npos);
    // The other parts take the spelling found on disk, while the double-byte name passes through
    // whole. Splitting at its 5C would look for a folder named by the lone byte 83.
    EXPECT_EQ(MapPath(tree.Path() + "\\users\\" + name + "\\save.001"), tree.Path() + "/Users/" + name + "/Save.001");
    EXPECT_EQ(Found(tree.Path() + "\\Users\\" + name + "\\Save.*"), std::vector<std::string>{"Save.001"});
    const ConfinedPath checked = NormaliseDataName("Txt/" + name + "/a.txt");
    ASSERT_TRUE(checked);
    // Forward slashes become backslashes, and the trail byte is left as part of the name.
    EXPECT_EQ(checked.hostPath, "Txt\\" + name + "\\a.txt");

    MbSetCodePage(1252);
    // The same bytes under a single-byte code page: 5C is now a real separator, at index 1.
    EXPECT_EQ(FindPathSeparator(name), 1u);
}

} // namespace
