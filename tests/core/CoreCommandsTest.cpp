// The core's deferred commands: the serving loop, the module stack and the level table, over
// level files written by the level writer and the real file manager.

#include "InertScriptObject.h"
#include "LevelFileFolder.h"

#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "levelpack/LevelWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A screen module whose Start answers as told and whose destructor makes the interface that
// was current before it current again, as the game's modules do.
class TestModule : public Inert<> {
public:
    // Takes ownership of own, which the destructor deletes. A module given one must have been
    // started before it is destroyed, because only Start records the interface to go back to.
    TestModule(std::string tag, bool starts, CInterface* own = nullptr)
        : m_tag(std::move(tag)), m_starts(starts), m_own(own)
    {
    }
    ~TestModule() override
    {
        // The call is noted first, so the log shows when the core let the module go.
        g_calls.push_back("~" + m_tag);
        if (m_own) {
            // The previous interface is made current before the module's own is deleted, so the
            // core is not left pointing at a deleted one.
            CCore::GetInstance()->SetCurInterface(m_previous);
            delete m_own;
        }
    }
    bool Start() override
    {
        // The suffix shows up in the expected calls if the core starts a module that is already
        // marked as closing.
        g_calls.push_back("Start " + m_tag + (IsClosing() ? " closing" : ""));
        if (m_own) {
            m_previous = CCore::GetInstance()->GetCurInterface();
            CCore::GetInstance()->SetCurInterface(m_own);
        }
        // The interface has been swapped even when the answer is false; the destructor undoes it
        // in both cases.
        return m_starts;
    }

private:
    std::string m_tag;
    bool m_starts;
    CInterface* m_own;
    CInterface* m_previous = nullptr;
};

// Builds a level with two decors: Hall holds the scenes Door, with the item Lamp, and Stairs,
// which is empty; Attic holds Roof. The tests select by these names, and the level's own name is
// the key it gets in the core's table.
LevelPack::Level TwoDecors(const std::string& name)
{
    auto scene = [](const char* sceneName, std::vector<LevelPack::Item> items) {
        return LevelPack::Scene{CScene::TypeWarp, sceneName, "Scp\\Room.scp", 1.0f, std::move(items), {}};
    };
    return {name,
            {{"Hall", {scene("Door", {FileFake("Lamp")}), scene("Stairs", {})}, {}, "Hall.db"},
             {"Attic", {scene("Roof", {})}, {}, "Attic.db"}}};
}

// The modules' calls and the warp state's, without the interfaces'.
std::vector<std::string> ModuleCalls(const std::vector<std::string>& calls)
{
    std::vector<std::string> kept;
    // The "~" filter also lets the destruction of interfaces through, so that entry is dropped by
    // name.
    for (const std::string& call : Only(calls, {"Start", "~", "Restaure"}))
        if (call != "~Interface")
            kept.push_back(call);
    return kept;
}

// Joins the file folder to the core under test. Tests post commands, call Serve for one pass, and
// compare the module calls of that pass with the expected ones.
class CoreCommandsTest : public testing::Test, public LevelFileFolder {
protected:
    CCore& Core() { return *itemCore; }
    // Only writes the file. The core knows nothing of the level until a posted load has been
    // served.
    void PutLevel(const char* file, const LevelPack::Level& level)
    {
        const Bytes bytes = LevelPack::WriteLevel(level);
        Store(file, std::string(bytes.begin(), bytes.end()));
    }
    // Serves one pass and returns the calls the doubles noted meanwhile.
    std::vector<std::string> Serve()
    {
        // Drops calls noted before the pass, so the result holds this pass alone.
        g_calls.clear();
        Core().ServeCommands();
        return ModuleCalls(TakeCalls());
    }
};

// Posting only appends a record: the type and its texts in argument order, which for SetCurLevel
// is level, decor, scene and view.
TEST_F(CoreCommandsTest, RecordsKeepTheirTextsInOrder)
{
    Core().PostLoadLevel("Lvl\\a.lvl");
    Core().PostSetCurLevel("A", "Hall", "Door", "View1");
    Core().PostDestroyLevel("A");
    Core().PostDestroyAllLevel();
    Core().PostEndModule();
    const std::vector<std::pair<std::uint32_t, std::vector<std::string>>> expected = {
        {CCoreCommand::LoadLevel, {"Lvl\\a.lvl"}},
        {CCoreCommand::SetCurLevel, {"A", "Hall", "Door", "View1"}},
        {CCoreCommand::DestroyLevel, {"A"}},
        {CCoreCommand::DestroyAllLevel, {}},
        {CCoreCommand::EndModule, {}},
    };
    ASSERT_EQ(Core().GetCommands().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Core().GetCommands()[i].type, expected[i].first) << i;
        EXPECT_EQ(Core().GetCommands()[i].args, expected[i].second) << i;
    }
    // Nothing happens until the queue is served.
    EXPECT_TRUE(Core().GetLevels().empty());
}

TEST_F(CoreCommandsTest, ServingPassesOverThePostedRecords)
{
    // One pass: the unknown records are posted first, then a start for each module, and waiting is
    // the number of modules expected under the current one afterwards.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> unknownTypes;
        std::vector<std::pair<const char*, bool>> modules; // tag, Start's answer
        std::vector<std::string> calls;
        std::size_t waiting;
    };
    // In the last row A is current when B starts, so A is put to wait. B's Start fails, B is
    // destroyed, and A is current again, which leaves 0 waiting and no second "Start A".
    const Case cases[] = {
        {"unknown types are skipped", {9, 200, 0xFFFFFFFF}, {}, {}, 0},
        {"two starts in one pass stack the first under the second",
         {},
         {{"A", true}, {"B", true}},
         {"Start A", "Start B"},
         1},
        {"a failing start is ended in the same pass", {42}, {{"A", false}}, {"Start A", "~A"}, 0},
        {"a failing start over a waiting module gives the waiting one back",
         {},
         {{"A", true}, {"B", false}},
         {"Start A", "Start B", "~B"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t type : c.unknownTypes)
            Core().PostCommand(CCoreCommand(type, {"x"}));
        for (const auto& [tag, starts] : c.modules)
            Core().PostStartModule(new TestModule(tag, starts));
        EXPECT_EQ(Serve(), c.calls);
        EXPECT_TRUE(Core().GetCommands().empty());
        // The position is back at the front once the queue is empty, ready for the next pass.
        EXPECT_EQ(Core().GetServingPosition(), 0u);
        EXPECT_EQ(Core().GetWaitingModuleCount(), c.waiting);
        // Ends whatever runs before the next case.
        while (Core().GetCurModule())
            Core().EndCurModule();
        // The modules ended above noted their destructors, which belong to no case.
        g_calls.clear();
    }
}

// A module whose script ends it at once from its Start (StopPuzzleIm); Start goes on
// afterwards, as the caller of a script does.
class EndedInStart : public Inert<> {
public:
    explicit EndedInStart(std::string tag) : m_tag(std::move(tag)) {}
    ~EndedInStart() override { g_calls.push_back("~" + m_tag); }
    bool Start() override
    {
        g_calls.push_back("Start " + m_tag);
        // The core must not delete the module inside this call: the next line still reads m_tag,
        // and Start has yet to return to the core.
        CCore::GetInstance()->EndCurModule();
        g_calls.push_back("Start " + m_tag + " goes on");
        return true;
    }

private:
    std::string m_tag;
};

TEST_F(CoreCommandsTest, AModuleEndedInItsOwnStartGoesOnceStartHasReturned)
{
    struct Case {
        const char* name;
        bool waiting;
        std::vector<std::string> calls;
        // The view as it stands afterwards: the ended module turned nothing off.
        bool centred;
    };
    // The view is centred before the pass. Alone, B ends itself and the view stays centred. In the
    // second row A's completed start turns centring off, and B's end leaves it that way.
    const Case cases[] = {
        {"alone", false, {"Start B", "Start B goes on", "~B"}, true},
        {"over a waiting module", true, {"Start A", "Start B", "Start B goes on", "~B"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.waiting)
            Core().PostStartModule(new TestModule("A", true));
        Core().PostStartModule(new EndedInStart("B"));
        // Set after posting but before serving, so the starts in the pass act on a centred view.
        Core().CenterView(true);
        EXPECT_EQ(Serve(), c.calls);
        // Nothing is done for the module that went: it neither runs nor keeps a view flag.
        EXPECT_EQ(Core().IsModuleRunning(), c.waiting);
        EXPECT_EQ(Core().GetCurModule() != nullptr, c.waiting);
        EXPECT_TRUE(Core().GetCommands().empty());
        EXPECT_EQ(Core().IsCenteredView(), c.centred);
        while (Core().GetCurModule())
            Core().EndCurModule();
        g_calls.clear();
    }
}

TEST_F(CoreCommandsTest, ModulesStackAndComeBackWithTheirInterfaceAndView)
{
    CInterface* main = Core().GetCurInterface();
    // Each interface belongs to the module it is passed to and is deleted with it, so the test
    // must not delete them.
    auto* ownA = new RecordingInterface(640, 480);
    auto* ownB = new RecordingInterface(640, 480);
    Core().CenterView(true);
    Core().SetMenuScreenMode(true);
    // The three flags are given the opposite of what a started module should leave, so the checks
    // below show that the start reset them.
    Core().SetWaitCursor(true);
    Core().PostStartModule(new TestModule("A", true, ownA));
    Serve();
    EXPECT_TRUE(Core().IsCursorReleased());
    EXPECT_FALSE(Core().IsMenuScreenMode());
    EXPECT_FALSE(Core().IsWaitCursor());
    EXPECT_TRUE(Core().IsModuleRunning());
    EXPECT_FALSE(Core().IsCenteredView());
    EXPECT_EQ(Core().GetCurInterface(), ownA);

    // A start without a module leaves the running one where it is.
    CScriptObject* a = Core().GetCurModule();
    // A null module must neither replace A nor push it onto the waiting stack.
    Core().PostStartModule(nullptr);
    Serve();
    EXPECT_EQ(Core().GetCurModule(), a);
    EXPECT_EQ(Core().GetWaitingModuleCount(), 0u);

    // B starts over A; a closing click is consumed when B ends.
    Core().CenterView(true);
    Core().PostStartModule(new TestModule("B", true, ownB));
    // The pause is set while A runs and B's start is still queued; B must not begin paused.
    Core().PauseModule();
    Serve();
    EXPECT_EQ(Core().GetWaitingModuleCount(), 1u);
    EXPECT_FALSE(Core().IsModulePaused());
    EXPECT_EQ(Core().GetCurInterface(), ownB);
    Core().GetMouseButtons() = {true, true, true};
    Core().PostEndModule();
    // Posting the end marks the running module as closing at once, while the module itself lives
    // until the queue is served.
    EXPECT_TRUE(Core().GetCurModule()->IsClosing());
    EXPECT_EQ(Serve(), (std::vector<std::string>{"~B"}));
    EXPECT_EQ(Core().GetWaitingModuleCount(), 0u);
    // B's destructor does this: it recorded A's interface in its Start.
    EXPECT_EQ(Core().GetCurInterface(), ownA);
    // A's view was centred when B was posted, and that setting comes back with A.
    EXPECT_TRUE(Core().IsCenteredView());
    // With the buttons cleared, the click that closed B cannot act on A as well.
    EXPECT_FALSE(Core().GetMouseButtons().left || Core().GetMouseButtons().right || Core().GetMouseButtons().middle);
    EXPECT_TRUE(Core().IsModuleRunning());

    // A ends with nothing under it: the flags go and its own interface hands back the main one.
    Core().CenterView(false);
    Core().PostEndModule();
    EXPECT_EQ(Serve(), (std::vector<std::string>{"~A"}));
    EXPECT_EQ(Core().GetCurModule(), nullptr);
    EXPECT_EQ(Core().GetCurInterface(), main);
    // The view was uncentred just before the end was posted, so ending the last module is what
    // centred it.
    EXPECT_TRUE(Core().IsCenteredView());
    EXPECT_FALSE(Core().IsModuleRunning());
    EXPECT_FALSE(Core().IsModulePaused());
}

// Posts what the saved warp state names, as the script function does.
void PostSavedPlace()
{
    // Noted among the module calls so that a test can see when it ran relative to a module's
    // destruction.
    g_calls.push_back("RestaureWarpState");
    // These records go to the back of the queue that is being served, and the load must come
    // before the selection that needs its level.
    CCore::GetInstance()->PostLoadLevel("Lvl\\manor.lvl");
    CCore::GetInstance()->PostSetCurLevel("Manor", "Hall", "Door", "");
}

TEST_F(CoreCommandsTest, EndingAModuleRebuildsAnUnloadedWorldInTheSamePass)
{
    PutLevel("Lvl\\manor.lvl", TwoDecors("Manor"));
    // The core reaches the saved state through this service, so the test can put its own function
    // in place.
    CCoreServices::Get().restaureWarpState = PostSavedPlace;
    Core().PostStartModule(new TestModule("A", true));
    Serve();
    Core().SetWorldUnloaded(true);
    Core().PostEndModule();
    // The saved place is posted before A is destroyed. Only one pass is served, so the level
    // checks below show that the records added during it were served too.
    EXPECT_EQ(Serve(), (std::vector<std::string>{"RestaureWarpState", "~A"}));
    EXPECT_FALSE(Core().IsWorldUnloaded());
    ASSERT_TRUE(Core().IsLevelCurrent());
    EXPECT_STREQ(Core().GetCurLevelName(), "Manor");
    // Selecting a level only notes its decor and scene as pending; they are not entered during the
    // pass.
    EXPECT_TRUE(Core().GetPendingScene().pending);
    EXPECT_EQ(Core().GetPendingScene().decor, "Hall");
    EXPECT_EQ(Core().GetPendingScene().scene, "Door");

    // With a level current the flag is simply dropped.
    Core().PostStartModule(new TestModule("B", true));
    Serve();
    Core().SetWorldUnloaded(true);
    Core().PostEndModule();
    // No "RestaureWarpState" here: Manor is still current, so nothing has to be rebuilt.
    EXPECT_EQ(Serve(), (std::vector<std::string>{"~B"}));
    EXPECT_FALSE(Core().IsWorldUnloaded());
}

TEST_F(CoreCommandsTest, ModulesAndQueuedStartsGoAtShutdown)
{
    Core().PostStartModule(new TestModule("A", true));
    Core().PostStartModule(new TestModule("B", true));
    Serve();
    // Never served, so this module is still held by its queued record when the core is destroyed.
    Core().PostStartModule(new TestModule("Queued", true));
    g_calls.clear();
    Core().Destroy();
    // The current module goes first, then the waiting one, then the one in the queue. The last has
    // no "Start" entry but is still deleted, because the core owns a module from the moment it is
    // posted.
    EXPECT_EQ(ModuleCalls(TakeCalls()), (std::vector<std::string>{"~B", "~A", "~Queued"}));
    EXPECT_EQ(Core().GetCurModule(), nullptr);
    EXPECT_TRUE(Core().GetCommands().empty());
}

TEST_F(CoreCommandsTest, TheLevelTableLoadsSelectsAndDestroys)
{
    PutLevel("Lvl\\a.lvl", TwoDecors("A"));
    PutLevel("Lvl\\b.lvl", TwoDecors("B"));
    Core().PostLoadLevel("Lvl\\a.lvl");
    Core().PostLoadLevel("Lvl\\b.lvl");
    // Destroying without a current level deletes nothing.
    Core().PostDestroyLevel("A");
    // Both destroy records name or cover loaded levels, yet the two levels survive because none is
    // current.
    Core().PostDestroyAllLevel();
    Serve();
    ASSERT_EQ(Core().GetLevels().size(), 2u);
    // Loading alone does not select a level.
    EXPECT_FALSE(Core().IsLevelCurrent());

    Core().PostSetCurLevel("A", "Hall", "Door", "V");
    Serve();
    ASSERT_TRUE(Core().SetCurDecor("Hall"));
    ASSERT_TRUE(Core().SetCurScene("Door"));
    // A is the first level selected, so there is none before it.
    EXPECT_EQ(Core().GetPreviousLevel(), nullptr);

    // [select B, destroy A] in one pass: the previous level is gone, and forgotten.
    Core().PostSetCurLevel("B", "Attic", "Roof", "");
    // Selecting B makes A the previous level, and A is deleted later in the same pass. The core
    // has to drop its pointer then, or GetPreviousLevel would return a deleted object.
    Core().PostDestroyLevel("A");
    // Clears earlier messages so that the log taken further down covers only what follows.
    TakeLog();
    Serve();
    EXPECT_EQ(Core().GetPreviousLevel(), nullptr);
    EXPECT_EQ(Core().GetLevels().count("A"), 0u);
    EXPECT_STREQ(Core().GetCurLevelName(), "B");
    EXPECT_EQ(Core().GetPendingScene().decor, "Attic");
    EXPECT_EQ(Core().GetPendingScene().scene, "Roof");

    // Unknown names: one line each, and nothing changes.
    Core().PostSetCurLevel("Nowhere", "x", "y", "z");
    Core().PostDestroyLevel("Nowhere");
    Serve();
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Erreur( CCore \\ SetCurLevel ) : Erreur Level Nowhere introuvable !\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Erreur( CCore \\ DestroyLevel ) : Erreur Level Nowhere introuvable !\n"), std::string::npos)
        << log;
    // A failed selection keeps both the current level and the pending scene; "x" and "y" are not
    // taken over.
    EXPECT_STREQ(Core().GetCurLevelName(), "B");
    EXPECT_EQ(Core().GetPendingScene().decor, "Attic");
    EXPECT_EQ(Core().GetLevels().size(), 1u);

    // Reloading the current level's name replaces it, and then no level is current.
    PutLevel("Lvl\\b2.lvl", TwoDecors("B"));
    const CLevel* old = Core().GetCurLevel();
    // The table is keyed by the name stored inside the level, not by the file: b2.lvl also holds
    // "B", so it takes the old entry's place.
    Core().PostLoadLevel("Lvl\\b2.lvl");
    Serve();
    ASSERT_EQ(Core().GetLevels().size(), 1u);
    // The replaced object was the current level, so the selection is dropped with it and is not
    // moved to the new one.
    EXPECT_FALSE(Core().IsLevelCurrent());
    EXPECT_STREQ(Core().GetLevels().at("B")->GetFileName(), "Lvl\\b2.lvl");
    (void)old;

    // The reload left no level current, and destroying needs one, so B is selected first in the
    // same pass.
    Core().PostSetCurLevel("B", "", "", "");
    Core().PostDestroyAllLevel();
    Serve();
    EXPECT_TRUE(Core().GetLevels().empty());
    EXPECT_FALSE(Core().IsLevelCurrent());
}

TEST_F(CoreCommandsTest, UnreadableLevelFilesLeaveTheTableAsItWas)
{
    PutLevel("Lvl\\a.lvl", TwoDecors("A"));
    Bytes cut = LevelPack::WriteLevel(TwoDecors("A"));
    // Half a valid file begins correctly and runs out of data part-way through.
    cut.resize(cut.size() / 2);
    Store("Lvl\\cut.lvl", std::string(cut.begin(), cut.end()));
    Core().PostLoadLevel("Lvl\\a.lvl");
    Core().PostSetCurLevel("A", "Hall", "Door", "");
    Serve();
    const CLevel* current = Core().GetCurLevel();
    struct Case {
        const char* file;
        // Text that must appear no later than the core's own line. An empty text is found at
        // position 0 and so asks for nothing.
        const char* readerLine;
    };
    const Case cases[] = {
        {"Lvl\\missing.lvl", ""},
        {"Lvl\\cut.lvl", "Erreur("},
        {"..\\..\\outside.lvl", "Erreur( CFileManager \\ Find ) : Nom de fichier refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TakeLog();
        Core().PostLoadLevel(c.file);
        // Serves as a marker: its error line appears only if the pass continued after the failed
        // load.
        Core().PostDestroyLevel("Nowhere");
        Serve();
        const std::string log = TakeLog();
        const std::string line = std::string("Erreur( CCore \\ LoadLevel ) : Erreur lecture level ") + c.file + ". !\n";
        const std::size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_LE(log.find(c.readerLine), at) << log;
        // Serving went on with the next record.
        EXPECT_NE(log.find("DestroyLevel"), std::string::npos) << log;
        EXPECT_EQ(Core().GetLevels().size(), 1u);
        // The same pointer means the current level was neither replaced nor reloaded.
        EXPECT_EQ(Core().GetCurLevel(), current);
    }
}

// A menu's new game over a level that cannot be read: the module's end queued behind the load
// is taken back, one queued before it or behind a later start is not.
TEST_F(CoreCommandsTest, AFailedLoadTakesBackTheModuleEndsQueuedBehindIt)
{
    PutLevel("Lvl\\a.lvl", TwoDecors("A"));
    // endFirst posts an end before the load, and startBetween posts a module between the load and
    // the last end. menuCurrent tells whether the menu is still the current module after the pass.
    struct Case {
        const char* what;
        const char* file;
        bool endFirst;
        bool startBetween;
        std::vector<std::string> calls;
        bool menuCurrent;
    };
    // In the first row the end is cancelled and the menu stays. In the third the early end has
    // already removed the menu when the load fails. In the last the end belongs to Next, so it is
    // kept: Next starts and goes, and the menu is current again.
    const Case cases[] = {
        {"the end behind a failed load", "Lvl\\missing.lvl", false, false, {}, true},
        {"the end behind a load that worked", "Lvl\\a.lvl", false, false, {"~Menu"}, false},
        {"the end before a failed load", "Lvl\\missing.lvl", true, false, {"~Menu"}, false},
        {"the end of a module started behind the load", "Lvl\\missing.lvl", false, true, {"Start Next", "~Next"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* menu = new TestModule("Menu", true);
        Core().PostStartModule(menu);
        Serve();
        ASSERT_EQ(Core().GetCurModule(), menu);
        if (c.endFirst)
            Core().PostEndModule();
        Core().PostLoadLevel(c.file);
        // After a failed load there is no "A" to select, so this record changes nothing.
        Core().PostSetCurLevel("A", "Hall", "Door", "");
        if (c.startBetween)
            Core().PostStartModule(new TestModule("Next", true));
        Core().PostEndModule();
        EXPECT_EQ(Serve(), c.calls);
        EXPECT_EQ(Core().GetCurModule() == menu, c.menuCurrent);
        // A taken-back end no longer marks the menu as closing.
        if (c.calls.empty()) {
            // The menu is only dereferenced when no call was noted, since "~Menu" would mean that
            // the object is gone.
            EXPECT_FALSE(menu->IsClosing());
        }
        // Ends the modules through the queue, one in each pass, until none is left.
        while (Core().GetCurModule()) {
            Core().PostEndModule();
            Serve();
        }
        // Removes the level loaded by the second row, so that a later row whose load fails cannot
        // select a leftover "A".
        Core().PostDestroyAllLevel();
        Serve();
    }
}

TEST_F(CoreCommandsTest, CurrentNamesWithAndWithoutALevel)
{
    // Each check below compares the whole log, so it has to start empty.
    TakeLog();
    for (const char* name :
         {"GetCurLevelName", "GetCurLevelFileName", "GetCurDecorName", "GetCurDecorShortCut", "GetCurSceneName"}) {
        const std::string n = name;
        const char* value = n == "GetCurLevelName"       ? Core().GetCurLevelName()
                            : n == "GetCurLevelFileName" ? Core().GetCurLevelFileName()
                            : n == "GetCurDecorName"     ? Core().GetCurDecorName()
                            : n == "GetCurDecorShortCut" ? Core().GetCurDecorShortCut()
                                                         : Core().GetCurSceneName();
        EXPECT_EQ(value, nullptr) << name;
        // Without a level each getter returns null and logs exactly one line under its own name.
        EXPECT_EQ(TakeLog(), "Erreur( CCore \\ " + n + " ) : Erreur curlevel invalide !\n");
    }
    EXPECT_EQ(Core().GetCurScenePtr(), nullptr);
    EXPECT_EQ(Core().GetCurDecorPtr(), nullptr);
    EXPECT_FALSE(Core().SetCurDecor("Hall"));
    // SetCurDecor reports under the name SetCurLevel, whereas SetCurScene and SetCameraView below
    // fail without a message.
    EXPECT_EQ(TakeLog(), "Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
    EXPECT_FALSE(Core().SetCurScene("Door"));
    EXPECT_FALSE(Core().SetCameraView("V", true));
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Core().FindItem("Lamp"), nullptr);

    PutLevel("Lvl\\a.lvl", TwoDecors("A"));
    Core().PostLoadLevel("Lvl\\a.lvl");
    // Empty names select the level alone; the decor and scene are then set directly, in that
    // order.
    Core().PostSetCurLevel("A", "", "", "");
    Serve();
    ASSERT_TRUE(Core().SetCurDecor("Hall"));
    ASSERT_TRUE(Core().SetCurScene("Door"));
    ASSERT_TRUE(Core().GetCurLevel()->ActiveCurScene());
    EXPECT_STREQ(Core().GetCurLevelName(), "A");
    EXPECT_STREQ(Core().GetCurLevelFileName(), "Lvl\\a.lvl");
    EXPECT_STREQ(Core().GetCurDecorName(), "Hall");
    EXPECT_STREQ(Core().GetCurDecorShortCut(), "Hall.db");
    EXPECT_STREQ(Core().GetCurSceneName(), "Door");
    EXPECT_NE(Core().GetCurDecorPtr(), nullptr);
    ASSERT_NE(Core().GetCurScenePtr(), nullptr);
    EXPECT_EQ(Core().FindItem("Lamp"), Core().GetCurScenePtr()->FindItem("Lamp"));
    // Needed beside the comparison above, which would also hold if both lookups returned null.
    EXPECT_NE(Core().FindItem("Lamp"), nullptr);

    // The ignored names mark the scene's items as changed only when they concern it.
    struct Case {
        bool add;
        const char* name;
        bool changed;
    };
    // The rows run in order over one list of ignored names. Adding Lamp, which Door holds, marks a
    // change the first time only; adding Ghost, which it lacks, marks none. Removing is the other
    // way round: Lamp goes without a mark, and Ghost marks one the first time and none once it is
    // off the list.
    const Case cases[] = {
        {true, "Ghost", false}, {true, "Lamp", true},   {true, "Lamp", false},
        {false, "Lamp", false}, {false, "Ghost", true}, {false, "Ghost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.add ? "add " : "remove ") + c.name);
        // The flag stays set once raised, so it is cleared to show the effect of this row alone.
        Core().SetSceneItemsChanged(false);
        if (c.add)
            Core().AddIgnoredItem(c.name);
        else
            Core().RemoveIgnoredItem(c.name);
        EXPECT_EQ(Core().AreSceneItemsChanged(), c.changed);
    }
}

} // namespace
