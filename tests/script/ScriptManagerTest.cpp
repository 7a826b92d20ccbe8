/*
 * Tests the script host from opening its Lua state to closing it: the order of API entries, the
 * global script in both file modes, script handles, calls by name, and values passed between C++
 * and Lua. Most tests call host.Create, drive the host from C++ or from Lua text, then compare
 * three things: the return value, the log from TakeLog and the values from TakeRecorded. Both Take
 * functions consume what they return, so their place between the steps decides what the next check
 * sees. Several tests also check the height of the Lua stack, since a value left behind would pile
 * up over many calls. A replaced operator new lets one test simulate a failed allocation.
 */
#include "script/ScriptManager.h"

#include "script/Script.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host allocates its scripts with the non-throwing form; this program's non-throwing
// allocations can be refused, the next one at a time.
bool g_refuseNextNothrow = false;

void* AllocateNothrow(std::size_t size) noexcept
{
    // The exchange clears the flag while reading it, so one refusal is spent on one allocation and
    // the next succeeds again.
    if (std::exchange(g_refuseNextNothrow, false))
        return nullptr;
    try {
        // Memory comes from the ordinary operator new, so the ordinary operator delete can free
        // it. The catch is needed because an exception leaving a noexcept function ends the
        // program.
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// A replacement allocation function must stand in the global namespace, hence the break between
// the two unnamed ones. It serves the whole program, so whichever non-throwing allocation comes
// first after the flag is set takes the refusal.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNothrow(size); }

namespace {

// An empty part is found in any text, so tables that use "" for "no log line" need a separate
// check that the log is empty.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

//------------------------------------------------------------------------------------------
// Opening the state

std::vector<std::string> g_opened;

int OpenBinding(lua_State* state)
{
    // strlen is a global of the prelude, not of the standard Lua libraries, so finding a function
    // here shows the prelude is already in place.
    lua_getglobal(state, "strlen");
    const bool prelude = lua_isfunction(state, -1);
    // tolua leaves this mark in the registry when it opens; a binding that registers user types
    // depends on that having happened.
    lua_getfield(state, LUA_REGISTRYINDEX, "tolua_opened");
    const bool tolua = lua_toboolean(state, -1);
    g_opened.push_back(std::string("binding") + (prelude ? " after prelude" : "") + (tolua ? " after tolua" : ""));
    return 0;
}

int OpenRaw(lua_State*)
{
    g_opened.push_back("raw");
    return 0;
}

void CloseBinding(lua_State*) { g_opened.push_back("close binding"); }

void CloseRaw(lua_State*) { g_opened.push_back("close raw"); }

TEST_F(ScriptHost, CreateOpensTheEntriesByStepAndDestroyClosesThemInReverse)
{
    // Listed raw first: the step decides, not the place in the table.
    const ScriptApiEntry entries[] = {{5, OpenRaw, CloseRaw}, {3, OpenBinding, CloseBinding}};
    CScriptManager::SetApi(entries);
    // The list is a global of this program, so entries from an earlier run must go before the
    // order is compared.
    g_opened.clear();
    ASSERT_TRUE(host.Create(nullptr));
    host.Destroy();
    // Opening goes by step, 3 before 5, although the table lists 5 first. Closing again gives the
    // binding before the raw entry, which is the table's listing read backwards.
    EXPECT_EQ(g_opened,
              (std::vector<std::string>{"binding after prelude after tolua", "raw", "close binding", "close raw"}));
}

// A null name means no global script is run, yet the libraries, the prelude, tolua and the
// registered API must still be there.
TEST_F(ScriptHost, CreateWithoutGlobalScriptOpensTheLibrariesScriptsGet)
{
    ASSERT_TRUE(host.Create(nullptr));
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"type(print)", "function"},        {"type(io.open)", "function"},
        {"type(io.popen)", "nil"},          {"type(string.gsub)", "function"},
        {"type(math.floor)", "function"},   {"type(debug.getinfo)", "function"},
        {"type(table.insert)", "function"}, {"type(os)", "nil"},
        {"type(strlen)", "function"},       {"type(Record)", "function"},
        {"type(tolua)", "table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression;
    // Neither opening the state nor the evaluations above may leave a value on the stack.
    EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(ScriptHost, GlobalScriptRunsAsALooseFileInDeveloperMode)
{
    // The mixed separators are intended: the log prints the data path with "/" and the engine's
    // own part with "\", and the expected lines are compared as text.
    const std::string builtPath = root.Path() + "/Datas\\CMN\\CMN\\Scp\\Global.scp";
    // A real precompiled chunk, which the runtime itself would run.
    ASSERT_TRUE(host.Create(nullptr));
    // string.dump yields a chunk that is valid for this very runtime, so its refusal further down
    // cannot be put down to a damaged or foreign chunk.
    ASSERT_EQ(host.ExecuteString("Dumped = string.dump(function() Value = 42 end)"), 0);
    int type = 0;
    float unused = 0.0f;
    std::string precompiled;
    ASSERT_TRUE(host.GetValueWithName("Dumped", type, unused, precompiled));
    // Lua marks a precompiled chunk by the escape character as first byte.
    ASSERT_EQ(precompiled.front(), '\x1b');
    struct Case {
        const char* name;
        std::string content; // none written when empty and missing is set
        bool missing;
        bool created;
        std::vector<std::string> logged;
    };
    // An empty file is a valid script, while a missing one is an error. The third row differs from
    // the written file in letter case and must still be found. The last row climbs three folders
    // from Datas/CMN/CMN to the root, where a working Global.scp lies, and must still fail to
    // open.
    const Case cases[] = {
        {"Scp\\Global.scp", "Value = 42", false, true, {}},
        {"Scp\\Global.scp", "", false, true, {}},
        {"scp\\global.SCP", "Value = 42", false, true, {}},
        {"Scp\\Global.scp", "Value = ", false, false, {"\n/** LUA ERROR\n", "Global.scp:1:", "Création de table"}},
        {"Scp\\Global.scp", "error('boom')", false, false, {"Global.scp:1: boom", builtPath}},
        {"Scp\\Global.scp", precompiled, false, false, {"precompiled chunks are not loaded", "Création"}},
        {"Scp\\Global.scp", "", true, false, {"cannot open " + builtPath, "Création de table"}},
        {"..\\..\\..\\Global.scp", "", true, false, {"cannot open", "Création de table"}},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case; otherwise the missing-file rows would find the
        // script of the row before.
        std::filesystem::remove_all(root.Path() + "/Datas");
        root.Write("Global.scp", "Value = 42"); // where a climbing name would land
        if (!c.missing)
            WriteScript("Scp\\Global.scp", c.content);
        // Create is called here on a host that may already be open. The second row proves that
        // this starts afresh: its empty script must not see the 42 left by the first.
        EXPECT_EQ(host.Create(c.name), c.created) << c.name << " " << c.content;
        const std::string log = TakeLog();
        for (const std::string& line : c.logged)
            EXPECT_TRUE(Contains(log, line)) << c.content << " logged " << log;
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        }
        // Starts at 0, so a global that is absent and a read that writes nothing both give the 0
        // expected of a failed or empty script.
        float value = 0.0f;
        ScriptGetGlobalNumber("Value", value);
        EXPECT_EQ(value, c.created && !c.content.empty() ? 42.0f : 0.0f) << c.content;
    }
}

TEST_F(ScriptHost, GlobalScriptRunsThroughTheFileManagerAsOneUnnamedChunk)
{
    // With developer mode off, scripts are reached through the manifest instead of as loose files,
    // so the manifest written below has to name them.
    core.developerMode = false;
    CFileManager& files = core.files;
    files.Reset();
    files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
    // Two scripts are listed; Absent.scp is neither listed nor written, which the last check
    // relies on.
    root.Write("Datas/CMN/CMN/INS/Install.ins",
               "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Bad.scp\",255,0)\n");
    ASSERT_TRUE(files.LoadManifest("INS\\Install.ins"));
    WriteScript("Scp\\Global.scp", "Value = 7");
    WriteScript("Scp\\Bad.scp", "error('bad')");

    ASSERT_TRUE(host.Create("Scp\\Global.scp"));
    EXPECT_EQ(Evaluate("Value"), "7");
    EXPECT_FALSE(host.Create("Scp\\Bad.scp"));
    // The chunk has no file name here, so Lua's message says [string "?"] and the script's name
    // follows on a line of its own. In developer mode the message itself carries Global.scp.
    EXPECT_EQ(TakeLog(), "\n/** LUA ERROR\n[string \"?\"]:1: bad\nScp\\Bad.scp\n"
                         "\nErreur ( CScriptManager \\ Create ) : Création de table de script impossible !\n");
    // A file the file manager cannot open fails without a line.
    EXPECT_FALSE(host.Create("Scp\\Absent.scp"));
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ScriptHost, ReInitRunsTheStoredGlobalScriptAgain)
{
    WriteScript("Scp\\Global.scp", "Runs = (Runs or 0) + 1");
    ASSERT_TRUE(host.Create("Scp\\Global.scp"));
    ASSERT_TRUE(host.ReInit());
    // Create ran the script once and ReInit once more in the same state: Runs goes from nil to 1
    // to 2. A rebuilt state would give 1.
    EXPECT_EQ(Evaluate("Runs"), "2");
    // The changed text shows that ReInit reads the file again. It fails to compile, so no part of
    // it runs and Runs is still 2 at the end.
    WriteScript("Scp\\Global.scp", "Runs = ");
    EXPECT_FALSE(host.ReInit());
    const std::string log = TakeLog();
    EXPECT_TRUE(Contains(log, "CScriptManager::ReInit() : erreur lors de l'exécution de " + root.Path() +
                                  "/Datas\\CMN\\CMN\\Scp\\Global.scp"))
        << log;
    EXPECT_EQ(Evaluate("Runs"), "2");
}

TEST_F(ScriptHost, DestroyThenCreateStartsCleanWhileHandlesCountOn)
{
    WriteScript("Scp\\Global.scp", "Loaded = 1");
    ASSERT_TRUE(host.Create("Scp\\Global.scp"));
    host.SetRootPath("Root");
    // A null path is refused with a line and must leave the stored "Root" as it was.
    host.SetRootPath(nullptr);
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ SetRootPath ) : Argument invalide !\n");
    EXPECT_EQ(host.GetRootPath(), "Root");
    const std::uint32_t first = Load("Scp\\Room.scp", "ROOM = {}");
    // Left in the queue on purpose: the flush after the second Create must not deliver it to the
    // new state.
    host.PostActionNotify(first, "item", "Clic", 0, 0);
    host.Destroy();
    EXPECT_EQ(host.GetLuaState(), nullptr);
    // The shared pointer has to be cleared together with the host's own, or the global helpers
    // would work on a closed state.
    EXPECT_EQ(GetSharedLuaState(), nullptr);
    EXPECT_EQ(host.GetRootPath(), "");

    WriteScript("Scp\\Global.scp", "Again = 1");
    ASSERT_TRUE(host.Create("Scp\\Global.scp"));
    EXPECT_EQ(GetSharedLuaState(), host.GetLuaState());
    // Loaded was set by the first global script and ROOM by a room script; both belonged to the
    // closed state.
    EXPECT_EQ(Evaluate("Loaded"), "nil");
    EXPECT_EQ(Evaluate("ROOM"), "nil");
    EXPECT_EQ(host.FindScript(first), nullptr);
    host.FlushNotifications();
    EXPECT_TRUE(core.actions.empty());
    // The handle counter outlives Destroy, so an old handle kept by some caller is not given at
    // once to a different script. No handle was drawn since first, hence exactly one more.
    EXPECT_EQ(CScriptManager::NewHandle(), first + 1);
    // The global script path survived: ReInit runs the second one.
    EXPECT_TRUE(host.ReInit());
}

TEST(ScriptHandles, CountFromWhereTheyStoodAndStepOverTheNoScriptValue)
{
    const std::uint32_t drawn = CScriptManager::NewHandle();
    EXPECT_EQ(CScriptManager::NewHandle(), drawn + 1);
    // HandleAfter gives the successor without touching the counter, so the wrap can be checked
    // without drawing four billion handles.
    EXPECT_EQ(CScriptManager::HandleAfter(7), 8u);
    EXPECT_EQ(CScriptManager::HandleAfter(0xFFFFFFFDu), 0xFFFFFFFEu);
    // The plain successor would be 0xFFFFFFFF, the value that stands for no script, so it is
    // stepped over and counting goes on at 0. That makes 0 an ordinary handle.
    EXPECT_EQ(CScriptManager::HandleAfter(0xFFFFFFFEu), 0u);
}

TEST_F(ScriptHost, CreateScriptRefusesWithTheEngineLines)
{
    WriteScript("Scp\\Room.scp", "ROOM = { Update = function() return 1 end }");
    // The file exists and the handle is free, so the closed Lua state is the one reason left for
    // the refusal.
    EXPECT_FALSE(host.CreateScript(nullptr, 1, "Scp\\Room.scp"));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !\n");

    ASSERT_TRUE(host.Create(nullptr));
    const std::uint32_t handle = Load("Scp\\Room.scp", "ROOM = { Update = function() return 1 end }");
    struct Case {
        std::uint32_t handle;
        const char* file;
        const char* line;
    };
    // Adding 1000 gives a handle not in use. Other.scp does not exist either, yet the line for
    // that row speaks of the handle in use.
    const Case cases[] = {
        {handle + 1000, nullptr, "Erreur ( CScriptManager \\ CreateScript ) : Argument invalide !\n"},
        {handle, "Scp\\Other.scp", "Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !\n"},
        {handle + 1000, "Scp\\Missing.scp",
         "Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du "
         "script 'Scp\\Missing.scp' !\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host.CreateScript(nullptr, c.handle, c.file));
        EXPECT_TRUE(Contains(TakeLog(), c.line)) << c.line;
    }
    // The refused second creation must not have harmed the script that already holds the handle.
    EXPECT_TRUE(host.ScriptUpdate(handle, 0));
    // A failed load may not leave an entry behind, or a later creation under the same handle would
    // be refused as a duplicate.
    EXPECT_EQ(host.FindScript(handle + 1000), nullptr);

    // A script that cannot be allocated: the line, false, and the handle stays free.
    g_refuseNextNothrow = true;
    EXPECT_FALSE(host.CreateScript(nullptr, handle + 1000, "Scp\\Room.scp"));
    // Resets the flag in case the call made no non-throwing allocation; otherwise the refusal
    // would hit the creation expected to succeed below.
    g_refuseNextNothrow = false;
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ CreateScript ) : Erreur d'allocation mémoire !\n");
    EXPECT_TRUE(host.CreateScript(nullptr, handle + 1000, "Scp\\Room.scp"));
}

TEST_F(ScriptHost, ForwardsToAnUnknownHandleWriteTheirLine)
{
    ASSERT_TRUE(host.Create(nullptr));
    // Each case its own handle: a handle without script is told once.
    std::uint32_t unknown = 123456;
    struct Case {
        const char* operation;
        std::function<bool()> call; // false for every operation that answers
    };
    // The lambdas hold unknown by reference and so use its value at the time of the call.
    // Operations without a result return false by hand, which lets one check serve the whole
    // table. Notify by handle reports under the name ZoneClicNotifyScript, so that name stands
    // twice.
    const Case cases[] = {
        {"DestroyScript", [&] { return host.DestroyScript(unknown); }},
        {"InitializeScript", [&] { return host.InitializeScript(unknown); }},
        {"UnInitializeScript", [&] { return host.UnInitializeScript(unknown); }},
        {"ScriptUpdate", [&] { return host.ScriptUpdate(unknown, 0); }},
        {"ZoneClicNotifyScript", [&] { return host.ZoneClicNotifyScript(unknown, "zone", true, true); }},
        {"ZoneClicNotifyScript", [&] { return host.Notify(unknown, "PostUpdate", "s", "item"); }},
        {"SoundNotifyScript",
         [&] {
             host.SoundNotifyScript(unknown, "snd", true, false, 3);
             return false;
         }},
        {"SpriteAnimNotifyScript",
         [&] {
             host.SpriteAnimNotifyScript(unknown, "a", "b", 1, 0, 1);
             return false;
         }},
        {"SpriteNotifyScript",
         [&] {
             host.SpriteNotifyScript(unknown, "spr", true, false);
             return false;
         }},
        {"ActionNotifyScript", [&] { return host.ActionNotifyScript(unknown, "n", "a", nullptr, 0); }},
        {"WidgetNotifyScript",
         [&] {
             host.WidgetNotifyScript(unknown, "a", "Clic", "i", "1");
             return false;
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call()) << c.operation;
        EXPECT_EQ(TakeLog(), std::string("Erreur ( CScriptManager \\ ") + c.operation + " ) : Script introuvable !\n");
        // The first case uses 123456, the second 123457 and so on. With a single handle the second
        // case would already find it reported and get an empty log.
        ++unknown;
    }
}

TEST_F(ScriptHost, AHandleWithoutScriptIsToldOnceUntilItIsMadeOrDestroyed)
{
    ASSERT_TRUE(host.Create(nullptr));
    WriteScript("Scp\\Broken.scp", "BROKEN = {\n");
    WriteScript("Scp\\Room.scp", "ROOM = {}\nfunction ROOM.Update(time) return 1 end\n");
    // The handle is drawn by hand because Load expects the script to load, and this one must not.
    const std::uint32_t handle = CScriptManager::NewHandle();
    // The owner of a script that did not load calls it every frame.
    EXPECT_FALSE(host.CreateScript(nullptr, handle, "Scp\\Broken.scp"));
    // Drops the lines about the failed load, so that the comparison below sees only what the
    // frames write.
    TakeLog();
    for (std::uint32_t frame = 0; frame < 50; ++frame) {
        EXPECT_FALSE(host.ScriptUpdate(handle, frame));
        host.WidgetNotifyScript(handle, "a", "Clic", "i", "1");
    }
    // 100 calls give one line, from the first ScriptUpdate. The mark is kept per handle and not
    // per operation, so WidgetNotifyScript adds none of its own.
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ ScriptUpdate ) : Script introuvable !\n");

    // Made, then destroyed: the handle is told again.
    ASSERT_TRUE(host.CreateScript(nullptr, handle, "Scp\\Room.scp"));
    EXPECT_TRUE(host.ScriptUpdate(handle, 1));
    ASSERT_TRUE(host.DestroyScript(handle));
    // The first call after the destruction writes the line again; the second is there to show that
    // it is once more written a single time.
    EXPECT_FALSE(host.ScriptUpdate(handle, 2));
    EXPECT_FALSE(host.ScriptUpdate(handle, 3));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ ScriptUpdate ) : Script introuvable !\n");
}

TEST_F(ScriptHost, AScriptDestroyedDuringItsOwnCallGoesWhenTheCallReturns)
{
    ASSERT_TRUE(host.Create(nullptr));
    const std::uint32_t handle = CScriptManager::NewHandle();
    // The script must name its own handle, so the number is drawn before the text is written and
    // goes into it as digits.
    const std::string h = std::to_string(handle);
    WriteScript("Scp\\Self.scp", "SELF = { ActionNotify = 1 }\n"
                                 "function SELF.Update(time)\n"
                                 "  Record(Destroy(" +
                                     h +
                                     "))\n"
                                     "  Record(Destroy(" +
                                     h +
                                     "))\n"
                                     "  Record(Action(" +
                                     h +
                                     ", 'n', 'a'))\n"
                                     "  Record(time)\n"
                                     "  return 1\n"
                                     "end\n");
    ASSERT_TRUE(host.CreateScript(nullptr, handle, "Scp\\Self.scp"));
    // The result is still that of Update, which returns 1, although the script was destroyed on
    // the way.
    EXPECT_TRUE(host.ScriptUpdate(handle, 5));
    // Unloaded at once: the second destruction and the forward find no script; the call
    // itself ran to its end on a script still alive.
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"true", "false", "false", "5"}));
    // The forward made during the call gets a different line from the "Script introuvable" that an
    // unknown handle gets from ActionNotifyScript.
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !\n"
                         "Erreur ( CScriptManager \\ ActionNotifyScript ) : Pointeur de script invalide !\n");
    EXPECT_EQ(host.FindScript(handle), nullptr);
    EXPECT_FALSE(host.ScriptUpdate(handle, 6));
    // Drops the line of the failed update, which is not under test here.
    TakeLog();
    // The handle is free again once the call has returned.
    EXPECT_TRUE(host.CreateScript(nullptr, handle, "Scp\\Self.scp"));
}

//------------------------------------------------------------------------------------------
// Calls by name

TEST_F(ScriptHost, NotifyIsTrueOnlyForANumberOtherThanZero)
{
    ASSERT_TRUE(host.Create(nullptr));
    const std::uint32_t handle = Load("Scp\\Item.scp", "ITEM = {}");
    struct Case {
        const char* body;
        bool result;
        const char* logged; // "" for none
    };
    // A numeric string counts by its value: '2' gives true, '0' false, and 'yes' is no number and
    // gives false. A returned true also counts as true. A Lua error gives false and is the one row
    // that logs.
    const Case cases[] = {
        {"return 1", true, ""},    {"return '2'", true, ""},    {"return -0.5", true, ""},
        {"return true", true, ""}, {"return 0", false, ""},     {"return '0'", false, ""},
        {"return", false, ""},     {"return nil", false, ""},   {"return false", false, ""},
        {"return {}", false, ""},  {"return 'yes'", false, ""}, {"error('bad')", false, "bad"},
    };
    for (const Case& c : cases) {
        const std::string function = std::string("function(...) ") + c.body + " end";
        // The same body is installed as a member of ITEM and as a global function, so that both
        // forms of Notify, by handle and by global name, are held to the same results.
        ASSERT_EQ(host.ExecuteString(("ITEM.PostUpdate = " + function + "; DefaultPostUpdate = " + function).c_str()),
                  0);
        EXPECT_EQ(host.Notify(handle, "PostUpdate", "s", "item"), c.result) << c.body;
        // The result or the error message must have been taken off the stack, also on the failing
        // row.
        EXPECT_EQ(lua_gettop(State()), 0);
        EXPECT_EQ(host.Notify("DefaultPostUpdate", "s", "item"), c.result) << c.body;
        EXPECT_EQ(lua_gettop(State()), 0);
        const std::string log = TakeLog();
        // Both directions are checked: a row with an expected text must log, and a row without one
        // must stay silent.
        EXPECT_EQ(log.empty(), *c.logged == '\0') << log;
        EXPECT_TRUE(Contains(log, c.logged));
    }
}

TEST_F(ScriptHost, NotifyPushesOneValuePerFormatCharacter)
{
    ASSERT_TRUE(host.Create(nullptr));
    // ITEM.Args records its arguments and returns nothing; the global Args does the same and
    // returns their number. The result of Notify therefore differs although both calls run.
    const std::uint32_t handle = Load("Scp\\Item.scp", "ITEM = {}\n"
                                                       "function ITEM.Args(...) for i = 1, select('#', ...) do "
                                                       "Record((select(i, ...))) end end\n"
                                                       "function Args(...) ITEM.Args(...) return select('#', ...) end");
    // False because ITEM.Args returns nothing, not because the call failed; the records below
    // prove it ran. The arguments must match the format in order and type, since a variadic call
    // does not convert them.
    EXPECT_FALSE(host.Notify(handle, "Args", "dfis", 1.5, 2.5f, -3, "text"));
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"1.5", "2.5", "-3", "text"}));
    // A null text is passed as nil and keeps its place: Args counts 2 arguments, so the result is
    // true.
    EXPECT_TRUE(host.Notify("Args", "ss", nullptr, "b"));
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"nil", "b"}));
    // The function runs without arguments and returns 0, which reads as false.
    EXPECT_FALSE(host.Notify("Args", ""));
    EXPECT_TRUE(TakeRecorded().empty());
    // A missing function, a table that lacks it, an unknown format: false without a call.
    EXPECT_FALSE(host.Notify(handle, "Missing", ""));
    EXPECT_FALSE(host.Notify("Missing", ""));
    EXPECT_FALSE(host.Notify("Args", "x", 1));
    EXPECT_TRUE(TakeRecorded().empty());
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(lua_gettop(State()), 0);
    // A script whose global is no longer a table takes the exception road.
    ASSERT_EQ(host.ExecuteString("ITEM = 3"), 0);
    // ITEM is now a number and has no member to look up. The call must still come back with false,
    // and its line names the script's global.
    EXPECT_FALSE(host.Notify(handle, "Args", ""));
    EXPECT_EQ(TakeLog(), "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script ITEM a "
                         "rencontré une erreur !\n");
}

TEST_F(ScriptHost, ValuesByNameKeepTheirTypeCodes)
{
    ASSERT_TRUE(host.Create(nullptr));
    const float number = 2.5f;
    const char* text = "mot";
    const char* noText = nullptr;
    // The value goes in by address: a float for TypeNumber, and for TypeText the address of a char
    // pointer, not the text itself.
    EXPECT_TRUE(host.SetValueWithName("N", CScriptManager::TypeNumber, &number));
    EXPECT_TRUE(host.SetValueWithName("T", CScriptManager::TypeText, &text));
    // The pointer passed is valid but points to a null text, which stores nil; a null value
    // pointer for a number is refused further down.
    EXPECT_TRUE(host.SetValueWithName("Gone", CScriptManager::TypeText, &noText));
    ASSERT_EQ(host.ExecuteString("Table = {} Yes = true No = false Numeric = '12' Gone2 = 1"), 0);
    EXPECT_TRUE(host.SetValueWithName("Gone2", CScriptManager::TypeNil, nullptr));
    EXPECT_EQ(TakeLog(), "");

    struct Case {
        const char* name;
        int type;
        float number;
        std::string text;
        const char* logged;
    };
    // The -7 and -1 are the values set before each read, so they show what was not written. True
    // reads as number 1, false as the nil code with the number untouched, '12' stays a text, and a
    // table leaves even the type alone.
    const Case cases[] = {
        {"N", 1, 2.5f, "", ""},
        {"T", 2, -1.0f, "mot", ""},
        {"Gone", 0, -1.0f, "", ""},
        {"Gone2", 0, -1.0f, "", ""},
        {"Yes", 1, 1.0f, "", ""},
        {"No", 0, -1.0f, "", ""},
        {"Numeric", 2, -1.0f, "12", ""},
        {"Table", -7, -1.0f, "",
         "Erreur ( CScriptManager \\ GetValueWithName ) : Type non supporté par cette "
         "fonction !\n"},
    };
    for (const Case& c : cases) {
        int type = -7;
        float read = -1.0f;
        std::string readText;
        // True also for the table: an unsupported type is told in the log and not by the result.
        EXPECT_TRUE(host.GetValueWithName(c.name, type, read, readText));
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(read, c.number) << c.name;
        EXPECT_EQ(readText, c.text) << c.name;
        EXPECT_EQ(TakeLog(), c.logged) << c.name;
        EXPECT_EQ(lua_gettop(State()), 0);
    }
    // The text is a copy: it outlives the global's value.
    int type = 0;
    float read = 0.0f;
    std::string copy;
    host.GetValueWithName("T", type, read, copy);
    // Removes the last reference to the Lua string and collects it, so a text still held by the
    // runtime would no longer be there to compare.
    ASSERT_EQ(host.ExecuteString("T = nil collectgarbage()"), 0);
    EXPECT_EQ(copy, "mot");

    EXPECT_FALSE(host.SetValueWithName(nullptr, CScriptManager::TypeNil, nullptr));
    EXPECT_FALSE(host.SetValueWithName("N", CScriptManager::TypeNumber, nullptr));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ SetValueWithName ) : Argument invalide !\n"
                         "Erreur ( CScriptManager \\ SetValueWithName ) : Argument invalide !\n");
    // An unknown type code gives a line but still true, unlike the null arguments above, which
    // give false.
    EXPECT_TRUE(host.SetValueWithName("N", 5, &number));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ SetValueWithName ) : Type 5 non supporté par cette fonction !\n");
    EXPECT_FALSE(host.GetValueWithName(nullptr, type, read, copy));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ GetValueWithName ) : Argument 1 invalide !\n");
}

TEST_F(ScriptHost, ExecuteStringAnswersTheRuntimeStatus)
{
    ASSERT_TRUE(host.Create(nullptr));
    struct Case {
        const char* text;
        int status;
        const char* logged;
    };
    // The runtime names a chunk after its own text, which is why the messages quote the string.
    // The last row begins with the mark of a precompiled chunk and is refused with the status of a
    // syntax error.
    const Case cases[] = {
        {"Done = 1", 0, ""},
        {"Done = ", LUA_ERRSYNTAX, "[string \"Done = \"]:1:"},
        {"error('stop')", LUA_ERRRUN, "[string \"error('stop')\"]:1: stop"},
        {"\x1bLuaQ", LUA_ERRSYNTAX, "precompiled chunks are not loaded"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host.ExecuteString(c.text), c.status) << c.text;
        const std::string log = TakeLog();
        EXPECT_TRUE(Contains(log, c.logged)) << log;
        EXPECT_EQ(log.empty(), *c.logged == '\0') << log;
        EXPECT_EQ(lua_gettop(State()), 0);
    }
    // The next call works.
    EXPECT_EQ(Evaluate("Done"), "1");
}

TEST_F(ScriptHost, SaveArraysHandTheFileToTheGlobalScriptAndFailWithIt)
{
    ASSERT_TRUE(host.Create(nullptr));
    // A temporary file without a name, which the C library removes once it is closed.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // No functions yet: false without a line.
    EXPECT_FALSE(host.SaveGlobalArray(file, "Array"));
    EXPECT_FALSE(host.LoadGlobalArray(file));
    EXPECT_EQ(TakeLog(), "");

    // The file arrives in Lua as userdata. Both functions return nothing, and the calls below
    // still give true: what counts is that they exist and end without an error.
    ASSERT_EQ(host.ExecuteString("function SaveGlobalArray(f, name) Record(type(f)) Record(name) end\n"
                                 "function LoadGlobalArray(f) Record(type(f)) end"),
              0);
    EXPECT_TRUE(host.SaveGlobalArray(file, "Array"));
    EXPECT_TRUE(host.LoadGlobalArray(file));
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"userdata", "Array", "userdata"}));

    ASSERT_EQ(host.ExecuteString("function SaveGlobalArray() error('disk') end\n"
                                 "function LoadGlobalArray() error('disk') end"),
              0);
    EXPECT_FALSE(host.SaveGlobalArray(file, "Array"));
    EXPECT_FALSE(host.LoadGlobalArray(file));
    const std::string log = TakeLog();
    // Lua's own message comes first and ends in "disk"; the host's line with the name of the
    // function follows directly.
    EXPECT_TRUE(Contains(log, "disk\nErreur lors de l'execution de SaveGlobalArray\n")) << log;
    EXPECT_TRUE(Contains(log, "disk\nErreur lors de l'execution de LoadGlobalArray\n")) << log;
    EXPECT_EQ(lua_gettop(State()), 0);
    std::fclose(file);
}

TEST_F(ScriptHost, GlobalHelpersConvertAndLeaveTheStackAsFound)
{
    ASSERT_TRUE(host.Create(nullptr));
    ASSERT_EQ(host.ExecuteString("One = 1 Two = 2 Yes = true No = false Text = 'mot' Numeric = '3.5' "
                                 "Puzzle = { Step = 4, Name = 'x', Numeric = '6' } NotTable = 5"),
              0);
    lua_State* state = State();
    // A marker below the helpers' work: the height must stay 1, so a helper that pops one value
    // too many shows as clearly as one that leaves a value behind.
    lua_pushstring(state, "kept below");
    struct Case {
        const char* name;
        bool asBool;
        float asNumber;
        std::string asText;
    };
    // As a truth value only true and the number 1 count here; 2 gives false. '3.5' converts to a
    // number, while a boolean has no text and gives an empty one.
    const Case cases[] = {
        {"One", true, 1.0f, "1"},        {"Two", false, 2.0f, "2"},    {"Yes", true, 1.0f, ""},
        {"No", false, 0.0f, ""},         {"Missing", false, 0.0f, ""}, {"Text", false, 0.0f, "mot"},
        {"Numeric", false, 3.5f, "3.5"}, {"Puzzle", false, 0.0f, ""},
    };
    for (const Case& c : cases) {
        // Each target starts with a value the helper must overwrite, so a helper that writes
        // nothing cannot pass by chance.
        bool flag = !c.asBool;
        float number = -1.0f;
        std::string text = "untouched";
        EXPECT_TRUE(ScriptGetGlobalBool(c.name, flag));
        EXPECT_TRUE(ScriptGetGlobalNumber(c.name, number));
        EXPECT_TRUE(ScriptGetGlobalString(c.name, text));
        EXPECT_EQ(flag, c.asBool) << c.name;
        EXPECT_EQ(number, c.asNumber) << c.name;
        EXPECT_EQ(text, c.asText) << c.name;
        EXPECT_EQ(lua_gettop(state), 1) << c.name;
    }
    struct TableCase {
        const char* table;
        const char* key;
        float expected;
    };
    // Numeric shows that '6' is converted. In the rows that expect -1 there is no number to read,
    // and the target must keep its old value, unlike with the plain global helpers above, which
    // write 0.
    const TableCase tableCases[] = {
        {"Puzzle", "Step", 4.0f},  {"Puzzle", "Numeric", 6.0f}, {"Puzzle", "Name", -1.0f},
        {"Puzzle", "None", -1.0f}, {"NotTable", "Step", -1.0f}, {"Missing", "Step", -1.0f},
    };
    for (const TableCase& c : tableCases) {
        float number = -1.0f;
        // True in each row, also when the table is missing or is no table, so a caller learns of a
        // missing number only from the unchanged target.
        EXPECT_TRUE(ScriptGetTableNumber(c.table, c.key, number));
        EXPECT_EQ(number, c.expected) << c.table << "." << c.key;
        EXPECT_EQ(lua_gettop(state), 1);
    }
    EXPECT_TRUE(ScriptSetGlobalBool("B1", true));
    EXPECT_TRUE(ScriptSetGlobalBool("B0", false));
    EXPECT_TRUE(ScriptSetGlobalNumber("F", 0.25f));
    EXPECT_TRUE(ScriptSetGlobalString("S", "texte"));
    // A null text removes the global: Text held 'mot' and reads as nil below.
    EXPECT_TRUE(ScriptSetGlobalString("Text", nullptr));
    EXPECT_EQ(lua_gettop(state), 1);
    lua_settop(state, 0);
    // The flag is stored as the number 1 or 0, not as a Lua boolean, which Record would have
    // written as "true". In Lua 0 counts as true, so a script has to compare the value.
    EXPECT_EQ(Evaluate("B1"), "1");
    EXPECT_EQ(Evaluate("B0"), "0");
    EXPECT_EQ(Evaluate("F"), "0.25");
    EXPECT_EQ(Evaluate("S"), "texte");
    EXPECT_EQ(Evaluate("type(Text)"), "nil");
    // A number read as text stays a number.
    EXPECT_EQ(Evaluate("type(One)"), "number");
}

} // namespace
