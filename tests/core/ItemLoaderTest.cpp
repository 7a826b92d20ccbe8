/*
 * Checks how CItem::Create reads level records: a head with item name, class name and record size,
 * then the bytes for the class's registered loader. Two small classes go into the process-wide
 * loader registry. A parameterized fixture serves written records from a loose file or a
 * compressed archive member and turns what Create reports into text lines to compare. Further
 * tests cover registering, destroying and the blank record; the last needs an empty registry and
 * therefore runs in a child process.
 */
#include "core/Item.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "levelpack/LevelWriter.h"

#include "ItemFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Test classes: "CTestItem" reads a 4-byte value into its load record; "CHalfItem" reads two
// bytes of its record and fails, and registers no Destroyer.
inline std::vector<std::string> g_destroyed;

// Sets *loadRecord only after Failed() has cleared the read, so a cut record leaves the caller's
// pointer as it was. The new integer lives until DestroyValue deletes it.
bool LoadValue(ByteReader& file, void** loadRecord)
{
    const std::uint32_t value = file.U32();
    if (file.Failed())
        return false;
    *loadRecord = new std::uint32_t(value);
    return true;
}

// Stops two bytes into its record, so the next record reads correctly only if CItem::Create goes
// on from the size in the head, not from where the loader stopped.
bool LoadHalf(ByteReader& file, void**)
{
    file.Skip(2);
    return false;
}

CItem* CreateValue(void*, CScene*) { return nullptr; }

void DestroyValue(void* loadRecord, CScene*)
{
    g_destroyed.push_back(std::to_string(*static_cast<std::uint32_t*>(loadRecord)));
    delete static_cast<std::uint32_t*>(loadRecord);
}

// The registry lives as long as the process, so the classes go in once.
void RegisterTestClasses()
{
    // AddLoader refuses a name it already holds, so the outcome is kept in a static that later
    // calls check again. CHalfItem gets size 8 here while its test record has 4 bytes: the size
    // Create reports is the file's.
    static const bool registered = CItem::AddLoader("CTestItem", LoadValue, CreateValue, DestroyValue, 4) &&
                                   CItem::AddLoader("CHalfItem", LoadHalf, CreateValue, nullptr, 8);
    ASSERT_TRUE(registered);
}

std::vector<std::uint8_t> Value(std::uint32_t value)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter(bytes).U32(value);
    return bytes;
}

enum class Storage { LooseFile, ArchiveMember };

class ItemLoaderTest : public testing::TestWithParam<Storage>, public ItemFolder {
protected:
    ItemLoaderTest()
    {
        RegisterTestClasses();
        g_destroyed.clear();
    }
    // Closes what a test left open, for instance after a failed ASSERT. Tests that close the file
    // themselves set m_id to 0, so it isn't closed twice.
    ~ItemLoaderTest() override
    {
        if (m_id)
            Files().Close(m_id);
    }

    // Puts the level file where the storage under test holds it, opens it and reads it whole,
    // as the level reader does.
    void Open(const std::vector<std::uint8_t>& bytes)
    {
        if (GetParam() == Storage::LooseFile) {
            Store("level.bin", std::string(bytes.begin(), bytes.end()));
        } else {
            // Archive and manifest must both be in place before LoadManifest, and the manifest
            // loaded before Open, because level.bin exists here only as a member that the manifest
            // lists.
            itemCore->developerMode = false;
            Files().Reset();
            Files().SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
            CBigFileWriter archive;
            archive.AddFile("level.bin", bytes, CBigFileWriter::Storage::Compressed);
            root.Write("Datas/cd1/cmn_cmn.bf", "");
            ASSERT_TRUE(archive.Save(root.Path() + "/Datas/cd1/cmn_cmn.bf"));
            Store("INS\\Install.ins", "AddBigFile(\"cmn_cmn.bf\",0,1)\nAddFile(\"level.bin\",0,1)\n");
            ASSERT_TRUE(Files().LoadManifest("INS\\Install.ins"));
        }
        ASSERT_TRUE(Files().Open(m_id, "level.bin", "rb"));
        // Proves that the parameter took effect; otherwise both runs could read a loose file and
        // still pass.
        ASSERT_EQ(Files().GetOpenFile(m_id)->IsMember(), GetParam() == Storage::ArchiveMember);
        m_bytes.resize(bytes.size());
        ASSERT_EQ(Files().Read(m_id, m_bytes.data(), std::int32_t(m_bytes.size())), std::int32_t(bytes.size()));
        m_file = ByteReader(m_bytes);
    }

    // Reads records until one leaves the file unreadable or the file ends; one line each:
    // "item class size result [value]", and "lost" when the file cannot be followed.
    std::vector<std::string> ReadAll()
    {
        std::vector<std::string> read;
        while (m_file.Left() > 0) {
            CItemRecord record;
            bool followable = false;
            // Success and followable are separate answers. A failed record with followable true
            // leaves the reader at the next head, so the loop goes on; with false there is no
            // known place to resume.
            const bool loaded = CItem::Create(m_file, &record, followable);
            // Empty names still leave their separators: no item, no class and size 0 give two
            // spaces and then "0 failed".
            std::string line = record.itemName.substr(0, 8) + " " + record.className + " " +
                               std::to_string(record.recordSize) + (loaded ? " ok" : " failed");
            if (loaded) {
                EXPECT_EQ(record.creater, &CreateValue);
                // The value must be read before Destroyer frees the load record.
                line += " " + std::to_string(*static_cast<std::uint32_t*>(record.loadRecord));
                CItem::Destroyer(record.className.c_str(), record.loadRecord, nullptr);
            }
            read.push_back(line);
            if (!followable) {
                read.push_back("lost");
                break;
            }
        }
        return read;
    }

    std::uint32_t m_id = 0;
    std::vector<std::uint8_t> m_bytes;
    ByteReader m_file;
};

TEST_P(ItemLoaderTest, DispatchesEachRecordByItsClassAndReadsPastTheOnesItCannotLoad)
{
    struct Record {
        std::string item;
        const char* className;
        std::vector<std::uint8_t> classRecord;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<std::string> read;
        const char* logged; // a line the log holds, or null for none
    };
    const std::vector<std::uint8_t> twelve(12, 0xAB);
    // A Door record after an unknown class or a failing loader reads as 7 only if the reader
    // stands exactly at its head. With the 70,000-byte name the head itself is refused: both names
    // stay empty, the size stays 0, and the Door record behind it isn't reached.
    const Case cases[] = {
        {"registered class",
         {{"Door", "CTestItem", Value(7)}, {"Lamp", "CTestItem", Value(9)}},
         {"Door CTestItem 4 ok 7", "Lamp CTestItem 4 ok 9"},
         nullptr},
        {"unregistered, size 0",
         {{"Ghost", "CGhostItem", {}}, {"Door", "CTestItem", Value(7)}},
         {"Ghost CGhostItem 0 failed", "Door CTestItem 4 ok 7"},
         "Erreur( CItem \\ Create ) : Erreur loader item CGhostItem introuvable !"},
        {"unregistered, size 12",
         {{"Ghost", "CGhostItem", twelve}, {"Door", "CTestItem", Value(7)}},
         {"Ghost CGhostItem 12 failed", "Door CTestItem 4 ok 7"},
         "Erreur loader item CGhostItem introuvable !"},
        // The class name is compared byte by byte.
        {"class name in other case", {{"Door", "CTESTITEM", Value(7)}}, {"Door CTESTITEM 4 failed"}, nullptr},
        {"loader failing halfway",
         {{"Half", "CHalfItem", Value(0xFFFFFFFF)}, {"Door", "CTestItem", Value(7)}},
         {"Half CHalfItem 4 failed", "Door CTestItem 4 ok 7"},
         nullptr},
        {"head text of 70,000 bytes",
         {{std::string(70000, 'x'), "CTestItem", Value(7)}, {"Door", "CTestItem", Value(7)}},
         {"  0 failed", "lost"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        for (const Record& r : c.records)
            LevelPack::WriteItemRecord(out, r.item, r.className, r.classRecord);
        Open(bytes);
        TakeLog();
        EXPECT_EQ(ReadAll(), c.read);
        const std::string log = TakeLog();
        // With logged null the log is taken but not compared.
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        Files().Close(m_id);
        m_id = 0;
    }
}

TEST_P(ItemLoaderTest, AFileCutInsideAHeadCannotBeFollowed)
{
    std::vector<std::uint8_t> whole;
    ByteWriter out(whole);
    LevelPack::WriteItemRecord(out, "Door", "CTestItem", Value(7));
    struct Case {
        std::size_t kept;
        std::vector<std::string> read;
    };
    // "Door" takes 4 + 4 bytes with its length, "CTestItem" 4 + 9, the size 4: a head of 25 bytes,
    // then 4 of class record. Keeping 10 ends inside the second length, so the item name is known
    // and the class name empty. Keeping 25 leaves a full head that promises 4 missing bytes.
    const Case cases[] = {
        {6, {"  0 failed", "lost"}},               // inside the item name
        {10, {"Door  0 failed", "lost"}},          // inside the class name's length
        {23, {"Door CTestItem 0 failed", "lost"}}, // inside the record size
        {25, {"Door CTestItem 4 failed", "lost"}}, // inside the class record: no end to resume at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        Open(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.kept)));
        EXPECT_EQ(ReadAll(), c.read);
        Files().Close(m_id);
        m_id = 0;
    }
}

// The head is 4 + 5 + 4 + 10 + 4 = 27 bytes and one more value follows, so the buffer holds 31 and
// the reader must stop at 27.
TEST_P(ItemLoaderTest, AnUnknownClassOfSizeZeroLeavesTheFileAfterTheSize)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteItemHead(out, "Ghost", "CGhostItem", 0);
    out.U32(0x12345678);
    Open(bytes);
    CItemRecord record;
    EXPECT_FALSE(CItem::Create(m_file, &record));
    EXPECT_EQ(m_file.Position(), bytes.size() - 4);
}

INSTANTIATE_TEST_SUITE_P(Storages, ItemLoaderTest, testing::Values(Storage::LooseFile, Storage::ArchiveMember),
                         [](const auto& info) {
                             return std::string(info.param == Storage::LooseFile ? "LooseFile" : "ArchiveMember");
                         });

class ItemLoaderRegistryTest : public testing::Test, public ItemFolder {};

TEST_F(ItemLoaderRegistryTest, AClassRegistersOnceAndItsFirstEntryStays)
{
    RegisterTestClasses();
    TakeLog();
    EXPECT_FALSE(CItem::AddLoader("CTestItem", LoadHalf, nullptr, nullptr, 99));
    EXPECT_NE(TakeLog().find("Erreur( CItem \\ AddLoader ) : Erreur loader item CTestItem existant !"),
              std::string::npos);
    const CItemLoaderEntry* entry = CItem::FindLoader("CTestItem");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->loader, &LoadValue);
    EXPECT_EQ(entry->destroyer, &DestroyValue);
    EXPECT_EQ(entry->recordSize, 4u);
}

TEST_F(ItemLoaderRegistryTest, DestroyerReachesTheClassOrSaysWhyNot)
{
    RegisterTestClasses();
    g_destroyed.clear();
    TakeLog();
    CItem::Destroyer("CTestItem", new std::uint32_t(3), nullptr);
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"3"});
    // Two different failures with a log line each: no entry for the name, and an entry whose
    // destroyer is null.
    CItem::Destroyer("CGhostItem", nullptr, nullptr);
    CItem::Destroyer("CHalfItem", nullptr, nullptr);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Erreur( CItem \\ Destroyer ) : Erreur loader item CGhostItem introuvable !"),
              std::string::npos);
    EXPECT_NE(log.find("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item CHalfItem invalide !"),
              std::string::npos);
}

TEST(ItemRecordTest, ANewRecordIsAllZeros)
{
    const CItemRecord record;
    EXPECT_EQ(record.itemName, "");
    EXPECT_EQ(record.creater, nullptr);
    EXPECT_EQ(record.loadRecord, nullptr);
    EXPECT_EQ(record.recordSize, 0u);
    EXPECT_EQ(record.className, "");
    EXPECT_EQ(record.item, nullptr);
}

// The registry is the process's, so its empty state is seen in a process of its own, which
// registers nothing before the read.
TEST(ItemLoaderEmptyRegistryTest, AnEmptyRegistryReadsNothing)
{
    // The threadsafe style starts the test program anew for the child and runs just this test
    // there. A plain fork would inherit the classes that earlier tests registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code, 0 when all four conditions hold. followable starts
    // true so that Create has to clear it.
    EXPECT_EXIT(
        {
            ItemFolder folder;
            std::vector<std::uint8_t> bytes;
            ByteWriter out(bytes);
            LevelPack::WriteItemRecord(out, "Door", "CTestItem", Value(7));
            ByteReader file(bytes);
            CItemRecord record;
            bool followable = true;
            const bool loaded = CItem::Create(file, &record, followable);
            const bool logged =
                folder.TakeLog().find("Erreur( CItem \\ Create ) : Aucun loader de disponible !") != std::string::npos;
            const bool unread = file.Position() == 0;
            std::exit(!loaded && !followable && logged && unread ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
