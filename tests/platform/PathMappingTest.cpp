/*
 * Follows engine paths on their way to host files. MapPath matches each component against the
 * names on disk, the volume table turns drive letters into folders, and ConfinePath refuses names
 * that could leave a root before it maps the rest. OpenHostFile is then read in text and binary
 * mode, with the positions told and sought checked against the bytes on disk. The volume table is
 * shared by the whole process, so the test that fills it also empties it.
 */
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
    // Backslash and slash are both accepted, even mixed within one path. The result uses slashes
    // and the spelling found on disk.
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
    // This lookup lists the folder once, which sets up the risk tested next: a remembered listing
    // that no longer matches the disk.
    EXPECT_EQ(MapPath(tree.Path() + "\\data\\first.bin"), tree.Path() + "/Data/First.bin");
    // Same folder, same second: the listing must not hide the newcomer.
    std::string second = tree.Write("Data/Second.BIN", "2");
    EXPECT_EQ(MapPath(tree.Path() + "\\data\\second.bin"), second);
    // Creates the file through OpenHostFile this time, since a file written that way has to be
    // found as well.
    std::FILE* created = OpenHostFile(tree.Path() + "/Data/Third.bin", "wb");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    EXPECT_EQ(MapPath(tree.Path() + "\\DATA\\THIRD.BIN"), tree.Path() + "/Data/Third.bin");
}

TEST(PathMapping, DriveLettersNameVolumeFolders)
{
    TempFolder volume;
    std::string file = volume.Write("Datas/Cine.qmv", "m");
    // A drive without a folder maps to an empty string.
    EXPECT_EQ(MapPath("E:\\datas\\cine.qmv"), "");
    // The letter is registered in lower case and has to serve both "E:" and "e:".
    SetVolumeFolders({{'e', volume.Path(), "FENDRAL_2"}});
    EXPECT_EQ(MapPath("E:\\datas\\cine.qmv"), file);
    EXPECT_EQ(MapPath("e:\\DATAS\\CINE.QMV"), file);

    char label[16] = {};
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    DWORD serial = 1;
    EXPECT_TRUE(GetVolumeInformationA("E:\\", label, sizeof label, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "FENDRAL_2");
    EXPECT_EQ(serial, 0u);
    // "FENDRAL_2" has 9 characters and needs a tenth byte for its terminator, so this buffer is
    // one too small and the call fails.
    char small[9];
    EXPECT_FALSE(GetVolumeInformationA("E:\\", small, sizeof small, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    // Empties the table again, since its entry names a temporary folder and would otherwise remain
    // for later tests.
    SetVolumeFolders({});
    EXPECT_FALSE(GetVolumeInformationA("E:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(Confine, RefusesNamesThatCouldLeaveTheRoot)
{
    struct Case {
        std::string name;
        ConfineResult expected;
    };
    // A colon is refused anywhere in the name, not just after a drive letter. A ".." is refused
    // even where the path would stay inside, as in "scp/../x". The name with a NUL is built with
    // an explicit length, because a plain literal would end at the "a".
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
        // A refused name yields no host path either, so a caller that skips the check has nothing
        // to open.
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
    // "." components and doubled separators drop out, while "..." is an ordinary name. For a file
    // that does not exist yet, the folders still take their spelling from disk: scp/new.scp
    // becomes Scp/new.scp.
    const Case cases[] = {
        {"scp\\global.scp", file},
        {".\\SCP\\.\\GLOBAL.SCP", file},
        {"scp//global.scp", file},
        {"scp/new.scp", tree.Path() + "/Datas/Scp/new.scp"},
        {"...\\x", tree.Path() + "/Datas/.../x"},
    };
    for (const Case& c : cases) {
        // The root is an engine path as well: "\\datas\\" is resolved to Datas and its trailing
        // separator disappears.
        ConfinedPath result = ConfinePath(tree.Path() + "\\datas\\", c.name);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result.hostPath, c.expected) << c.name;
    }
    EXPECT_EQ(ConfinePath("Q:\\datas\\", "a").result, ConfineResult::UnknownRoot);
}

TEST(HostFile, TextModeReadsWindowsLineEnds)
{
    TempFolder tree;
    // Only CR LF pairs count as line ends. The CR between "two" and "three" has no LF behind it,
    // and the one after "end" is the last byte, so both have to come through as they are.
    std::string path = tree.Write("t.txt", "one\r\ntwo\rthree\r\n\r\nend\r");
    std::FILE* text = OpenHostFile(path, "rt");
    ASSERT_NE(text, nullptr);
    char line[64];
    std::string lines;
    // The bar marks where each fgets stopped, which shows that a lone CR does not end a line.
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

// Reads, tells and seeks in turn on one text-mode stream; every tell is a position of
// the bytes in the file, and a seek to a told position reads on from there.
TEST(HostFile, TextModePositionsAreThoseOfTheFile)
{
    TempFolder tree;
    // Offsets: "ab" 0, CR LF 2, "cd" 4, CR LF 6, CR LF 8, "x" 10, lone CR 11, "y" 12,
    // CR LF 13, "end" 15, size 18.
    std::string path = tree.Write("t.txt", "ab\r\ncd\r\n\r\nx\ry\r\nend");
    std::FILE* text = OpenHostFile(path, "rt");
    ASSERT_NE(text, nullptr);
    enum class Op { Line, Char, Read, SeekSet, SeekCur, SeekEnd };
    // argument is a byte count for Read and an offset for the seeks; Line and Char ignore it. tell
    // is the position expected after the step.
    struct Step {
        Op op;
        long argument;
        std::string read;
        long tell;
    };
    // Text and file positions drift apart at each CR LF. The first line yields 3 characters but
    // tells 4. The read of 4 characters at 6 consumes two pairs, "x" and the lone CR, 6 bytes in
    // all, and tells 12. A seek to 2 lands on a CR LF, which is read as a single line feed and
    // tells 4.
    const Step steps[] = {
        {Op::Line, 0, "ab\n", 4},    {Op::Char, 0, "c", 5},     {Op::Line, 0, "d\n", 8},  {Op::Line, 0, "\n", 10},
        {Op::Line, 0, "x\ry\n", 15}, {Op::Read, 10, "end", 18}, {Op::SeekSet, 4, "", 4},  {Op::Line, 0, "cd\n", 8},
        {Op::SeekSet, 2, "", 2},     {Op::Char, 0, "\n", 4},    {Op::SeekCur, 2, "", 6},  {Op::Read, 4, "\n\nx\r", 12},
        {Op::SeekEnd, -3, "", 15},   {Op::Line, 0, "end", 18},  {Op::SeekSet, 0, "", 0},  {Op::Read, 6, "ab\ncd\n", 8},
        {Op::SeekSet, 1, "", 1},     {Op::Char, 0, "b", 2},     {Op::SeekCur, -2, "", 0}, {Op::Read, 3, "ab\n", 4},
    };
    int index = 0;
    for (const Step& step : steps) {
        std::string read;
        char buffer[64] = {};
        switch (step.op) {
        case Op::Line:
            if (std::fgets(buffer, sizeof buffer, text))
                read = buffer;
            break;
        case Op::Char:
            if (int c = std::fgetc(text); c != EOF)
                read = std::string(1, static_cast<char>(c));
            break;
        case Op::Read:
            // The returned count sets the length, so the request for 10 near the end yields just
            // "end".
            read.assign(buffer, std::fread(buffer, 1, static_cast<size_t>(step.argument), text));
            break;
        case Op::SeekSet:
            EXPECT_EQ(std::fseek(text, step.argument, SEEK_SET), 0) << "step " << index;
            break;
        case Op::SeekCur:
            EXPECT_EQ(std::fseek(text, step.argument, SEEK_CUR), 0) << "step " << index;
            break;
        case Op::SeekEnd:
            EXPECT_EQ(std::fseek(text, step.argument, SEEK_END), 0) << "step " << index;
            break;
        }
        EXPECT_EQ(read, step.read) << "step " << index;
        EXPECT_EQ(std::ftell(text), step.tell) << "step " << index;
        ++index;
    }
    std::fclose(text);
}

// Past the C library's own buffer, lines read after a seek still tell their file offsets.
TEST(HostFile, TextModePositionsHoldAcrossALongFile)
{
    TempFolder tree;
    std::string content;
    for (int line = 0; line < 2000; ++line)
        content += "line" + std::to_string(1000 + line) + "\r\n"; // 10 bytes a line
    std::string path = tree.Write("long.txt", content);
    std::FILE* text = OpenHostFile(path, "rt");
    ASSERT_NE(text, nullptr);
    std::string all(content.size(), '\0');
    // Asks for 20000 characters but gets 9 a line, 18000 in all, because each CR LF shrinks to
    // one. The position told afterwards is still the full 20000 bytes.
    EXPECT_EQ(std::fread(all.data(), 1, all.size(), text), 2000u * 9);
    EXPECT_EQ(std::ftell(text), 20000);
    // The order jumps back and forth and includes the last and first lines, so stale buffered data
    // would show up as the wrong line.
    for (long line : {1500L, 820L, 1999L, 0L}) {
        ASSERT_EQ(std::fseek(text, line * 10, SEEK_SET), 0);
        char buffer[32];
        ASSERT_TRUE(std::fgets(buffer, sizeof buffer, text)) << line;
        EXPECT_EQ(std::string(buffer), "line" + std::to_string(1000 + line) + "\n");
        EXPECT_EQ(std::ftell(text), (line + 1) * 10) << line;
    }
    std::fclose(text);
}

TEST(HostFile, OnlyReadModesCountAsReading)
{
    struct Case {
        const char* mode;
        bool reads;
    };
    // A mode counts as reading only if it cannot write as well, which rules out "r+". A null mode
    // is accepted and answers false.
    const Case cases[] = {{"r", true},  {"rb", true},  {"rt", true},   {"r+", false},
                          {"w", false}, {"wb", false}, {"a+t", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsReadMode(c.mode), c.reads) << (c.mode ? c.mode : "null");
}

} // namespace
