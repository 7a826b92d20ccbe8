/*
 * Packs a folder tree from disk with CBigFileWriter, once stored and once compressed, and reads
 * each member back through CBigFile. The tree has nested folders, a one-byte file and an empty
 * one, and the members are looked up in lower case by their path relative to the packed folder.
 */
#include "bfpack/BigFileWriter.h"

#include "foundation/BigFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(BigFileWriter, PacksAFolderTreeStoredOrCompressed)
{
    TempFolder source;
    const std::string text(3000, 'q');
    source.Write("Txt/Fendral.bin", text);
    source.Write("Levels/Port/scene.lvl", "level data, level data, level data");
    source.Write("tiny", "t");
    source.Write("empty.dat", "");
    for (auto storage : {CBigFileWriter::Storage::Stored, CBigFileWriter::Storage::Compressed}) {
        // A new writer for each pass, so the second archive does not also hold the members of the
        // first.
        CBigFileWriter writer;
        ASSERT_TRUE(writer.AddTree(source.Path(), storage));
        // The archive goes to a folder of its own; in the source tree, the first pass's archive
        // would be packed by the second.
        TempFolder out;
        const std::string archive = out.Path() + "/data.bf";
        ASSERT_TRUE(writer.Save(archive));

        CBigFile file;
        file.Init(CBigFile::LibraryVersion);
        ASSERT_TRUE(file.OpenArchive(archive.c_str(), 0));
        struct Case {
            const char* member;
            std::string content;
        };
        const Case cases[] = {
            {"txt\\fendral.bin", text},
            {"levels\\port\\scene.lvl", "level data, level data, level data"},
            {"tiny", "t"},
            {"empty.dat", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.member);
            std::int32_t handle = 0;
            ASSERT_TRUE(file.OpenFile(c.member, &handle, CBigFile::BinaryMode));
            // Ten bytes more than expected, so a member that came out too long would show in the
            // count.
            std::string got(c.content.size() + 10, '\0');
            std::uint32_t count = 0;
            ASSERT_TRUE(file.ReadFile(handle, got.data(), std::uint32_t(got.size()), &count));
            got.resize(count);
            EXPECT_EQ(got, c.content);
            file.CloseFile(handle);
        }
    }
    CBigFileWriter missing;
    EXPECT_FALSE(missing.AddTree(source.Path() + "/none", CBigFileWriter::Storage::Stored));
}
