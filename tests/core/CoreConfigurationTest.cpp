/*
 * These tests check what a core takes from its configuration file and how its small stores behave.
 * The fixture writes keys into Bin/config.ini first and makes the core afterwards, because a core
 * reads the file at construction and a key set later needs a new core. Making a core also installs
 * it as the global instance, so the link classes answer through it. Language and data-set keys
 * take effect only in Create, which those rows stop at the window. The process-wide code page has
 * to be put back by hand.
 */
#include "CoreFolder.h"

#include "foundation/CoreLink.h"
#include "platform/gdi/CodePage.h"
#include "script/ScriptLink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Keys = std::map<std::string, std::string>;

TEST(CoreConstructionTest, ReadsItsKeysByTheirRules)
{
    struct Case {
        Keys keys;
        bool developer, demo, debugger, fullScreen;
    };
    const Case cases[] = {
        {{}, false, false, false, false},
        {{{"DEVMODE", "1"}, {"DEMOMODE", "1"}, {"DEBUGGER", "2"}, {"bFullScreen", "1"}}, true, true, true, true},
        // Only "1" is a flag; any decimal other than 0 is a switch.
        {{{"DEVMODE", "2"}, {"DEMOMODE", "yes"}, {"DEBUGGER", "-1"}, {"bFullScreen", "7"}}, false, false, true, true},
        {{{"DEVMODE", "01"}, {"DEBUGGER", "0"}, {"bFullScreen", "x"}}, false, false, false, false},
        // Numbers past the int range stay past it: they are no 0.
        {{{"DEBUGGER", "4294967296"}, {"bFullScreen", "-4294967296"}}, false, false, true, true},
    };
    for (const Case& c : cases) {
        CoreFolder folder;
        for (const auto& [key, value] : c.keys)
            folder.Set(key.c_str(), value.c_str());
        // A fresh folder already starts in developer mode, which the data-folder test relies on,
        // so a row without DEVMODE has to clear the key for its expected false to hold.
        if (!c.keys.count("DEVMODE"))
            folder.Set("DEVMODE", nullptr);
        TestCore& core = folder.MakeCore();
        SCOPED_TRACE(c.keys.size());
        EXPECT_EQ(core.IsDeveloperMode(), c.developer);
        EXPECT_EQ(core.IsDemoMode(), c.demo);
        EXPECT_EQ(core.IsDebuggerEnabled(), c.debugger);
        // The script link is asked as well as the core, since scripts reach the setting through
        // the installed instance.
        EXPECT_EQ(CScriptLink::Get().IsDebuggerEnabled(), c.debugger);
        EXPECT_EQ(core.IsFullScreen(), c.fullScreen);
        EXPECT_EQ(core.GetConfigPath(), folder.ConfigPath());
    }
}

TEST(CoreConstructionTest, DataFolderIsTheProgramFolderInDeveloperModeElseTheInstallPath)
{
    CoreFolder folder;
    // The install path is present from the start, so the first expectation shows that developer
    // mode wins over it rather than that the path was missing.
    folder.Set("PATH", "D:\\Jeu", "INSTALL");
    EXPECT_EQ(folder.MakeCore().GetDataFolder(), folder.ProgramFolder());
    folder.Set("DEVMODE", "0");
    EXPECT_EQ(folder.MakeCore().GetDataFolder(), "D:\\Jeu");
}

TEST(CoreConstructionTest, AMissingOrDamagedConfigurationGivesTheDefaults)
{
    // Null stands for no file at all, next to a garbled one and an empty one. The cast is needed
    // because the list must deduce one element type, and a bare nullptr would clash with the
    // string literals.
    for (const char* content : {static_cast<const char*>(nullptr), "\x01\xFF[OPTION\nDEVMODE\n=\n[[[", ""}) {
        CoreFolder folder;
        std::filesystem::remove(folder.ConfigPath());
        if (content)
            folder.root.Write("Bin/config.ini", content);
        TestCore& core = folder.MakeCore();
        EXPECT_FALSE(core.IsDeveloperMode());
        EXPECT_FALSE(core.IsDebuggerEnabled());
        EXPECT_FALSE(core.IsFullScreen());
        // Without developer mode the install path is used, and with no such key that path is
        // empty.
        EXPECT_EQ(core.GetDataFolder(), "");
        EXPECT_EQ(core.GetScreenWidth(), CDisplayLink::DefaultScreenWidth);
        EXPECT_EQ(core.GetDisplayPixelFormat(), CDisplayLink::DefaultDisplayPixelFormat);
    }
}

TEST(CoreInstanceTest, GetInstanceMakesAPlainCoreThatSetInstanceReplaces)
{
    CoreFolder folder;
    CCore::SetInstance(nullptr);
    CCore* plain = CCore::GetInstance();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CCore::GetInstance(), plain);
    // Each cast gives the address of that base inside the core, which can differ from the address
    // of the core itself.
    EXPECT_EQ(&CCoreLink::Get(), static_cast<CCoreLink*>(plain));
    EXPECT_EQ(&CDisplayLink::Get(), static_cast<CDisplayLink*>(plain));
    EXPECT_EQ(&CScriptLink::Get(), static_cast<CScriptLink*>(plain));

    // The early core is deleted, not dropped (the leak checker of the test build sees it).
    TestCore& game = folder.MakeCore();
    EXPECT_EQ(CCore::GetInstance(), &game);
    EXPECT_EQ(&CCoreLink::Get(), static_cast<CCoreLink*>(&game));
    EXPECT_EQ(&CScriptLink::Get(), static_cast<CScriptLink*>(&game));
    // Installing the installed core again keeps it.
    CCore::SetInstance(&game);
    EXPECT_EQ(CCore::GetInstance(), &game);

    // This is the link of the game core, still installed here. After the reset Get must answer
    // with another object, so a link may not be kept across SetInstance.
    CCoreLink* plainLink = &CCoreLink::Get();
    CCore::SetInstance(nullptr);
    EXPECT_NE(&CCoreLink::Get(), plainLink);
    EXPECT_NE(&CDisplayLink::Get(), static_cast<CDisplayLink*>(&game));
}

// Create as far as the window: the language and data-set keys are applied by then.
TEST(CoreLanguageTest, LocAndDatasetSelectLanguageQualityCharacterSetAndCodePage)
{
    struct Case {
        Keys keys;
        int language, quality;
        DWORD charSet;
        int codePage;
    };
    // Levels 0, 1 and 2 give quality 1, 2 and 3. A missing key or text without a number counts as
    // level 0, while a number outside 0 to 2 gives quality 2. 4294967298 has low bits of 2 and
    // would wrongly give 3 if it were truncated. Language codes match in either case.
    const Case cases[] = {
        {{}, 0, 1, 0, 1252},
        {{{"LOC", "fr"}, {"dataset", "1"}}, 0, 2, 0, 1252},
        {{{"LOC", "RU"}, {"dataset", "2"}}, 3, 3, 204, 1251},
        {{{"LOC", "jp"}, {"dataset", "0"}}, 4, 1, 128, 932},
        {{{"LOC", "Hu"}}, 8, 1, 238, 1250},
        {{{"LOC", "TW"}, {"dataset", "x"}}, 9, 1, 136, 950},
        {{{"LOC", "US"}, {"dataset", "7"}}, 2, 2, 0, 1252},
        // Unknown codes change nothing but the language index.
        {{{"LOC", "XX"}, {"dataset", "-1"}}, 0, 2, 0, 1252},
        // Past the int range is no level, whatever its low bits.
        {{{"LOC", "FR"}, {"dataset", "4294967298"}}, 0, 2, 0, 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.count("LOC") ? c.keys.at("LOC") : "no LOC");
        // The code page outlives the core, so each row starts from 1252; the XX row leaves it
        // alone and would otherwise show what an earlier row had set.
        MbSetCodePage(1252);
        CoreFolder folder;
        for (const auto& [key, value] : c.keys)
            folder.Set(key.c_str(), value.c_str());
        TestCore& core = folder.MakeCore();
        core.createWindow = false;
        // Create fails by design at the refused window, yet the language settings stay on the
        // core.
        EXPECT_FALSE(folder.Create());
        EXPECT_EQ(core.GetFileManager().GetLanguageIndex(), c.language);
        EXPECT_EQ(core.GetFileManager().GetQualityIndex(), c.quality);
        EXPECT_EQ(core.GetCharSet(), c.charSet);
        EXPECT_EQ(MbGetCodePage(), c.codePage);
    }
    MbSetCodePage(1252);
}

TEST(CoreMemoTest, MemoVariablesReadAndWriteAnySectionAndKey)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    std::string value = "stale";
    // A read that finds nothing also empties the output, so no stale text survives.
    EXPECT_FALSE(core.GetMemoVar("sLoadAndSet", value));
    EXPECT_EQ(value, "");

    EXPECT_TRUE(core.SetMemoVar("nProfiles", "3"));
    EXPECT_TRUE(core.SetSectionMemoVar("Profil", "Nom", "Alice"));
    // Key lookup ignores case: nProfiles is found as NPROFILES.
    EXPECT_TRUE(core.GetMemoVar("NPROFILES", value));
    EXPECT_EQ(value, "3");
    EXPECT_TRUE(core.GetSectionMemoVar("Profil", "Nom", value));
    EXPECT_EQ(value, "Alice");
    EXPECT_EQ(folder.Get("Nom", "Profil"), "Alice");

    const std::string longValue(300, 'a');
    core.SetMemoVar("Long", longValue.c_str());
    EXPECT_TRUE(core.GetMemoVar("Long", value));
    // Of 300 characters written 259 come back, and the read still reports success, so a caller
    // gets no sign of the cut.
    EXPECT_EQ(value, std::string(259, 'a'));

    // A text with a line end is refused and the file keeps every key it had.
    const std::string before = folder.root.Read("Bin/config.ini");
    // Each text is tried as a value and as a key. Written as it is, the part after the break would
    // become a line of its own in the file.
    for (const char* bad : {"a\nb", "a\rb"}) {
        core.SetMemoVar("nProfiles", bad);
        core.SetSectionMemoVar("Profil", bad, "x");
    }
    EXPECT_EQ(folder.root.Read("Bin/config.ini"), before);
}

TEST(CoreCursorTableTest, AllocatesSixteenEmptyEntriesAndFreesThem)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    EXPECT_EQ(core.GetCursorTableCount(), 0u);
    EXPECT_EQ(core.GetCursorEntry(0), nullptr);
    ASSERT_TRUE(core.AllocTabCursor());
    EXPECT_EQ(core.GetCursorTableCount(), 16u);
    for (std::uint32_t i = 0; i < 16; ++i) {
        ASSERT_NE(core.GetCursorEntry(i), nullptr);
        EXPECT_EQ(core.GetCursorEntry(i)->item, nullptr);
        EXPECT_EQ(core.GetCursorEntry(i)->file, "");
    }
    EXPECT_EQ(core.GetCursorEntry(16), nullptr);
    core.GetCursorEntry(8)->file = "spr\\C_Main.SPR";
    // A new table replaces the old one whole.
    ASSERT_TRUE(core.AllocTabCursor());
    EXPECT_EQ(core.GetCursorEntry(8)->file, "");
    core.FreeTabCursor();
    EXPECT_EQ(core.GetCursorTableCount(), 0u);
    EXPECT_EQ(core.GetCursorEntry(8), nullptr);
}

TEST(CoreCursorStateTest, ShownIsSetAtConstructionAndMarksAChange)
{
    CCursorState state;
    EXPECT_TRUE(state.IsShown());
    EXPECT_FALSE(state.IsHidden());
    EXPECT_FALSE(state.IsChanged());
    state.SetShown(false);
    EXPECT_FALSE(state.IsShown());
    EXPECT_TRUE(state.IsChanged());
    // The change mark is still set from SetShown here, so this step does not show whether hiding
    // sets it too.
    state.SetHidden(true);
    EXPECT_TRUE(state.IsHidden());
    state.ClearChanged();
    EXPECT_FALSE(state.IsChanged());
    EXPECT_FALSE(state.IsShown());
}

} // namespace
