// Saved games: the file byte by byte, the round trip of every entry type, the catalogue and
// the slots, damaged files, failed writes and profile names, over a created core.

#include "SaveFolder.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a length-prefixed text: four bytes of length, then the bytes with no terminator. DateOf
// reads the same form back with Text(U32()).
void Text(ByteWriter& out, const std::string& text)
{
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Text(text);
}

// Writes the start of a save: three magic bytes, the version byte at offset 3, the entry count at
// offset 4 and the description's length at offset 8. The damaged-file tests patch these fields by
// offset, so a change of layout here must be carried over to them.
void Header(ByteWriter& out, std::uint32_t count, const std::string& description, const std::string& date)
{
    out.Text("SAV");
    out.U8(1);
    out.U32(count);
    Text(out, description);
    Text(out, date);
}

// Converting char to an unsigned byte keeps the bit pattern, so the file's text can be compared
// with what a ByteWriter produced, and a failure prints numbers.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Whether text has the shape of pattern, where '9' stands for any digit.
bool HasShape(const std::string& text, const std::string& pattern)
{
    // The lengths must agree first, because the loop indexes pattern with positions taken from
    // text.
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the pattern accepts any digit, and any other character must match itself:
        // "31/12" has the shape "99/99", while "3a/12" and "31-12" do not.
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

// The date field of a saved file and the offset just past it.
std::string DateOf(const std::string& file, std::size_t& end)
{
    ByteReader in(file.data(), file.size());
    // Skips the magic (3), the version (1) and the entry count (4). With the description "Partie",
    // the date's length then lies at 8 + 4 + 6 = 18, its 19 characters start at 22 and end becomes
    // 41.
    in.Skip(8);
    in.Skip(in.U32());
    const std::string date = in.Text(in.U32());
    end = in.Position();
    return date;
}

// Every variable kind marked, in an order other than their names'.
void MarkEverything(SaveFolder& folder)
{
    // One third has no exact float, so it shows that numbers are stored with 32 bits. Delta is 2
    // because a type-3 entry keeps just a yes or no: Gamma's 1 is stored as 1, Delta's 2 as 0.
    ASSERT_TRUE(folder.Run("Zeta = 1/3 Beta = '\xC9t\xE9' Gamma = 1 Delta = 2 Table = {'a', 'b'}"));
    folder.AddToInventory("Lamp");
    folder.AddToInventory("Key");
    CSaveManager& saves = *folder.saves;
    // A failed ASSERT here leaves this function but not the test that called it. The types are 1
    // for a number, 2 for a text, 3 for a flag, 4 for the inventory and 5 for an array.
    for (const auto& [name, type] : std::vector<std::pair<const char*, int>>{
             {"Zeta", 1}, {"Table", 5}, {"Beta", 2}, {"Gamma", 3}, {"Inventory", 4}, {"Delta", 3}})
        ASSERT_TRUE(saves.AddVariableSav(name, type));
    // A block that is not empty makes TestSaveManager append its type-6 entry after the base ones.
    folder.saves->block = "bloc du jeu";
}

// What MarkEverything's variables hold, the table joined by commas.
struct Marked {
    // Compared exactly, so after a restore it must be the float nearest to 1/3 widened to double,
    // not 1/3 itself.
    double zeta;
    std::string beta;
    double gamma;
    double delta;
    std::string table;
    std::vector<std::string> inventory;
};

// Compares the script globals and the inventory with the given values. The EXPECT lines let the
// later checks run, so one wrong value does not hide another.
void ExpectMarked(SaveFolder& folder, const Marked& marked)
{
    EXPECT_EQ(folder.Number("Zeta"), marked.zeta);
    EXPECT_EQ(folder.Text("Beta"), marked.beta);
    EXPECT_EQ(folder.Number("Gamma"), marked.gamma);
    EXPECT_EQ(folder.Number("Delta"), marked.delta);
    // Flattens the table inside Lua, because Text reads a single global. When Table is nil,
    // table.concat raises an error and this stops the comparison.
    ASSERT_TRUE(folder.Run("Joined = table.concat(Table, ',')"));
    EXPECT_EQ(folder.Text("Joined"), marked.table);
    EXPECT_EQ(folder.Inventory(), marked.inventory);
}

// The entries MarkEverything's variables give, in name order.
void Entries(ByteWriter& out)
{
    // By name the variables run Beta, Delta, Gamma, Inventory, Table, Zeta. The inventory gives
    // one entry for each of its two items, and the block follows, which makes the 8 entries that
    // callers put in the header: 3 + 2 + 1 + 1 + 1.
    out.U8(2);
    Text(out, "Beta");
    Text(out, "\xC9t\xE9");
    out.U8(3);
    Text(out, "Delta");
    out.U8(0);
    out.U8(3);
    Text(out, "Gamma");
    out.U8(1);
    // An item entry holds the item's name and not the variable name "Inventory". Items keep the
    // order in which they were added, so Lamp comes before Key.
    out.U8(4);
    Text(out, "Lamp");
    out.U8(4);
    Text(out, "Key");
    // SaveGlobalArray writes the array as a run of string fields: its name, its length and its
    // elements. The four fields still count as one entry.
    out.U8(5);
    for (const char* text : {"Table", "2", "a", "b"}) {
        out.U8('s');
        Text(out, text);
    }
    out.U8(1);
    Text(out, "Zeta");
    // Zeta is a double in Lua and is narrowed to a float in the file.
    out.F32(1.0f / 3.0f);
    // Written by TestSaveManager's own WriteState, after the name-ordered entries of the base
    // class.
    out.U8(6);
    Text(out, "bloc du jeu");
}

TEST(SaveGameTest, AWorkFileHoldsTheHeaderAndEveryEntryByteForByte)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    MarkEverything(folder);
    // Slot -2 goes to the work file Save002.tmp, which has no thumbnail, so the entries follow the
    // date directly.
    ASSERT_TRUE(folder.saves->SaveGame(-2, "Partie", 0));
    const std::string file = folder.root.Read(folder.ProfileFile("Save002.tmp"));
    std::size_t dateEnd = 0;
    const std::string date = DateOf(file, dateEnd);
    // No French layout was asked for: LOC is absent, so the date is day first.
    EXPECT_TRUE(HasShape(date, "99/99/9999 99:99:99")) << date;

    Bytes expected;
    ByteWriter out(expected);
    // The date is copied from the file itself, since the time of saving cannot be known
    // beforehand; its shape was checked above.
    Header(out, 8, "Partie", date);
    Entries(out);
    EXPECT_EQ(AsBytes(file), expected);
}

TEST(SaveGameTest, ACatalogueFileCarriesTheCapturedThumbnail)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    CSaveManager& saves = *folder.saves;
    ASSERT_EQ(saves.GetThumbnailWidth(), 160u);
    ASSERT_EQ(saves.GetThumbnailHeight(), 120u);
    // A plain colour on the back buffer makes every captured pixel alike, whatever scaling takes
    // place.
    Tarnwel::CDirectDrawSurface::Clear(folder.core->GetBackBuffer(), CColor(0xFF336699));
    // The picture is captured here, before the save, and SaveGame then writes it.
    ASSERT_TRUE(saves.UpdateGameSav());
    ASSERT_TRUE(saves.SaveGame(1, "Chapitre 1", 0));

    const std::string file = folder.root.Read(folder.ProfileFile("Save.001"));
    std::size_t dateEnd = 0;
    const std::string date = DateOf(file, dateEnd);
    // The date must be followed by at least the width, the height and one pixel, 4 bytes each, or
    // the read below would leave the buffer.
    ASSERT_GE(file.size(), dateEnd + 12);
    ByteReader pixel(file.data() + dateEnd + 8, 4);
    const std::uint32_t first = pixel.U32();
    // The colour is checked without its top byte. The expected file reuses the whole pixel as
    // read, so that byte may have any value as long as all the pixels agree.
    EXPECT_EQ(first & 0xFFFFFF, 0x336699u);

    Bytes expected;
    ByteWriter out(expected);
    // Nothing is marked and the block is empty, so the count is 0 and the file ends with the
    // thumbnail's 160 * 120 * 4 = 76800 bytes.
    Header(out, 0, "Chapitre 1", date);
    out.U32(160);
    out.U32(120);
    for (int i = 0; i < 160 * 120; ++i)
        out.U32(first);
    EXPECT_EQ(AsBytes(file), expected);
}

// Saves, spoils every value, restores and compares, for a work file, the temporary save and a
// catalogue slot. One folder serves the three passes, so what one pass restored is what the next
// one saves; that works because narrowing Zeta to a float a second time changes nothing.
TEST(SaveGameTest, EveryEntryTypeComesBack)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    MarkEverything(folder);
    for (int slot : {-2, -1, 2}) {
        SCOPED_TRACE(slot);
        // Slot -1 needs the null description: with a text it would name the catalogue-style file
        // Save.-01 instead of the temporary save.
        ASSERT_TRUE(folder.saves->SaveGame(slot, slot == -1 ? nullptr : "Partie", 0));
        folder.saves->UpdateTextSav("Player");
        // Every global gets another value, so a restore that skipped an entry could not pass.
        ASSERT_TRUE(folder.Run("Zeta = 5 Beta = 'x' Gamma = 0 Delta = 1 Table = {'z'}"));
        folder.core->GetMainInterface()->ClearItems();
        // A restore must replace the inventory and not add to it, so this item has to be gone
        // afterwards.
        folder.AddToInventory("Stray");
        // Clears what an earlier pass applied, which would otherwise satisfy the check on the
        // block.
        folder.saves->readBlock.clear();

        // slot 2 is catalogue entry 2 only once entry 1 exists.
        if (slot == 2) {
            // Save.001 is written after the values were changed, so it holds Zeta = 5 and the
            // stray item. Restoring the wrong file would show in the comparison.
            ASSERT_TRUE(folder.saves->SaveGame(1, "Avant", 0));
        }
        folder.saves->UpdateTextSav("Player");
        ASSERT_TRUE(folder.saves->RestoreGame(slot, 0));
        // 0.3333333432674408 is 1/3 after its trip through a float, and Delta has become 0 from 2.
        ExpectMarked(folder, {0.3333333432674408, "\xC9t\xE9", 1, 0, "a,b", {"Lamp", "Key"}});
        EXPECT_EQ(folder.saves->readBlock, "bloc du jeu");
    }
}

TEST(SaveGameTest, ATextOfAnyLengthComesBack)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    // Two bytes over a mebibyte.
    ASSERT_TRUE(folder.Run("Long = string.rep('ab', 2^19 + 1)"));
    ASSERT_TRUE(folder.saves->AddVariableSav("Long", CSaveManager::TextEntry));
    ASSERT_TRUE(folder.saves->SaveGame(1, "Longue", 0));
    folder.saves->UpdateTextSav("Player");
    // Only the file still holds the long text now.
    ASSERT_TRUE(folder.Run("Long = 'court'"));
    ASSERT_TRUE(folder.saves->RestoreGame(1, 0)) << folder.Log();
    std::string expected;
    // Builds the text apart from Lua: 524289 pairs, or 1048578 bytes.
    for (int i = 0; i < (1 << 19) + 1; ++i)
        expected += "ab";
    EXPECT_EQ(folder.Text("Long"), expected);
}

// Slot 0 and slot -1 are saved with different values, 5 and 6, and restored in turn. Each must
// give back its own number, which would fail if both shared a file.
TEST(SaveGameTest, TheQuickLoadRestoresTheQuickSave)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    ASSERT_TRUE(folder.saves->AddVariableSav("Clue", CSaveManager::NumberEntry));
    // The quick save is SaveGame(0, null, 0), the quick load RestoreGame(0, 0).
    ASSERT_TRUE(folder.Run("Clue = 5"));
    ASSERT_TRUE(folder.saves->SaveGame(0, nullptr, 0));
    // The temporary save of a display reset is another file.
    ASSERT_TRUE(folder.Run("Clue = 6"));
    ASSERT_TRUE(folder.saves->SaveGame(-1, nullptr, 0));
    // 7 is never saved, so the 5 and the 6 read below can come only from the files.
    ASSERT_TRUE(folder.Run("Clue = 7"));
    ASSERT_TRUE(folder.saves->RestoreGame(0, 0)) << folder.Log();
    EXPECT_EQ(folder.Number("Clue"), 5);
    ASSERT_TRUE(folder.saves->RestoreGame(-1, 0));
    EXPECT_EQ(folder.Number("Clue"), 6);
}

// The inventory is empty when saved and holds one item when restored. Whether that item goes
// depends on the mark the manager holds: a marked inventory is emptied, an unmarked one is left
// alone.
TEST(SaveGameTest, ARestoreOfAnEmptyInventoryEmptiesTheMarkedOne)
{
    struct Case {
        const char* what;
        bool marked;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"the inventory marked", true, {}},
        {"the inventory not marked", false, {"Stray"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFolder folder;
        ASSERT_TRUE(folder.created);
        if (c.marked) {
            ASSERT_TRUE(folder.saves->AddVariableSav("Inventory", CSaveManager::ItemNameEntry));
        }
        ASSERT_TRUE(folder.saves->SaveGame(-2, "Vide", 0));
        // Added after the save, so the file knows nothing of it.
        folder.AddToInventory("Stray");
        ASSERT_TRUE(folder.saves->RestoreGame(-2, 0));
        EXPECT_EQ(folder.Inventory(), c.after);
    }
}

// The slot and the description together choose the file. A slot below -1 names a work file by its
// absolute value, -13 giving Save013.tmp. Slot -1 without a description is the temporary save in
// the data folder. The others give "Save." and the slot in three places, where -1 becomes "-01".
TEST(SaveGameTest, SlotsChooseTheirFilesAndTheirThumbnails)
{
    struct Case {
        int slot;
        // Null and the empty text are both stored as "temporaire".
        const char* description;
        const char* file; // below the root
        // Null stands for the long description cut to its first 255 characters.
        const char* stored;
        // A thumbnail adds 8 + 160 * 120 * 4 = 76808 bytes after the date.
        bool thumbnail;
    };
    // Must outlive cases, which keeps a pointer to its characters.
    const std::string tooLong(300, 'x');
    const Case cases[] = {
        {-2, "Auto", "Users/Player/Save002.tmp", "Auto", false},
        {-13, nullptr, "Users/Player/Save013.tmp", "temporaire", false},
        {-1, nullptr, "Bin/Save.tmp", "temporaire", false},
        {0, nullptr, "Users/Player/Save.000", "temporaire", true},
        {3, nullptr, "Users/Player/Save.003", "temporaire", true},
        {-1, "Rapide", "Users/Player/Save.-01", "Rapide", true},
        {0, "Premier", "Users/Player/Save.000", "Premier", true},
        {12, "", "Users/Player/Save.012", "temporaire", true},
        {3, tooLong.c_str(), "Users/Player/Save.003", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh folder for each case, so that a file left by an earlier one cannot satisfy
        // Exists; slots 0 and 3 and slot -1 appear twice.
        SaveFolder folder;
        ASSERT_TRUE(folder.created);
        ASSERT_TRUE(folder.saves->SaveGame(c.slot, c.description, 0));
        ASSERT_TRUE(folder.Exists(c.file));
        const std::string file = folder.root.Read(c.file);
        std::size_t dateEnd = 0;
        // Called for the offset past the date; the date itself is not needed.
        DateOf(file, dateEnd);
        ByteReader in(file.data(), file.size());
        in.Skip(8);
        const std::string stored = in.Text(in.U32());
        EXPECT_EQ(stored, c.stored ? std::string(c.stored) : std::string(255, 'x'));
        // Nothing is marked: a thumbnail is the only thing after the date.
        EXPECT_EQ(file.size(), dateEnd + (c.thumbnail ? 8 + 160 * 120 * 4 : 0));
    }
}

TEST(SaveGameTest, AnInterruptedSaveLeavesNoSaveBehind)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    CSaveManager& saves = *folder.saves;
    std::vector<std::string> during;
    // Runs inside WriteState, while the save is still being written, and captures the folder's
    // content at that moment.
    folder.saves->duringWrite = [&] { during = folder.Listing("Users/Player"); };
    ASSERT_TRUE(saves.SaveGame(1, "Partie", 0));
    // The hook is removed once the listing is taken, so a later write could not overwrite it.
    folder.saves->duringWrite = nullptr;
    // The new file's name is outside the saves' pattern while it is written.
    ASSERT_EQ(during.size(), 1u);
    // The name under construction starts with '~', so it matches neither "Save.001" nor
    // "Save002.tmp", and nothing that looks for saves takes it for one.
    EXPECT_TRUE(during[0].starts_with("~Save.001.")) << during[0];
    // The suffix has six characters, which makes the whole name 10 + 6 = 16 long. The leftovers
    // planted below follow the same form.
    EXPECT_EQ(during[0].size(), std::string("~Save.001.").size() + 6) << during[0];

    // Left behind by a process that ended there, such files are no saves, and the next
    // catalogue removes them.
    std::filesystem::remove(folder.root.Path() + "/Users/Player/Save.001");
    // The four bytes are the magic and the version alone, as in a file whose writing stopped
    // early.
    folder.root.Write("Users/Player/" + during[0], "SAV\x01");
    folder.root.Write("Users/Player/~Save002.tmp.Ab12Cd", "SAV\x01");
    folder.root.Write("Users/Player/Notes.txt", "");
    // The temporary save's new file lies beside it, in the data folder, and goes too.
    folder.root.Write("Bin/~Save.tmp.Ef34Gh", "SAV\x01");
    // It has the same '~' and suffix but not the name of a save, so the clean-up must leave it, as
    // it must leave Notes.txt.
    folder.root.Write("Bin/~Other.Ef34Gh", "");
    // Building the catalogue is what sweeps the leftovers, both in the profile folder and in the
    // data folder.
    saves.UpdateTextSav("Player");
    EXPECT_TRUE(saves.IsEmptySav(0));
    // Entry 0 is listed even when no save exists.
    EXPECT_EQ(saves.GetCatalogueSize(), 1u);
    EXPECT_EQ(folder.Listing("Users/Player"), std::vector<std::string>{"Notes.txt"});
    EXPECT_FALSE(folder.Exists("Bin/~Save.tmp.Ef34Gh"));
    EXPECT_TRUE(folder.Exists("Bin/~Other.Ef34Gh"));
}

TEST(SaveGameTest, AFailedWriteSaysWhyInOneLineAndKeepsTheOldFile)
{
    struct Case {
        const char* what;
        // Run between a good save and the one that must fail.
        std::function<void(SaveFolder&)> spoil;
        // When empty, the other message is expected: the one for a new save that could not be read
        // back.
        std::string reason; // after the file's path
        bool oldStays;      // the folder is still there to hold the old file
    };
    // Tests run as root, whom no folder permission stops: a profile folder that is a regular
    // file stands for one that cannot be written.
    const Case cases[] = {
        {"no profile folder",
         [](SaveFolder& folder) { std::filesystem::remove_all(folder.root.Path() + "/Users/Player"); },
         " : No such file or directory !\n", false},
        {"a profile folder that is a file",
         [](SaveFolder& folder) {
             // With a regular file in the folder's place, opening anything below it fails with
             // "Not a directory", for root as well.
             std::filesystem::remove_all(folder.root.Path() + "/Users/Player");
             folder.root.Write("Users/Player", "");
         },
         " : Not a directory !\n", false},
        {"an array that writes no field",
         [](SaveFolder& folder) {
             // EmptyArrays makes SaveGlobalArray return before it writes, so the entry would have
             // no field for LoadGlobalArray to read.
             ASSERT_TRUE(folder.Run("EmptyArrays = 1 Table = {}"));
             ASSERT_TRUE(folder.saves->AddVariableSav("Table", CSaveManager::ArrayEntry));
         },
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFolder folder;
        ASSERT_TRUE(folder.created);
        ASSERT_TRUE(folder.saves->SaveGame(1, "Ancienne", 0));
        // Read before the folder is spoiled, as the reference for the case in which the old file
        // must survive.
        const std::string old = folder.root.Read(folder.ProfileFile("Save.001"));
        c.spoil(folder);
        // Measured after spoil, so the text compared below is just what the failing save logged.
        const std::size_t logStart = folder.Log().size();
        EXPECT_FALSE(folder.saves->SaveGame(1, "Nouvelle", 0));
        // The log names the file as the manager builds it, with backslashes and by way of the data
        // folder's parent, and not by the path the test reads it from.
        const std::string path = folder.DataFolder() + "\\..\\Users\\Player\\Save.001";
        const std::string line =
            c.reason.empty()
                ? "Erreur ( CSaveManager \\ SaveGame ) : Relecture impossible de la sauvegarde " + path + " !\n"
                : "Erreur ( CSaveManager \\ SaveGame ) : Erreur ecriture sauvegarde " + path + c.reason;
        EXPECT_EQ(folder.Log().substr(logStart), line);
        if (c.oldStays) {
            EXPECT_EQ(folder.root.Read(folder.ProfileFile("Save.001")), old);
            // The old save is the only file left, so the unfinished new one was removed as well.
            EXPECT_EQ(folder.Listing("Users/Player"), std::vector<std::string>{"Save.001"});
        }
    }
}

TEST(SaveGameTest, ADescriptionIsCutOnACharacterBoundary)
{
    // The JP layout selects the double-byte code page, in which "\x83\x5C" is one character.
    SaveFolder folder(SaveKeys{{"LOC", "JP"}});
    ASSERT_TRUE(folder.created);
    // 254 single bytes and a double-byte character: the character does not fit whole.
    const std::string description = std::string(254, 'a') + "\x83\x5C" + "b";
    ASSERT_TRUE(folder.saves->SaveGame(1, description.c_str(), 0));
    const std::string file = folder.root.Read(folder.ProfileFile("Save.001"));
    ByteReader in(file.data(), file.size());
    in.Skip(8);
    // The limit is 255 bytes. Cutting there would keep 254 letters and a lone lead byte, so the
    // whole character is dropped and 254 remain.
    EXPECT_EQ(in.Text(in.U32()), std::string(254, 'a'));
    // Setting 1252 keeps the double-byte code page from reaching the tests that run later.
    MbSetCodePage(1252);
}

TEST(SaveGameTest, TheDateFollowsTheKeyboardLayout)
{
    struct Case {
        const char* loc;
        bool dayFirst;
    };
    // An absent layout and FR put the day first; the other three put the month first.
    const Case cases[] = {{"", true}, {"FR", true}, {"US", false}, {"UK", false}, {"GE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        SaveFolder folder(SaveKeys{{"LOC", c.loc}});
        ASSERT_TRUE(folder.created);
        SYSTEMTIME now;
        GetLocalTime(&now);
        const std::string shown = folder.saves->GetSaveTime();
        ASSERT_TRUE(folder.saves->SaveGame(-2, nullptr, 0));
        std::size_t dateEnd = 0;
        const std::string date = DateOf(folder.root.Read(folder.ProfileFile("Save002.tmp")), dateEnd);
        char day[8];
        std::snprintf(day, sizeof day, "%02d", now.wDay);
        char year[8];
        // Six characters, such as "/2001 ", to match the six taken from position 5 of the date.
        std::snprintf(year, sizeof year, "/%04d ", now.wYear);
        // The day stands at 0 in "31/12/2001" and at 3 in "12/31/2001".
        EXPECT_EQ(date.substr(c.dayFirst ? 0 : 3, 2), day) << date;
        EXPECT_EQ(date.substr(5, 6), year) << date;
        EXPECT_TRUE(HasShape(shown, "99/99/9999 99:99")) << shown;
        // The shown time leaves out the seconds, so only the ten characters of the day, month and
        // year are compared.
        EXPECT_EQ(shown.substr(0, 10), date.substr(0, 10));
    }
}

TEST(SaveGameTest, TheCatalogueStopsAtAGapAndMarkedVariablesGoInNameOrder)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    CSaveManager& saves = *folder.saves;
    // No save yet: entry 0 is listed empty, and slot 0 is empty.
    EXPECT_EQ(saves.GetCatalogueSize(), 1u);
    // A listed entry without a save gives an empty text, while an index outside the catalogue
    // gives null.
    EXPECT_STREQ(saves.GetTextSav(0), "");
    EXPECT_EQ(saves.GetTextSav(-1), nullptr);
    EXPECT_EQ(saves.GetTextSav(1), nullptr);
    EXPECT_TRUE(saves.IsEmptySav(0));
    EXPECT_TRUE(saves.IsEmptySav(1));
    EXPECT_FALSE(saves.GetUserdataSav(0, *std::make_unique<int>(7)));

    // The files numbered 1, 2 and 4: the catalogue stops at the first missing number.
    for (int slot : {1, 2, 4})
        ASSERT_TRUE(saves.SaveGame(slot, ("Partie " + std::to_string(slot)).c_str(), 0));
    saves.UpdateTextSav("Player");
    // Entries 0, 1 and 2. Save.004 exists but lies beyond the gap, so it is not listed.
    EXPECT_EQ(saves.GetCatalogueSize(), 3u);
    EXPECT_STREQ(saves.GetTextSav(1), "Partie 1");
    EXPECT_STREQ(saves.GetTextSav(2), "Partie 2");
    EXPECT_EQ(saves.GetTextSav(3), nullptr);
    // Save.000 does not exist, though another save does.
    EXPECT_TRUE(saves.IsEmptySav(0));
    EXPECT_FALSE(saves.IsEmptySav(1));
    EXPECT_TRUE(saves.IsEmptySav(3));

    // The temporary save answers for slot -1, the work files for theirs.
    EXPECT_TRUE(saves.IsEmptySav(-1));
    // Both are empty before their first save and not afterwards, without a new UpdateTextSav in
    // between.
    EXPECT_TRUE(saves.IsEmptySav(-2));
    ASSERT_TRUE(saves.SaveGame(-1, nullptr, 0));
    ASSERT_TRUE(saves.SaveGame(-2, nullptr, 0));
    EXPECT_FALSE(saves.IsEmptySav(-1));
    EXPECT_FALSE(saves.IsEmptySav(-2));

    // A slot's file is replaced in place.
    ASSERT_TRUE(saves.SaveGame(2, "Nouvelle", 0));
    saves.UpdateTextSav("Player");
    EXPECT_STREQ(saves.GetTextSav(2), "Nouvelle");
    // The list is sorted by byte, and '.' comes before '0', so the work file is last. The
    // temporary save is not here because it lies in the data folder.
    EXPECT_EQ(folder.Listing("Users/Player"),
              (std::vector<std::string>{"Save.001", "Save.002", "Save.004", "Save002.tmp"}));

    // A name keeps its first type; the walk is in byte order of the names.
    ASSERT_TRUE(saves.AddVariableSav("b", 1));
    ASSERT_TRUE(saves.AddVariableSav("B", 1));
    ASSERT_TRUE(saves.AddVariableSav("a", 2));
    // The second mark is refused, and the file below shows "b" still written as a number.
    EXPECT_FALSE(saves.AddVariableSav("b", 2));
    ASSERT_TRUE(saves.SaveGame(-3, nullptr, 0));
    std::size_t at = 0;
    const std::string file = folder.root.Read(folder.ProfileFile("Save003.tmp"));
    // A work file has no thumbnail, so its entries start where the date ends.
    DateOf(file, at);
    Bytes expected;
    ByteWriter out(expected);
    // In byte order 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62). None of the three globals
    // was ever set, so the numbers are written as 0 and the text as empty.
    out.U8(1);
    Text(out, "B");
    out.F32(0);
    out.U8(2);
    Text(out, "a");
    Text(out, "");
    out.U8(1);
    Text(out, "b");
    out.F32(0);
    EXPECT_EQ(AsBytes(file.substr(at)), expected);

    // Dropped marks write nothing: count 0, and such a file restores.
    saves.ReInitGame();
    ASSERT_TRUE(saves.SaveGame(-3, nullptr, 0));
    // Offset 4 is the entry count. The string is built from a length because a literal of zero
    // bytes would end at the first one.
    EXPECT_EQ(folder.root.Read(folder.ProfileFile("Save003.tmp")).substr(4, 4), std::string(4, '\0'));
    EXPECT_TRUE(saves.RestoreGame(-3, 0));
}

TEST(SaveGameTest, ReadStateLeavesTypesOfADerivedClassUnread)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    const std::string path = folder.root.Write("Users/Player/entry.bin", std::string("\x06\x07", 2));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The qualified call bypasses TestSaveManager's override, which would go on to read a text
    // after type 6.
    EXPECT_EQ(folder.saves->CSaveManager::ReadState(file), 6);
    // One byte was consumed: the type alone, so a derived class finds the entry's content next in
    // the file.
    EXPECT_EQ(std::ftell(file), 1);
    EXPECT_EQ(folder.saves->CSaveManager::ReadState(file), 7);
    // The end of the file gives -1, which is no entry type.
    EXPECT_EQ(folder.saves->CSaveManager::ReadState(file), -1);
    std::fclose(file);
}

TEST(SaveGameTest, WriteStateFailsOnAnUnknownTypeOrAFailingArray)
{
    struct Case {
        const char* what;
        const char* name;
        int type;
        const char* script;
    };
    const Case cases[] = {
        {"a type outside 1 to 5", "Odd", 9, ""},
        {"type 0", "Odd", 0, ""},
        {"an array whose SaveGlobalArray fails", "Table", 5, "FailArrays = 1 Table = {}"},
        {"an array that writes no field, which no restore could read", "Table", 5, "EmptyArrays = 1 Table = {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFolder folder;
        ASSERT_TRUE(folder.created);
        ASSERT_TRUE(folder.Run(c.script));
        // Saved before the bad variable is marked, so this one succeeds and leaves a whole file to
        // protect.
        ASSERT_TRUE(folder.saves->SaveGame(1, "Ancienne", 0));
        const std::string old = folder.root.Read(folder.ProfileFile("Save.001"));
        // Marking accepts any type number; the bad ones are refused when the state is written.
        ASSERT_TRUE(folder.saves->AddVariableSav(c.name, c.type));
        // The old save survives a failed write whole, and no new file is left beside it.
        EXPECT_FALSE(folder.saves->SaveGame(1, "Nouvelle", 0));
        EXPECT_EQ(folder.root.Read(folder.ProfileFile("Save.001")), old);
        EXPECT_EQ(folder.Listing("Users/Player"), std::vector<std::string>{"Save.001"});
        // This slot had no earlier file, so after the failure there must be none at all.
        EXPECT_FALSE(folder.saves->SaveGame(-2, nullptr, 0));
        EXPECT_FALSE(folder.Exists(folder.ProfileFile("Save002.tmp")));
    }
}

// ---------------------------------------------------------------------------------------
// Damaged saves
// ---------------------------------------------------------------------------------------

class DamagedSaveTest : public testing::Test {
protected:
    // The surfaces are resized before the saves, since the saved thumbnail takes their size. The
    // file for slot 1 then has 41 bytes of header and date, 8 + 4 * 3 * 4 = 56 of thumbnail and
    // 113 of entries, 210 in all.
    void SetUp() override
    {
        ASSERT_TRUE(folder.created);
        // A small thumbnail keeps the file short enough to cut at every offset.
        ASSERT_TRUE(folder.saves->CreateSurfaces(DWORD(4), DWORD(3)));
        MarkEverything(folder);
        ASSERT_TRUE(folder.saves->SaveGame(1, "Partie", 0));
        ASSERT_TRUE(folder.saves->SaveGame(-2, "Partie", 0));
        folder.saves->UpdateTextSav("Player");
        good = folder.root.Read(folder.ProfileFile("Save.001"));
        logStart = folder.Log().size();
    }
    // Puts bytes in the place of a file, restores it and says whether that worked; the file
    // must stay as it was and the log must hold at most one line more.
    bool Restore(int slot, const std::string& relative, const std::string& bytes, std::string& line)
    {
        folder.root.Write(relative, bytes);
        const bool restored = folder.saves->RestoreGame(slot, 0);
        // A restore that fails must not repair, cut or remove the file it refused.
        EXPECT_EQ(folder.root.Read(relative), bytes);
        const std::string log = folder.Log();
        line = log.substr(logStart);
        // Moves the mark to the log's end, so the next call returns only its own lines.
        logStart = log.size();
        return restored;
    }

    SaveFolder folder;
    // The whole bytes of Save.001, from which the damaged variants are made.
    std::string good;
    std::size_t logStart = 0;
};

TEST_F(DamagedSaveTest, EveryTruncationFailsWithOneLine)
{
    // Read before the loop, because Restore overwrites the file with cut copies.
    const std::string work = folder.root.Read(folder.ProfileFile("Save002.tmp"));
    struct Case {
        int slot;
        const char* file;
        const std::string* bytes;
    };
    const Case cases[] = {{1, "Save.001", &good}, {-2, "Save002.tmp", &work}};
    for (const Case& c : cases) {
        // Tries each length from 0 up to one byte short of the whole: 210 cuts of the catalogue
        // file and 154 of the work file, which has no thumbnail.
        for (std::size_t size = 0; size < c.bytes->size(); ++size) {
            std::string line;
            ASSERT_FALSE(Restore(c.slot, folder.ProfileFile(c.file), c.bytes->substr(0, size), line)) << size;
            // One line of ours, after what the script host says of a cut array.
            const std::string ours = "Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde " +
                                     folder.DataFolder() + "\\..\\Users\\Player\\" + c.file + " !\n";
            ASSERT_TRUE(line.ends_with(ours)) << size << line;
            // The first and the last occurrence coincide, so the manager reported the failure
            // once.
            ASSERT_EQ(line.find("CSaveManager"), line.rfind("CSaveManager")) << line;
        }
        std::string line;
        // The uncut bytes restore without a log line, which shows that the cuts alone caused the
        // failures.
        EXPECT_TRUE(Restore(c.slot, folder.ProfileFile(c.file), *c.bytes, line));
        EXPECT_EQ(line, "");
    }
}

TEST_F(DamagedSaveTest, BadFieldsFailRestoreAndSelect)
{
    // Copies the good file and stores value at offset, lowest byte first, as the file keeps its
    // numbers.
    auto patched = [this](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    std::size_t dateEnd = 0;
    DateOf(good, dateEnd);
    // The thumbnail is 4 by 3 pixels of 4 bytes after two sizes: 41 + 8 + 48 = 97, the type byte
    // of the first entry.
    const std::size_t entries = dateEnd + 8 + 4 * 3 * 4;
    std::string typeZero = good;
    typeZero[entries] = 0;
    struct Case {
        const char* what;
        std::string bytes;
        bool selects; // the thumbnail still reads
    };
    // Offset 8 is the description's length, dateEnd the thumbnail's width, and entries + 1 the
    // length of the first name. Damage up to the thumbnail also stops SelectGameSav; damage among
    // the entries does not.
    const Case cases[] = {
        {"a wrong magic", "SAW" + good.substr(3), false},
        {"a huge description", patched(8, 0xFFFFFFF0u), false},
        {"a description beyond the file", patched(8, static_cast<std::uint32_t>(good.size())), false},
        {"a thumbnail beyond the file", patched(dateEnd, 4000), false},
        {"a thumbnail of no width", patched(dateEnd, 0), false},
        {"entry type 0", typeZero, true},
        {"a name beyond the file", patched(entries + 1, 1u << 19), true},
        {"a name of the largest length", patched(entries + 1, 0xFFFFFFFFu), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line;
        EXPECT_FALSE(Restore(1, folder.ProfileFile("Save.001"), c.bytes, line));
        EXPECT_TRUE(line.starts_with("Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde ")) << line;
        // Selecting reads the file that Restore has just put in place. Entry 1 is still in the
        // catalogue made by SetUp.
        const bool selected = folder.saves->SelectGameSav(1);
        EXPECT_EQ(selected, c.selects);
        const std::string log = folder.Log();
        if (!c.selects) {
            EXPECT_TRUE(log.substr(logStart).starts_with("Erreur ( CSaveManager \\ SelectGameSav ) : Erreur lecture "
                                                         "sauvegarde "))
                << log.substr(logStart);
        }
        // SelectGameSav logs outside Restore, so the mark is moved here, or its line would be
        // taken for the next restore's.
        logStart = log.size();
    }
}

// The colour of an image's first pixel.
std::uint32_t FirstPixel(CImageBuffer& image)
{
    // The surface is locked before its bits are read.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&image, Tarnwel::SurfaceLockRead);
    return static_cast<const std::uint32_t*>(image.bits)[0] & 0xFFFFFF;
}

TEST_F(DamagedSaveTest, ARefusedRestoreChangesNoGlobalItemOrThumbnail)
{
    // Another save's thumbnail is the one shown.
    Tarnwel::CDirectDrawSurface::Clear(folder.core->GetBackBuffer(), CColor(0xFF20C040));
    // Save 2 gets a green picture, distinct from the one in save 1, so a thumbnail taken from the
    // refused file would be noticed.
    ASSERT_TRUE(folder.saves->UpdateGameSav());
    ASSERT_TRUE(folder.saves->SaveGame(2, "Verte", 0));
    folder.saves->UpdateTextSav("Player");
    ASSERT_TRUE(folder.saves->SelectGameSav(2));
    ASSERT_EQ(FirstPixel(*folder.saves->GetLastImage()), 0x20C040u);
    // Each value differs from the one in the file, so a single entry applied too early would show.
    ASSERT_TRUE(folder.Run("Zeta = 5 Beta = 'x' Gamma = 0 Delta = 1 Table = {'z'}"));
    folder.core->GetMainInterface()->ClearItems();
    folder.AddToInventory("Stray");
    const auto expectUnchanged = [&](const std::string& what) {
        SCOPED_TRACE(what);
        ExpectMarked(folder, {5, "x", 0, 1, "z", {"Stray"}});
        EXPECT_EQ(FirstPixel(*folder.saves->GetLastImage()), 0x20C040u);
        // Still empty: the staged block was not applied.
        EXPECT_EQ(folder.saves->readBlock, "");
    };
    for (std::size_t size = 0; size < good.size(); ++size) {
        std::string line;
        ASSERT_FALSE(Restore(1, folder.ProfileFile("Save.001"), good.substr(0, size), line)) << size;
        expectUnchanged("cut at " + std::to_string(size));
        // A failed check inside the lambda does not end this loop, so it is left here at the first
        // bad length and not repeated for up to 210.
        if (HasFailure())
            return;
    }

    // A table the script cannot take back after the other entries went in: they all go back,
    // and the table the script made is gone.
    ASSERT_TRUE(folder.Run("FailLoad = 1 Table = nil"));
    std::string line;
    // The file is whole, so reading succeeds and the failure comes while applying: LoadGlobalArray
    // stores the new table and then raises its error, after other entries have already changed.
    EXPECT_FALSE(Restore(1, folder.ProfileFile("Save.001"), good, line));
    EXPECT_TRUE(line.ends_with("Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde " +
                               folder.DataFolder() + "\\..\\Users\\Player\\Save.001 !\n"))
        << line;
    // Table was nil before the restore and must be nil again, though the script had set it.
    EXPECT_EQ(folder.Text("Table"), "<nil>");
    // Only what the test itself changed is put back, as the comparison needs Table; the other
    // values must have been returned by the restore.
    ASSERT_TRUE(folder.Run("FailLoad = nil Table = {'z'}"));
    expectUnchanged("an array that fails as it is applied");
}

TEST_F(DamagedSaveTest, UnknownVersionsEntryTypesAndMiscountedEntriesAreRefused)
{
    const auto version = [this](std::uint8_t value) {
        std::string bytes = good;
        bytes[3] = static_cast<char>(value);
        return bytes;
    };
    // Adds change to the entry count at offset 4 and appends after to the file. The sum is made in
    // 64 bits, so 8 + (-8) gives 0 before it is narrowed.
    const auto counted = [this](std::int64_t change, const std::string& after) {
        std::string bytes = good + after;
        ByteReader in(bytes.data(), bytes.size());
        in.Skip(4);
        const auto count = static_cast<std::uint32_t>(in.U32() + change);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<char>(count >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool headerReads; // selected, listed and not empty
    };
    // The count and the entries must agree exactly: neither too few, nor too many, nor a byte
    // beyond the last. The type-7 bytes need their explicit length, because they contain zeros.
    // These cases leave the header sound, so the save is still listed although it cannot be
    // restored.
    const Case cases[] = {
        {"version 0", version(0), false},
        {"version 2", version(2), false},
        {"version 255", version(255), false},
        {"an entry of type 9", counted(1, "\x09"), true},
        {"an entry of type 7, which this manager does not read", counted(1, std::string("\x07\0\0\0\0", 5)), true},
        {"an entry count of 0", counted(-8, ""), true},
        {"one entry more than counted", counted(-1, ""), true},
        {"a byte after the last entry", counted(0, "\x01"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file holds 1/3, so a 5 afterwards proves that nothing was applied.
        ASSERT_TRUE(folder.Run("Zeta = 5"));
        std::string line;
        EXPECT_FALSE(Restore(1, folder.ProfileFile("Save.001"), c.bytes, line));
        EXPECT_TRUE(line.starts_with("Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde ")) << line;
        EXPECT_EQ(folder.Number("Zeta"), 5);
        EXPECT_EQ(folder.saves->SelectGameSav(1), c.headerReads);
        folder.saves->UpdateTextSav("Player");
        // Entry 0 is counted in both cases; an unreadable header removes entry 1.
        EXPECT_EQ(folder.saves->GetCatalogueSize(), c.headerReads ? 2u : 1u);
        EXPECT_EQ(folder.saves->IsEmptySav(1), !c.headerReads);
        // Restore left the damaged bytes in place. The good file and a new catalogue give the next
        // case entry 1 to select.
        folder.root.Write(folder.ProfileFile("Save.001"), good);
        folder.saves->UpdateTextSav("Player");
        logStart = folder.Log().size();
    }
}

TEST_F(DamagedSaveTest, AThumbnailOfAnotherSizeIsScaledIntoTheCurrentOne)
{
    // A 2 by 2 thumbnail, four colours, made at another resolution.
    std::size_t dateEnd = 0;
    const std::string date = DateOf(good, dateEnd);
    Bytes bytes;
    ByteWriter out(bytes);
    // The count of 8 matches what Entries writes below.
    Header(out, 8, "Ailleurs", date);
    out.U32(2);
    out.U32(2);
    // Blue and green form the upper row, red and white the lower.
    for (std::uint32_t colour : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu})
        out.U32(colour);
    Entries(out);
    std::string line;
    ASSERT_TRUE(Restore(1, folder.ProfileFile("Save.001"), std::string(bytes.begin(), bytes.end()), line)) << line;
    EXPECT_EQ(folder.Number("Zeta"), 0.3333333432674408);
    EXPECT_EQ(folder.saves->readBlock, "bloc du jeu");
    ASSERT_TRUE(folder.saves->IsThumbnailLoaded());

    // Each stored pixel covers a quarter of the current thumbnail.
    CImageBuffer* image = folder.saves->GetLastImage();
    ASSERT_EQ(image->width, 4u);
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(image, Tarnwel::SurfaceLockRead);
    // The pitch counts pixels here, not bytes, since it indexes 32-bit values.
    auto at = [image](int x, int y) { return static_cast<const std::uint32_t*>(image->bits)[y * image->pitch + x]; };
    // The thumbnail is 4 by 3, so columns 0 and 1 take the left stored pixel and column 3 the
    // right one, while rows 0 and 2 take the upper and lower. Row 1 straddles the two stored rows
    // and is not checked.
    EXPECT_EQ(at(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(at(1, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(at(3, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(at(0, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(3, 2) & 0xFFFFFF, 0xFFFFFFu);
}

// ---------------------------------------------------------------------------------------
// Thumbnails
// ---------------------------------------------------------------------------------------

TEST(SaveThumbnailTest, DrawThumbnailFillsTheTargetOrItsOwnRectangle)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    CSaveManager& saves = *folder.saves;
    Tarnwel::CDirectDrawSurface target;
    ASSERT_TRUE(target.Create(400, 300, PF_X8R8G8B8, 0));
    Tarnwel::CDirectDrawSurface::Clear(&target, CColor(0xFF000000));
    // Nothing is drawn before a thumbnail is loaded.
    Tarnwel::CDirectDrawSurface::Clear(folder.core->GetBackBuffer(), CColor(0xFF20C040));
    saves.UpdateGameSav();
    // A capture exists by now but no save has been selected, so this must leave the target black;
    // the count of 0 below confirms it.
    saves.DrawThumbnail(0, 0, &target, 0);
    ASSERT_TRUE(saves.SaveGame(1, "Vue", 0));
    saves.UpdateTextSav("Player");
    ASSERT_TRUE(saves.SelectGameSav(1));

    // Counts the target's pixels of the thumbnail's colour and finds their leftmost column and
    // topmost row. Both start at 1 << 30, above any coordinate, so the first match replaces them.
    auto covered = [&target]() {
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(&target, Tarnwel::SurfaceLockRead);
        int count = 0;
        int left = 1 << 30;
        int top = 1 << 30;
        for (DWORD y = 0; y < target.height; ++y)
            for (DWORD x = 0; x < target.width; ++x) {
                const std::uint32_t pixel = static_cast<const std::uint32_t*>(target.bits)[y * target.pitch + x];
                if ((pixel & 0xFFFFFF) != 0x20C040)
                    continue;
                ++count;
                left = std::min(left, int(x));
                top = std::min(top, int(y));
            }
        return std::array<int, 3>{count, left, top};
    };
    EXPECT_EQ(covered()[0], 0);
    // At another position than 0, 0 the thumbnail keeps its own size: 19200 pixels from column 10
    // and row 20. It is drawn before the full-size one, which would cover it and spoil the count.
    saves.DrawThumbnail(10, 20, &target, 0);
    EXPECT_EQ(covered(), (std::array<int, 3>{160 * 120, 10, 20}));
    // Position 0, 0 stretches the thumbnail over the whole target, 400 * 300 = 120000 pixels.
    saves.DrawThumbnail(0, 0, &target, 0);
    EXPECT_EQ(covered(), (std::array<int, 3>{400 * 300, 0, 0}));

    // A slot outside the catalogue unloads it.
    EXPECT_FALSE(saves.SelectGameSav(-1));
    EXPECT_FALSE(saves.IsThumbnailLoaded());
}

TEST(SaveThumbnailTest, SizesFollowTheScreenOrTheCreationInfo)
{
    struct Case {
        const char* resolution;
        DWORD width, height;
    };
    const Case cases[] = {{"0", 160, 120}, {"1", 200, 150}, {"2", 256, 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        SaveFolder folder(SaveKeys{{"bScreenResolution", c.resolution}});
        ASSERT_TRUE(folder.created);
        EXPECT_EQ(folder.saves->GetThumbnailWidth(), c.width);
        EXPECT_EQ(folder.saves->GetThumbnailHeight(), c.height);
        // The image read from a save and the one that is shown have different pixel formats, with
        // and without alpha.
        EXPECT_EQ(folder.saves->GetLastImage()->format, unsigned(PF_A8R8G8B8));
        EXPECT_EQ(folder.saves->GetShownThumbnail()->format, unsigned(PF_X8R8G8B8));
        EXPECT_EQ(folder.saves->GetCapture()->width, c.width);
    }
}

// ---------------------------------------------------------------------------------------
// Profiles
// ---------------------------------------------------------------------------------------

TEST(SaveProfileTest, NamesThatAreNotOneFolderAreRefused)
{
    SaveFolder folder;
    ASSERT_TRUE(folder.created);
    // This folder really exists, so a name such as "a\\b" or "a/b" taken as a path would have
    // somewhere to go; it must still be empty at the end.
    std::filesystem::create_directories(folder.root.Path() + "/Users/a");
    const char* const names[] = {"", ".", "..", "a\\b", "a/b", "..\\Bin", "C:", "a:b", "a\tb", "a\x7F"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::size_t logStart = folder.Log().size();
        folder.saves->UpdateTextSav(name);
        EXPECT_EQ(folder.Log().substr(logStart),
                  std::string("Erreur ( CSaveManager \\ UpdateTextSav ) : Nom de profil invalide ") + name + " !\n");
        // A refused name also drops the profile "Player" that the folder had set, so later saves
        // cannot land there by mistake.
        EXPECT_EQ(folder.saves->GetProfile(), "");
        // Without a profile even entry 0 is missing, unlike the size of 1 for a profile that has
        // no saves.
        EXPECT_EQ(folder.saves->GetCatalogueSize(), 0u);
        EXPECT_FALSE(folder.saves->SaveGame(1, "Partie", 0));
        EXPECT_FALSE(folder.saves->SaveGame(-2, nullptr, 0));
        EXPECT_FALSE(folder.saves->RestoreGame(-2, 0));
        EXPECT_TRUE(folder.saves->IsEmptySav(0));
    }
    // No folder was created for any of the refused names.
    EXPECT_EQ(folder.Listing("Users"), (std::vector<std::string>{"Player", "a"}));
    EXPECT_TRUE(folder.Listing("Users/a").empty());
    EXPECT_EQ(folder.Listing("Users/Player"), std::vector<std::string>{});
}

TEST(SaveProfileTest, AJapaneseNameKeepsItsTrailByte)
{
    SaveFolder folder(SaveKeys{{"LOC", "JP"}});
    ASSERT_TRUE(folder.created);
    // "\x83\x5C" is one character in code page 932: its trail byte is not a separator.
    const std::string name = "\x83\x5C\x83\x76";
    // The folder must exist beforehand, since saving into a missing profile folder fails.
    std::filesystem::create_directories(folder.root.Path() + "/Users/" + name);
    folder.saves->UpdateTextSav(name.c_str());
    EXPECT_EQ(folder.saves->GetProfile(), name);
    ASSERT_TRUE(folder.saves->SaveGame(1, "\x83\x5C", 0));
    folder.saves->UpdateTextSav(name.c_str());
    EXPECT_EQ(folder.Listing("Users/" + name), (std::vector<std::string>{"Save.001"}));
    // The description holds the same trail byte and must come back whole.
    EXPECT_STREQ(folder.saves->GetTextSav(1), "\x83\x5C");
    EXPECT_FALSE(folder.saves->IsEmptySav(1));
    // Outside a double-byte code page the same bytes hold a separator.
    MbSetCodePage(1252);
    // In code page 1252 the byte 0x5C is a backslash of its own, so the name no longer stands for
    // one folder and is refused.
    folder.saves->UpdateTextSav(name.c_str());
    EXPECT_EQ(folder.saves->GetProfile(), "");
}

} // namespace
