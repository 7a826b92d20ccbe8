// The game's save manager over a started game: the file as written (header with the date and
// the user data, the engine's entries, the game's blocks), the slot table, the listing with
// its user data, files without "USR", restores of damaged files that change nothing, and a
// failed write that leaves the old save. The millisecond and local clocks are the test's.

#include "GameFolder.h"

#include "base/ByteReader.h"
#include "core/save/SaveStream.h"
#include "display/surface/Surface.h"
#include "game/GameDialogManager.h"
#include "game/GameSaveManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/state/JournalEntry.h"
#include "platform/win32/Time.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stands in for the local clock through SetLocalClock, so the date in a header is known in
// advance. Day 25 cannot be read as a month, which makes a swapped day and month visible, and
// minute 5 and second 9 show the padding with a zero.
void Christmas(SYSTEMTIME* time)
{
    *time = SYSTEMTIME{};
    time->wYear = 2003;
    time->wMonth = 12;
    time->wDay = 25;
    time->wHour = 18;
    time->wMinute = 5;
    time->wSecond = 9;
}

// Strings in a save are a 32-bit length followed by that many bytes, with no terminator: "Un" is
// the number 2 and then two characters, 6 bytes in all.
void Text(ByteWriter& out, const std::string& text)
{
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Text(text);
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What write puts in a new file.
Bytes Written(const std::function<bool(std::FILE*)>& write)
{
    // The stream starts empty and is deleted by the system when closed, so nothing stays behind in
    // the profile folder.
    std::FILE* file = std::tmpfile();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // Bytes does not allow.
    EXPECT_TRUE(write(file));
    // The position after the write is the number of bytes written, so it has to be taken before
    // the rewind. The rewind is also what C requires between writing and reading the same stream.
    const long size = std::ftell(file);
    std::rewind(file);
    Bytes bytes(static_cast<std::size_t>(size));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The header up to the user data, as the game writes it.
Bytes Header(std::uint32_t count, const std::string& description, const std::string& date, std::int32_t user)
{
    // The fixed part makes the offsets used further down: magic at 0, version at 3, entry count at
    // 4, description length at 8. With "Partie" and a 19-character date the header is 3 + 1 + 4 +
    // 10 + 23 + 3 + 4 = 48 bytes.
    Bytes bytes;
    ByteWriter out(bytes);
    out.Text("SAV");
    out.U8(1);
    // The count covers the engine's entries and the game's two blocks together: 2 with no variable
    // registered, 3 with one.
    out.U32(count);
    Text(out, description);
    Text(out, date);
    out.Text("USR");
    out.I32(user);
    return bytes;
}

// A header without the user data block, as files written before it have.
Bytes OldHeader(const std::string& description)
{
    // Stops right after the date, with no "USR" and no number. The count is 0, so a test that
    // appends blocks has to patch it at offset 4.
    Bytes bytes;
    ByteWriter out(bytes);
    out.Text("SAV");
    out.U8(1);
    out.U32(0);
    Text(out, description);
    Text(out, "01/01/2003 00:00:00");
    return bytes;
}

// Runs the save manager over a game started in its own folder. Start has to come first, since it
// sets saves and puts the test clock in place. The inventory, the journal and the puzzle state are
// reached through static or free functions and not through the fixture, so tests reset them
// explicitly; State turns them into bytes that can be compared before and after a restore.
class GameSaveManagerTest : public testing::Test, public GameFolder {
protected:
    // Well above the largest age that FillState subtracts, 5000, so no start time falls below
    // zero.
    GameSaveManagerTest() { clock.now = 1000000; }
    ~GameSaveManagerTest() override
    {
        ResetJournalEntries();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        // The body of a destructor runs before the members go, so the clock is given up while it
        // still exists.
        SetTestClock(nullptr);
    }

    void Start()
    {
        // A fatal assertion leaves only this function, not the test, which is why callers wrap
        // Start in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(StartGame()) << Log();
        // The game starts on the real clock; the saves' ages are measured on the test's.
        SetTestClock(&clock);
        saves = dynamic_cast<CGameSaveManager*>(game->GetSaveManager());
        ASSERT_NE(saves, nullptr);
        saves->SetLocalClock(Christmas);
        // Names the profile, so the numbered saves that follow go to Users/Profile1, and takes a
        // first listing of it.
        saves->UpdateTextSav("Profile1");
        ResetJournalEntries();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
    }
    CGameDialogManager& Dialogs() { return *game->GetDialogManager(); }

    // Something in every part of the game's blocks.
    void FillState()
    {
        // Start times are set back from the clock because the file holds ages: this slot is
        // written with the age 300. The key is column, then row.
        CInventory::GetTab(0)[{1, 2}] = CSlotEntry{"Lampe", -1, clock.now - 300, true};
        CInventory::GetTab(2)[{5, 0}] = CSlotEntry{"Cle", 4, clock.now - 400, true};
        // The held object is part of the inventory block too, after the tabs and the tool pages.
        CInventory::GetObjectInHand() = CSlotEntry{"Pomme", -1, clock.now - 5000, true};
        CInventory::GetPageEntries()[3][{0, 1}] = CSlotEntry{"Fusain", -1, clock.now - 10, false};
        *CInventory::GetSheetState(2) = 3;
        *CInventory::GetCurrentSheet() = 2;
        *CInventory::GetCarnetToolPage() = 3;
        CInventory::GetCurrentTab() = 2;
        CCarnetPuzzleState::Get().gears[3] = {512, 384};
        CCarnetPuzzleState::Get().wheels[1] = 20;
        Dialogs().SetRetortTold("42");
        Dialogs().SetRetortTold("Q_Bonjour");
        // The lengths of these two paths, 11 and 13 bytes, are counted by hand in the offsets of
        // EachBadFieldFailsTheRestoreChangingNothing. Other paths here mean other numbers there.
        AppendJournalEntry({CJournalEntry::Movie, 23, "spr\\pic.spr", "avi\\movie.avi"});
        // Number and count are both 2, so lowering the count alone to 1 gives a page after the
        // last, which one of the damaged files relies on.
        JournalPageCount() = 2;
        JournalPageNumber() = 2;
    }
    // Everything of the game's blocks, in the game's own bytes.
    Bytes State()
    {
        // Journal first and inventory second, as in the file, each with its type byte. Ages depend
        // on the clock, so two results can be compared only when the clock has not moved between
        // them.
        Bytes bytes = Written(CGameSaveManager::WriteJournal);
        const Bytes inventory = Written(CGameSaveManager::WriteInventoryBlock);
        bytes.insert(bytes.end(), inventory.begin(), inventory.end());
        return bytes;
    }
    std::string ProfilePath(const std::string& name) const { return root.Path() + "/Users/Profile1/" + name; }
    std::string ProfileFile(const std::string& name) const { return root.Read("Users/Profile1/" + name); }
    void PutProfileFile(const std::string& name, const Bytes& bytes) const
    {
        // Built from the two ends and not from a C string, so zero bytes in the file are kept.
        root.Write("Users/Profile1/" + name, std::string(bytes.begin(), bytes.end()));
    }

    TestClock clock;
    // Borrowed from the game, which keeps the object; null until Start.
    CGameSaveManager* saves = nullptr;
};

// ---------------------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------------------

TEST_F(GameSaveManagerTest, AWorkFileIsTheHeaderThenTheEngineEntriesThenTheGamesBlocks)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    FillState();
    ASSERT_TRUE(saves->AddVariableSav("nScore", CSaveManager::NumberEntry));
    game->GetScriptManager().ExecuteString("nScore = 12");
    // A negative slot is a work file: slot -3 with user value 7 becomes Save003_07.tmp, three
    // digits for the slot and two for the value.
    ASSERT_TRUE(saves->SaveGame(-3, "Partie", 7)) << Log();

    // Three entries: the one script variable, the journal and the inventory. The blocks are
    // expected straight after them, as a work file has no thumbnail.
    Bytes expected = Header(3, "Partie", "25/12/2003 18:05:09", 7);
    ByteWriter out(expected);
    // An engine entry is a type byte, the variable's name and its value, here 1 for a number, held
    // as a 32-bit float.
    out.U8(1);
    Text(out, "nScore");
    out.F32(12.0f);
    const Bytes blocks = State();
    expected.insert(expected.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(AsBytes(ProfileFile("Save003_07.tmp")), expected);
}

TEST_F(GameSaveManagerTest, TheDateFollowsTheKeyboardLayoutOfTheLanguage)
{
    struct Case {
        const char* loc;
        const char* date;
    };
    const Case cases[] = {{"FR", "25/12/2003 18:05:09"}, {"UK", "12/25/2003 18:05:09"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        // Each language needs a game of its own, because LOC is set before the start. The
        // fixture's own game is not started in this test.
        GameFolder folder;
        folder.Set("LOC", c.loc);
        ASSERT_TRUE(folder.StartGame()) << folder.Log();
        auto* manager = dynamic_cast<CGameSaveManager*>(folder.game->GetSaveManager());
        ASSERT_NE(manager, nullptr);
        manager->SetLocalClock(Christmas);
        manager->UpdateTextSav("Profile1");
        ASSERT_TRUE(manager->SaveGame(-2, "Partie", 1));
        const std::string file = folder.root.Read("Users/Profile1/Save002_01.tmp");
        ByteReader in(file.data(), file.size());
        // Passes the magic, the version and the entry count, 3 + 1 + 4 bytes. The next line reads
        // the description's length and skips that many bytes, which leaves the reader at the
        // date's length.
        in.Skip(8);
        in.Skip(in.U32());
        EXPECT_EQ(in.Text(in.U32()), c.date);
    }
}

TEST_F(GameSaveManagerTest, SlotsChooseTheirFiles)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Listed slot 0, and slot 4 beyond the list.
    ASSERT_TRUE(saves->SaveGame(0, "Zero", 10));
    // The last listing has no slot 4, yet with Save.004 free the save takes the number asked for.
    ASSERT_TRUE(saves->SaveGame(4, "Quatre", 11));
    // No description: the installation folder's temporary save, with no thumbnail.
    ASSERT_TRUE(saves->SaveGame(2, nullptr, 12));
    ASSERT_TRUE(saves->SaveGame(-5, "Travail", 13));

    const std::string zero = ProfileFile("Save.000");
    const Bytes header = Header(2, "Zero", "25/12/2003 18:05:09", 10);
    // The 8 bytes after the header are the thumbnail's width and height; checking the size first
    // keeps the reader below inside the file.
    ASSERT_GT(zero.size(), header.size() + 8);
    EXPECT_EQ(AsBytes(zero.substr(0, header.size())), header);
    // The thumbnail follows: the game's 200 by 150.
    ByteReader thumbnail(zero.data() + header.size(), 8);
    EXPECT_EQ(thumbnail.U32(), 200u);
    EXPECT_EQ(thumbnail.U32(), 150u);
    EXPECT_TRUE(std::filesystem::exists(ProfilePath("Save.004")));

    const std::string temporary = root.Read("Bin/Game/Save.tmp");
    const Bytes temporaryHeader = Header(2, "temporaire", "25/12/2003 18:05:09", 12);
    const Bytes blocks = State();
    // Header and blocks with nothing between them, which is what proves that the temporary save
    // has no thumbnail.
    Bytes expected = temporaryHeader;
    expected.insert(expected.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(AsBytes(temporary), expected);
    EXPECT_FALSE(std::filesystem::exists(ProfilePath("Save.tmp")));
    EXPECT_TRUE(std::filesystem::exists(ProfilePath("Save005_13.tmp")));

    // Slot -1 restores although no save was made under that number; its emptiness test below still
    // answers true.
    EXPECT_TRUE(saves->RestoreGame(-1, 0)) << Log();
    EXPECT_TRUE(saves->RestoreGame(-5, 13)) << Log();
    // The user value is part of a work file's name, so 14 asks for Save005_14.tmp, which does not
    // exist.
    EXPECT_FALSE(saves->RestoreGame(-5, 14));
    // The emptiness test of a work slot looks for one number, which the saves never write.
    EXPECT_TRUE(saves->IsEmptySav(-5));
    // A header with no entries is enough for the emptiness test, which does not go on to the
    // blocks. A restore would refuse this file for its count of 0.
    PutProfileFile("Save005.tmp", Header(0, "Un seul", "d", 0));
    EXPECT_FALSE(saves->IsEmptySav(-5));
    EXPECT_TRUE(saves->IsEmptySav(-1));

    // Slots from 0 up are judged by the last listing, so Save.000 has to be listed before it
    // counts as not empty.
    saves->UpdateTextSav("Profile1");
    EXPECT_FALSE(saves->IsEmptySav(0));
    EXPECT_TRUE(saves->RestoreGame(0, 0)) << Log();
    EXPECT_FALSE(saves->RestoreGame(1, 0));
    // Covers the two refused restores above as well: a file that is merely absent logs no error,
    // unlike a damaged one.
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

TEST_F(GameSaveManagerTest, TheListingStopsAtAGapPassesOverDamagedFilesAndKeepsTheUserData)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    PutProfileFile("Save.001", Header(0, "Un", "d", 7));
    PutProfileFile("Save.003", Header(0, "Trois", "d", 9));
    saves->UpdateTextSav("Profile1");
    // Slot 0 has its place even without a file, so the size is slot 0 plus file 1. The search ends
    // at the missing file 2 and does not reach file 3.
    EXPECT_EQ(saves->GetCatalogueSize(), 2u);
    EXPECT_STREQ(saves->GetTextSav(0), "");
    EXPECT_STREQ(saves->GetTextSav(1), "Un");
    // An arbitrary start value: a call that answers false must leave it alone.
    int value = 55;
    EXPECT_FALSE(saves->GetUserdataSav(0, value));
    EXPECT_EQ(value, 55);
    EXPECT_TRUE(saves->GetUserdataSav(1, value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(saves->GetUserdataSav(2, value));
    // Slot 0's file is missing.
    EXPECT_TRUE(saves->IsEmptySav(0));

    // A damaged file 2 is passed over; a description of 259 bytes is still listed, and a
    // file without "USR" has the user data -1.
    PutProfileFile("Save.002", AsBytes("SAV\x01"));
    PutProfileFile("Save.003", OldHeader(std::string(259, 'd')));
    // One byte over what the listing takes. The file is passed over but is no gap, so file 5 is
    // still found.
    PutProfileFile("Save.004", OldHeader(std::string(260, 'e')));
    PutProfileFile("Save.005", Header(0, "Cinq", "d", 5));
    saves->UpdateTextSav("Profile1");
    // Slot 0 and files 1, 3 and 5. Slots close up over the files passed over, so slot 2 is file 3
    // and slot 3 is file 5.
    ASSERT_EQ(saves->GetCatalogueSize(), 4u);
    EXPECT_EQ(saves->GetTextSav(2), std::string(259, 'd'));
    EXPECT_STREQ(saves->GetTextSav(3), "Cinq");
    // Slot 0 has no element here: the user data of slot n is at index n - 1.
    EXPECT_EQ(saves->GetUserData(), (std::vector<std::int32_t>{7, -1, 5}));
    // The listed 259 bytes are more than a restore takes.
    EXPECT_TRUE(saves->IsEmptySav(2));
    EXPECT_FALSE(saves->IsEmptySav(3));
}

TEST_F(GameSaveManagerTest, AFileWithoutTheUserDataRestores)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    FillState();
    const Bytes state = State();
    Bytes file = OldHeader("Ancienne");
    // Offset 4 is the entry count; the two entries are the journal and the inventory appended on
    // the next line.
    ByteWriter(file).PatchU32(4, 2);
    file.insert(file.end(), state.begin(), state.end());
    PutProfileFile("Save099_01.tmp", file);
    // Moves the state away from the saved one, so the equality at the end cannot come from a
    // restore that did nothing.
    ResetJournalEntries();
    CInventory::InitTools();
    ASSERT_TRUE(saves->RestoreGame(-99, 1)) << Log();
    EXPECT_EQ(State(), state);
}

TEST_F(GameSaveManagerTest, SelectGameSavReadsTheHeaderAndTheThumbnail)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(saves->SaveGame(1, "Un", 3));
    saves->UpdateTextSav("Profile1");
    ASSERT_EQ(saves->GetCatalogueSize(), 2u);
    EXPECT_TRUE(saves->SelectGameSav(1));
    EXPECT_TRUE(saves->IsThumbnailLoaded());
    // No such slot is listed. The failed choice also drops the thumbnail loaded for slot 1, so the
    // menu does not go on showing another save's picture.
    EXPECT_FALSE(saves->SelectGameSav(2));
    EXPECT_FALSE(saves->IsThumbnailLoaded());
}

TEST_F(GameSaveManagerTest, AnObjectInHandKeepsItsAgeAcrossASaveAndARestore)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CInventory::SetObjInHand("Pomme");
    clock.now += 5000;
    ASSERT_TRUE(saves->SaveGame(-2, "Main", 0));
    CInventory::UndoDrag();
    // The time between save and restore must not count. The clock goes from 1005000 to 1128456,
    // and the age of 5000 in the file makes the new start time 1123456.
    clock.now += 123456;
    ASSERT_TRUE(saves->RestoreGame(-2, 0)) << Log();
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Pomme");
    EXPECT_EQ(clock.now - CInventory::GetObjectInHand().startTime, 5000u);
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    // The inventory and the interface must refer to the same sprite object, not to two copies of
    // it.
    EXPECT_EQ(game->GetMainInterface()->GetDraggedItem(), CInventory::GetCursorSprite());
}

TEST_F(GameSaveManagerTest, TheSavePuzzleEntryCarriesTheScriptGlobal)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    game->GetScriptManager().ExecuteString("SavePuzzle = 'roue 3'");
    const Bytes bytes = Written(CGameSaveManager::WriteSavePuzzle);
    // Braces make this a single byte of value 5, the entry's type, and not five zero bytes.
    Bytes expected{5};
    ByteWriter out(expected);
    Text(out, "roue 3");
    EXPECT_EQ(bytes, expected);
    // Clears the global, so the text found at the end can only have come from the file.
    game->GetScriptManager().ExecuteString("SavePuzzle = nil");
    std::FILE* file = std::tmpfile();
    // Leaves out the type byte: ReadSavePuzzle expects the stream to stand just after it.
    std::fwrite(bytes.data() + 1, 1, bytes.size() - 1, file);
    std::rewind(file);
    EXPECT_TRUE(CGameSaveManager::ReadSavePuzzle(file));
    std::fclose(file);
    std::string text;
    ScriptGetGlobalString("SavePuzzle", text);
    EXPECT_EQ(text, "roue 3");
}

TEST_F(GameSaveManagerTest, ANewSaveBesideADamagedFileTakesTheFirstFreeNumber)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(saves->SaveGame(1, "Un", 1));
    ASSERT_TRUE(saves->SaveGame(2, "Deux", 2));
    std::string damaged = ProfileFile("Save.001");
    // Flipping the first byte spoils the magic, so the listing passes over Save.001 although the
    // file is there.
    damaged[0] = static_cast<char>(damaged[0] ^ 0xFF);
    root.Write("Users/Profile1/Save.001", damaged);
    const std::string good = ProfileFile("Save.002");
    // One line for the good file: the menu's new line is slot 2.
    saves->UpdateTextSav("Profile1");
    ASSERT_EQ(saves->GetCatalogueSize(), 2u);
    EXPECT_STREQ(saves->GetTextSav(1), "Deux");

    // Slot 2 is free in the list while Save.002 is taken by the save listed as slot 1. Writing by
    // slot number would overwrite "Deux"; the numbers 1 and 2 are both in use, so the new save has
    // to go elsewhere.
    ASSERT_TRUE(saves->SaveGame(2, "Nouvelle", 3)) << Log();
    EXPECT_EQ(ProfileFile("Save.001"), damaged);
    EXPECT_EQ(ProfileFile("Save.002"), good);
    saves->UpdateTextSav("Profile1");
    ASSERT_EQ(saves->GetCatalogueSize(), 3u);
    EXPECT_STREQ(saves->GetTextSav(1), "Deux");
    EXPECT_STREQ(saves->GetTextSav(2), "Nouvelle");
    EXPECT_EQ(saves->GetUserData(), (std::vector<std::int32_t>{2, 3}));
}

TEST_F(GameSaveManagerTest, EveryTextOfTheGamesBlocksIsAtMost255BytesWrittenAndRead)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Each case puts one text into one place of the state and reads it back from there, so the
    // same loop can check the limit for all five places.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> set;
        std::function<std::string()> get;
    };
    const Case cases[] = {
        {"a told key", [this](const std::string& text) { Dialogs().SetRetortTold(text); },
         [this] {
             // The first key is the right one only because the loop empties the map before each
             // case.
             const auto& told = Dialogs().GetToldMap();
             return told.empty() ? std::string() : told.begin()->first;
         }},
        {"a slot text",
         [this](const std::string& text) {
             CInventory::GetTab(1)[{0, 0}] = CSlotEntry{text, -1, clock.now, true};
         },
         [] {
             return CInventory::GetTab(1)[{0, 0}].text;
         }},
        {"the held object's sprite file",
         [this](const std::string& text) {
             StoreSprite(text, NumberedImages(1));
             // The length in the name keeps the two rounds' items apart: Pomme255 and Pomme256.
             const std::string name = "Pomme" + std::to_string(text.size());
             auto* sprite = new CSprItem;
             sprite->Create(name.c_str(), text.c_str(), -1, 0.0f, 0.0f, 800, 600, false, 0);
             game->CreateItem(sprite);
             CInventory::SetObjInHand(name.c_str());
         },
         [] {
             const CSprItem* sprite = CInventory::GetCursorSprite();
             return sprite ? sprite->GetFileName() : std::string();
         }},
        {"a journal picture",
         [](const std::string& text) {
             AppendJournalEntry({CJournalEntry::Movie, 40, text, "avi\\m.avi"});
         },
         [] { return JournalEntries().empty() ? std::string() : JournalEntries()[0].picture; }},
        {"a journal media",
         [](const std::string& text) {
             AppendJournalEntry({CJournalEntry::Movie, 40, "spr\\p.spr", text});
         },
         [] { return JournalEntries().empty() ? std::string() : JournalEntries()[0].media; }},
    };
    for (const Case& c : cases) {
        // The longest text accepted and the first one refused.
        for (std::size_t length : {std::size_t(255), std::size_t(256)}) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(length) + " bytes");
            ResetJournalEntries();
            CInventory::InitTools();
            CInventory::UndoDrag();
            Dialogs().ReplaceToldMap({});
            ASSERT_TRUE(saves->SaveGame(1, "Ancienne", 0)) << Log();
            const std::string old = ProfileFile("Save.001");
            // Lists "Ancienne" as slot 1, so the second save replaces that file and does not look
            // for a free number.
            saves->UpdateTextSav("Profile1");
            // A path of folders, so that no one name is longer than a file system takes.
            std::string text = "Spr\\" + std::string(120, 'a') + "\\";
            // The folder part is 4 + 120 + 1 = 125 bytes. For 255 this adds 126 letters and the 4
            // of ".spr"; for 256 it adds 127.
            text += std::string(length - text.size() - 4, 'b') + ".spr";
            c.set(text);
            // The state itself holds both lengths unshortened, so a refusal at 256 comes from the
            // save.
            ASSERT_EQ(c.get(), text);
            const std::size_t logStart = Log().size();
            const bool saved = saves->SaveGame(1, "Nouvelle", 0);
            if (length == 256) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(ProfileFile("Save.001"), old);
                const std::string line = Log().substr(logStart);
                EXPECT_TRUE(line.starts_with("Erreur ( CSaveManager \\ SaveGame ) : Erreur ecriture sauvegarde "))
                    << line;
                // The first line break is also the last character, so exactly one line was logged.
                EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
                continue;
            }
            ASSERT_TRUE(saved) << Log();
            // Empties the places the cases fill, so the text read back must come from the restore.
            ResetJournalEntries();
            CInventory::InitTools();
            CInventory::UndoDrag();
            Dialogs().ReplaceToldMap({});
            saves->UpdateTextSav("Profile1");
            ASSERT_TRUE(saves->RestoreGame(1, 0)) << Log();
            EXPECT_EQ(c.get(), text);
        }
    }
}

TEST_F(GameSaveManagerTest, AnUnknownVersionIsNeitherListedNorSelectedNorRestored)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(saves->SaveGame(1, "Un", 0));
    ASSERT_TRUE(saves->SaveGame(2, "Deux", 0));
    const std::string first = ProfileFile("Save.001");
    const std::string second = ProfileFile("Save.002");
    for (std::uint8_t version : {0, 2, 255}) {
        // Converted to int so that the trace shows a number and not a character.
        SCOPED_TRACE(int(version));
        std::string bytes = first;
        // Byte 3, after the three letters of the magic, is the version. The other bytes stay those
        // of a good save, so nothing else can cause the refusal.
        bytes[3] = static_cast<char>(version);
        root.Write("Users/Profile1/Save.001", bytes);
        saves->UpdateTextSav("Profile1");
        ASSERT_EQ(saves->GetCatalogueSize(), 2u);
        EXPECT_STREQ(saves->GetTextSav(1), "Deux");
        EXPECT_EQ(saves->GetUserData(), std::vector<std::int32_t>{0});
        // Slot 1 now stands for Save.002, and the file is changed after the listing. The three
        // calls below therefore have to check the version themselves and cannot rely on the list.
        root.Write("Users/Profile1/Save.002", bytes);
        EXPECT_FALSE(saves->SelectGameSav(1));
        EXPECT_TRUE(saves->IsEmptySav(1));
        EXPECT_FALSE(saves->RestoreGame(1, 0));
        // Puts the good file back, since the next round expects to list it as "Deux".
        root.Write("Users/Profile1/Save.002", second);
    }
}

// ---------------------------------------------------------------------------------------
// Damaged files and failed writes
// ---------------------------------------------------------------------------------------

class DamagedGameSaveTest : public GameSaveManagerTest {
protected:
    // A save of a filled state, then another state current, whose bytes a failed restore
    // must leave as they are.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        FillState();
        // Measured while the filled state is current and the clock stands still, so it is also the
        // size of the blocks in the file saved next.
        blocksSize = State().size();
        // A work slot has no thumbnail, so the file is just header and blocks, and offsets can be
        // counted from either end.
        ASSERT_TRUE(saves->SaveGame(-2, "Partie", 0));
        good = AsBytes(ProfileFile("Save002_00.tmp"));
        headerSize = Header(2, "Partie", "25/12/2003 18:05:09", 0).size();
        MakeOtherState();
        // Taken last: this is the state that every refused restore is compared with.
        current = State();
    }
    // From the filled state, the other one.
    void MakeOtherState()
    {
        // Has to give the same bytes each time it is called, since a test that fills the state
        // again returns here and compares with current.
        ResetJournalEntries();
        AppendJournalEntry({CJournalEntry::Text, 5, "", ""});
        CInventory::InitTools();
        CInventory::SetObjInHand("Corde");
        Dialogs().ReplaceToldMap({{"Autre", true}});
        CCarnetPuzzleState::Get().gears[0] = {1, 1};
    }
    // RestoreGame of bytes fails with the one line and changes nothing.
    void ExpectRefused(const Bytes& bytes, const std::string& what)
    {
        SCOPED_TRACE(what);
        PutProfileFile("Save002_00.tmp", bytes);
        const std::size_t logStart = Log().size();
        EXPECT_FALSE(saves->RestoreGame(-2, 0));
        const std::string line = Log().substr(logStart);
        const std::string start = "Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde ";
        const std::string end = "Save002_00.tmp !\n";
        // Searching backwards from position 0 can match only there, so this tests how the line
        // begins. The folder in the middle of the line is left unchecked.
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        EXPECT_TRUE(line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) << line;
        EXPECT_EQ(State(), current);
        EXPECT_EQ(CInventory::GetObjectInHand().text, "Corde");
    }

    // good is the whole file, which the tests copy before damaging it. headerSize is where the
    // first entry begins, and blocksSize counted back from the end finds the journal's type byte.
    Bytes good;
    Bytes current;
    std::size_t headerSize = 0;
    std::size_t blocksSize = 0;
};

TEST_F(DamagedGameSaveTest, TheGoodFileRestoresAndEveryCutOfItFailsChangingNothing)
{
    // From a file with no entries at all to one that lacks only its last byte.
    for (std::size_t cut = headerSize; cut < good.size(); ++cut)
        ExpectRefused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                      "cut at " + std::to_string(cut));
    // The same file uncut restores, so the refusals above were due to the cuts alone.
    PutProfileFile("Save002_00.tmp", good);
    ASSERT_TRUE(saves->RestoreGame(-2, 0)) << Log();
    EXPECT_NE(State(), current);
    EXPECT_EQ(JournalEntries().size(), 1u);
    EXPECT_EQ(JournalEntries()[0].textId, 23);
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("42"));
    EXPECT_FALSE(Dialogs().GetToldMap().contains("Autre"));
}

TEST_F(DamagedGameSaveTest, ACutListedSaveLeavesTheScriptGlobalsAndTheShownThumbnail)
{
    ASSERT_TRUE(saves->AddVariableSav("nScore", CSaveManager::NumberEntry));
    game->GetScriptManager().ExecuteString("nScore = 12");
    FillState();
    // A listed slot, unlike the work file of SetUp, carries a thumbnail and so lets the test see
    // whether the picture is replaced.
    ASSERT_TRUE(saves->SaveGame(1, "Partie", 0));
    MakeOtherState();
    ASSERT_EQ(State(), current);
    saves->UpdateTextSav("Profile1");
    ASSERT_TRUE(saves->SelectGameSav(1));
    // Copies the pixels, because the image buffer itself could be overwritten by the restore. The
    // pitch counts pixels here, hence the 4 bytes for each.
    const std::vector<std::uint8_t> shown = [this] {
        CImageBuffer* image = saves->GetLastImage();
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(image, Tarnwel::SurfaceLockRead);
        const auto* bytes = static_cast<const std::uint8_t*>(image->bits);
        return std::vector<std::uint8_t>(bytes, bytes + std::size_t(image->pitch) * image->height * 4);
    }();
    const std::string file = ProfileFile("Save.001");
    // Another thumbnail in the file: a restore that applied it would show it.
    std::string cut = file.substr(0, file.size() - 30);
    // The pixels start after the header and the two sizes; they take 200 * 150 * 4 = 120000 bytes.
    // The entry count does not change the header's length.
    const std::size_t pixels = Header(3, "Partie", "25/12/2003 18:05:09", 0).size() + 8;
    for (std::size_t i = pixels; i < pixels + 200 * 150 * 4; ++i)
        cut[i] = static_cast<char>(0x7F);
    root.Write("Users/Profile1/Save.001", cut);
    // Differs from the 12 in the file. That entry is whole and comes before the cut, so a restore
    // that applied entries as it read them would bring 12 back.
    game->GetScriptManager().ExecuteString("nScore = 99");
    const std::size_t logStart = Log().size();
    EXPECT_FALSE(saves->RestoreGame(1, 0));
    EXPECT_EQ(Log().substr(logStart).find('\n'), Log().size() - logStart - 1);
    float score = 0;
    ScriptGetGlobalNumber("nScore", score);
    EXPECT_EQ(score, 99.0f);
    EXPECT_EQ(State(), current);
    CImageBuffer* image = saves->GetLastImage();
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(image, Tarnwel::SurfaceLockRead);
    const auto* bytes = static_cast<const std::uint8_t*>(image->bits);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), bytes));
}

TEST_F(DamagedGameSaveTest, EachBadFieldFailsTheRestoreChangingNothing)
{
    // Offsets in the game's blocks, from the journal's type byte.
    const std::size_t journal = good.size() - blocksSize;
    ASSERT_EQ(good[journal], 6);
    // In order: type, entry count, kind, text id, picture length, 11 bytes of picture, media
    // length, 13 bytes of media, page number, page count; 53 bytes together. The page number is
    // therefore 8 bytes before the end and the page count 4.
    const std::size_t journalEnd = journal + 1 + 4 + 4 + 4 + 4 + 11 + 4 + 13 + 4 + 4;
    // The inventory's type byte confirms the sum. If FillState changes, the test stops here and
    // does not patch the wrong fields.
    ASSERT_EQ(good[journalEnd], 7);
    // From here: number of tabs at 0, tab number at 4, its slot count at 8, then the first slot's
    // column at 12, row at 16 and text length at 20. FillState puts a lamp in tab 0, so that first
    // slot exists.
    const std::size_t inventory = journalEnd + 1;
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = good;
        ByteWriter(bytes).PatchU32(at, value);
        return bytes;
    };
    const auto version = [&](std::uint8_t value) {
        Bytes bytes = good;
        bytes[3] = value;
        return bytes;
    };
    // The good file with bytes after it and its entry count changed by change.
    const auto counted = [&](int change, const Bytes& after) {
        // Adjusting the count along with the added bytes keeps the two consistent, so the second
        // journal is refused as a duplicate and not as a surplus byte. With a change of 0, the
        // added byte is what no entry accounts for.
        Bytes bytes = good;
        bytes.insert(bytes.end(), after.begin(), after.end());
        ByteWriter(bytes).PatchU32(4, static_cast<std::uint32_t>(2 + change));
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Most bad values are the first beyond their range: tabs run from 0 to 4, columns 0 to 6, rows
    // 0 to 2, which gives 21 slots in a tab, and texts go up to 255 bytes.
    const Case cases[] = {
        {"a wrong magic",
         [&] {
             Bytes bytes = good;
             bytes[0] = 'X';
             return bytes;
         }()},
        {"an entry count beyond the file", patched(4, 3)},
        {"a description over 255 bytes", patched(8, 256)},
        {"journal kind 3", patched(journal + 5, 3)},
        {"a journal count beyond the file", patched(journal + 1, 100000)},
        {"a journal picture over 255 bytes", patched(journal + 13, 256)},
        {"5 tab blocks and more", patched(inventory, 6)},
        {"tab number 5", patched(inventory + 4, 5)},
        {"a tab's slot count of 22", patched(inventory + 8, 22)},
        {"column 7", patched(inventory + 12, 7)},
        {"row 3", patched(inventory + 16, 3)},
        {"a slot text over 255 bytes", patched(inventory + 20, 256)},
        {"version 0", version(0)},
        {"version 2", version(2)},
        {"version 255", version(255)},
        {"an entry of type 9", counted(1, {9})},
        {"an entry count of 0", counted(-2, {})},
        {"a byte after the last entry", counted(0, {1})},
        {"the journal twice", counted(1, Bytes(good.begin() + journal, good.begin() + journalEnd))},
        {"journal page -5", patched(journalEnd - 8, static_cast<std::uint32_t>(-5))},
        {"journal page 0", patched(journalEnd - 8, 0)},
        {"journal page count 0", patched(journalEnd - 4, 0)},
        {"a journal page after the last", patched(journalEnd - 4, 1)},
    };
    for (const Case& c : cases)
        ExpectRefused(c.bytes, c.what);
}

TEST_F(DamagedGameSaveTest, AFailedWriteLeavesTheOldSaveAndNoNewFile)
{
    ASSERT_TRUE(saves->SaveGame(1, "Ancienne", 0));
    const std::string old = ProfileFile("Save.001");
    ASSERT_FALSE(old.empty());
    // Makes slot 1 the listed "Ancienne", so the failing save is aimed at that file.
    saves->UpdateTextSav("Profile1");
    FillState();

    // Files cannot grow past a few kilobytes more than the log holds: the new save, with its
    // thumbnail, fails while it is written, and the log takes its line.
    const std::size_t logStart = Log().size();
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered in this copy. The hard one stays, so the old value can be set
    // again without special rights.
    rlimit small = limit;
    small.rlim_cur = logStart + 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = saves->SaveGame(1, "Nouvelle", 0);
    // Lifted before the checks, so that what they write is not cut short as well.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    const std::string line = Log().substr(logStart);
    EXPECT_TRUE(line.starts_with("Erreur ( CSaveManager \\ SaveGame ) : Erreur ecriture sauvegarde ")) << line;
    // The reason at the end is the system's text for a file over the size limit, which shows that
    // the write failed for the intended cause.
    EXPECT_TRUE(line.ends_with("Datas\\..\\Users\\Profile1\\Save.001 : File too large !\n")) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(ProfileFile("Save.001"), old);
    // No file name with a '~' may remain in the profile folder once the write has failed.
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() + "/Users/Profile1"))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    saves->UpdateTextSav("Profile1");
    EXPECT_STREQ(saves->GetTextSav(1), "Ancienne");
}

} // namespace
