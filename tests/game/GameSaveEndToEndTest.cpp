// A saved game end to end, headless: the game started over its run tree, a scene whose script
// fills the inventory's two first tabs and the hand, tells a key and adds a journal entry;
// then the program's save functions as the scripts call them, each answering 0 when done and
// -1 when not. The file holds the header as
// written and the game's blocks as the golden bytes built here; a restore brings back the
// whole state changed since; a copy cut inside the inventory block and a failed write change
// nothing.

#include "GameFolder.h"

#include "app/ScriptApiTable.h"
#include "game/GameSaveManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/state/JournalEntry.h"
#include "platform/win32/Time.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Taken = 50000;
constexpr std::uint32_t Saved = Taken + 5000;

// The scene's script: 22 lamps, so that the 22nd goes into the second tab, an apple in hand,
// a told question and a journal entry.
const char* const QuayScript = R"lua(
QUAY = {}
function QUAY.Initialize()
  CreateSprItem('Pomme', 'Spr\\Pomme.spr', -1, 0, 0, 0)
  CreateSprItem('Lampe', 'Spr\\Lampe.spr', -1, 0, 0, 0)
  for i = 1, 22 do SendCommandInterface('AddItemToInventoryNoDisplay', 'Lampe') end
  SendCommandInterface('SetObjInHand', 'Pomme')
  SendCommandInterface('SetRetortTold', 'Q_Quai')
  SendCommand('AddNewsText', '17')
end
function QUAY.UnInitialize() end
)lua";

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

void Text(ByteWriter& out, const std::string& text)
{
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Text(text);
}

void Record(ByteWriter& out, const std::string& text, std::uint32_t age, std::int32_t value, std::uint32_t flag)
{
    Text(out, text);
    out.U32(age);
    out.I32(value);
    out.U32(flag);
}

// The game's blocks of the scene's state, saved at Saved.
Bytes GoldenBlocks()
{
    Bytes bytes;
    ByteWriter out(bytes);
    // The journal: one text entry, pages 1 of 1.
    out.U8(6);
    out.U32(1);
    out.I32(0);
    out.I32(17);
    Text(out, "");
    Text(out, "");
    out.I32(1);
    out.I32(1);
    out.U8(7);
    out.I32(5);
    // Tab 0 full of lamps, column by column; tab 1 one lamp; the rest empty.
    out.I32(0);
    out.I32(21);
    for (int column = 0; column < 7; ++column)
        for (int row = 0; row < 3; ++row) {
            out.I32(column);
            out.I32(row);
            Record(out, "Lampe", Saved - Taken, -1, 1);
        }
    out.I32(1);
    out.I32(1);
    out.I32(0);
    out.I32(0);
    Record(out, "Lampe", Saved - Taken, -1, 1);
    for (int tab = 2; tab < 5; ++tab) {
        out.I32(tab);
        out.I32(0);
    }
    // A new game's tools on page 0, made at no time: their age is the clock plus one.
    out.I32(0);
    out.I32(3);
    for (int column = 0; const char* tool : {"Miroir", "Fusain", "Sanguine"}) {
        out.I32(0);
        out.I32(column++);
        Record(out, tool, Saved + 1, -1, 0);
    }
    for (int page = 1; page < 8; ++page) {
        out.I32(page);
        out.I32(0);
    }
    // Sheets 1 to 3 found.
    for (int sheet = 0; sheet < 11; ++sheet)
        out.I32(sheet < 3 ? 3 : 0);
    // No puzzle played: the eleven gear centres, the place and press values, the sign bytes
    // and the wheels all 0.
    for (int value = 0; value < 11 * 2 + 7; ++value)
        out.I32(0);
    for (int byte = 0; byte < 75 + 12; ++byte)
        out.U8(0);
    out.I32(1);
    Record(out, "Pomme", 5000, -1, 1);
    Text(out, "Spr\\Pomme.spr");
    out.I32(1);
    out.I32(0);
    out.I32(0);
    out.U32(1);
    Text(out, "Q_Quai");
    return bytes;
}

class GameSaveEndToEndTest : public testing::Test, public GameFolder {
protected:
    GameSaveEndToEndTest()
    {
        CScriptManager::SetApi(GetScriptApiTable());
        ResetJournalEntries();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        StoreSprite("Spr\\Pomme.spr", NumberedImages(2, 16, 16));
        StoreSprite("Spr\\Lampe.spr", NumberedImages(2, 16, 16));
    }
    ~GameSaveEndToEndTest() override
    {
        ResetJournalEntries();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        SetTestClock(nullptr);
    }

    void EnterQuay()
    {
        const LevelPack::Level level{
            "Quay", {{"Port", {{CScene::TypeFixedView, "Dock", "Scp\\Quay.scp", 1.0f, {}, {}}}, {}, "Port.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\quay.lvl", std::string(bytes.begin(), bytes.end()));
        Store("Scp\\Quay.scp", QuayScript);
        game->PostLoadLevel("Lvl\\quay.lvl");
        game->PostSetCurLevel("Quay", "Port", "Dock", "");
        Frame();
        Frame();
    }
    std::string Run(const std::string& code)
    {
        game->GetScriptManager().ExecuteString(("Answer = " + code).c_str());
        std::string answer;
        ScriptGetGlobalString("Answer", answer);
        return answer;
    }
    static CSlotEntry& Slot(int tab, int column, int row) { return CInventory::GetTab(tab)[{column, row}]; }
    std::string SaveFile(const std::string& name) const { return root.Read("Users/Profile1/" + name); }

    TestClock clock;
};

TEST_F(GameSaveEndToEndTest, ASavedGameComesBackWholeAndADamagedOneChangesNothing)
{
    // The start-up times the processor on the real clock; the test clock follows.
    ASSERT_TRUE(StartGame()) << Log();
    clock.now = Taken;
    SetTestClock(&clock);
    auto* saves = dynamic_cast<CGameSaveManager*>(game->GetSaveManager());
    ASSERT_NE(saves, nullptr);
    saves->SetLocalClock(Christmas);
    EnterQuay();
    ASSERT_EQ(CInventory::GetObjectInHand().text, "Pomme") << Log();
    // What no script reaches here: the third sheet found.
    *CInventory::GetSheetState(2) = 3;

    clock.now = Saved;
    EXPECT_EQ(Run("tostring(UpdateTextSav('Profile1'))"), "0");
    EXPECT_EQ(Run("tostring(SaveGameSavUserdata(1, 'Quay', 7))"), "0") << Log();
    const std::string file = SaveFile("Save.001");
    Bytes header;
    ByteWriter out(header);
    out.Text("SAV");
    out.U8(1);
    out.U32(2);
    Text(out, "Quay");
    Text(out, "25/12/2003 18:05:09");
    out.Text("USR");
    out.I32(7);
    const Bytes blocks = GoldenBlocks();
    const std::size_t thumbnail = 8 + 200 * 150 * 4;
    ASSERT_EQ(file.size(), header.size() + thumbnail + blocks.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(blocks.size()), file.end()), blocks);

    // The listing.
    EXPECT_EQ(Run("tostring(UpdateTextSav('Profile1'))"), "0");
    EXPECT_EQ(Run("GetTextSav(1)"), "Quay");
    EXPECT_EQ(Run("tostring(GetUserdataSav(1))"), "7");

    // Everything changed, then restored.
    clock.now += 70000;
    CInventory::UndoDrag();
    CInventory::GetTab(1).clear();
    Slot(3, 2, 2) = CSlotEntry{"Corde", -1, clock.now, true};
    *CInventory::GetSheetState(2) = 0;
    *CInventory::GetCurrentSheet() = 1;
    CCarnetPuzzleState::Get().wheels[0] = 30;
    game->GetDialogManager()->ReplaceToldMap({{"Autre", true}});
    ResetJournalEntries();
    AppendJournalEntry({CJournalEntry::Comics, 99, "jpg\\c.jpg", "Comic"});
    EXPECT_EQ(Run("tostring(RestaureGameSav(1))"), "0") << Log();

    EXPECT_EQ(Slot(1, 0, 0).text, "Lampe");
    EXPECT_TRUE(Slot(3, 2, 2).IsEmpty());
    EXPECT_EQ(*CInventory::GetSheetState(2), 3);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 0);
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels[0], 0);
    EXPECT_TRUE(game->GetDialogManager()->HasRetortBeenTold("Q_Quai"));
    EXPECT_FALSE(game->GetDialogManager()->HasRetortBeenTold("Autre"));
    ASSERT_EQ(JournalEntries().size(), 1u);
    EXPECT_EQ(JournalEntries()[0].textId, 17);
    // The apple is on the cursor again, as old as it was.
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Pomme");
    EXPECT_EQ(clock.now - CInventory::GetObjectInHand().startTime, 5000u);
    CSprItem* cursor = CInventory::GetCursorSprite();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetFileName(), "Spr\\Pomme.spr");
    EXPECT_EQ(cursor->GetFrameCount(), 2);
    EXPECT_EQ(game->GetMainInterface()->GetDraggedItem(), cursor);

    // A copy cut inside the inventory block is listed, and restores nothing.
    root.Write("Users/Profile1/Save.002", file.substr(0, file.size() - blocks.size() + 120));
    EXPECT_EQ(Run("tostring(UpdateTextSav('Profile1'))"), "0");
    Slot(4, 0, 0) = CSlotEntry{"Corde", -1, clock.now, true};
    *CInventory::GetCurrentSheet() = 2;
    CCarnetPuzzleState::Get().wheels[1] = 12;
    game->GetDialogManager()->SetRetortTold("Encore");
    AppendJournalEntry({CJournalEntry::Text, 18, "", ""});
    EXPECT_EQ(Run("tostring(RestaureGameSav(2))"), "-1");
    EXPECT_NE(Log().find("Erreur lecture sauvegarde"), std::string::npos);
    EXPECT_EQ(Slot(4, 0, 0).text, "Corde");
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 2);
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels[1], 12);
    EXPECT_TRUE(game->GetDialogManager()->HasRetortBeenTold("Encore"));
    EXPECT_EQ(JournalEntries().size(), 2u);

    // A save that cannot be written leaves the earlier one as it was. The tests run as a user
    // whom folder permissions may not stop, so the file size limit is what fails the write.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string failed = Run("tostring(SaveGameSavUserdata(1, 'Autre', 8))");
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(failed, "-1");
    EXPECT_EQ(SaveFile("Save.001"), file);
}

} // namespace
