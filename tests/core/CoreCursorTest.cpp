/*
 * Drives the core's cursor table through loading, selection, locking, waiting and showing, with
 * doubles in place of the real services. The doubles log their calls in the shared g_calls list,
 * so a test that has already caused calls empties it before the step it compares. An entry keeps a
 * file name and points to a sprite in the core's item list, which lets two entries share one
 * sprite. The fixture stops at the service slots and the table; tests that need the debug log, the
 * file manager or the main interface call folder.Create() first.
 */
#include "ServiceDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CoreCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The first test compares g_calls without clearing it, so the set-up must leave that list
        // empty.
        FillServiceSlots();
        core.AllocTabCursor();
    }

    // Declared before core, because members are initialised in declaration order and core is bound
    // to what folder.MakeCore() returns.
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
};

TEST_F(CoreCursorTest, CursorsShareOneSpritePerFileFromTheItemList)
{
    ASSERT_TRUE(core.Cursor(3, "spr\\C_Main.SPR"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"Spr::Create spr\\C_Main.SPR spr\\C_Main.SPR 66 0 0 640 480 1 0"});
    // The same path in other capitals finds the sprite already in the item list, so the log still
    // holds the single Create. The entry nevertheless keeps the spelling it was given.
    ASSERT_TRUE(core.Cursor(4, "SPR\\c_main.spr"));
    EXPECT_EQ(g_calls.size(), 1u);
    CSprItemBase* sprite = core.GetCursorEntry(3)->item;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(core.GetCursorEntry(4)->item, sprite);
    EXPECT_EQ(core.GetCursorEntry(4)->file, "SPR\\c_main.spr");
    EXPECT_EQ(core.FindCoreItem("spr\\C_Main.SPR"), sprite);
    EXPECT_TRUE(sprite->IsLooping());

    // Another file in the entry leaves the earlier sprite in the item list.
    ASSERT_TRUE(core.Cursor(3, "spr\\C_Autre.SPR"));
    EXPECT_EQ(core.GetCoreItems().size(), 2u);
    // The search by file compares the entries' own spelling exactly. Entry 3 now names C_Autre and
    // entry 4 holds the lower-case form, so the first spelling finds nothing although its sprite
    // still exists.
    EXPECT_EQ(core.FindCursorByFile("spr\\C_Main.SPR"), nullptr);
    EXPECT_EQ(core.FindCursorByFile("SPR\\c_main.spr"), sprite);
    EXPECT_EQ(core.FindCursorByFile("spr\\C_Autre.SPR"), core.GetCursorEntry(3)->item);
}

TEST_F(CoreCursorTest, TheExitZoomCursorPlaysOnceInAnyCapitals)
{
    const char* const files[] = {"spr\\C_ExitZoom.SPR", "SPR\\c_exitzoom.spr", "Spr\\C_EXITZOOM.Spr"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i]);
        // Without this the next spelling would reuse the sprite of the round before, and the check
        // would see a flag set by an earlier call.
        core.DestroyItemByName(files[0]);
        ASSERT_TRUE(core.Cursor(i, files[i]));
        EXPECT_FALSE(core.GetCursorEntry(i)->item->IsLooping());
    }
    // The whole file name has to match: one more character and the cursor loops like the others.
    ASSERT_TRUE(core.Cursor(5, "spr\\C_ExitZoom2.SPR"));
    EXPECT_TRUE(core.GetCursorEntry(5)->item->IsLooping());
}

TEST_F(CoreCursorTest, BadIndexesAndFailingSpritesChangeNothing)
{
    // The debug log opens with the core's start-up.
    ASSERT_TRUE(folder.Create());
    CCore& core = *folder.core;
    // Start-up may log calls of its own; the emptiness check after the loop is about the bad
    // indexes alone.
    g_calls.clear();
    // The table runs from 0 to 15, so 16 is the first index past its end.
    for (int index : {-1, 16, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(core.Cursor(index, "spr\\C_Main.SPR"));
        EXPECT_NE(folder.Log().find("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !"), std::string::npos);
    }
    EXPECT_TRUE(g_calls.empty());

    struct Case {
        ServiceSwitches switches;
        std::vector<std::string> calls;
    };
    // With the first switch set no sprite comes into being and the log stays empty. With the
    // second the sprite is made and its Create fails, so Cursor has to destroy it again and must
    // not leave it in the item list or the entry.
    const Case failures[] = {
        {{true, false, false}, {}},
        {{false, true, false},
         {"Spr::Create spr\\C_Main.SPR spr\\C_Main.SPR 66 0 0 640 480 1 0", "~Spr spr\\C_Main.SPR"}},
    };
    for (const Case& c : failures) {
        g_services = c.switches;
        g_calls.clear();
        EXPECT_FALSE(core.Cursor(2, "spr\\C_Main.SPR"));
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_TRUE(core.GetCoreItems().empty());
        EXPECT_EQ(core.GetCursorEntry(2)->item, nullptr);
    }
}

TEST_F(CoreCursorTest, MissingAndRefusedCursorFilesFailThroughTheFileManager)
{
    ASSERT_TRUE(folder.Create());
    CCore& created = *folder.core;
    folder.root.Write("Datas/CMN/CMN/Spr/C_Main.SPR", "sprite");
    // From here on the sprite double reads its file through the file manager, which finds
    // Spr\C_Main.SPR under Datas/CMN/CMN.
    g_services.readFiles = true;
    EXPECT_TRUE(created.Cursor(1, "Spr\\C_Main.SPR"));
    // One name is merely absent, one climbs out of the data folder and one starts at the root. All
    // three must end the same way: the sprite is created, fails and is destroyed.
    for (const char* file : {"Spr\\C_Absent.SPR", "..\\Bin\\config.ini", "\\etc\\passwd"}) {
        SCOPED_TRACE(file);
        g_calls.clear();
        EXPECT_FALSE(created.Cursor(2, file));
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[1], std::string("~Spr ") + file);
        EXPECT_EQ(created.GetCursorEntry(2)->item, nullptr);
        // The one item left is the sprite of entry 1, which the failures must not disturb.
        EXPECT_EQ(created.GetCoreItems().size(), 1u);
    }
    EXPECT_NE(folder.Log().find("Nom de fichier refuse"), std::string::npos);
}

TEST_F(CoreCursorTest, SelectionRefusesTheLockedSameInvalidAndEmptyEntries)
{
    for (int i : {2, 8, 14})
        ASSERT_TRUE(core.Cursor(i, ("spr\\C_" + std::to_string(i) + ".SPR").c_str()));
    // Entry 8 is current from the start, without a call to SetCurCursor.
    EXPECT_EQ(core.GetCurCursor(), 8);

    struct Case {
        int index;
        bool accepted;
        int current;
    };
    // The order matters, as a case starts from the cursor the previous one left: 8 is refused as
    // already current, -1 and 16 as out of range, 5 as empty, then 2 and 14 are accepted.
    const Case cases[] = {{8, false, 8}, {-1, false, 8}, {16, false, 8}, {5, false, 8}, {2, true, 2}, {14, true, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(core.SetCurCursor(c.index), c.accepted);
        EXPECT_EQ(core.GetCurCursor(), c.current);
    }

    // The locked entry holds the cursor until it is released.
    RecordingSprItem locked;
    // Setting a locked item fills entry 15 and selects it at once.
    core.SetLockedCursorItem(&locked);
    EXPECT_EQ(core.GetCurCursor(), 15);
    EXPECT_EQ(core.GetCurCursorItem(), &locked);
    EXPECT_FALSE(core.SetCurCursor(2));
    core.ReleaseCursor();
    EXPECT_TRUE(core.SetCurCursor(2));
    // Released once, the locked entry no longer holds the cursor when selected again.
    EXPECT_TRUE(core.SetCurCursor(15));
    EXPECT_TRUE(core.SetCurCursor(8));
    // Clearing the item empties entry 15 but leaves a cursor chosen in the meantime alone.
    core.SetLockedCursorItem(nullptr);
    EXPECT_EQ(core.GetCurCursor(), 8);
    EXPECT_EQ(core.GetCursorEntry(15)->item, nullptr);
    // A new locked item takes back the earlier release, so the lock holds again.
    core.SetLockedCursorItem(&locked);
    EXPECT_FALSE(core.IsCursorReleased());
    // The item lives on this function's stack while the core belongs to the fixture, so the entry
    // must be emptied before the test returns.
    core.SetLockedCursorItem(nullptr);
}

TEST_F(CoreCursorTest, TheActionHookAndTheWaitCursor)
{
    ASSERT_TRUE(core.Cursor(2, "spr\\C_2.SPR"));
    ASSERT_TRUE(core.Cursor(14, "spr\\C_Wait.SPR"));
    core.SetCursor(0, "Item", "Clic", 0, 2);
    // Unlike file names, the action name is compared with its capitals, so this call changes
    // nothing. In the accepted call below, the last argument is the entry to select.
    core.SetCursor(0, "Item", "setcursor", 0, 2);
    EXPECT_EQ(core.GetCurCursor(), 8);
    core.SetCursor(0, "Item", "SetCursor", 8, 2);
    EXPECT_EQ(core.GetCurCursor(), 2);

    EXPECT_EQ(core.GetCurCursorItem(), core.GetCursorEntry(2)->item);
    // The wait cursor covers the selection without replacing it: entry 14 is handed out while it
    // is on, and entry 2 comes back by itself afterwards.
    core.SetWaitCursor(true);
    EXPECT_EQ(core.GetCurCursorItem(), core.GetCursorEntry(14)->item);
    core.SetWaitCursor(false);
    EXPECT_EQ(core.GetCurCursorItem(), core.GetCursorEntry(2)->item);
}

TEST_F(CoreCursorTest, ShowCursorTellsTheCurrentAndTheMainInterface)
{
    ASSERT_TRUE(folder.Create());
    CCore& created = *folder.core;
    auto* other = new RecordingInterface(640, 480);
    other->tag = "other";

    struct Case {
        bool show;
        bool otherCurrent;
        std::vector<std::string> calls;
    };
    // The current interface gets both calls. The main one, when it is not current, is told the
    // flag afterwards but keeps its hovered area.
    const Case cases[] = {
        {false, false, {"ShowCursor 0 main", "ClearHoveredArea main"}},
        {true, false, {"ShowCursor 1 main", "ClearHoveredArea main"}},
        {false, true, {"ShowCursor 0 other", "ClearHoveredArea other", "ShowCursor 0 main"}},
        {true, true, {"ShowCursor 1 other", "ClearHoveredArea other", "ShowCursor 1 main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << c.otherCurrent);
        created.SetCurInterface(c.otherCurrent ? other : created.GetMainInterface());
        // The flags and the log are cleared after SetCurInterface, because that call also tells
        // the interface the shown flag.
        created.ClearCursorReShown();
        created.GetCursorState().ClearChanged();
        g_calls.clear();
        created.ShowCursor(c.show);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(created.GetCursorState().IsShown(), c.show);
        EXPECT_EQ(created.GetCursorState().IsHidden(), !c.show);
        EXPECT_TRUE(created.GetCursorState().IsChanged());
        // Showing raises this flag and hiding leaves it clear, whereas the changed flag above is
        // raised both ways.
        EXPECT_EQ(created.IsCursorReShown(), c.show);
    }

    // A new current interface is told the shown flag.
    created.ShowCursor(false);
    g_calls.clear();
    created.SetCurInterface(created.GetMainInterface());
    EXPECT_EQ(g_calls, std::vector<std::string>{"ShowCursor 0 main"});
    created.SetCurInterface(other);
    EXPECT_EQ(g_calls.back(), "ShowCursor 0 other");
    // The core deletes the current interface at shutdown.
}

} // namespace
