// The saved games, the encyclopedia and the screen modules end to end, headless: the core
// with the program's registrations and script API over a panorama level written by the level
// writer, frames run by scheduler passes. A scene script saves a table, a number and the
// inventory; a second core started afresh over the same folder finds them back. A database
// script fills the encyclopedia, whose link text makes a hyperlink text that sends "Goto",
// and whose cards print. A module the core's factory knows opens at the next frame and ends
// at once from its own script.

#include "app/InterfaceServices.h"
#include "app/ScriptApiTable.h"
#include "core/CoreServices.h"
#include "core/save/SaveManager.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "display/input/Input.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "strtab/StringTableWriter.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/print/PrintManager.h"

#include "core/FrameScene.h"
#include "items/ItemEndToEndFolder.h"
#include "items/PanoramaFixture.h"
#include "GuardLevel.h"
#include "NotebookModule.h"
#include "SteppedFrames.h"
#include "support/RecordingSpooler.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int FaceSide = 256;

// The scene saves on its first run and restores when the global script says so; it hears
// its actions.
const char* const SavingSceneScript = R"lua(
LANDING = {}
Events = Events or {}
function LANDING.Initialize()
  UpdateTextSav('Profile1')
  if Restoring then
    Restored = QuickLoadSav()
    return
  end
  Journal = {visits = 2, rooms = {'hall', 'attic'}, notes = {first = {'a', 1}}}
  Coins = 12
  AddVariableSav('Journal')
  AddVariableSav('Coins')
  AddVariableSav('Inventory')
  AddInventoryItem('Lantern')
  Saved = QuickSaveSav()
end
function LANDING.UnInitialize() end
function LANDING.SoundNotify(name) table.insert(Events, 'LANDING ' .. name) end
function LANDING.ActionNotify(name, action, value, number)
  table.insert(Events, name .. ' ' .. action .. ' ' .. number)
  return 1
end
)lua";

const char* const BaseScript = R"lua(
BASE = {}
function BASE.Initialize()
  AddChapter(1, 1000)
  AddSubChapter(1, 10, 1001)
  AddSubChapter(1, 11, 1002)
  AddCard(1, 10, 100, 1003, 1004, 'Pic\\stairs.jpg', 1005, 1006)
  AddCard(1, 10, 101, 1007, 1008, '', 0, 0)
  AddCard(1, 11, 102, 1009, 1010, '', 0, 0)
end
)lua";

// Ends its module from its update once told to.
const char* const NotebookScript = R"lua(
NOTEBOOK = {}
function NOTEBOOK.Initialize() end
function NOTEBOOK.Update(time)
  if CloseNow then
    StopPuzzleIm()
    Ended = GetPuzzle()
  end
  return 1
end
)lua";

const char* const InterfaceScript = R"lua(
INTERFACE = {}
Events = Events or {}
function INTERFACE.Initialize() end
function INTERFACE.SoundNotify(name) table.insert(Events, 'INTERFACE ' .. name) end
)lua";

// The frame core with a module factory of one name.
class ModuleCore : public FrameCore {
public:
    using FrameCore::FrameCore;
    CScriptObject* CreateModule(const char* name) override
    {
        CScriptObject* module = MakeNotebook(name);
        if (module)
            PostStartModule(module);
        return module;
    }
};

CPrintManagerBase* NewPrintManager() { return new CPrintManager; }

// A core item shown in an area of the interface for the scope's time; the core keeps owning it.
class ShownItem {
public:
    ShownItem(CInterface& ui, CItem& item)
        : m_area(new CLayoutArea("Shown", item.GetX(), item.GetY(), item.GetWidth(), item.GetHeight(), 0,
                                 CLayoutArea::NoText, false, false))
    {
        m_area->item = &item;
        ui.GetRoot()->AddChild(m_area, false);
    }
    ~ShownItem() { m_area->item = nullptr; }
    ShownItem(const ShownItem&) = delete;
    ShownItem& operator=(const ShownItem&) = delete;

private:
    CLayoutArea* m_area;
};

class ScriptFamiliesEndToEnd : public testing::Test, public ItemEndToEndFolder {
protected:
    ScriptFamiliesEndToEnd()
    {
        UsePanoramasAndSprites();
        CCoreServices& services = CCoreServices::Get();
        RegisterInterfaceServices(services);
        services.newPrintManager = NewPrintManager;
        CScriptManager::SetApi(GetScriptApiTable());
    }
    ~ScriptFamiliesEndToEnd() override
    {
        CWarpItem::ReleaseFaces();
        CScriptManager::SetApi({});
    }

    void SetUp() override
    {
        Set("bUseHardware", "0");
        Set("bUse32BitsScreen", "1");
        std::filesystem::create_directories(root.Path() + "/Users/Profile1");
        Store("Scp\\Interface.scp", InterfaceScript);
        Store("Scp\\Landing.scp", SavingSceneScript);
        Store("Scp\\Base.scp", BaseScript);
        Store("Scp\\Notebook.scp", NotebookScript);
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\c0") + FaceCodes[k] + "0000.tga",
                  FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
        const std::vector<std::uint8_t> picture = FlatJpeg(32, 24, 200, 120, 40);
        Store("Pic\\stairs.jpg", std::string(picture.begin(), picture.end()));
        const std::vector<std::uint8_t> texts = WriteStringTable({{1000, "The manor", ""},
                                                                  {1001, "The hall", ""},
                                                                  {1002, "The garden", ""},
                                                                  {1003, "Stairs", ""},
                                                                  {1004, "Oak steps.", ""},
                                                                  {1005, "Carved", ""},
                                                                  {1006, "In 1820", ""},
                                                                  {1007, "Clock", ""},
                                                                  {1008, "It ticks.", ""},
                                                                  {1009, "The porch", ""},
                                                                  {1010, "Stone.", ""}});
        Store("Txt\\Fendral.bin", std::string(texts.begin(), texts.end()));
        const LevelPack::Level level{
            "Manor",
            {{"Hall", {{CScene::TypeWarp, "Landing", "Scp\\Landing.scp", 1.0f, {PanoRecord()}, {}}}, {}, "Hall"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));
        Store("db\\Hall.db", DescribedDbFile(""));
    }

    // A fresh core over the folder, with the global script that restores when told, started
    // up to the landing scene; the lantern is one of its items.
    void StartFresh(bool restoring)
    {
        Store("Scp\\Global.scp", DemoGlobalScript() + (restoring ? "\nRestoring = 1\n" : ""));
        frameCore = new ModuleCore(ProgramFolder());
        core = frameCore;
        CCore::SetInstance(frameCore);
        ui = new CInterface(640, 480);
        CCoreCreateInfo info = MakeInfo(ui);
        info.saveManager = new CSaveManager;
        ASSERT_TRUE(frameCore->Create(&info)) << Log();
        for (RecordingFader& fader : frameCore->faders)
            fader.finished = true;
        auto* lantern = new FakeItem(0);
        lantern->Init("Lantern", 0.0f, 0.0f, 0.1f, 0.1f);
        frameCore->CreateItem(lantern);
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
        ASSERT_TRUE(PassUntilScene("Landing")) << Log();
        Pass();
    }

    std::string Lua(const std::string& expression) { return LuaValue(frameCore->GetScriptManager(), expression); }
};

TEST_F(ScriptFamiliesEndToEnd, ASavedGameComesBackInAFreshCore)
{
    ASSERT_NO_FATAL_FAILURE(StartFresh(false));
    EXPECT_EQ(Lua("Saved"), "0") << Log();
    EXPECT_TRUE(ui->FindItem("Lantern"));
    ASSERT_NO_FATAL_FAILURE(StartFresh(true));
    EXPECT_EQ(Lua("Restored"), "0") << Log();
    EXPECT_EQ(Lua("Coins"), "12");
    EXPECT_EQ(Lua("Journal.visits .. Journal.rooms[1] .. Journal.rooms[2] .. Journal.notes.first[1] .. "
                  "Journal.notes.first[2]"),
              "2hallattica1");
    // The item name went back into the main interface through the core's slot.
    EXPECT_EQ(ui->FindItem("Lantern"), frameCore->FindCoreItem("Lantern"));
}

TEST_F(ScriptFamiliesEndToEnd, TheEncyclopediaLinksItsSubchaptersAndPrintsItsCards)
{
    ASSERT_NO_FATAL_FAILURE(StartFresh(false));
    RecordingSpooler spooler;
    ASSERT_EQ(Lua("CreateDatabase('Scp\\\\Base.scp')"), "0") << Log();
    EXPECT_EQ(frameCore->GetDataBase().GetCards().size(), 3u);
    ASSERT_EQ(Lua("select(2, SetCurChapter(0))"), "@10[The hall]\r\n@11[The garden]\r\n");
    // The hyperlink text of the chapter's subchapters, made by the script from the link text
    // and telling the scene's script.
    const std::string handle = std::to_string(frameCore->GetCurScenePtr()->GetScriptHandle());
    ASSERT_EQ(Lua("GetItemName(CreateLinkTextItem('Chapters', select(2, SetCurChapter(0)), 0, 0.1, 0.1, 0.8, 0.5))"),
              "Chapters")
        << Log();
    ASSERT_EQ(Lua("SetScriptItem('Chapters', " + handle + ")"), "0");
    auto* links = dynamic_cast<CLinkTextItem*>(frameCore->FindCoreItem("Chapters"));
    ASSERT_NE(links, nullptr);
    // The script's own switch wants a menu page; the screen that shows the text turns it on.
    links->SetNotifyItem(true, 0);
    ASSERT_EQ(links->GetLinkCount(), 2u);
    // Shown in an area of the interface, whose update hands it the frame's mouse.
    ShownItem shown(*ui, *links);
    const CLinkTextEntry& garden = links->GetLink(1);
    MoveMouseTo(static_cast<int>(0.1f * 640 + (garden.left + garden.right) / 2),
                static_cast<int>(0.1f * 480 + (garden.top + garden.bottom) / 2));
    Pass();
    SetLeftButton(true);
    Pass();
    SetLeftButton(false);
    Pass();
    EXPECT_NE(Lua("table.concat(Events, ',')").find("Chapters Goto 11"), std::string::npos);
    EXPECT_EQ(Lua("table.concat({GetCard(100)}, '|')"), "0|Oak steps.|Stairs|Pic\\stairs.jpg|Carved|In 1820");
    EXPECT_EQ(Lua("CreatePrintManager() .. PrintCard(100, 5) .. PrintChapter(1, 0)"), "000") << Log();
    ASSERT_EQ(spooler.Documents().size(), 2u);
    EXPECT_EQ(spooler.Documents()[0].name, "PrintCard");
    EXPECT_EQ(spooler.Documents()[1].name, "PrintChapter");
}

TEST_F(ScriptFamiliesEndToEnd, AModuleOpensAtTheNextFrameAndItsScriptEndsItAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartFresh(false));
    EXPECT_EQ(Lua("StartPuzzle('Notebook')"), "0");
    EXPECT_EQ(frameCore->GetCurModule(), nullptr);
    frameCore->GetScriptManager().ExecuteString("CloseNow = 1");
    g_calls.clear();
    Pass();
    // Opened at the start of the frame, updated in it: its script ended it there.
    EXPECT_EQ(Lua("Ended"), "");
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "~Notebook"), 1);
    EXPECT_EQ(frameCore->GetCurModule(), nullptr);
    Pass();
    EXPECT_EQ(frameCore->GetCurScenePtr() != nullptr, true);
}

TEST_F(ScriptFamiliesEndToEnd, ADialogueLineGoesToTheSceneOnceTheOpenModuleIsEnding)
{
    ASSERT_NO_FATAL_FAILURE(StartFresh(false));
    ASSERT_EQ(Lua("StartPuzzle('Notebook')"), "0");
    Pass();
    ASSERT_NE(frameCore->GetCurModule(), nullptr);
    // With the module open the interface's bank, which no script hears, so the interface's.
    frameCore->GetScriptManager().ExecuteString("Events = {}");
    EXPECT_EQ(Lua("PlayDialog('Guard', 0, -1, 255, 255, 255)"), "0");
    EXPECT_EQ(Lua("table.concat(Events, ',')"), "INTERFACE -1");
    // Once its end is posted, in the same frame, the active scene's, heard by its script.
    frameCore->GetScriptManager().ExecuteString("Events = {} StopPuzzle()");
    EXPECT_EQ(Lua("PlayDialog('Guard', 0, -1, 255, 255, 255)"), "0");
    EXPECT_EQ(Lua("table.concat(Events, ',')"), "LANDING -1,INTERFACE -1");
    Pass();
    EXPECT_EQ(frameCore->GetCurModule(), nullptr);
}

} // namespace
