/*
 * Builds archives in memory with CBigFileWriter, writes them to a temporary folder and checks how
 * CBigFile opens, searches, reads and refuses them. Most tests go through Archive, which saves the
 * bytes and initialises the library but leaves opening to the test, so that a test can install a
 * callback first or expect the opening to fail. SampleArchive supplies a sound archive, while the
 * damage tests patch single words or cut bytes off a good one. Failures are judged by the return
 * value together with the error code and detail, which belong to the archive and not to a handle.
 */
#include "foundation/BigFile.h"

#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Storage = CBigFileWriter::Storage;

// Mixes runs that compress with noise that does not: in each 251 bytes the first 120 hold i / 13
// cut to 8 bits, the rest come from the generator. Byte 26 is 2, byte 130 is noise, byte 251 is
// 19. A fixed seed gives the same bytes on each run.
Bytes Pattern(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t(i % 251 < 120 ? i / 13 : random());
    return out;
}

// Changes the bytes in place. A failed ASSERT_TRUE returns from this helper only, so the calling
// test goes on with the word unpatched.
void PutWordAt(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    ASSERT_TRUE(ByteWriter(bytes).PatchU32(at, value));
}

// An archive built by the writer, saved in a temporary folder and opened.
struct Archive {
    // Members are destroyed in reverse order, so the library object goes before the folder that
    // holds its file.
    TempFolder folder;
    std::string path;
    CBigFile file;

    explicit Archive(const Bytes& bytes, const std::string& name = "test.bf")
    {
        path = folder.Path() + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Open can read the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        file.Init(CBigFile::LibraryVersion);
    }
    bool Open() { return file.OpenArchive(path.c_str(), 0); }

    // Gives 0 for a failed open, which works because handles count from 1. A success that left the
    // handle unset would show up as -1, which later calls refuse.
    std::int32_t OpenMember(const char* name, std::uint32_t mode = CBigFile::BinaryMode)
    {
        std::int32_t handle = -1;
        return file.OpenFile(name, &handle, mode) ? handle : 0;
    }
    // Reads from the current position until a read fails or delivers nothing. Both end the loop
    // alike and the bytes of a failed read are dropped, so an error shows as a result that is too
    // short.
    Bytes ReadAll(std::int32_t handle, std::uint32_t piece)
    {
        Bytes out;
        Bytes buffer(piece);
        std::uint32_t count = 0;
        while (file.ReadFile(handle, buffer.data(), piece, &count) && count > 0)
            out.insert(out.end(), buffer.begin(), buffer.begin() + count);
        return out;
    }
};

// With 300000 bytes a read of 65536 at a time takes four full pieces and a rest of 37856, so the
// ends of pieces fall inside the member.
const Bytes Big = Pattern(300000, 1);
const Bytes Small = Pattern(5000, 2);

// The root holds five entries, added out of order and in mixed case so that the listing has
// something to sort. Both spellings of the separator lead to the same folder, and Empty is there
// for the search that finds nothing.
Bytes SampleArchive()
{
    CBigFileWriter writer;
    writer.AddFile("Sounds\\Music\\Theme.ogg", Big, Storage::Compressed);
    writer.AddFile("Sounds/Music/plain.bin", Big, Storage::Stored);
    writer.AddFile("Txt\\readme.txt", "hello", Storage::Compressed);
    writer.AddFile("Txt\\small.dat", Small, Storage::Stored);
    writer.AddFile("Zed.txt", "z", Storage::Stored);
    writer.AddFile("alpha.txt", "a", Storage::Stored);
    writer.AddFolder("Empty");
    return writer.Build();
}

} // namespace

TEST(BigFile, FindsMembersByPathInAnyCaseAndSeparator)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    EXPECT_TRUE(a.file.IsOpen());
    EXPECT_STREQ(a.file.GetVersionText(), "Vask BigFile Library Version 2.07.0");
    struct Case {
        const char* path;
        bool found;
    };
    // One leading separator, a drive prefix, either separator and any case are accepted. A doubled
    // separator inside the path, a skipped folder, a folder in place of a file and an empty path
    // find nothing.
    const Case cases[] = {
        {"\\sounds\\music\\theme.ogg", true},   {"sounds/music/theme.ogg", true},
        {"SOUNDS\\MUSIC\\THEME.OGG", true},     {"/Sounds/Music/Theme.ogg", true},
        {"c:\\sounds\\music\\theme.ogg", true}, {"sounds\\\\music\\theme.ogg", false},
        {"sounds\\theme.ogg", false},           {"sounds\\music", false},
        {"nothing\\theme.ogg", false},          {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::int32_t handle = a.OpenMember(c.path);
        EXPECT_EQ(handle != 0, c.found);
        if (handle) {
            EXPECT_EQ(a.ReadAll(handle, 65536), Big);
            EXPECT_TRUE(a.file.CloseFile(handle));
        }
        // A member that is not found gives no handle but is not recorded as an error.
        EXPECT_EQ(a.file.GetErrorCode(), 0);
    }
}

TEST(BigFile, ReadsStoredAndCompressedMembersAlike)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    for (const char* name : {"sounds\\music\\theme.ogg", "sounds\\music\\plain.bin"}) {
        SCOPED_TRACE(name);
        std::int32_t handle = a.OpenMember(name);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(a.file.GetFileSize(handle), Big.size());
        // Split reads equal one read.
        EXPECT_EQ(a.ReadAll(handle, 1), Big);
        // The previous pass left the position at the end, so the second needs to start over.
        ASSERT_TRUE(a.file.Seek(handle, 0, 0));
        EXPECT_EQ(a.ReadAll(handle, 777), Big);

        Bytes buffer(100);
        // Starts at a value no read below delivers, so a count left unwritten would be noticed.
        std::uint32_t count = 99;
        struct Step {
            std::int32_t offset, origin;
            bool ok;
            std::uint32_t tell; // after the seek
        };
        const std::uint32_t size = std::uint32_t(Big.size());
        // Origin 0 counts from the start, 1 from the current position and 2 backwards from the
        // end, so {10, 2} lands on size - 10. A target outside the member is refused and the
        // position stays: -101 from 100 would be -1, so Tell still gives 100. An unknown origin
        // such as 9 succeeds and goes to 0, whatever the offset. The steps build on each other and
        // must keep their order.
        const Step steps[] = {
            {0, 2, true, size},
            {10, 2, true, size - 10},
            {-1, 2, false, size - 10},
            {100, 0, true, 100},
            {-101, 1, false, 100},
            {50, 1, true, 150},
            {std::int32_t(size) + 1, 0, false, 150},
            {7, 9, true, 0},
        };
        for (const Step& s : steps) {
            EXPECT_EQ(a.file.Seek(handle, s.offset, s.origin), s.ok) << s.offset << "," << s.origin;
            EXPECT_EQ(a.file.Tell(handle), s.tell) << s.offset << "," << s.origin;
        }
        // Read past the end: the rest, its count, and the end flag until the next seek.
        ASSERT_TRUE(a.file.Seek(handle, 30, 2));
        ASSERT_TRUE(a.file.ReadFile(handle, buffer.data(), 100, &count));
        EXPECT_EQ(count, 30u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 30, Big.end() - 30));
        EXPECT_EQ(a.file.Eof(handle), 1u);
        // Reading again at the end is a success with a count of 0, which is what ends the loop in
        // ReadAll.
        ASSERT_TRUE(a.file.ReadFile(handle, buffer.data(), 100, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(a.file.Eof(handle), 1u);
        ASSERT_TRUE(a.file.Seek(handle, 100, 2));
        EXPECT_EQ(a.file.Eof(handle), 0u);
        ASSERT_TRUE(a.file.ReadFile(handle, buffer.data(), 100, &count));
        EXPECT_EQ(count, 100u);
        // This read took exactly the last 100 bytes. Reaching the end does not raise the flag;
        // asking for more than is left does.
        EXPECT_EQ(a.file.Eof(handle), 0u);
        ASSERT_TRUE(a.file.ReadFile(handle, buffer.data(), 0, &count));
        EXPECT_EQ(count, 0u);
        // Back to the start after part of it: the first bytes again.
        ASSERT_TRUE(a.file.Seek(handle, 0, 0));
        ASSERT_TRUE(a.file.ReadFile(handle, buffer.data(), 100, &count));
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), Big.begin()));
        EXPECT_TRUE(a.file.CloseFile(handle));
    }
}

// Interleaves four open members, stored and compressed, to show that each handle keeps its own
// position and decompression state.
TEST(BigFile, MembersReadInTurnDoNotDisturbEachOther)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    const char* names[] = {"sounds\\music\\theme.ogg", "sounds\\music\\plain.bin", "txt\\small.dat", "txt\\readme.txt"};
    const Bytes expected[] = {Big, Big, Small, Bytes{'h', 'e', 'l', 'l', 'o'}};
    std::int32_t handles[4];
    Bytes got[4];
    for (int i = 0; i < 4; ++i)
        handles[i] = a.OpenMember(names[i]);
    // Goes round until a whole round delivers nothing. Members that are finished early keep being
    // read, and must keep succeeding with a count of 0.
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < 4; ++i) {
            // Pieces of 1000, 1333, 1666 and 1999 bytes make the positions drift apart. The
            // slowest member needs 300 rounds, and round 301 ends the loop.
            Bytes buffer(1000 + 333 * i);
            std::uint32_t count = 0;
            ASSERT_TRUE(a.file.ReadFile(handles[i], buffer.data(), std::uint32_t(buffer.size()), &count));
            got[i].insert(got[i].end(), buffer.begin(), buffer.begin() + count);
            more = more || count > 0;
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], expected[i]) << names[i];
}

TEST(BigFile, ThreeThreadsReadOneArchive)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    // Each thread writes to its own Reader only, so the archive is the one object they share.
    struct Reader {
        const char* name;
        const Bytes* expected;
        std::uint32_t piece;
        Bytes got;
    };
    Reader readers[] = {
        {"sounds\\music\\theme.ogg", &Big, 4096, {}},
        {"sounds\\music\\plain.bin", &Big, 3000, {}},
        {"txt\\small.dat", &Small, 7, {}},
    };
    std::vector<std::thread> threads;
    for (Reader& r : readers) {
        threads.emplace_back([&a, &r] {
            // Opening and closing in each round makes these calls overlap with the other threads'
            // reads too. A mismatch stops the rounds and leaves the wrong bytes in got for the
            // comparison after the join.
            for (int round = 0; round < 3; ++round) {
                std::int32_t handle = a.OpenMember(r.name);
                if (!handle)
                    return;
                r.got = a.ReadAll(handle, r.piece);
                if (r.got != *r.expected)
                    break;
                a.file.CloseFile(handle);
            }
        });
    }
    // The results are compared only after all threads have ended, since got is written without a
    // lock.
    for (std::thread& t : threads)
        t.join();
    for (const Reader& r : readers)
        EXPECT_EQ(r.got, *r.expected) << r.name;
}

// Every failure of a member operation writes the error fields; on two threads at once they
// must be written under the archive's lock, also for a bad parameter.
TEST(BigFile, FailuresOnTwoThreadsWriteTheErrorUnderTheLock)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    std::int32_t handle = a.OpenMember("txt\\small.dat");
    ASSERT_NE(handle, 0);
    std::thread timer([&] {
        // Each thread has a count of its own, which leaves the archive's error fields as the data
        // both write.
        std::uint32_t count = 0;
        for (int i = 0; i < 200; ++i)
            a.file.ReadFile(handle, nullptr, 1, &count);
    });
    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    for (int i = 0; i < 200; ++i) {
        a.file.ReadFile(999, &byte, 1, &count);
        std::int32_t opened = 0;
        a.file.OpenFile(nullptr, &opened, CBigFile::BinaryMode);
    }
    // The error code is read after the join, so the check itself does not compete with a write.
    timer.join();
    // The two threads fail in no fixed order, so either code is accepted as the last one.
    EXPECT_TRUE(a.file.GetErrorCode() == BigFileError::BadParameter ||
                a.file.GetErrorCode() == BigFileError::BadHandle);
    a.file.CloseFile(handle);
}

TEST(BigFile, HandlesAreCheckedAndLimited)
{
    CBigFileWriter writer;
    writer.AddFile("a.txt", "abc", Storage::Stored);
    Archive a(writer.Build());
    ASSERT_TRUE(a.Open());
    std::vector<std::int32_t> handles;
    // Handles are given out in order from 1 to 255, and the same member may be open under all of
    // them at once.
    for (int i = 0; i < 255; ++i) {
        std::int32_t h = a.OpenMember("a.txt");
        ASSERT_EQ(h, i + 1);
        handles.push_back(h);
    }
    EXPECT_EQ(a.OpenMember("a.txt"), 0);
    // Running out of handles makes the open fail without recording an error.
    EXPECT_EQ(a.file.GetErrorCode(), 0);
    ASSERT_TRUE(a.file.CloseFile(100));
    // The table was full apart from 100, so the freed number has to come back.
    EXPECT_EQ(a.OpenMember("a.txt"), 100);
    ASSERT_TRUE(a.file.CloseFile(100));

    Bytes buffer(4);
    std::uint32_t count = 7;
    // Covers the value that means no handle, a negative one, one that was valid until it was
    // closed, the first past the limit and one far beyond it.
    for (std::int32_t bad : {0, -1, 100, 256, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(a.file.ReadFile(bad, buffer.data(), 4, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(a.file.GetErrorCode(), BigFileError::BadHandle);
        EXPECT_FALSE(a.file.Seek(bad, 0, 0));
        EXPECT_EQ(a.file.Tell(bad), 0u);
        EXPECT_EQ(a.file.GetFileSize(bad), 0u);
        EXPECT_EQ(a.file.Eof(bad), 0u);
        EXPECT_FALSE(a.file.CloseFile(bad));
    }
    // Handle 1 is still open here, so this is the refusal to write and not a bad handle.
    EXPECT_FALSE(a.file.WriteFile(1, buffer.data(), 4, &count));
    EXPECT_TRUE(a.file.CloseArchive());
    EXPECT_FALSE(a.file.IsOpen());
    // Closing the archive ended the 254 handles still open, so handle 1 is no longer accepted.
    EXPECT_FALSE(a.file.CloseFile(1));
}

TEST(BigFile, CompressedMemberRefusesTextMode)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    // Moves away from the root first, so that a folder changed by the failed open below would be
    // noticed.
    ASSERT_TRUE(a.file.ChangeFolder("\\txt"));
    EXPECT_EQ(a.OpenMember("\\sounds\\music\\theme.ogg", CBigFile::TextMode), 0);
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::CompressedTextMode);
    // The current folder and the handle space are as before.
    BigFileIterator it;
    ASSERT_TRUE(a.file.FindFirst(&it));
    EXPECT_EQ(it.entry->name, "readme.txt");
    // Getting handle 1 shows that the refused open used none up. A stored member does open in text
    // mode.
    EXPECT_EQ(a.OpenMember("\\alpha.txt", CBigFile::TextMode), 1);
}

TEST(BigFile, NavigatesAndListsFoldersSorted)
{
    Archive a(SampleArchive());
    ASSERT_TRUE(a.Open());
    // Lists the current folder in the order of the iterator. An entry without a file is a folder
    // and gets a slash, so the two kinds can be told apart in the expected lists.
    auto list = [&] {
        std::vector<std::string> names;
        BigFileIterator it;
        for (bool ok = a.file.FindFirst(&it); ok; ok = a.file.FindNext(&it))
            names.push_back(it.entry->name + (it.file ? "" : "/"));
        return names;
    };
    // The order ignores case: by byte value alpha.txt would come last, after Zed.txt.
    EXPECT_EQ(list(), (std::vector<std::string>{"alpha.txt", "Empty/", "Sounds/", "Txt/", "Zed.txt"}));
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::NoMoreEntries);
    // Saves the root, which PopFolder returns to below after several changes of folder.
    ASSERT_TRUE(a.file.PushFolder());
    ASSERT_TRUE(a.file.ChangeFolder("sounds/MUSIC/"));
    EXPECT_EQ(list(), (std::vector<std::string>{"plain.bin", "Theme.ogg"}));
    EXPECT_FALSE(a.file.ChangeFolder("\\sounds\\none"));
    // The first part of the failed path exists, yet the current folder did not move to it.
    EXPECT_EQ(list(), (std::vector<std::string>{"plain.bin", "Theme.ogg"}));
    ASSERT_TRUE(a.file.ChangeFolder("\\"));
    ASSERT_TRUE(a.file.EnterFolder("EMPTY"));
    BigFileIterator it;
    EXPECT_FALSE(a.file.FindFirst(&it));
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::NoMoreEntries);
    EXPECT_FALSE(a.file.EnterFolder("zed.txt"));
    ASSERT_TRUE(a.file.PopFolder());
    EXPECT_EQ(list().size(), 5u);
    EXPECT_FALSE(a.file.PopFolder());
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::StackEmpty);
    EXPECT_FALSE(a.file.DropFolder());
    // The stack is empty at this point, so exactly FolderStackSize pushes fit and the next one
    // fails.
    for (std::size_t i = 0; i < CBigFileBase::FolderStackSize; ++i)
        ASSERT_TRUE(a.file.PushFolder());
    EXPECT_FALSE(a.file.PushFolder());
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::StackFull);
}

TEST(BigFile, ArchiveEdgeCases)
{
    CBigFileWriter writer;
    writer.AddFile("a.txt", "abc", Storage::Stored);
    const Bytes good = writer.Build();
    // Overwrites bytes of a copy without changing its length, so the text must fit between the
    // offset and the end.
    auto patched = [&](std::size_t at, std::string_view text) {
        Bytes b = good;
        std::copy(text.begin(), text.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    CBigFileWriter twins;
    twins.AddFile("Same.txt", "1", Storage::Stored);
    twins.AddFile("same.TXT", "2", Storage::Stored);
    CBigFileWriter folderAndFile;
    folderAndFile.AddFile("same", "1", Storage::Stored);
    folderAndFile.AddFile("SAME\\inner.txt", "2", Storage::Stored);
    struct Case {
        const char* name;
        Bytes archive;
        bool opens;
        std::int32_t code;
        std::uint32_t detail;
    };
    // The signature is compared without regard to case, and another version text does not stop the
    // opening. Two files whose names differ only in case are refused, while a folder and a file
    // may share a name.
    const Case cases[] = {
        {"signature in another case", patched(0, "vASKbf"), true, 0, 0},
        {"another version (warning box)", patched(9, "9.99.9"), true, 0, 0},
        {"no 0x1A at offset 15", patched(15, " "), false, BigFileError::FileIo, 1},
        {"two files of one name in two cases", twins.Build(), false, BigFileError::FileIo, 3},
        {"a folder and a file of one name", folderAndFile.Build(), true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive a(c.archive);
        EXPECT_EQ(a.Open(), c.opens);
        EXPECT_EQ(a.file.IsOpen(), c.opens);
        EXPECT_EQ(a.file.GetErrorCode(), c.code);
        EXPECT_EQ(a.file.GetErrorDetail(), c.detail);
    }

    Archive a(good);
    ASSERT_TRUE(a.Open());
    std::int32_t handle = a.OpenMember("a.txt");
    ASSERT_NE(handle, 0);
    std::string upper = a.path;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // Where the file system tells case apart no file has this path, so success comes from
    // comparing the name with that of the open archive.
    EXPECT_TRUE(a.file.OpenArchive(upper.c_str(), 0)); // the same archive: nothing is read again
    // The handle opened earlier still works, so the archive was not closed and opened again.
    EXPECT_EQ(a.file.GetFileSize(handle), 3u);
    EXPECT_TRUE(a.file.CheckArchiveFile(a.path.c_str()));
    EXPECT_FALSE(a.file.OpenArchive(nullptr, 0));
    EXPECT_EQ(a.file.GetErrorCode(), BigFileError::BadParameter);
}

TEST(BigFile, DamagedArchivesFailCleanly)
{
    CBigFileWriter writer;
    writer.AddFile("a.txt", "abcdefgh", Storage::Stored);
    CBigFileWriter::Layout layout;
    const Bytes good = writer.Build(&layout);
    const std::size_t dir = layout.directoryOffset;
    // Root: count, name length, "a.txt", flags, size, compressed, offset.
    const std::size_t nameLength = dir + 4, flags = dir + 13, size = dir + 17, offset = dir + 25;
    auto word = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        PutWordAt(b, at, value);
        return b;
    };
    auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + std::ptrdiff_t(length)); };
    CBigFileWriter deep;
    std::string path;
    // Builds 300 nested folders, more than the reader accepts.
    for (int i = 0; i < 300; ++i)
        path += "d\\";
    deep.AddFile(path + "x", "x", Storage::Stored);

    struct Case {
        const char* name;
        Bytes archive;
        std::int32_t code;
        std::uint32_t detail;
    };
    // The detail number separates cases that share the code FileIo. The header keeps the directory
    // offset at byte 24 and the data base at byte 28. The size of 9 is one more than the member's
    // 8 bytes. The offset 0xFFFFFFF8 plus 8 gives 0 in 32 bits, so a check on a 32-bit sum would
    // let it through. The cut at nameLength + 6 keeps the length word and two letters of the name.
    const Case cases[] = {
        {"empty file", {}, BigFileError::FileIo, 1},
        {"header cut short", cut(20), BigFileError::FileIo, 1},
        {"directory offset past the end", word(24, 0x7FFFFFF0), BigFileError::SeekError, 1},
        {"entry count beyond the bytes left", word(dir, 0x10000000), BigFileError::FileIo, 1},
        {"name length 0", word(nameLength, 0), BigFileError::FileIo, 3},
        {"name length past the end", word(nameLength, 4000), BigFileError::FileIo, 3},
        {"name length huge", word(nameLength, 0xFFFFFFFF), BigFileError::FileIo, 3},
        {"folder flag without a folder record", word(flags, 1), BigFileError::FileIo, 1},
        {"size past the end", word(size, 9), BigFileError::FileIo, 5},
        {"offset wraps a 32-bit sum", word(offset, 0xFFFFFFF8), BigFileError::FileIo, 5},
        {"data base past the end", word(28, 0xFFFFFF00), BigFileError::FileIo, 5},
        {"file record cut short", cut(offset + 2), BigFileError::FileIo, 5},
        {"name cut short (the entry count no longer fits)", cut(nameLength + 6), BigFileError::FileIo, 1},
        {"nesting deeper than the folder stack", deep.Build(), BigFileError::FileIo, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive a(c.archive);
        EXPECT_FALSE(a.Open());
        // A failed opening must leave nothing half open: no name, no stream and no members to
        // find.
        EXPECT_FALSE(a.file.IsOpen());
        EXPECT_EQ(a.file.GetArchiveName(), nullptr);
        EXPECT_EQ(a.file.GetArchiveStream(), nullptr);
        EXPECT_EQ(a.file.GetErrorCode(), c.code);
        EXPECT_EQ(a.file.GetErrorDetail(), c.detail);
        EXPECT_EQ(a.OpenMember("a.txt"), 0);
    }
    Archive missing(good);
    EXPECT_FALSE(missing.file.OpenArchive((missing.path + ".none").c_str(), 0));
    // A file that does not exist has a code of its own, apart from that of a file with bad
    // contents.
    EXPECT_EQ(missing.file.GetErrorCode(), BigFileError::CannotOpen);
    EXPECT_FALSE(missing.file.CheckArchiveFile((missing.path + ".none").c_str()));
}

TEST(BigFile, DamagedCompressedMembersFailTheirReads)
{
    CBigFileWriter writer;
    writer.AddFile("first.bin", Small, Storage::Compressed);
    writer.AddFile("last.bin", Big, Storage::Compressed);
    CBigFileWriter::Layout layout;
    const Bytes good = writer.Build(&layout);
    // The second member's record sits after the first's: count, then 4+9+4+12 bytes.
    const std::size_t secondSize = layout.directoryOffset + 4 + 29 + 4 + 8 + 4;

    struct Case {
        const char* name;
        Bytes archive;
        const char* member;
        std::uint32_t readable; // bytes a whole read delivers before it fails
    };
    // Takes half the compressed length of Big off the end, so the cut falls inside the last
    // member's stream and the directory stays whole.
    Bytes truncated(good.begin(), good.end() - std::ptrdiff_t(CBigFileWriter::Compress(Big).size() / 2));
    Bytes oversized = good;
    PutWordAt(oversized, secondSize, std::uint32_t(Big.size()) + 5000); // ends early
    Bytes earlyEnd = good;
    // The first stream says it holds more than its end marker lets out.
    PutWordAt(earlyEnd, layout.dataBase, std::uint32_t(Small.size()) + 100);
    // The record is raised by the same 100 as the stream's own size word, so the two agree and
    // only the end marker stops the read early.
    PutWordAt(earlyEnd, layout.directoryOffset + 4 + 4 + 9 + 4, std::uint32_t(Small.size()) + 100);
    const Case cases[] = {
        {"archive cut inside the last stream", truncated, "last.bin", 0},
        {"record larger than the stream", oversized, "last.bin", std::uint32_t(Big.size())},
        {"end marker before the size", earlyEnd, "first.bin", std::uint32_t(Small.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive a(c.archive);
        // Damage inside a compressed stream does not stop the opening; it shows only when the
        // member is read.
        ASSERT_TRUE(a.Open());
        std::int32_t handle = a.OpenMember(c.member);
        ASSERT_NE(handle, 0);
        // The size comes from the record, so for the oversized one the buffer is 305000 bytes and
        // the read delivers 300000 before it fails.
        Bytes buffer(a.file.GetFileSize(handle));
        std::uint32_t count = 0;
        EXPECT_FALSE(a.file.ReadFile(handle, buffer.data(), std::uint32_t(buffer.size()), &count));
        EXPECT_EQ(a.file.GetErrorCode(), BigFileError::MemberStream);
        // For the cut stream the exact count is not fixed, only that it falls short of the whole
        // member.
        if (c.readable)
            EXPECT_EQ(count, c.readable);
        else
            EXPECT_LT(count, buffer.size());
        // A failed read still moves the position past the bytes it delivered.
        EXPECT_EQ(a.file.Tell(handle), count);
        EXPECT_TRUE(a.file.CloseFile(handle));
    }
}

TEST(BigFile, ErrorTexts)
{
    struct Case {
        std::int32_t code;
        std::uint32_t detail;
        const char* text;
    };
    // The code is padded to four characters, which is why 0 follows a wider gap. The detail is
    // written in hexadecimal, 0x1f as 1f, and is left out when the code has no text.
    const Case cases[] = {
        {-5110, 1, "BigFile Error -5110\tFile i/o error (1)."},
        {-5100, 0x1f, "BigFile Error -5100\tFile cannot be opened.(1f)."},
        {-5550, 1, "BigFile Error -5550\tbad big file handle (1)."},
        {0, 7, "BigFile Error    0\tUndefined error."},
        {-5570, 0, "BigFile Error -5570\tUndefined error."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBigFileBase::GetErrorText(c.code, c.detail), c.text);
}

TEST(BigFile, ProgressIsReportedWhileReading)
{
    // Static, so the callbacks below can reach it without a capture. It outlives the test body,
    // hence the clear for a repeated run.
    static std::vector<int> calls;
    calls.clear();
    CBigFileWriter writer;
    for (int i = 0; i < 4; ++i)
        writer.AddFile("f" + std::to_string(i), "x", Storage::Stored);
    Bytes bytes = writer.Build();
    Archive a(bytes);
    // Has to be set before Open, which is where the reports are made. With 4 files and a step of 2
    // they come after the second file, 50, and the fourth, 100, between -1 at the start and -2 at
    // the end.
    a.file.SetProgressCallback([](int value) { calls.push_back(value); }, 2);
    ASSERT_TRUE(a.Open());
    EXPECT_EQ(calls, (std::vector<int>{-1, 50, 100, -2}));
    // A header that counts no file must not divide by zero.
    PutWordAt(bytes, 20, 0);
    // Only this archive gets the patched count; the first one was written to disk before the
    // change.
    Archive zero(bytes);
    zero.file.SetProgressCallback([](int value) { calls.push_back(value); }, 1);
    calls.clear();
    ASSERT_TRUE(zero.Open());
    EXPECT_EQ(calls, (std::vector<int>{-1, -2}));
}
