/*
 * Drives CFileManager in developer mode, where files are looked up in the folders below the data
 * path without a manifest. The tests write small files into a TempFolder, open them by name and
 * check the bytes, return values and positions. Open hands out an id even when the file is not
 * found, and that id leads to a COpenFile record, which stays until Close. The later tests work on
 * these records directly, read them from a second thread and compare a file held in memory with
 * one on disc.
 */
#include "foundation/FileManager.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileTestHelpers.h"
#include "platform/win32/Volumes.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

class DeveloperMode : public testing::Test {
protected:
    // Developer mode must be on before LoadManifest, which then succeeds although no file called
    // "anything" exists.
    DeveloperMode()
    {
        core.logEnabled = true;
        core.developerMode = true;
        files.SetDataPath((root.Path() + "/Datas").c_str());
        EXPECT_TRUE(files.LoadManifest("anything"));
    }

    TempFolder root;
    CoreLinkDouble core;
    CFileManager& files = core.files;
};

TEST_F(DeveloperMode, LooksUpLanguageAndQualityFoldersInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> present; // relative to Datas; content = its own path
        int language;
        int quality;
        std::string expected;
    };
    // The first four rows take away one folder at a time: language with quality, language with
    // CMN, CMN with quality, CMN with CMN. Language 0 is FR, 1 is UK and 4 is JP; quality 2 is MED
    // and 3 is HIG. Index 42 has no folder, so such a lookup gets by without the language step.
    const Case cases[] = {
        {"a.txt", {"LOC/FR/MED/a.txt", "LOC/FR/CMN/a.txt", "CMN/MED/a.txt", "CMN/CMN/a.txt"}, 0, 2, "LOC/FR/MED/a.txt"},
        {"a.txt", {"LOC/FR/CMN/a.txt", "CMN/MED/a.txt", "CMN/CMN/a.txt"}, 0, 2, "LOC/FR/CMN/a.txt"},
        {"a.txt", {"CMN/MED/a.txt", "CMN/CMN/a.txt"}, 0, 2, "CMN/MED/a.txt"},
        {"a.txt", {"CMN/CMN/a.txt", "CMN/HIG/a.txt", "LOC/UK/MED/a.txt"}, 0, 2, "CMN/CMN/a.txt"},
        {"a.txt", {"LOC/UK/HIG/a.txt", "LOC/FR/HIG/a.txt"}, 1, 3, "LOC/UK/HIG/a.txt"},
        {"a.txt", {"LOC/JP/CMN/a.txt"}, 4, 0, "LOC/JP/CMN/a.txt"},
        {"Scp\\Global.scp", {"cmn/cmn/SCP/GLOBAL.SCP"}, 0, 1, "cmn/cmn/SCP/GLOBAL.SCP"},
        {"a.txt", {"a.txt", "LOC/a.txt"}, 0, 2, "a.txt"}, // data path + name
        {"a.txt", {"LOC/a.txt"}, 0, 2, ""},
        {"a.txt", {"CMN/CMN/a.txt"}, 42, 9, "CMN/CMN/a.txt"}, // no language folder
    };
    for (const Case& c : cases) {
        TempFolder tree;
        files.SetDataPath((tree.Path() + "\\Datas").c_str());
        files.SetLanguageIndex(c.language);
        files.SetQualityIndex(c.quality);
        for (const std::string& path : c.present)
            tree.Write("Datas/" + path, path);
        EXPECT_EQ(OpenAndRead(files, c.name), c.expected) << c.name << " expecting " << c.expected;
        EXPECT_EQ(StreamContent(files, c.name), c.expected) << c.name;
        std::string located;
        // Locating tries the four folders only, not the data path itself.
        bool inFolders = c.expected.find('/') != std::string::npos;
        // Rows found at the data path itself, or not at all, have no '/' in expected, so locating
        // must fail for them.
        EXPECT_EQ(files.LocateFile(located, c.name), inFolders) << c.name;
        if (inFolders) {
            EXPECT_EQ(located, tree.Path() + "/Datas/" + c.expected);
        }
    }
}

TEST_F(DeveloperMode, NamesFromDataNeverLeaveTheDataFolder)
{
    InitDebugLog((root.Path() + "/report.log").c_str(), true, false);
    // The file lies next to Datas, so "..\secret.txt" joined to the data path names a file that
    // exists: the refusal comes from the name, not from a missing file.
    root.Write("secret.txt", "secret");
    root.Write("Datas/CMN/CMN/ok.txt", "ok");
    const char* names[] = {"..\\secret.txt", "..\\..\\secret.txt", "CMN\\..\\..\\secret.txt",
                           "/etc/passwd",    "\\etc\\passwd",      "C:\\secret.txt"};
    for (const char* name : names) {
        std::uint32_t id = 0;
        EXPECT_FALSE(files.Open(id, name, "rb")) << name;
        EXPECT_EQ(ReadAll(files, id), "");
        files.Close(id);
        EXPECT_EQ(files.OpenStream(name, std::ios::in | std::ios::binary), nullptr) << name;
        std::string located = "untouched";
        EXPECT_FALSE(files.LocateFile(located, name)) << name;
        EXPECT_EQ(located, "untouched");
    }
    std::string log = root.Read("report.log");
    EXPECT_NE(log.find("Nom de fichier refuse ( ..\\secret.txt )"), std::string::npos) << log;
    EXPECT_EQ(OpenAndRead(files, "ok.txt"), "ok");
}

TEST_F(DeveloperMode, OpensForReadingOnly)
{
    root.Write("Datas/CMN/CMN/save.dat", "old");
    struct Case {
        const char* mode;
        bool opens;
    };
    const Case cases[] = {{"rb", true}, {"r", true},    {"rt", true},  {"wb", false},
                          {"w", false}, {"a+b", false}, {"r+", false}, {"", false}};
    for (const Case& c : cases) {
        std::uint32_t id = 0;
        // A mode that could write fails even though the file exists, and so does an empty mode.
        EXPECT_EQ(files.Open(id, "save.dat", c.mode), c.opens) << c.mode;
        EXPECT_EQ(files.Write(id, "new", 3), 0) << c.mode;
        files.Close(id);
    }
    std::uint32_t id = 0;
    EXPECT_FALSE(files.Open(id, "created.dat", "wb"));
    files.Close(id);
    EXPECT_EQ(root.Read("Datas/CMN/CMN/save.dat"), "old");
    EXPECT_FALSE(std::ifstream(root.Path() + "/Datas/CMN/CMN/created.dat").good());
    EXPECT_EQ(files.OpenStream("save.dat", std::ios::out | std::ios::binary), nullptr);
    EXPECT_EQ(files.OpenStream("save.dat", std::ios::in | std::ios::app), nullptr);
}

TEST_F(DeveloperMode, IdsAndRecords)
{
    root.Write("Datas/CMN/CMN/a.bin", "abcdef");
    std::uint32_t id = 0;
    // A null mode is turned down before an id is taken, whereas a missing file takes an id and
    // leaves an empty record behind it, which answers reads and writes with 0.
    EXPECT_FALSE(files.Open(id, "a.bin", nullptr));
    EXPECT_EQ(id, 0u); // no id taken
    EXPECT_FALSE(files.Open(id, "missing.bin", "rb"));
    ASSERT_NE(files.GetOpenFile(id), nullptr);
    EXPECT_TRUE(files.GetOpenFile(id)->IsEmpty());
    char buffer[8];
    EXPECT_EQ(files.Read(id, buffer, 8), 0);
    EXPECT_EQ(files.Write(id, "x", 1), 0);
    std::uint32_t missing = id;

    std::uint32_t second = 0;
    ASSERT_TRUE(files.Open(second, "a.bin", "rb"));
    EXPECT_EQ(second, missing + 1);
    EXPECT_EQ(files.GetRemainingSize(second), 6);
    EXPECT_EQ(files.Read(second, buffer, 4), 4);
    EXPECT_EQ(files.GetRemainingSize(second), 2);
    EXPECT_EQ(files.Read(second, buffer, 8), 2);
    EXPECT_EQ(files.Read(second, buffer, 8), 0);

    // 999 was never handed out. Reading it gives 0 like an empty record, but writing gives -1
    // unless there is nothing to write, so Write tells the two apart.
    EXPECT_EQ(files.Read(999, buffer, 8), 0);
    EXPECT_EQ(files.Write(999, "x", 1), -1);
    EXPECT_EQ(files.Write(999, "x", 0), 0);
    EXPECT_FALSE(files.PutChar(999, 'x'));
    files.Close(999);

    // Empties second but keeps its record, so lookups still find it until Close removes it.
    files.CloseOtherFiles(missing);
    ASSERT_NE(files.GetOpenFile(second), nullptr);
    EXPECT_TRUE(files.GetOpenFile(second)->IsEmpty());
    EXPECT_EQ(files.Read(second, buffer, 8), 0);
    files.Close(second);
    files.Close(missing);
    EXPECT_EQ(files.GetOpenFile(second), nullptr);

    files.Reset();
    std::uint32_t fresh = 0;
    // The result is not looked at, since an id is taken whether or not the file is found; after
    // Reset the numbers start at 1 again.
    files.Open(fresh, "a.bin", "rb");
    EXPECT_EQ(fresh, 1u);
}

TEST_F(DeveloperMode, ReadsLengthPrefixedTexts)
{
    // Four bytes, lowest first: 3 gives 03 00 00 00 and -1 gives FF FF FF FF. The cast to unsigned
    // keeps the sign out of the shift.
    auto word = [](std::int32_t n) {
        std::string bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(static_cast<std::uint32_t>(n) >> shift);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string file;
        bool ok;
        std::string text;
        std::int64_t left; // bytes after the text
    };
    // 65535 is the longest length taken; 65536 fails though the file has all its bytes. With a
    // zero inside, the four bytes are all used up but the text stops at the zero, which gives "ab"
    // with 0 bytes left. For failing rows left is -1 and is not compared.
    const Case cases[] = {
        {"text", word(3) + "abcZ", true, "abc", 1},
        {"zero length", word(0) + "Z", true, "", 1},
        {"negative length reads nothing", word(-1) + "Z", true, "", 1},
        {"zero inside", word(4) + std::string("ab\0c", 4), true, "ab", 0},
        {"longest", word(65535) + std::string(65535, 'x'), true, std::string(65535, 'x'), 0},
        {"too long", word(65536) + std::string(65536, 'x'), false, "", -1},
        {"beyond the file", word(10) + "abc", false, "", -1},
        {"short length", std::string("\x03\x00", 2), false, "", -1},
    };
    for (const Case& c : cases) {
        root.Write("Datas/CMN/CMN/rec.bin", c.file);
        std::uint32_t id = 0;
        ASSERT_TRUE(files.Open(id, "rec.bin", "rb"));
        std::string text = "before";
        EXPECT_EQ(files.ReadLengthPrefixedText(id, text), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(text, c.text) << c.name;
            EXPECT_EQ(files.GetRemainingSize(id), c.left) << c.name;
        }
        files.Close(id);
        // The same bytes held in memory read by the same rule.
        ByteReader memory(c.file.data(), c.file.size());
        std::string held = "before";
        EXPECT_EQ(CFileManager::ReadLengthPrefixedText(memory, held), c.ok) << c.name << " in memory";
        if (c.ok) {
            EXPECT_EQ(held, c.text) << c.name << " in memory";
            EXPECT_EQ(std::int64_t(memory.Left()), c.left) << c.name << " in memory";
        }
    }
}

TEST_F(DeveloperMode, StreamsAreBinary)
{
    root.Write("Datas/CMN/CMN/mesh.db", "ab\r\ncd\x1a\r\nend");
    // Only std::ios::in is asked for. In text mode Windows would turn \r\n into \n and stop at
    // 0x1A, so the stream has to be binary without being told.
    std::istream* stream = files.OpenStream("mesh.db", std::ios::in);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), "ab\r\ncd\x1a\r\nend");
    stream->clear();
    stream->seekg(-3, std::ios::end);
    char tail[4] = {};
    stream->read(tail, 3);
    EXPECT_STREQ(tail, "end");
    EXPECT_TRUE(files.CloseStream(stream));
    EXPECT_FALSE(files.CloseStream(nullptr));
}

TEST_F(DeveloperMode, RecordsCanBeLookedUpFromAnotherThread)
{
    root.Write("Datas/CMN/CMN/s.wav", "RIFF");
    std::uint32_t sound = 0;
    ASSERT_TRUE(files.Open(sound, "s.wav", "rb"));
    std::atomic<bool> done{false};
    std::thread timer([&] {
        // Looks up without pause while the other thread adds and removes records; the sound record
        // must be found each time.
        while (!done)
            ASSERT_NE(files.GetOpenFile(sound), nullptr);
    });
    for (int i = 0; i < 200; ++i) {
        std::uint32_t id = 0;
        files.Open(id, "s.wav", "rb");
        files.Close(id);
    }
    // The order matters: the timer has to end before sound is closed, or its lookup could give
    // null.
    done = true;
    timer.join();
    files.Close(sound);
}

TEST_F(DeveloperMode, ALooseFileIsEmptiedOnlyBetweenReadsOfAnotherThread)
{
    root.Write("Datas/CMN/CMN/s.wav", "RIFF....WAVEfmt ");
    std::uint32_t sound = 0;
    std::uint32_t kept = 0;
    ASSERT_TRUE(files.Open(sound, "s.wav", "rb"));
    ASSERT_TRUE(files.Open(kept, "s.wav", "rb"));
    ReadWhileOthersClose(files, sound, kept);
    // The emptied record can still be looked up, and its Tell gives -1. The kept one has its own
    // position and still reads from the start.
    EXPECT_TRUE(files.GetOpenFile(sound)->IsEmpty());
    EXPECT_EQ(files.GetOpenFile(sound)->Tell(), -1);
    EXPECT_EQ(ReadAll(files, kept), "RIFF....WAVEfmt ");
    files.Close(sound);
    files.Close(kept);
}

TEST_F(DeveloperMode, RecordsSeekTellAndSizeWhatTheyHold)
{
    root.Write("Datas/CMN/CMN/a.bin", "0123456789");
    std::uint32_t id = 0;
    ASSERT_TRUE(files.Open(id, "a.bin", "rb"));
    COpenFile* record = files.GetOpenFile(id);
    EXPECT_TRUE(record->IsLooseFile());
    EXPECT_EQ(record->Size(), 10);
    EXPECT_TRUE(record->Seek(-3, SEEK_END));
    EXPECT_EQ(record->Tell(), 7);
    char byte = 0;
    EXPECT_EQ(record->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, '7');
    // 7 is no seek origin, so the call fails and the position stays at 8, one past the byte just
    // read from 7.
    EXPECT_FALSE(record->Seek(0, 7));
    EXPECT_EQ(record->Tell(), 8);
    files.Close(id);
}

// Sizing a loose file in the middle of reading it leaves the reading where it was, and a
// read past its end still shows until the next seek.
TEST_F(DeveloperMode, SizingALooseFileLeavesItsReadingAlone)
{
    root.Write("Datas/CMN/CMN/a.bin", "0123456789");
    std::uint32_t id = 0;
    ASSERT_TRUE(files.Open(id, "a.bin", "rb"));
    COpenFile* record = files.GetOpenFile(id);
    char bytes[8] = {};
    EXPECT_EQ(record->Read(bytes, 3), 3u);
    EXPECT_EQ(record->Size(), 10);
    EXPECT_EQ(files.GetRemainingSize(id), 7);
    EXPECT_EQ(record->Read(bytes, 8), 7u);
    EXPECT_EQ(std::string(bytes, 7), "3456789");
    // Seeking in a C file clears its end mark, so a size found by seeking there and back would
    // lose what Eof has to report.
    EXPECT_EQ(record->Size(), 10);
    EXPECT_TRUE(record->Eof());
    files.Close(id);
}

// A memory file answers every call as the loose file of the same bytes does, and is served
// by its name before the folders are looked in.
TEST_F(DeveloperMode, AMemoryFileReadsAsTheLooseFileOfItsBytes)
{
    const std::string bytes = "0123456789";
    root.Write("Datas/CMN/CMN/a.bin", bytes);
    root.Write("Datas/CMN/CMN/m.bin", "on disc");
    // The span points into bytes, which lives until after RemoveMemoryFile below. The file of the
    // same name on disc holds other text, so the comparison shows which one was served.
    files.AddMemoryFile("m.bin", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::uint32_t looseId = 0;
    std::uint32_t memoryId = 0;
    ASSERT_TRUE(files.Open(looseId, "a.bin", "rb"));
    ASSERT_TRUE(files.Open(memoryId, "m.bin", "rb"));
    COpenFile* loose = files.GetOpenFile(looseId);
    COpenFile* memory = files.GetOpenFile(memoryId);
    EXPECT_FALSE(memory->IsEmpty());
    struct Step {
        std::int64_t offset;
        int origin;
        std::uint32_t count; // bytes asked for after the seek
    };
    // Each step starts where the last one stopped: 4 bytes from 0 end at 4, two further is 6, and
    // 3 bytes end at 9. Three before the end is 7, where 8 are asked for and 3 come. The rows also
    // aim before the start, beyond the end and at a read of nothing.
    const Step steps[] = {{0, SEEK_SET, 4}, {2, SEEK_CUR, 3},  {-3, SEEK_END, 8}, {-20, SEEK_END, 1},
                          {5, SEEK_END, 2}, {-1, SEEK_SET, 1}, {0, SEEK_SET, 0},  {9, SEEK_SET, 1}};
    for (const Step& step : steps) {
        const std::string context = std::to_string(step.offset) + " from " + std::to_string(step.origin);
        EXPECT_EQ(memory->Seek(step.offset, step.origin), loose->Seek(step.offset, step.origin)) << context;
        EXPECT_EQ(memory->Tell(), loose->Tell()) << context;
        // Zeroed and larger than the longest read of 8, so both hold terminated texts for
        // EXPECT_STREQ.
        char fromLoose[16] = {};
        char fromMemory[16] = {};
        EXPECT_EQ(memory->Read(fromMemory, step.count), loose->Read(fromLoose, step.count)) << context;
        EXPECT_STREQ(fromMemory, fromLoose) << context;
        EXPECT_EQ(memory->Eof(), loose->Eof()) << context;
        EXPECT_EQ(memory->Size(), loose->Size()) << context;
    }
    EXPECT_EQ(files.Write(memoryId, "x", 1), 0);
    EXPECT_EQ(files.GetRemainingSize(memoryId), files.GetRemainingSize(looseId));
    files.Close(looseId);
    files.Close(memoryId);

    files.RemoveMemoryFile("m.bin");
    EXPECT_EQ(OpenAndRead(files, "m.bin"), "on disc");
}

} // namespace
