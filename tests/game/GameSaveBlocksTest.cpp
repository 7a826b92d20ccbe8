// The game's blocks of a saved game on their own, without a game: the journal, the tabs, the
// notebook's tool pages and its 203 puzzle bytes, the object in hand, the told map and the
// slot entry record byte for byte against golden bytes, their round trips, and the fields a
// reader refuses. The millisecond clock is the test's.

#include "game/GameSaveManager.h"
#include "game/inventory/InventoryBlock.h"
#include "game/screens/notebook/Carnet.h"
#include "game/state/GameState.h"

#include "base/ByteWriter.h"
#include "platform/win32/Time.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Closes the file on each way out of a helper or test, including an early return from a failed
// assertion. A file from tmpfile is removed when it is closed.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A real file (the readers measure what is left of it) holding bytes, at its start.
File FileOf(const Bytes& bytes)
{
    // tmpfile opens in binary update mode, so a byte such as 0x0A reaches the reader unchanged.
    File file(std::tmpfile());
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // Going back to the start is needed twice over: the reader begins at offset 0, and a stream
    // must be repositioned between writing and reading.
    std::rewind(file.get());
    return file;
}

// What write puts in a new file; empty with a failed test when write answers false.
Bytes Written(const std::function<bool(std::FILE*)>& write)
{
    File file(std::tmpfile());
    EXPECT_TRUE(write(file.get()));
    // The position after writing is taken as the size, so a writer has to leave the file at the
    // end of what it wrote.
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    Bytes bytes(static_cast<std::size_t>(size));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    return bytes;
}

// Whether the whole of bytes reads back through read, and nothing is left over.
bool ReadsWhole(const Bytes& bytes, const std::function<bool(std::FILE*)>& read)
{
    File file = FileOf(bytes);
    // Reading one more byte must hit the end of the file. A reader that answers true but stops
    // early therefore counts as a failure, which also catches fields it forgot.
    return read(file.get()) && std::fgetc(file.get()) == EOF;
}

// A text is a 32-bit length followed by its bytes, with no terminator: "pic" takes 4 + 3 = 7
// bytes.
void Text(ByteWriter& out, const std::string& text)
{
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Text(text);
}

// A slot entry record: text, age, value, flag.
void Record(ByteWriter& out, const std::string& text, std::uint32_t age, std::int32_t value, std::uint32_t flag)
{
    // The record carries an age in milliseconds rather than a start time, since a clock reading
    // means nothing in a later session. "Lampe" takes 4 + 5 + 4 + 4 + 4 = 21 bytes.
    Text(out, text);
    out.U32(age);
    out.I32(value);
    out.U32(flag);
}

// The state, the inventory and the clock are global, so the fixture sets them up before each test
// and puts them back afterwards. Tests can then fill slots directly without disturbing one
// another.
class GameSaveBlocksTest : public testing::Test {
protected:
    GameSaveBlocksTest()
    {
        // The clock starts well above zero so that start times such as now - 5000 do not wrap
        // below it; the test of the wrap sets its own time.
        clock.now = 100000;
        SetTestClock(&clock);
        CGameState::Current() = CGameState{};
        CInventory::InitTools();
    }
    ~GameSaveBlocksTest() override
    {
        // The game's state as a new game has it: every value the blocks carry goes back.
        CInventory::Release();
        CGameState::Current() = CGameState{};
        CInventory::InitTools();
        // The global clock pointer must be dropped here, because the member it points to is
        // destroyed right after this body.
        SetTestClock(nullptr);
    }

    // Time stands still until a test changes now, which makes the ages in the expected bytes
    // exact.
    TestClock clock;
};

// ---------------------------------------------------------------------------------------
// Golden bytes
// ---------------------------------------------------------------------------------------

TEST_F(GameSaveBlocksTest, TheJournalIsItsCountTheKindsAndRecordsThenThePages)
{
    AppendJournalEntry({CJournalEntry::Text, 17, "", ""});
    AppendJournalEntry({CJournalEntry::Movie, 23, "pic", "movie"});
    JournalPageNumber() = 2;
    JournalPageCount() = 4;

    Bytes expected;
    ByteWriter out(expected);
    // This leading byte is written by WriteJournal but not taken by ReadJournal, so the round trip
    // below starts one byte further on.
    out.U8(6);
    out.U32(2);
    // Each entry is its kind, its text id and then its two texts. Text is stored as kind 0 and
    // Movie as kind 1, and empty texts still take their four length bytes.
    out.I32(0);
    out.I32(17);
    Text(out, "");
    Text(out, "");
    out.I32(1);
    out.I32(23);
    Text(out, "pic");
    Text(out, "movie");
    out.I32(2);
    out.I32(4);
    const Bytes written = Written(CGameSaveManager::WriteJournal);
    EXPECT_EQ(written, expected);

    // The reader fills a separate list and leaves the game's own journal alone, so a failed read
    // cannot spoil it.
    CJournalList read;
    ASSERT_TRUE(ReadsWhole(Bytes(written.begin() + 1, written.end()),
                           [&](std::FILE* file) { return CGameSaveManager::ReadJournal(file, read); }));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[1].textId, 23);
    EXPECT_EQ(read.entries[1].kind, CJournalEntry::Movie);
    EXPECT_EQ(read.entries[1].picture, "pic");
    EXPECT_EQ(read.entries[1].media, "movie");
    EXPECT_EQ(read.page, 2);
    EXPECT_EQ(read.pageCount, 4);
}

TEST_F(GameSaveBlocksTest, ATabWritesItsObjectsColumnByColumnAndThenHoldsEverySlot)
{
    // Tab keys are {column, row}. The later column is filled first, so the expected order can only
    // come from the keys and not from the order of insertion.
    CInventory::GetTab(3)[{4, 2}] = CSlotEntry{"Cle", 7, clock.now - 250, true};
    CInventory::GetTab(3)[{0, 1}] = CSlotEntry{"Lampe", -1, clock.now - 5000, false};

    Bytes expected;
    ByteWriter out(expected);
    // The tab number comes first, then the number of objects. Only filled slots are counted and
    // written, so this tab says 2.
    out.I32(3);
    out.I32(2);
    out.I32(0);
    out.I32(1);
    Record(out, "Lampe", 5000, -1, 0);
    out.I32(4);
    out.I32(2);
    Record(out, "Cle", 250, 7, 1);
    EXPECT_EQ(Written([](std::FILE* file) { return CInventory::WriteTab(3, file); }), expected);
    // Writing looks up each of the 7 * 3 slots, and a look-up adds the missing ones as empty
    // entries. The map grows to 21 while the file still holds two objects.
    EXPECT_EQ(CInventory::GetTab(3).size(), 21u);

    // Read an hour later, the objects keep their ages; the tab named is emptied first.
    clock.now += 3600000;
    CInventoryBlock block;
    block.tabs[3][{6, 0}] = CSlotEntry{"Ancien", -1, 0, true};
    ASSERT_TRUE(ReadsWhole(expected, [&](std::FILE* file) { return CInventory::ReadTab(file, block); }));
    // The entry at {6, 0} is gone, and reading adds no empty slots, unlike writing.
    ASSERT_EQ(block.tabs[3].size(), 2u);
    // The start time is worked out again from the age: the clock now stands at 3700000, so an age
    // of 5000 gives 3695000 in place of the original 95000.
    EXPECT_EQ((block.tabs[3][{0, 1}]), (CSlotEntry{"Lampe", -1, clock.now - 5000, false}));
    EXPECT_EQ((block.tabs[3][{4, 2}]), (CSlotEntry{"Cle", 7, clock.now - 250, true}));
}

TEST_F(GameSaveBlocksTest, AToolPageWritesItsToolsAndAnEmptyOneEightBytes)
{
    CInventory::ToolPage* pages = CInventory::GetPageEntries();
    // Tool page keys are {row, column}, the other way round from the tabs. A page has a single
    // row, so the first number is 0 here.
    pages[2][{0, 0}] = CSlotEntry{"Miroir", -1, clock.now - 10, false};
    pages[2][{0, 2}] = CSlotEntry{"Sanguine", -1, clock.now - 20, false};

    Bytes tools;
    ByteWriter out(tools);
    // The page number and the tool count come before the tools. Column 1 is empty and is passed
    // over, so the count is 2 although the strip has three places.
    out.I32(2);
    out.I32(2);
    out.I32(0);
    out.I32(0);
    Record(out, "Miroir", 10, -1, 0);
    out.I32(0);
    out.I32(2);
    Record(out, "Sanguine", 20, -1, 0);
    EXPECT_EQ(Written([](std::FILE* file) { return CCarnet::WritePage(2, file); }), tools);
    // Looking the strip up left its empty slot in column 1.
    EXPECT_EQ(pages[2].size(), 3u);
    EXPECT_TRUE((pages[2][{0, 1}].IsEmpty()));

    Bytes empty;
    ByteWriter emptyOut(empty);
    // An empty page still names itself and gives a count of zero, so the reader can walk through
    // the pages without a special case.
    emptyOut.I32(5);
    emptyOut.I32(0);
    EXPECT_EQ(Written([](std::FILE* file) { return CCarnet::WritePage(5, file); }), empty);

    // A key that was not in the file stays absent until the next look-up.
    CInventory::ToolPage read[CInventory::ToolPageCount];
    // The file has nothing for column 1, so this old tool must disappear: a page is emptied before
    // its tools are read.
    read[2][{0, 1}] = CSlotEntry{"Fusain", -1, 0, false};
    ASSERT_TRUE(ReadsWhole(tools, [&](std::FILE* file) { return CCarnet::ReadPage(file, read); }));
    EXPECT_EQ(read[2].size(), 2u);
    // contains is used because the index operator would add the very key whose absence is being
    // checked. For the same reason the size is compared before the look-up below.
    EXPECT_FALSE((read[2].contains({0, 1})));
    EXPECT_EQ((read[2][{0, 2}].text), "Sanguine");
}

TEST_F(GameSaveBlocksTest, ThePuzzleStateIsTwoHundredAndThreeBytesInItsOrder)
{
    // The fields get values that differ from their neighbours, some of them negative, so two
    // swapped fields or a lost sign would show in the bytes.
    CCarnetPuzzleState& state = CCarnetPuzzleState::Get();
    for (std::size_t gear = 0; gear < CCarnetPuzzleState::GearCount; ++gear)
        state.gears[gear] = {static_cast<std::int32_t>(100 + gear), -static_cast<std::int32_t>(gear)};
    state.nPlaceBA = 1;
    state.nPlaceBS = -2;
    state.nPlaceT0 = 3;
    state.nPlaceT1 = 4;
    state.nPlaceT2 = -99;
    state.nPressState = 6;
    for (std::size_t piece = 0; piece < CCarnetPuzzleState::SignPieceCount; ++piece)
        state.signPieces[piece] = {static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(piece + 100),
                                   static_cast<std::uint8_t>(piece + 200)};
    state.wheels = {35, 0, 17, 9};

    Bytes expected;
    ByteWriter out(expected);
    for (std::int32_t gear = 0; gear < 11; ++gear) {
        out.I32(100 + gear);
        out.I32(-gear);
    }
    // nPlaceT2 is written twice in a row, so six fields take seven 32-bit values.
    for (std::int32_t value : {1, -2, 3, 4, -99, -99, 6})
        out.I32(value);
    for (std::uint8_t piece = 0; piece < 25; ++piece) {
        out.U8(piece);
        out.U8(static_cast<std::uint8_t>(piece + 100));
        out.U8(static_cast<std::uint8_t>(piece + 200));
    }
    // Each wheel takes three equal bytes, one wheel after another.
    for (std::uint8_t wheel : {35, 0, 17, 9})
        for (int copy = 0; copy < 3; ++copy)
            out.U8(wheel);
    // The parts add up as 11 * 8 = 88 for the gears, 7 * 4 = 28 for the places and the press, 25 *
    // 3 = 75 for the sign pieces and 4 * 3 = 12 for the wheels. The wheels therefore begin at
    // offset 88 + 28 + 75 = 191, which the damaged bytes below rely on.
    ASSERT_EQ(expected.size(), 203u);
    EXPECT_EQ(Written(CCarnet::WritePuzzleState), expected);

    CCarnetPuzzleState read;
    ASSERT_TRUE(ReadsWhole(expected, [&](std::FILE* file) { return CCarnet::ReadPuzzleState(file, read); }));
    EXPECT_EQ(read.gears[10].x, 110);
    EXPECT_EQ(read.gears[10].y, -10);
    EXPECT_EQ(read.nPlaceT2, -99);
    EXPECT_EQ(read.nPressState, 6);
    // The written field is the third byte of a piece. For the last piece it is 24 + 200 = 224,
    // which would come back negative if the byte were read as signed.
    EXPECT_EQ(read.signPieces[24].written, 224);
    EXPECT_EQ(read.wheels, (std::array<std::int32_t, 4>{35, 0, 17, 9}));

    // A wheel byte past its 36 positions sends the wheel home; the last of its three bytes
    // is the one kept.
    Bytes damaged = expected;
    // Offset 2 is the third byte of wheel 0. Positions run from 0 to 35, so 36 is the first value
    // refused and the wheel goes to 0.
    damaged[191 + 2] = 36;
    // Offsets 6 to 8 are the three bytes of wheel 2. The two values of 200 do no harm because the
    // 12 after them is in range and is the one that counts.
    damaged[191 + 6] = 200;
    damaged[191 + 7] = 200;
    damaged[191 + 8] = 12;
    ASSERT_TRUE(ReadsWhole(damaged, [&](std::FILE* file) { return CCarnet::ReadPuzzleState(file, read); }));
    EXPECT_EQ(read.wheels, (std::array<std::int32_t, 4>{0, 0, 12, 9}));
}

TEST_F(GameSaveBlocksTest, TheToldMapIsItsCountThenEachKeyInMapOrder)
{
    // The keys are given out of order on purpose. The map sorts them by byte value, so "4" comes
    // before "R" and "R" before "V".
    const CGameDialogManager::ToldMap told = {{"Valdo_Q_Hello", true}, {"42", true}, {"R_Bye", true}};
    Bytes expected;
    ByteWriter out(expected);
    out.U32(3);
    for (const char* key : {"42", "R_Bye", "Valdo_Q_Hello"})
        Text(out, key);
    // The size is the count, three lengths and the letters: 4 + 12 + 2 + 5 + 13 = 36. There is no
    // room for the flags: a key in the file means told, and it reads back as true.
    ASSERT_EQ(expected.size(), 4u + 3u * 4u + 2u + 5u + 13u);
    EXPECT_EQ(Written([&](std::FILE* file) { return CGameDialogManager::WriteTold(file, told); }), expected);

    // The key "Old" must not survive, because reading replaces the map and does not merge into it.
    CGameDialogManager::ToldMap read = {{"Old", true}};
    ASSERT_TRUE(ReadsWhole(expected, [&](std::FILE* file) { return CGameDialogManager::ReadTold(file, read); }));
    EXPECT_EQ(read, told);
}

TEST_F(GameSaveBlocksTest, TheObjectInHandIsItsRecordAndItsSpriteFile)
{
    CInventory::GetObjectInHand() = CSlotEntry{"Pomme", -1, clock.now - 5000, true};
    Bytes expected;
    ByteWriter out(expected);
    // A leading 1 says that an object follows. For an empty hand the block is a 32-bit zero alone,
    // with neither record nor file name.
    out.I32(1);
    Record(out, "Pomme", 5000, -1, 1);
    // No cursor sprite: an empty file name.
    Text(out, "");
    EXPECT_EQ(Written(CInventory::WriteHeldObject), expected);

    CInventory::GetObjectInHand().Clear();
    EXPECT_EQ(Written(CInventory::WriteHeldObject), (Bytes{0, 0, 0, 0}));

    CInventoryBlock block;
    ASSERT_TRUE(ReadsWhole(expected, [&](std::FILE* file) { return CInventory::ReadHeldObject(file, block); }));
    // An empty sprite name still leaves the object in the hand; only a name that is refused takes
    // it away.
    EXPECT_TRUE(block.holding);
    EXPECT_EQ(block.objectInHand, (CSlotEntry{"Pomme", -1, clock.now - 5000, true}));
}

TEST_F(GameSaveBlocksTest, ASpriteNameOutsideTheDataFolderLeavesTheHandEmpty)
{
    struct Case {
        const char* name;
        bool holding;
        const char* file;
    };
    // Accepted names come back in one form, with backslashes and without "." folders. Refused are
    // names that start at a root or a drive and names that climb out: "Spr\..\..\Pomme.spr" goes
    // down one folder and up two.
    const Case cases[] = {
        {"Spr\\Pomme.spr", true, "Spr\\Pomme.spr"},
        {"Spr/./Pomme.spr", true, "Spr\\Pomme.spr"},
        {"..\\..\\etc\\passwd", false, ""},
        {"\\etc\\passwd", false, ""},
        {"C:\\Pomme.spr", false, ""},
        {"Spr\\..\\..\\Pomme.spr", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        ByteWriter out(bytes);
        out.I32(1);
        Record(out, "Pomme", 10, -1, 1);
        Text(out, c.name);
        CInventoryBlock block;
        // The hand starts out full, so the refused cases prove that the old object is cleared and
        // not just left in place.
        block.holding = true;
        block.objectInHand.text = "Avant";
        // A refused name does not fail the read. The whole block is consumed, so what follows it
        // in a saved game can still be read.
        ASSERT_TRUE(ReadsWhole(bytes, [&](std::FILE* file) { return CInventory::ReadHeldObject(file, block); }));
        EXPECT_EQ(block.holding, c.holding);
        EXPECT_EQ(block.cursorFile, c.file);
        EXPECT_EQ(block.objectInHand.text, c.holding ? "Pomme" : "");
    }
}

TEST_F(GameSaveBlocksTest, ASlotEntryKeepsItsAgeAcrossTheClocksWrapAndItsFlagOnlyForOne)
{
    struct Case {
        std::uint32_t flag;
        bool read;
    };
    // Made just before the clock wrapped, read just after.
    clock.now = 5;
    // From 0xFFFFFF00 the clock needs 0x100 ticks to wrap to zero and 5 more to reach now, so the
    // age is 0x105. The unsigned subtraction gives this without a special case.
    const CSlotEntry entry{"Corde", 3, 0xFFFFFF00u, false};
    Bytes expected;
    ByteWriter out(expected);
    Record(out, "Corde", 0x105, 3, 0);
    EXPECT_EQ(Written([&](std::FILE* file) { return entry.Write(file); }), expected);

    // Only a stored 1 reads as true. The values 2 and 0xFFFFFFFF are there because a plain test
    // for nonzero would accept them.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{0xFFFFFFFFu, false}}) {
        Bytes bytes;
        ByteWriter record(bytes);
        Record(record, "Corde", 1000, 3, c.flag);
        CSlotEntry read;
        ASSERT_TRUE(ReadsWhole(bytes, [&](std::FILE* file) { return read.Read(file); }));
        EXPECT_EQ(read.flag, c.read) << c.flag;
        // With the clock at 5, an age of 1000 puts the start time below zero, where it wraps.
        // Subtracting it from now still gives 1000.
        EXPECT_EQ(clock.now - read.startTime, 1000u);
    }
}

// ---------------------------------------------------------------------------------------
// The whole inventory block
// ---------------------------------------------------------------------------------------

TEST_F(GameSaveBlocksTest, TheInventoryBlockComesBackWhole)
{
    // Each part of the block gets a value a new game does not have, so a part left out of saving
    // or loading would show up as its default.
    CInventory::GetTab(0)[{2, 1}] = CSlotEntry{"Lampe", -1, clock.now - 700, true};
    CInventory::GetTab(4)[{6, 2}] = CSlotEntry{"Cle", 9, clock.now - 800, true};
    CInventory::GetPageEntries()[7][{0, 1}] = CSlotEntry{"Fusain", -1, clock.now - 900, false};
    *CInventory::GetSheetState(2) = 3;
    *CInventory::GetSheetState(9) = 1;
    CCarnetPuzzleState::Get().gears[4] = {321, 123};
    CCarnetPuzzleState::Get().wheels[3] = 35;
    CInventory::GetObjectInHand() = CSlotEntry{"Pomme", -1, clock.now - 5000, true};
    CInventory::GetCurrentTab() = 4;
    *CInventory::GetCarnetToolPage() = 7;
    *CInventory::GetCurrentSheet() = 3;
    const CGameDialogManager::ToldMap told = {{"A_Q_Un", true}, {"17", true}};
    // The entries are set aside before InitTools empties the live inventory, because the
    // comparison at the end needs their old start times.
    const CInventoryBlock saved = CInventory::Snapshot();
    const Bytes bytes = Written([&](std::FILE* file) { return CInventory::Save(file, told); });

    // A minute passes between saving and loading, so restoring the old start times unchanged would
    // make each object 60000 too old.
    clock.now += 60000;
    CInventory::InitTools();
    CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
    // Restoring takes two steps: Load fills this block, and Apply then puts it into the game. A
    // load that fails midway therefore leaves the running game as it was.
    CInventoryBlock block = CInventory::Snapshot();
    ASSERT_TRUE(ReadsWhole(bytes, [&](std::FILE* file) { return CInventory::Load(file, block); }));
    // Nothing is applied by reading.
    EXPECT_TRUE(CInventory::GetTab(0).empty());
    CInventory::Apply(block);

    for (int tab = 0; tab < CInventory::TabCount; ++tab)
        for (const auto& [slot, entry] : saved.tabs[static_cast<std::size_t>(tab)]) {
            // Empty slots are not written to the file, so they have no age to compare.
            if (entry.IsEmpty())
                continue;
            // Each object is as old as it was when saved.
            const CSlotEntry& now = CInventory::GetTab(tab)[slot];
            EXPECT_EQ(now.text, entry.text);
            // The clock stood at 100000 when the game was saved. "Lampe" started at 99300 and was
            // 700 old; with the clock at 160000 its new start time must be 159300.
            EXPECT_EQ(clock.now - now.startTime, 100000u - entry.startTime);
        }
    EXPECT_EQ((CInventory::GetTab(4)[{6, 2}].value), 9);
    EXPECT_EQ((CInventory::GetPageEntries()[7][{0, 1}].text), "Fusain");
    // Page 0's tools of a new game were replaced by the saved page 0, which held them too.
    EXPECT_EQ((CInventory::GetPageEntries()[0][{0, 2}].text), "Sanguine");
    EXPECT_EQ(*CInventory::GetSheetState(2), 3);
    EXPECT_EQ(*CInventory::GetSheetState(9), 1);
    EXPECT_EQ(CCarnetPuzzleState::Get().gears[4].x, 321);
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels[3], 35);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Pomme");
    EXPECT_EQ(clock.now - CInventory::GetObjectInHand().startTime, 5000u);
    // The test only assigned the entry and gave it no cursor sprite, so this sprite was made while
    // restoring and carries the object's name.
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(CInventory::GetCursorSprite()->GetName(), "Pomme");
    EXPECT_EQ(CInventory::GetCurrentTab(), 4);
    EXPECT_EQ(*CInventory::GetCarnetToolPage(), 7);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 3);
    // The told keys are compared in the block, since Save takes them as an argument and Load hands
    // them back through it.
    EXPECT_EQ(block.told, told);
}

TEST_F(GameSaveBlocksTest, ARestoredGameWithoutAnObjectInHandEmptiesTheHand)
{
    const Bytes bytes = Written([](std::FILE* file) { return CInventory::Save(file, {}); });
    CInventory::SetObjInHand("Pomme");
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    // The snapshot is taken with the object in the hand, so Load has to clear that entry and Apply
    // has to remove the sprite as well.
    CInventoryBlock block = CInventory::Snapshot();
    ASSERT_TRUE(ReadsWhole(bytes, [&](std::FILE* file) { return CInventory::Load(file, block); }));
    CInventory::Apply(block);
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Refused fields
// ---------------------------------------------------------------------------------------

// Every field a reader checks, set to a value it refuses.
TEST_F(GameSaveBlocksTest, EachReaderRefusesAFieldOutOfItsRange)
{
    // These helpers build blocks around the checked fields, so that each case can put one of them
    // out of range while the others keep accepted values. A tab gives the column before the row.
    const auto tab = [](std::int32_t number, std::int32_t count, std::int32_t column, std::int32_t row,
                        std::size_t length) {
        Bytes bytes;
        ByteWriter out(bytes);
        out.I32(number);
        out.I32(count);
        out.I32(column);
        out.I32(row);
        Record(out, std::string(length, 'x'), 0, -1, 1);
        return bytes;
    };
    const auto page = [](std::int32_t number, std::int32_t count, std::int32_t row, std::int32_t column) {
        Bytes bytes;
        ByteWriter out(bytes);
        out.I32(number);
        out.I32(count);
        out.I32(row);
        out.I32(column);
        Record(out, "Miroir", 0, -1, 0);
        return bytes;
    };
    // The bytes begin at the count, without the leading byte of the written journal, because
    // ReadJournal expects that byte to be gone.
    const auto journal = [](std::uint32_t count, std::int32_t kind, std::size_t length) {
        Bytes bytes;
        ByteWriter out(bytes);
        out.U32(count);
        out.I32(kind);
        out.I32(17);
        Text(out, std::string(length, 'p'));
        Text(out, "");
        out.I32(1);
        out.I32(1);
        return bytes;
    };
    const auto told = [](std::uint32_t count, std::size_t length) {
        Bytes bytes;
        ByteWriter out(bytes);
        // The count is independent of the single key that follows, so it can promise more than the
        // file holds. At four length bytes each, 0x40000000 keys need 2^32 bytes, a product that
        // becomes 0 in 32-bit arithmetic.
        out.U32(count);
        Text(out, std::string(length, 'k'));
        return bytes;
    };
    const auto globals = [](std::int32_t tab, std::int32_t toolPage, std::int32_t spread) {
        Bytes bytes;
        ByteWriter out(bytes);
        // The accepted ranges are 0 to 4 for the tab, 0 to 7 for the tool page and 0 to 10 for the
        // spread.
        out.I32(tab);
        out.I32(toolPage);
        out.I32(spread);
        return bytes;
    };
    // Each reader works on a fresh target of its own, so no case depends on what an earlier one
    // left behind.
    const auto readTab = [](std::FILE* file) {
        CInventoryBlock block;
        return CInventory::ReadTab(file, block);
    };
    const auto readPage = [](std::FILE* file) {
        CInventory::ToolPage pages[CInventory::ToolPageCount];
        return CCarnet::ReadPage(file, pages);
    };
    const auto readJournal = [](std::FILE* file) {
        CJournalList list;
        return CGameSaveManager::ReadJournal(file, list);
    };
    const auto readTold = [](std::FILE* file) {
        CGameDialogManager::ToldMap map;
        return CGameDialogManager::ReadTold(file, map);
    };
    const auto readGlobals = [](std::FILE* file) {
        CInventoryBlock block;
        return CInventory::ReadGlobals(file, block);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<bool(std::FILE*)> read;
        bool accepted;
    };
    // The good cases mostly sit on the upper limits and the refused ones just past them: tab 4
    // against 5, column 6 against 7, page 7 against 8, and texts of 255 bytes against 256. A tab
    // has 7 * 3 = 21 slots, so a count of 22 is too many, and a tool page has three places, so 4
    // is.
    const Case cases[] = {
        {"a good tab", tab(4, 1, 6, 2, 255), readTab, true},
        {"tab 5", tab(5, 1, 0, 0, 1), readTab, false},
        {"tab -1", tab(-1, 1, 0, 0, 1), readTab, false},
        {"22 slots in a tab", tab(0, 22, 0, 0, 1), readTab, false},
        {"column 7", tab(0, 1, 7, 0, 1), readTab, false},
        {"row 3", tab(0, 1, 0, 3, 1), readTab, false},
        {"row -1", tab(0, 1, 0, -1, 1), readTab, false},
        {"a record text of 256 bytes", tab(0, 1, 0, 0, 256), readTab, false},
        {"a good page", page(7, 1, 0, 2), readPage, true},
        {"page 8", page(8, 1, 0, 0), readPage, false},
        {"page -1", page(-1, 1, 0, 0), readPage, false},
        {"4 tools on a page", page(0, 4, 0, 0), readPage, false},
        {"a tool in row 1", page(0, 1, 1, 0), readPage, false},
        {"a tool in column 3", page(0, 1, 0, 3), readPage, false},
        {"a good journal", journal(1, 2, 255), readJournal, true},
        {"journal kind 3", journal(1, 3, 0), readJournal, false},
        {"journal kind -1", journal(1, -1, 0), readJournal, false},
        {"a journal picture of 256 bytes", journal(1, 0, 256), readJournal, false},
        {"a journal count beyond the file", journal(1000000, 0, 0), readJournal, false},
        {"good told keys", told(1, 255), readTold, true},
        {"a told key of 256 bytes", told(1, 256), readTold, false},
        {"a told count beyond the file", told(0x40000000u, 1), readTold, false},
        {"a told map cut short", told(2, 1), readTold, false},
        {"good globals", globals(4, 7, 10), readGlobals, true},
        {"current tab 5", globals(5, 0, 0), readGlobals, false},
        {"tool page 8", globals(0, 8, 0), readGlobals, false},
        {"spread -1", globals(0, 0, -1), readGlobals, false},
        {"spread 11", globals(0, 0, 11), readGlobals, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadsWhole(c.bytes, c.read), c.accepted) << c.what;
}

// Whatever offset the block is cut at, its reader fails.
TEST_F(GameSaveBlocksTest, AnInventoryBlockCutAnywhereFails)
{
    // An object in a tab, one in the hand and two told keys make sure that some cuts fall inside
    // records and texts and not only between fields.
    CInventory::GetTab(1)[{3, 1}] = CSlotEntry{"Lampe", -1, clock.now, true};
    CInventory::GetObjectInHand() = CSlotEntry{"Pomme", -1, clock.now, true};
    const Bytes bytes = Written([](std::FILE* file) { return CInventory::Save(file, {{"Un", true}, {"Deux", true}}); });
    // The cut runs from an empty file to one byte short of the whole, so even the last byte of the
    // block is shown to be needed.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new block is taken for each cut, because a failed load may already have filled part of
        // the one it was given.
        CInventoryBlock block = CInventory::Snapshot();
        File file = FileOf(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(CInventory::Load(file.get(), block)) << cut;
    }
}

} // namespace
