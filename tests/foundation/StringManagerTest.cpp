/*
 * Checks how a table of texts and voice names is loaded from a binary database and looked up by
 * id. Well-formed databases come from WriteStringTable and the odd ones are put together with
 * Bytes; Store writes either kind into a temporary folder, and the file manager of the fixture's
 * core is pointed there before a test loads anything. The rules tested are that texts carry no
 * offsets and are taken in ascending id order, and that a refused load leaves the earlier table in
 * place.
 */
#include "foundation/StringManager.h"

#include "strtab/StringTableWriter.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes of a text database built field by field, for files the writer would never make.
struct Bytes {
    std::string data;
    Bytes& Text(const std::string& text)
    {
        data += text;
        return *this;
    }
    // The text and its zero byte.
    Bytes& Stored(const std::string& text)
    {
        data += text;
        data += '\0';
        return *this;
    }
    // Appends the value low byte first, so 0xABCD becomes CD AB 00 00.
    Bytes& Word(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            data += static_cast<char>(value >> shift);
        return *this;
    }
    // One record is 16 bytes. The lengths count the zero byte when there is one, so "ok" stored
    // with its zero has length 3. The last word is the same in every record and no test reads it
    // back.
    Bytes& Record(std::uint32_t id, std::uint32_t voiceLength, std::uint32_t textLength)
    {
        return Word(id).Word(voiceLength).Word(textLength).Word(7);
    }
};

// The twelve characters stand without a zero byte. The word after them is what GetHeaderWord
// returns after a load, here 0xABCD, which tells these files from the writer's 0x1234.
Bytes Header(std::uint32_t count) { return Bytes().Text("STRv02.00.00").Word(0xABCD).Word(count); }

class StringManagerTest : public testing::Test {
protected:
    StringManagerTest()
    {
        core.logEnabled = true;
        core.developerMode = true;
        core.files.SetDataPath(folder.Path().c_str());
        core.files.LoadManifest(nullptr);
    }

    // Puts the database where the developer-mode lookup finds "Txt\Fendral.bin".
    void Store(const std::string& content) { folder.Write("CMN/CMN/Txt/Fendral.bin", content); }

    void Store(const std::vector<StringTableEntry>& entries)
    {
        std::vector<std::uint8_t> table = WriteStringTable(entries, 0x1234);
        Store(std::string(table.begin(), table.end()));
    }

    // The folder is declared first, so it exists before the core that is given its path and is
    // destroyed last.
    TempFolder folder;
    CoreLinkDouble core;
    CStringManager strings;
};

TEST_F(StringManagerTest, GivesTextsVoicesAndTheSharedNoEntryText)
{
    // The ids are deliberately out of order, and id 9 has an empty text to tell it from an id that
    // has no entry.
    Store({{0, "zero", "", 0}, {5, "Bonjour", "voix\\b.wav", 1}, {9, "", "", 2}, {3, "trois", "", 3}});
    ASSERT_TRUE(strings.Load("Txt\\Fendral.bin"));
    EXPECT_EQ(strings.GetHeaderWord(), 0x1234u);
    EXPECT_STREQ(strings.GetString(5), "Bonjour");
    EXPECT_STREQ(strings.GetString(3), "trois");
    // GetString treats id 0 as no entry although the table holds one, while CopyString below finds
    // it. The pointers are compared here, not the characters.
    EXPECT_EQ(strings.GetString(0), CStringManager::NoEntryText);
    EXPECT_EQ(strings.GetString(4), CStringManager::NoEntryText);
    EXPECT_STREQ(strings.GetString(9), "");
    EXPECT_NE(strings.GetString(9), CStringManager::NoEntryText);

    std::string text = "keep";
    std::string voice = "keep";
    EXPECT_TRUE(strings.CopyString(0, text, voice)); // id 0 is looked up here
    EXPECT_EQ(text, "zero");
    EXPECT_TRUE(strings.CopyString(5, text, voice));
    EXPECT_EQ(voice, "voix\\b.wav");
    text = voice = "keep";
    // A missing id must leave both output strings untouched.
    EXPECT_FALSE(strings.CopyString(4, text, voice));
    EXPECT_EQ(text + voice, "keepkeep");

    EXPECT_TRUE(strings.HasVoice(5));
    EXPECT_FALSE(strings.HasVoice(3));
    EXPECT_FALSE(strings.HasVoice(4));

    // Clear drops the entries but keeps the header word of the last load.
    strings.Clear();
    EXPECT_EQ(strings.GetString(5), CStringManager::NoEntryText);
    EXPECT_FALSE(strings.HasVoice(5));
    EXPECT_EQ(strings.GetHeaderWord(), 0x1234u);
}

// A record holds lengths but no position, so each entry's bytes are found only by walking the ids
// upwards, voice before text. In the first case id 4 takes the three bytes "44" and zero, and id 9
// the two that follow, although its record comes first.
TEST_F(StringManagerTest, ReadsTheTextBlockInAscendingIdOrder)
{
    struct Case {
        const char* name;
        std::string file;
        std::uint32_t id;
        std::string text;
        std::string voice;
    };
    const Case cases[] = {
        {"records in descending order", Header(2).Record(9, 0, 2).Record(4, 0, 3).Stored("44").Stored("9").data, 4,
         "44", ""},
        {"two records of one id: the later lengths",
         Header(2).Record(4, 0, 9).Record(4, 2, 3).Stored("v").Stored("ok").data, 4, "ok", "v"},
        {"stored without its zero byte", Header(1).Record(4, 0, 3).Text("abc").data, 4, "abc", ""},
        {"stored with a zero inside", Header(1).Record(4, 0, 4).Stored("ab").Text("c").data, 4, "ab", ""},
        {"length 0", Header(1).Record(4, 0, 0).data, 4, "", ""},
        {"longest length", Header(1).Record(4, 0, 65536).Stored(std::string(65535, 'x')).data, 4,
         std::string(65535, 'x'), ""},
    };
    for (const Case& c : cases) {
        Store(c.file);
        // A fresh table for each case, because a load into a filled one also reads texts for the
        // entries already there.
        CStringManager table;
        ASSERT_TRUE(table.Load("Txt\\Fendral.bin")) << c.name;
        std::string text;
        std::string voice;
        ASSERT_TRUE(table.CopyString(c.id, text, voice)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(voice, c.voice) << c.name;
    }
}

TEST_F(StringManagerTest, RefusesDamagedFilesAndKeepsTheTable)
{
    struct Case {
        const char* name;
        std::string file;
    };
    // Each file breaks one rule. The count 0x10000000 times 16 bytes is 2 to the power 32, which
    // would wrap to 0 in 32-bit arithmetic. The file with length 65537 does hold all its bytes, so
    // only the limit can refuse it.
    const Case cases[] = {
        {"twelfth magic byte", Bytes().Text("STRv02.00.01").Word(0).Word(0).data},
        {"shorter than the magic", "STRv02"},
        {"no record count", Bytes().Text("STRv02.00.00").Word(0).data},
        {"records cut short", Header(2).Record(1, 0, 0).Word(2).data},
        {"count beyond the file", Header(0x10000000).data},
        {"text block cut short", Header(1).Record(1, 0, 5).Text("abc").data},
        {"voice cut short", Header(1).Record(1, 8, 1).Text("abc").data},
        {"length above 65,536", Header(1).Record(1, 0, 65537).Text(std::string(65537, 'x')).data},
    };
    // The good table uses id 1, as several damaged files do, so a half-finished load would show as
    // a changed text or header word.
    Store({{1, "kept", "", 0}});
    ASSERT_TRUE(strings.Load("Txt\\Fendral.bin"));
    for (const Case& c : cases) {
        Store(c.file);
        EXPECT_FALSE(strings.Load("Txt\\Fendral.bin")) << c.name;
        EXPECT_STREQ(strings.GetString(1), "kept") << c.name;
        EXPECT_EQ(strings.GetHeaderWord(), 0x1234u) << c.name;
    }
    EXPECT_FALSE(strings.Load(nullptr));
    EXPECT_FALSE(strings.Load(""));
    EXPECT_FALSE(strings.Load("Txt\\Missing.bin"));
}

TEST_F(StringManagerTest, LoadClosesItsFile)
{
    Store({{1, "a", "", 0}});
    // Marks where the numbering stands: ids taken by the two loads are expected just above this
    // one.
    std::uint32_t before = core.files.NewOpenFile();
    ASSERT_TRUE(strings.Load("Txt\\Fendral.bin"));
    // The refused load must close its file as well as the successful one.
    Store("STRv02");
    EXPECT_FALSE(strings.Load("Txt\\Fendral.bin"));
    // Only the id taken here is still known: every id Load took was given back.
    for (std::uint32_t id = before + 1; id < before + 4; ++id)
        EXPECT_EQ(core.files.GetOpenFile(id), nullptr) << id;
    // Shows that the lookup does find an open id, so the null results above mean something.
    EXPECT_NE(core.files.GetOpenFile(before), nullptr);
}

// A line is id, tab, voice, tab, text, where the voice may be empty. Comments and blank lines give
// no entry, and backslash pairs in voice and text are decoded.
TEST(StringTableSource, ParsesTheToolFormat)
{
    std::vector<StringTableEntry> entries;
    int bad = 0;
    ASSERT_TRUE(
        ParseStringTableSource("# comment\r\n68\t\tDisque %d\n\n7\tv\\\\a.wav\tline\\none\\t!\n", entries, bad));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 68u);
    EXPECT_EQ(entries[0].text, "Disque %d");
    EXPECT_EQ(entries[1].voice, "v\\a.wav");
    EXPECT_EQ(entries[1].text, "line\none\t!");
    EXPECT_FALSE(ParseStringTableSource("1\tno second tab\n", entries, bad));
    EXPECT_EQ(bad, 1);
    EXPECT_FALSE(ParseStringTableSource("\n12x\ta\tb\n", entries, bad));
    // The bad line is counted from 1 and blank lines count, so the faulty id on the second line
    // gives 2.
    EXPECT_EQ(bad, 2);
}

// A second file read into a filled table: entries already there keep their stored lengths
// and take their texts from the new text block too, in one ascending walk over every id.
TEST_F(StringManagerTest, LoadingIntoAFilledTableReadsTextsForEveryEntry)
{
    Store({{3, "trois", "v3", 0}, {1, "un", "", 0}});
    ASSERT_TRUE(strings.Load("Txt\\Fendral.bin"));
    // Id 1 (voice 0, text 3), id 2 (new), id 3 (voice 3, text 6).
    Bytes second = Header(1).Record(2, 0, 5);
    // Seventeen bytes for a file whose only record asks for 5: 3 for id 1, 5 for id 2, then 3 and
    // 6 for id 3.
    second.Stored("UN").Stored("deux").Stored("V3").Stored("TROIS");
    Store(second.data);
    ASSERT_TRUE(strings.Load("Txt\\Fendral.bin"));
    EXPECT_STREQ(strings.GetString(1), "UN");
    EXPECT_STREQ(strings.GetString(2), "deux");
    EXPECT_STREQ(strings.GetString(3), "TROIS");
    std::string text;
    std::string voice;
    EXPECT_TRUE(strings.CopyString(3, text, voice));
    EXPECT_EQ(voice, "V3");
    EXPECT_EQ(strings.GetHeaderWord(), 0xABCDu);

    // A text block that holds only the file's own entries is cut short for the others: the
    // table stays as it was.
    Bytes alone = Header(1).Record(4, 0, 7);
    // Seven bytes: id 1 takes 3, which leaves 4 where id 2 needs 5, so the load fails before id 4
    // is reached.
    alone.Stored("quatre");
    Store(alone.data);
    EXPECT_FALSE(strings.Load("Txt\\Fendral.bin"));
    EXPECT_EQ(strings.GetString(4), CStringManager::NoEntryText);
    EXPECT_STREQ(strings.GetString(1), "UN");

    // The same bytes from memory give the same table.
    CStringManager fromMemory;
    std::vector<std::uint8_t> first = WriteStringTable({{3, "trois", "v3", 0}, {1, "un", "", 0}});
    // The first table has to be loaded here too. Without it id 2 would take the first five bytes
    // and read "UN".
    ASSERT_TRUE(fromMemory.LoadFromMemory(first));
    ASSERT_TRUE(fromMemory.LoadFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(second.data.data()), second.data.size())));
    for (std::uint32_t id : {1u, 2u, 3u})
        EXPECT_STREQ(fromMemory.GetString(id), strings.GetString(id)) << id;
}

} // namespace
