// The names of the current and last places, the levels' display names, and the frame period
// that SetFPS gives a sprite character of the calling script's scene.

#include "ScriptCore.h"

#include "core/InertScriptObject.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "items/SpwItem.h"
#include "levelpack/LevelWriter.h"
#include "strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class GameLevels : public ScriptCore, public testing::Test {
protected:
    // Every scene that PutLevel writes names Scp\Room.scp, so that script has to be on disk before
    // a level is loaded.
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        root.Write("Datas/CMN/CMN/Scp/Room.scp", "ROOM = {}\nfunction ROOM.Initialize() end\n");
    }

    // Writes a small level where LoadLevel will look for it: decor Hall with the scenes Door and
    // Stairs, and decor Attic with the scene Roof. The last text of each decor, "Hall.db" or
    // "At.db", is what the short cut functions return. All scenes use the same script.
    void PutLevel(const std::string& name)
    {
        auto scene = [](const char* sceneName) {
            return LevelPack::Scene{CScene::TypeWarp, sceneName, "Scp\\Room.scp", 1.0f, {}, {}};
        };
        const LevelPack::Level level{
            name, {{"Hall", {scene("Door"), scene("Stairs")}, {}, "Hall.db"}, {"Attic", {scene("Roof")}, {}, "At.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        // Built from the byte range and not from a C string, so zero bytes inside the level are
        // kept.
        root.Write("Datas/CMN/CMN/Lvl/" + name + ".lvl", std::string(bytes.begin(), bytes.end()));
    }

    // What the next frame does with the queue and the pending scene.
    void ServeAndEnter(const char* decor, const char* scene)
    {
        // The queue is served first, because the level must be loaded before one of its decors and
        // scenes can be chosen. A failed assertion leaves only this helper and the calling test
        // goes on, so the expectations after it may then fail as well.
        core->ServeCommands();
        ASSERT_TRUE(core->SetCurDecor(decor));
        ASSERT_TRUE(core->SetCurScene(scene));
        ASSERT_TRUE(core->GetCurLevel()->ActiveCurScene());
    }

    // Joins level, file, decor, short cut and scene with bars. Each name goes through the script
    // function Show, which turns nil into the text "nil"; joining a bare nil would be a Lua error.
    std::string Names()
    {
        return RunLua("return Show(GetCurLevelName()) .. '|' .. Show(GetCurLevelFileName()) .. '|' .. "
                      "Show(GetCurDecorName()) .. '|' .. Show(GetCurDecorShortCut()) .. '|' .. "
                      "Show(GetCurSceneName())");
    }
    // These names need no Show: before any place has been left they are empty strings and not nil,
    // hence the "||" expected at first.
    std::string LastNames()
    {
        return RunLua("return GetLastDecorName() .. '|' .. GetLastSceneName() .. '|' .. GetLastDecorShortCut()");
    }
};

TEST_F(GameLevels, CurrentAndLastNamesFollowTheServedSelections)
{
    EXPECT_EQ(Names(), "nil|nil|nil|nil|nil");
    EXPECT_EQ(LastNames(), "||");
    PutLevel("Manoir");
    EXPECT_EQ(RunLua("return LoadLevel('Lvl\\\\Manoir.lvl') .. SetStateLevel('Manoir', 'Hall', 'Door', '')"), "00");
    ServeAndEnter("Hall", "Door");
    EXPECT_EQ(Names(), "Manoir|Lvl\\Manoir.lvl|Hall|Hall.db|Door");
    // Nothing was current before this first selection, so the names copied from it are still
    // empty.
    EXPECT_EQ(LastNames(), "||");

    // The selection copies the names that were current before it.
    EXPECT_EQ(RunLua("return SetStateLevel('Manoir', 'Attic', 'Roof', '')"), "0");
    // The script's call only queues the selection. The last names change when the queue is served,
    // while Hall and Door are still current.
    EXPECT_EQ(LastNames(), "||");
    ServeAndEnter("Attic", "Roof");
    EXPECT_EQ(LastNames(), "Hall|Door|Hall.db");
    EXPECT_EQ(Names(), "Manoir|Lvl\\Manoir.lvl|Attic|At.db|Roof");
    TakeLog();
}

// Eleven level names in six groups, compared in any capitals, give the texts 4529 to 4534.
TEST_F(GameLevels, LevelDisplayNamesComeFromTheGamesGroups)
{
    // The texts 4531 to 4533 are left out, so a name found in the third group leads to a number
    // without a text.
    const std::vector<std::uint8_t> texts = WriteStringTable(
        {{1, "Bonjour", ""}, {4529, "Le village", ""}, {4530, "Le manoir", ""}, {4534, "La crypte", ""}});
    ASSERT_TRUE(core->GetStringManager().LoadFromMemory(texts));
    PutLevel("Manoir");
    RunLua("LoadLevel('Lvl\\\\Manoir.lvl') SetStateLevel('Manoir', 'Hall', 'Door', '')");
    ServeAndEnter("Hall", "Door");
    EXPECT_EQ(RunLua("return GetLevelName()"), "nil"); // no tables yet

    struct Case {
        std::vector<std::vector<std::string>> groups;
        const char* expected;
    };
    // The current level is Manoir throughout, and the place of the group that holds it gives the
    // number: the first group gives 4529, the second 4530, the sixth 4529 + 5 = 4534. In the third
    // group the number is 4531, which has no text, and the result is empty. "Manoirs" is not the
    // same name, so no group matches and the result is nil.
    const Case cases[] = {
        {{{"Rue", "Place", "Eglise"}, {"Cave", "manoir", "Parc"}, {"a"}, {"b"}, {"c"}, {"d", "e"}}, "Le manoir"},
        {{{"MANOIR", "Place", "Eglise"}, {"Cave", "x", "Parc"}, {"a"}, {"b"}, {"c"}, {"d", "e"}}, "Le village"},
        {{{"Rue", "Place", "Eglise"}, {"Cave", "x", "Parc"}, {"a"}, {"b"}, {"c"}, {"d", "Manoir"}}, "La crypte"},
        {{{"Rue", "Place", "Eglise"}, {"Cave", "x", "Parc"}, {"Manoir"}, {"b"}, {"c"}, {"d", "e"}}, ""},
        {{{"Rue", "Place", "Eglise"}, {"Cave", "x", "Parc"}, {"a"}, {"b"}, {"c"}, {"d", "Manoirs"}}, "nil"},
    };
    for (const Case& c : cases) {
        CScriptGameTables tables;
        tables.levelGroups = c.groups;
        ASSERT_TRUE(CScriptFunction::SetGameTables(tables));
        EXPECT_EQ(RunLua("return GetLevelName()"), c.expected);
    }
    EXPECT_EQ(RunLua("return GetLevelName(1)"), "error: error in function 'GetLevelName'.");
    TakeLog();
}

TEST_F(GameLevels, WithoutACurrentLevelTheNamesAreNil)
{
    // Valid tables are set first, so the nil comes from the missing level, as the message
    // confirms, and not from missing tables.
    CScriptGameTables tables;
    tables.levelGroups = {{"a", "b", "c"}, {"d", "e", "f"}, {"g"}, {"h"}, {"i"}, {"j", "k"}};
    ASSERT_TRUE(CScriptFunction::SetGameTables(tables));
    EXPECT_EQ(RunLua("return GetLevelName()"), "nil");
    EXPECT_EQ(TakeLog(), "Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
}

// A scene's items as the level reader leaves their records: sprite characters and others.
struct TestLoad {
    bool sprite;
    std::string name;
};

// Reads the load record without taking it over, as DestroyTestItem is what deletes it, and returns
// a new item. The flag chooses between a sprite character and a plain zone item, the two kinds
// that SetFPS has to tell apart.
CItem* CreateTestItem(void* loadRecord, CScene*)
{
    const auto& load = *static_cast<TestLoad*>(loadRecord);
    CItem* item = load.sprite ? static_cast<CItem*>(new CSpwItem) : new CItem(ItemZone);
    item->Init(load.name.c_str(), 0, 0, 1, 1);
    return item;
}

// The pointer has to be cast back to its real type: deleting it as void would not run the
// destructor of the name inside.
void DestroyTestItem(void* loadRecord, CScene*) { delete static_cast<TestLoad*>(loadRecord); }

std::unique_ptr<CItemRecord> TestRecord(bool sprite, const char* name)
{
    // A static local is initialised once, so the loader is registered with the first record and
    // not again for each further one.
    static const bool registered = CItem::AddLoader("CScriptTestItem", nullptr, CreateTestItem, DestroyTestItem, 0);
    (void)registered;
    auto record = std::make_unique<CItemRecord>();
    record->itemName = name;
    record->className = "CScriptTestItem";
    record->creater = CreateTestItem;
    // Handed over as an untyped pointer and freed by DestroyTestItem, so the type allocated here
    // and the type cast to there must stay the same.
    record->loadRecord = new TestLoad{sprite, name};
    return record;
}

TEST_F(GameLevels, SetFPSSetsTheFramePeriodOfASpriteCharacterOfTheOwningScene)
{
    root.Write("Datas/CMN/CMN/Scp/Cellar.scp", "CELLAR = {}\nfunction CELLAR.Initialize() end\n");
    CScene scene;
    ASSERT_TRUE(scene.Create(nullptr, "Cellar", "Scp\\Cellar.scp", 1.0f));
    scene.AddItem(TestRecord(true, "Guard"));
    scene.AddItem(TestRecord(false, "Lamp"));
    ASSERT_TRUE(Host().InitializeScript(scene.GetScriptHandle()));
    ASSERT_TRUE(scene.CreateItems());
    // The cast gives null for a missing item and for an item of another kind, so the next check
    // covers both.
    auto* guard = dynamic_cast<CSpwItem*>(scene.FindItem("Guard"));
    ASSERT_NE(guard, nullptr);

    // The low byte of the rate: 1 to 127 frames a second, else no period.
    struct Case {
        const char* rate;
        std::int32_t period;
    };
    // The period is 1000 divided by the rate, truncated: 3 gives 333 and 127 gives 7. The rate is
    // first cut to its low byte, so 300 becomes 300 - 256 = 44 and gives 22. The low bytes of 128,
    // 200 and -1 are above 127 and give 0, and 25.9 counts as 25.
    const Case cases[] = {{"25", 40},  {"3", 333}, {"300", 22}, {"0", 0},  {"200", 0},
                          {"1", 1000}, {"127", 7}, {"128", 0},  {"-1", 0}, {"25.9", 40}};
    for (const Case& c : cases) {
        // No rate produces -5, so a period of 0 afterwards was really written and is not left from
        // the case before.
        guard->SetFramePeriod(-5);
        EXPECT_EQ(RunLua(std::string("return SetFPS(CELLAR.this, 'Guard', ") + c.rate + ")"), "0") << c.rate;
        EXPECT_EQ(guard->GetFramePeriodOfItem(), c.period) << c.rate;
    }

    // Only a sprite character of that exact name changes.
    guard->SetFramePeriod(-5);
    // Finding no fitting item is not an error for the script: the result is 0 and the guard keeps
    // its -5. Lamp is no sprite character, "guard" differs in its capital, and nil names nothing.
    EXPECT_EQ(RunLua("return SetFPS(CELLAR.this, 'Lamp', 25)"), "0");
    EXPECT_EQ(RunLua("return SetFPS(CELLAR.this, 'guard', 25)"), "0");
    EXPECT_EQ(RunLua("return SetFPS(CELLAR.this, nil, 25)"), "0");
    EXPECT_EQ(guard->GetFramePeriodOfItem(), -5);
    // A nil script is accepted by the binding and refused by the function with -1. The table
    // CELLAR, given in place of its "this", has the wrong type and is already a Lua error.
    EXPECT_EQ(RunLua("return SetFPS(nil, 'Guard', 25)"), "-1");
    EXPECT_EQ(RunLua("return SetFPS(CELLAR, 'Guard', 25)"), "error: error in function 'SetFPS'.");
    EXPECT_EQ(RunLua("return SetFPS(CELLAR.this, 'Guard')"), "error: error in function 'SetFPS'.");
    EXPECT_EQ(guard->GetFramePeriodOfItem(), -5);

    // A script whose owner is not a scene finds no item.
    root.Write("Datas/CMN/CMN/Scp/Menu.scp", "MENU = {}\nfunction MENU.Initialize() end\n");
    Inert<> menu;
    ASSERT_TRUE(menu.Create("Menu", "Scp\\Menu.scp", 1.0f));
    ASSERT_TRUE(Host().InitializeScript(menu.GetScriptHandle()));
    // The guard's scene is still alive here, yet its item is not reached: the search goes no
    // further than the owner of the script passed in.
    EXPECT_EQ(RunLua("return SetFPS(MENU.this, 'Guard', 25)"), "0");
    EXPECT_EQ(guard->GetFramePeriodOfItem(), -5);
    TakeLog();
}

// The script's table, and the copies a script made of its "this", outlive the script: once
// it is destroyed they hold no object, and the functions refuse them as they refuse nil.
TEST_F(GameLevels, TheThisOfADestroyedScriptIsRefused)
{
    // Initialize stores "this" in a global as well, which gives the test a second way to the
    // script besides its table.
    root.Write("Datas/CMN/CMN/Scp/Cellar.scp", "CELLAR = {}\nfunction CELLAR.Initialize() Kept = CELLAR.this end\n");
    {
        // The scene lives only in this block, and its script ends with it. The call inside shows
        // that the kept copy worked until then, so the later refusals come from the destruction.
        CScene scene;
        ASSERT_TRUE(scene.Create(nullptr, "Cellar", "Scp\\Cellar.scp", 1.0f));
        scene.AddItem(TestRecord(true, "Guard"));
        ASSERT_TRUE(Host().InitializeScript(scene.GetScriptHandle()));
        ASSERT_TRUE(scene.CreateItems());
        ASSERT_EQ(RunLua("return SetFPS(Kept, 'Guard', 25)"), "0");
    }
    const char* const calls[] = {"SetFPS(CELLAR.this, 'Guard', 25)", "SetFPS(Kept, 'Guard', 25)",
                                 "SetCurCamera(Kept, 0, 0, 0, 1, 0, 0, 0, 1)"};
    for (const char* call : calls)
        EXPECT_EQ(RunLua(std::string("return ") + call), "-1") << call;
    // The refusal comes before any effect: the camera call has left nothing pending for the next
    // frame.
    EXPECT_FALSE(core->GetPendingCamera().pending);
    TakeLog();
}

} // namespace
