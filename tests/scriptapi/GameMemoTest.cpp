// Memo variables over the core's temporary "config.ini", the common path and the file test.

#include "ScriptCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The message starts with a line break of its own, and the cases put the key and a line break in
// front. A failed read is therefore logged as the key, an empty line and this text.
const std::string GetLine = "\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n";
const std::string SetLine = "\nErreur ( CScriptFunction \\ SetMemoVar ) : Erreur ecriture variable mémo !\n";

class GameMemo : public ScriptCore, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(created) << TakeLog(); }
};

// One script with its result and the exact log it leaves. The body and the log are strings and not
// plain pointers because some cases join them from parts.
struct Case {
    std::string body;
    const char* expected;
    std::string log;
};

TEST_F(GameMemo, ReadingTakesAnEmptyValueForAMissingOne)
{
    Set("Zero", "0");
    Set("Empty", "");
    Set("Volume", "80");
    // This key goes into a section of its own, so GetMemoVar, which reads the default section,
    // must not find it, while GetSectionMemoVar does.
    Set("PATH", "D:\\Jeu\\", "INSTALL");
    Set("Long", std::string(300, 'x').c_str());
    // Keys match in any capitals, as "volume" finds "Volume". An empty value cannot be told from a
    // missing one, and the 300 characters of "Long" come back cut to 259. The section functions
    // log only the key, without the message of GetMemoVar.
    const Case cases[] = {
        {"return GetMemoVar('Zero')", "0", ""},
        {"return GetMemoVar('volume')", "80", ""},
        {"return GetMemoVar('Absent')", "nil", "Absent\n" + GetLine},
        {"return GetMemoVar('Empty')", "nil", "Empty\n" + GetLine},
        {"return GetMemoVar(nil)", "nil", "\n" + GetLine},
        {"return GetMemoVar('PATH')", "nil", "PATH\n" + GetLine},
        {"return GetSectionMemoVar('INSTALL', 'PATH')", "D:\\Jeu\\", ""},
        {"return GetSectionMemoVar('OPTION', 'Zero')", "0", ""},
        {"return GetSectionMemoVar('INSTALL', 'Absent')", "nil", "Absent\n"},
        {"return GetSectionMemoVar(nil, 'Zero')", "nil", "Zero\n"},
        {"return string.len(GetMemoVar('Long'))", "259", ""},
        {"return GetMemoVar()", "error: error in function 'GetMemoVar'.", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeLog(), c.log) << c.body;
    }
}

// Any section and key may be written; the profile layer refuses only what would break a line.
TEST_F(GameMemo, WritingRefusesOnlyLineBreaksAndMissingTexts)
{
    Set("Kept", "1");
    // A line break inside a value would start a new line in the file: "a\nLOG=0" would set LOG as
    // well as Kept. Breaks in a key or a section are refused too, and so is nil. A refused write
    // returns -1 and logs the key.
    const Case cases[] = {
        {"return SetMemoVar('Volume', '75')", "0", ""},
        {"return SetMemoVar('DEVMODE', '0')", "0", ""},
        {"return SetMemoVar('DEBUGGER', '1')", "0", ""},
        {"return SetSectionMemoVar('INSTALL', 'PATH', 'E:\\\\')", "0", ""},
        {"return SetSectionMemoVar('Profils', 'Dernier', 'Ann')", "0", ""},
        {"return SetMemoVar('Kept', 'a\\nLOG=0')", "-1", "Kept\n" + SetLine},
        {"return SetMemoVar('Bad\\rKey', '1')", "-1", "Bad\rKey\n" + SetLine},
        {"return SetMemoVar('Kept', nil)", "-1", "Kept\n" + SetLine},
        {"return SetMemoVar(nil, '1')", "-1", "\n" + SetLine},
        {"return SetSectionMemoVar('OPTION', 'Kept', 'x\\ny')", "-1", "Kept\n"},
        {"return SetSectionMemoVar('A\\nB', 'Kept', '0')", "-1", "Kept\n"},
        {"return SetSectionMemoVar(nil, 'Kept', '0')", "-1", "Kept\n"},
        {"return SetMemoVar('Kept')", "error: error in function 'SetMemoVar'.", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeLog(), c.log) << c.body;
    }
    EXPECT_EQ(Get("Volume"), "75");
    EXPECT_EQ(Get("DEVMODE"), "0");
    EXPECT_EQ(Get("DEBUGGER"), "1");
    EXPECT_EQ(Get("PATH", "INSTALL"), "E:\\");
    EXPECT_EQ(Get("Dernier", "Profils"), "Ann");
    // The refused writes to this key have left its first value in place.
    EXPECT_EQ(Get("Kept"), "1");
    EXPECT_EQ(Get("LOG"), "1");
    // Get looks up one key in one section, so the raw file is searched too: the text must not have
    // landed anywhere in it.
    EXPECT_EQ(root.Read("Bin/config.ini").find("LOG=0"), std::string::npos);
}

// The four display options as decimal texts, then the display reset for the next frame.
TEST_F(GameMemo, GfxEngineUpdateWritesTheOptionsThenQueuesTheReset)
{
    EXPECT_EQ(RunLua("return GfxEngineUpdate(1, 0, 1, 2, 99)"), "1");
    EXPECT_EQ(Get("bUseHardware"), "1");
    EXPECT_EQ(Get("bUse32BitsSprites"), "0");
    EXPECT_EQ(Get("bUse32BitsScreen"), "1");
    EXPECT_EQ(Get("bScreenResolution"), "2");
    EXPECT_EQ(g_calls, std::vector<std::string>{"PostResetDisplay"});
    ASSERT_EQ(core->GetCommands().size(), 1u);
    EXPECT_EQ(core->GetCommands()[0].type, CCoreCommand::ResetDisplay);
    // Each option is cut to a signed 32-bit integer before it is written: 4294967297 is 2^32 + 1
    // and becomes 1, 1.9 becomes 1, and -1 keeps its sign.
    EXPECT_EQ(RunLua("return GfxEngineUpdate(-1, 4294967297, 0, 1.9, 0)"), "1");
    EXPECT_EQ(Get("bUseHardware"), "-1");
    EXPECT_EQ(Get("bUse32BitsSprites"), "1");
    EXPECT_EQ(Get("bScreenResolution"), "1");
    // The fifth value must still be a number.
    EXPECT_EQ(RunLua("return GfxEngineUpdate(1, 0, 1, 2, nil)"), "error: error in function 'GfxEngineUpdate'.");
    // One reset for each of the two accepted calls; the refused third call has queued none.
    EXPECT_EQ(core->GetCommands().size(), 2u);
}

TEST_F(GameMemo, CommonPathsFollowTheDataFolder)
{
    // The data path already ends in a separator, so the common folder is appended directly. A nil
    // name counts as empty and gives the folder itself.
    const std::string data = core->GetFileManager().GetDataPath();
    EXPECT_EQ(RunLua("return BuildCmnPath('Snd\\\\Pluie.wav')"), data + "CMN\\CMN\\Snd\\Pluie.wav");
    EXPECT_EQ(RunLua("return BuildCmnPath(nil)"), data + "CMN\\CMN\\");
    // Each call builds its own text.
    EXPECT_EQ(RunLua("local a = BuildCmnPath('a') local b = BuildCmnPath('b') return a .. '|' .. b"),
              data + "CMN\\CMN\\a|" + data + "CMN\\CMN\\b");
}

// Names are tested on disk below the data folder only.
TEST_F(GameMemo, FilesExistOnlyBelowTheDataFolder)
{
    // An empty folder for the third case: a folder counts as existing just as a file does.
    std::filesystem::create_directories(root.Path() + "/Datas/CMN/CMN/Empty");

    // Both kinds of slash and any capitals are accepted. A name that climbs out with "..", at its
    // start or further in, gives 0, and so does an absolute path, even to the real config.ini
    // beside the data folder. Nothing is logged in any case.
    const Case cases[] = {
        {"return IsFileExist('CMN\\\\CMN\\\\Scp\\\\Global.scp')", "1", ""},
        {"return IsFileExist('cmn/cmn/scp/GLOBAL.SCP')", "1", ""},
        {"return IsFileExist('CMN\\\\CMN\\\\Empty')", "1", ""},
        {"return IsFileExist('CMN\\\\CMN\\\\Scp\\\\Absent.scp')", "0", ""},
        {"return IsFileExist('..\\\\Bin\\\\config.ini')", "0", ""},
        {"return IsFileExist('CMN\\\\..\\\\..\\\\Bin\\\\config.ini')", "0", ""},
        {"return IsFileExist('C:\\\\Windows')", "0", ""},
        {"return IsFileExist('" + root.Path() + "/Bin/config.ini')", "0", ""},
        {"return IsFileExist(nil)", "0", ""},
        {"return IsFileExist()", "error: error in function 'IsFileExist'.", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeLog(), c.log) << c.body;
    }
}

} // namespace
