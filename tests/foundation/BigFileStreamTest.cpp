/*
 * Reads one text member back through CBigFileStream and checks stepping backwards, the cases where
 * that is refused, and who keeps the archive alive. OpenArchive packs the text with CBigFileWriter
 * into the caller's folder and returns the opened archive; the tests then compare what the stream
 * gives with a fresh MemberText, which builds the same text on each call. The folder is declared
 * before the archive and the stream, so it is destroyed after them.
 */
#include "foundation/BigFileStream.h"

#include "bfpack/BigFileWriter.h"
#include "foundation/BigFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Storage = CBigFileWriter::Storage;

// Longer than the stream buffer's block, so reads refill it.
std::string MemberText()
{
    std::string text;
    // The lines add up to exactly 10000 characters: 10 of 8, 90 of 9, 900 of 10 and 10 of 11, the
    // last being "ligne 1009".
    for (int i = 0; text.size() < 10000; ++i)
        text += "ligne " + std::to_string(i) + "\n";
    return text;
}

std::shared_ptr<CBigFile> OpenArchive(const TempFolder& folder, Storage storage)
{
    CBigFileWriter writer;
    writer.AddFile("Txt\\member.txt", MemberText(), storage);
    std::string path = folder.Path() + "/stream.bf";
    // ASSERT_TRUE needs a void function, so a failure here is only recorded and the archive is
    // still returned.
    EXPECT_TRUE(writer.Save(path));
    auto archive = std::make_shared<CBigFile>();
    archive->Init(CBigFile::LibraryVersion);
    EXPECT_TRUE(archive->OpenArchive(path.c_str(), 0));
    return archive;
}

TEST(BigFileStream, PutsCharactersBackWhereverTheBlockStands)
{
    struct Case {
        const char* name;
        std::function<void(std::istream&)> move;
        std::streamoff at;
    };
    const Case cases[] = {
        {"after a seek", [](std::istream& s) { s.seekg(10); }, 10},
        {"after a bulk read",
         [](std::istream& s) {
             char b[100];
             s.read(b, sizeof b);
         },
         100},
        {"after a refill",
         [](std::istream& s) {
             for (int i = 0; i < 4097; ++i)
                 s.get();
         },
         4097},
    };
    const std::string text = MemberText();
    for (Storage storage : {Storage::Stored, Storage::Compressed}) {
        TempFolder folder;
        std::shared_ptr<CBigFile> archive = OpenArchive(folder, storage);
        for (const Case& c : cases) {
            CBigFileStream stream(archive);
            ASSERT_NE(stream.Buffer().open("txt\\member.txt", std::ios::in | std::ios::binary), nullptr);
            c.move(stream);
            // The characters expected below are indexed from c.at, so a wrong position has to stop
            // the test here.
            ASSERT_EQ(stream.tellg(), c.at) << c.name;
            // Twice: the second reaches past what the block holds in every case.
            EXPECT_TRUE(stream.putback(text[c.at - 1])) << c.name;
            EXPECT_TRUE(stream.putback(text[c.at - 2])) << c.name;
            EXPECT_EQ(stream.tellg(), c.at - 2) << c.name;
            EXPECT_EQ(stream.get(), text[c.at - 2]) << c.name;
            // The member cannot change: a different character puts back the member's own.
            EXPECT_TRUE(stream.putback('?')) << c.name;
            EXPECT_EQ(stream.get(), text[c.at - 2]) << c.name;
        }
    }
}

TEST(BigFileStream, PuttingBackFailsAtTheStartAndForTheEndOfFile)
{
    TempFolder folder;
    CBigFileStream stream(OpenArchive(folder, Storage::Stored));
    ASSERT_NE(stream.Buffer().open("txt\\member.txt", std::ios::in | std::ios::binary), nullptr);
    // The text does begin with 'l', so only the position, 0, can make this fail.
    EXPECT_FALSE(stream.putback('l'));
    // The failed putback set badbit, and seekg does nothing while the stream is in a failed state.
    stream.clear();
    // unget asks for the end-of-file value back, which the member never gives.
    stream.seekg(10);
    EXPECT_FALSE(stream.unget());
    stream.clear();
    EXPECT_EQ(stream.tellg(), 10);
}

TEST(BigFileStream, AStreamKeepsItsArchiveAlive)
{
    TempFolder folder;
    std::shared_ptr<CBigFile> archive = OpenArchive(folder, Storage::Compressed);
    CBigFileStream stream(archive);
    ASSERT_NE(stream.Buffer().open("txt\\member.txt", std::ios::in | std::ios::binary), nullptr);
    // From here the stream holds the only reference; without its own the read below would use a
    // destroyed archive.
    archive.reset();
    std::string content(std::istreambuf_iterator<char>(stream), {});
    EXPECT_EQ(content, MemberText());
}

} // namespace
