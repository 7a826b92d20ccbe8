// Making and listing folders through the path mapping: the kernel32 call, the C run time's
// two, the recursive making of a folder tree, and the one rule for a name that must stay a
// single folder.

#include "platform/win32/Confine.h"
#include "platform/win32/Files.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/PathMapping.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Listed(const std::string& pattern)
{
    std::vector<std::string> names;
    _finddata_t data;
    const std::intptr_t listing = _findfirst(pattern.c_str(), &data);
    if (listing == -1)
        return names;
    do
        names.push_back(std::string(data.name) + ((data.attrib & _A_SUBDIR) ? "/" : ""));
    while (_findnext(listing, &data) == 0);
    EXPECT_EQ(_findclose(listing), 0);
    return names;
}

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

TEST(MakeFolder, OneFolderIsMadeOnceBelowAnExistingParent)
{
    TempFolder tree;
    tree.Write("Datas/file.txt", "x");
    const std::string users = tree.Path() + "\\Datas\\..\\Users";
    EXPECT_EQ(_mkdir(users.c_str()), 0);
    EXPECT_TRUE(IsFolder(tree.Path() + "/Users"));
    // Existing, in any capitals, it is not made again.
    EXPECT_EQ(_mkdir((tree.Path() + "\\USERS").c_str()), -1);
    EXPECT_FALSE(CreateDirectoryA((tree.Path() + "\\users\\").c_str(), nullptr));
    // A file of that name, or a missing parent, refuses it too.
    EXPECT_EQ(_mkdir((tree.Path() + "\\Datas\\File.txt").c_str()), -1);
    EXPECT_FALSE(CreateDirectoryA((tree.Path() + "\\Missing\\Below").c_str(), nullptr));
    EXPECT_FALSE(IsFolder(tree.Path() + "/Missing"));

    // Made in another spelling's folder, the new folder is found at once by the mapping.
    EXPECT_TRUE(CreateDirectoryA((tree.Path() + "\\users\\Profile1").c_str(), nullptr));
    EXPECT_EQ(MapPath(tree.Path() + "\\USERS\\profile1"), tree.Path() + "/Users/Profile1");
}

TEST(MakeFolder, ATreeIsMadeWithEveryMissingFolderAboveIt)
{
    TempFolder tree;
    tree.Write("Bin/Game/config.ini", "");
    const std::string users = tree.Path() + "\\Bin\\Game\\..\\..\\Datas\\..\\Users\\";
    EXPECT_TRUE(CreateDirectoryTree(users.c_str()));
    EXPECT_TRUE(IsFolder(tree.Path() + "/Datas"));
    EXPECT_TRUE(IsFolder(tree.Path() + "/Users"));
    // Already there, it is still a success.
    EXPECT_TRUE(CreateDirectoryTree(users.c_str()));
    EXPECT_TRUE(CreateDirectoryTree((tree.Path() + "\\a\\b\\c").c_str()));
    EXPECT_TRUE(IsFolder(tree.Path() + "/a/b/c"));
    // A file in the way leaves it unmade.
    EXPECT_FALSE(CreateDirectoryTree((tree.Path() + "\\Bin\\Game\\config.ini\\x").c_str()));
}

TEST(ListFolder, DotsComeFirstThenTheNamesWithoutRegardToCase)
{
    TempFolder tree;
    tree.Write("Users/profile2/config.ini", "");
    tree.Write("Users/Profile1/config.ini", "");
    tree.Write("Users/notes.txt", "12345");
    const std::string users = tree.Path() + "\\USERS\\";
    EXPECT_EQ(Listed(users + "*"), (std::vector<std::string>{"./", "../", "notes.txt", "Profile1/", "profile2/"}));
    EXPECT_EQ(Listed(users + "PROFILE*"), (std::vector<std::string>{"Profile1/", "profile2/"}));
    EXPECT_EQ(Listed(users + "*.txt"), (std::vector<std::string>{"notes.txt"}));
    EXPECT_TRUE(Listed(users + "none*").empty());
    EXPECT_TRUE(Listed(tree.Path() + "\\Nowhere\\*").empty());

    _finddata_t data;
    const std::intptr_t listing = _findfirst((users + "*.txt").c_str(), &data);
    ASSERT_NE(listing, -1);
    EXPECT_EQ(data.size, 5u);
    EXPECT_EQ(data.attrib, _A_NORMAL);
    EXPECT_EQ(_findnext(listing, &data), -1);
    EXPECT_EQ(_findclose(listing), 0);
    // Closed, it is no listing any more.
    EXPECT_EQ(_findnext(listing, &data), -1);
    EXPECT_EQ(_findclose(listing), -1);
    EXPECT_EQ(_findclose(-1), -1);
}

class FolderName : public testing::Test {
protected:
    void TearDown() override { MbSetCodePage(1252); }
};

TEST_F(FolderName, OnlyOneFolderNameIsAccepted)
{
    struct Case {
        int codePage;
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {1252, "Profile1", true},
        {1252, "", false},
        {1252, ".", false},
        {1252, "..", false},
        {1252, "a/b", false},
        {1252, "a\\b", false},
        {1252, "c:x", false},
        {1252, "a\tb", false},
        {1252, "a\x7F", false},
        {1252,
         "Ren\xE9"
         "e",
         true},
        {1252, "...", true},
        // In code page 932 the backslash after a lead byte is the character's trail byte.
        {932, "\x83\x5C", true},
        {932, "\x83\x5C\\x", false},
        {1252, "\x83\x5C", false},
    };
    for (const Case& c : cases) {
        MbSetCodePage(c.codePage);
        EXPECT_EQ(IsFolderName(c.name), c.accepted) << c.codePage << " " << c.name;
    }
}

TEST_F(FolderName, ADoubleByteNameWithABackslashTrailByteMakesOneFolder)
{
    TempFolder tree;
    MbSetCodePage(932);
    const std::string name = "\x83\x5C\x83\x76";
    ASSERT_EQ(_mkdir((tree.Path() + "\\" + name).c_str()), 0);
    EXPECT_TRUE(IsFolder(tree.Path() + "/" + name));
    EXPECT_EQ(Listed(tree.Path() + "\\*"), (std::vector<std::string>{"./", "../", name + "/"}));
}

} // namespace
