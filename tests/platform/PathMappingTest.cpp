#include "platform/win32/Confine.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/Volumes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PathMapping, ResolvesEachComponentWithoutRegardToCase)
{
    TempFolder tree;
    std::string file = tree.Write("Datas/LOC/FR/Med/Intro.TXT", "x");
    struct Case {
        std::string engine;
        std::string expected;
    };
    const Case cases[] = {
        {tree.Path() + "\\datas\\loc\\fr\\MED\\intro.txt", file},
        {tree.Path() + "/DATAS\\Loc/fr\\med\\INTRO.txt", file},
        {tree.Path() + "\\Datas\\LOC\\FR\\Med\\Intro.TXT", file},
        // A missing part keeps its spelling, and so does everything after it.
        {tree.Path() + "\\datas\\loc\\XX\\Med\\a.txt", tree.Path() + "/Datas/LOC/XX/Med/a.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPath(c.engine), c.expected) << c.engine;
}

TEST(PathMapping, SeesFilesCreatedAfterAFolderWasListed)
{
    TempFolder tree;
    tree.Write("Data/First.bin", "1");
    EXPECT_EQ(MapPath(tree.Path() + "\\data\\first.bin"), tree.Path() + "/Data/First.bin");
    // Same folder, same second: the listing must not hide the newcomer.
    std::string second = tree.Write("Data/Second.BIN", "2");
    EXPECT_EQ(MapPath(tree.Path() + "\\data\\second.bin"), second);
    std::FILE* created = OpenHostFile(tree.Path() + "/Data/Third.bin", "wb");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    EXPECT_EQ(MapPath(tree.Path() + "\\DATA\\THIRD.BIN"), tree.Path() + "/Data/Third.bin");
}

TEST(PathMapping, DriveLettersNameVolumeFolders)
{
    TempFolder volume;
    std::string file = volume.Write("Datas/Cine.qmv", "m");
    EXPECT_EQ(MapPath("E:\\datas\\cine.qmv"), "");
    SetVolumeFolders({{'e', volume.Path(), "FENDRAL_2"}});
    EXPECT_EQ(MapPath("E:\\datas\\cine.qmv"), file);
    EXPECT_EQ(MapPath("e:\\DATAS\\CINE.QMV"), file);

    char label[16] = {};
    DWORD serial = 1;
    EXPECT_TRUE(GetVolumeInformationA("E:\\", label, sizeof label, &serial, nullptr, nullptr,
                                      nullptr, 0));
    EXPECT_STREQ(label, "FENDRAL_2");
    EXPECT_EQ(serial, 0u);
    char small[9];
    EXPECT_FALSE(GetVolumeInformationA("E:\\", small, sizeof small, nullptr, nullptr, nullptr,
                                       nullptr, 0));
    EXPECT_FALSE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr,
                                       nullptr, 0));
    SetVolumeFolders({});
    EXPECT_FALSE(GetVolumeInformationA("E:\\", label, sizeof label, nullptr, nullptr, nullptr,
                                       nullptr, 0));
}

TEST(Confine, RefusesNamesThatCouldLeaveTheRoot)
{
    struct Case {
        std::string name;
        ConfineResult expected;
    };
    const Case cases[] = {
        {"", ConfineResult::Empty},
        {".\\.", ConfineResult::Empty},
        {"\\etc\\passwd", ConfineResult::Absolute},
        {"/etc/passwd", ConfineResult::Absolute},
        {"C:\\Windows\\win.ini", ConfineResult::DrivePrefix},
        {"C:file", ConfineResult::DrivePrefix},
        {"scp\\a.scp:stream", ConfineResult::DrivePrefix},
        {"..\\x", ConfineResult::ParentComponent},
        {"scp\\..\\..\\x", ConfineResult::ParentComponent},
        {"scp/../x", ConfineResult::ParentComponent},
        {"..", ConfineResult::ParentComponent},
        {std::string("a\0b", 3), ConfineResult::ControlCharacter},
        {"a\nb", ConfineResult::ControlCharacter},
        {"a\x7f", ConfineResult::ControlCharacter},
    };
    for (const Case& c : cases) {
        ConfinedPath result = ConfinePath("/tmp", c.name);
        EXPECT_EQ(result.result, c.expected) << c.name;
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.hostPath.empty());
    }
}

TEST(Confine, ResolvesCheckedNamesBelowTheRoot)
{
    TempFolder tree;
    std::string file = tree.Write("Datas/Scp/Global.scp", "g");
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"scp\\global.scp", file},
        {".\\SCP\\.\\GLOBAL.SCP", file},
        {"scp//global.scp", file},
        {"scp/new.scp", tree.Path() + "/Datas/Scp/new.scp"},
        {"...\\x", tree.Path() + "/Datas/.../x"},
    };
    for (const Case& c : cases) {
        ConfinedPath result = ConfinePath(tree.Path() + "\\datas\\", c.name);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result.hostPath, c.expected) << c.name;
    }
    EXPECT_EQ(ConfinePath("Q:\\datas\\", "a").result, ConfineResult::UnknownRoot);
}

TEST(HostFile, TextModeReadsWindowsLineEnds)
{
    TempFolder tree;
    std::string path = tree.Write("t.txt", "one\r\ntwo\rthree\r\n\r\nend\r");
    std::FILE* text = OpenHostFile(path, "rt");
    ASSERT_NE(text, nullptr);
    char line[64];
    std::string lines;
    while (std::fgets(line, sizeof line, text))
        lines += std::string(line) + "|";
    std::fclose(text);
    EXPECT_EQ(lines, "one\n|two\rthree\n|\n|end\r|");

    std::FILE* binary = OpenHostFile(path, "rb");
    ASSERT_NE(binary, nullptr);
    ASSERT_TRUE(std::fgets(line, sizeof line, binary));
    std::fclose(binary);
    EXPECT_STREQ(line, "one\r\n");
}

TEST(HostFile, OnlyReadModesCountAsReading)
{
    struct Case {
        const char* mode;
        bool reads;
    };
    const Case cases[] = {{"r", true},  {"rb", true},  {"rt", true},  {"r+", false},
                          {"w", false}, {"wb", false}, {"a+t", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsReadMode(c.mode), c.reads) << (c.mode ? c.mode : "null");
}

} // namespace
