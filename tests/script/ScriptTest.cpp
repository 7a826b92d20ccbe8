/*
 * Drives Lua scripts through the host's C++ callbacks and checks what reaches Lua, what comes back
 * and what is logged. Most tests here share a fixture that loads a recording script as the table
 * ROOM, change its functions with ExecuteString, call the host by handle, then take the records
 * and the log. Three ways of getting no answer are kept apart: a function that raises, one that is
 * missing, and a global that is no longer a table. Their results differ between callbacks, so a
 * change to one path has to be checked against the other two.
 */
#include "script/Script.h"

#include "script/ScriptHost.h"

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

// An empty part is found in every text, so a row that expects an empty string passes this check
// whatever was logged.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The base name starts after the last backslash, and the cut counts characters instead of looking
// for a dot. Menu.scp loses its last four and gives MENU, while abcd loses everything and gives an
// empty name. A base name shorter than four characters is kept whole, so abc gives ABC.
TEST(ScriptTableName, IsTheUpperCasedBaseNameLessItsLastFourCharacters)
{
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"scp\\CarnetInterface.scp", "CARNETINTERFACE"},
        {"Scp\\Sub\\room1.scp", "ROOM1"},
        {"Menu.scp", "MENU"},
        {"scp\\abcd", ""},
        {"scp\\abc", "ABC"},
        {"ab", "AB"},
        {"scp/Slash.scp", "SCP/SLASH"},  // only a backslash separates
        {"scp\\Caf\xe9.scp", "CAF\xc9"}, // the fixed folding table of the engine's code page
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScript::TableName(c.file), c.name) << c.file;
}

// A scene-like script with every callback, each recording its arguments.
const char* const Room = R"lua(
ROOM = {}
local function record(...) for i = 1, select('#', ...) do Record((select(i, ...))) end end
function ROOM.Initialize() Record(tolua.type(ROOM.this)) end
function ROOM.UnInitialize() Record('down') end
function ROOM.Update(time) record(time) return Answer end
function ROOM.ZoneClicNotify(...) record(...) return Answer end
function ROOM.SoundNotify(...) record(...) return Answer end
function ROOM.SpriteAnimNotify(...) record(...) end
function ROOM.SpriteNotify(...) record(...) end
function ROOM.ActionNotify(name, action, value, number) record(name, action, type(value), number) return Answer end
function ROOM.WidgetNotify(...) record(...) end
)lua";

// Loads the Room script anew for each test, so one test may replace ROOM's functions, or the table
// itself, without disturbing the next. The handle is what the host's callbacks take; the pointer
// is for calling CScript directly.
class Callbacks : public ScriptHost {
protected:
    Callbacks()
    {
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failed Create is recorded here and the constructor goes on.
        EXPECT_TRUE(host.Create(nullptr));
        // The file name decides which global the source must define: Room.scp gives the table name
        // ROOM, so the two have to change together.
        handle = Load("Scp\\Room.scp", Room);
        script = host.FindScript(handle);
    }

    std::uint32_t handle = 0;
    CScript* script = nullptr;
};

// The answer is read by two different rules. Update gives true for 1, '1' and true, and false for
// 0, nil and false. ActionNotify starts from true: nil, false, true and 'yes' all leave it true,
// and only the zero answers, 0 and '0', make it false. A script therefore turns an action down
// with a zero, not with Lua's false.
TEST_F(Callbacks, PushTheirArgumentsAndReadTheirResults)
{
    ASSERT_NE(script, nullptr);
    using Strings = std::vector<std::string>;
    struct Case {
        const char* answer; // the Lua value the functions return
        const char* name;
        std::function<bool()> call;
        bool result;
        Strings pushed;
    };
    // Its address serves as the pointer argument of ActionNotify. Room records the type of that
    // argument, since an address would differ between runs; a null pointer arrives as userdata
    // too, not as nil. The lambdas refer to this variable, so it must outlive the table below.
    int marker = 0;
    // C++ booleans are recorded as 1 and 0. The values 4000000000 and 4294967295 lie above
    // 2147483647, the signed 32-bit maximum, so they would come out negative if the number passed
    // through a signed integer. A null zone name is recorded as nil, but a null third argument of
    // WidgetNotify as an empty string.
    const Case cases[] = {
        {"1", "Update", [&] { return host.ScriptUpdate(handle, 4000000000u); }, true, {"4000000000"}},
        {"0", "Update", [&] { return host.ScriptUpdate(handle, 1); }, false, {"1"}},
        {"nil", "Update", [&] { return host.ScriptUpdate(handle, 1); }, false, {"1"}},
        {"true", "Update", [&] { return host.ScriptUpdate(handle, 1); }, true, {"1"}},
        {"false", "Update", [&] { return host.ScriptUpdate(handle, 1); }, false, {"1"}},
        {"'1'", "Update", [&] { return host.ScriptUpdate(handle, 1); }, true, {"1"}},
        {"1",
         "ZoneClicNotify",
         [&] { return host.ZoneClicNotifyScript(handle, "Door", true, false); },
         true,
         {"Door", "1", "0"}},
        {"nil",
         "ZoneClicNotify",
         [&] { return host.ZoneClicNotifyScript(handle, nullptr, false, true); },
         false,
         {"nil", "0", "1"}},
        {"true",
         "ZoneClicNotify",
         [&] { return host.ZoneClicNotifyScript(handle, "z", true, true); },
         true,
         {"z", "1", "1"}},
        {"nil",
         "SoundNotify",
         [&] {
             // The lambda returns true by itself to fit the shared signature, so this row tests
             // the recorded arguments, the stack and the log, not an answer.
             host.SoundNotifyScript(handle, "Music", true, true, 255);
             return true;
         },
         true,
         {"Music", "1", "1", "255"}},
        {"nil",
         "SpriteAnimNotify",
         [&] {
             host.SpriteAnimNotifyScript(handle, "Guard", "Walk", 1, 0, 1);
             return true;
         },
         true,
         {"Guard", "Walk", "1", "0", "1"}},
        {"nil",
         "SpriteNotify",
         [&] {
             host.SpriteNotifyScript(handle, "Cat", false, true);
             return true;
         },
         true,
         {"Cat", "0", "1"}},
        {"nil",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "Button", "Clic", &marker, 4294967295u); },
         true,
         {"Button", "Clic", "userdata", "4294967295"}},
        {"0",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 2); },
         false,
         {"b", "Clic", "userdata", "2"}},
        {"'0'",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 2); },
         false,
         {"b", "Clic", "userdata", "2"}},
        {"false",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 2); },
         true,
         {"b", "Clic", "userdata", "2"}},
        {"true",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 2); },
         true,
         {"b", "Clic", "userdata", "2"}},
        {"'yes'",
         "ActionNotify",
         [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 2); },
         true,
         {"b", "Clic", "userdata", "2"}},
        {"nil",
         "WidgetNotify",
         [&] {
             host.WidgetNotifyScript(handle, "Area", "Drop", nullptr, "Target");
             return true;
         },
         true,
         {"Area", "Drop", "", "Target"}},
        {"nil",
         "WidgetNotify",
         [&] {
             host.WidgetNotifyScript(handle, "Area", "Enter", "Item", "0");
             return true;
         },
         true,
         {"Area", "Enter", "Item", "0"}},
    };
    for (const Case& c : cases) {
        // The functions read the global Answer when they run, so it has to be set before the call.
        // The text is pasted in as Lua source, which is why '1' with its quotes becomes a string
        // and 1 a number.
        ASSERT_EQ(host.ExecuteString((std::string("Answer = ") + c.answer).c_str()), 0);
        EXPECT_EQ(c.call(), c.result) << c.name << " answering " << c.answer;
        // The lists are compared whole: a lost, extra or reordered argument fails, and so does a
        // record left over from the row before.
        EXPECT_EQ(TakeRecorded(), c.pushed) << c.name;
        // A callback has to take its result, or the error message, off the stack again. Anything
        // left would pile up with repeated calls.
        EXPECT_EQ(lua_gettop(State()), 0) << c.name;
        EXPECT_EQ(TakeLog(), "") << c.name;
    }
}

// An error reads like a nil answer: false for Update and ZoneClicNotify, true for ActionNotify.
// The error must stop at the callback, be logged with its message, and leave the stack empty.
TEST_F(Callbacks, AFailedCallIsLoggedAndReadAsNoResult)
{
    ASSERT_EQ(host.ExecuteString("function Fail() error('broken') end\n"
                                 "ROOM.Update, ROOM.ZoneClicNotify, ROOM.ActionNotify = Fail, Fail, Fail\n"
                                 "ROOM.SoundNotify, ROOM.WidgetNotify = Fail, Fail"),
              0);
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool result;
    };
    const Case cases[] = {
        {"Update", [&] { return host.ScriptUpdate(handle, 1); }, false},
        {"ZoneClicNotify", [&] { return host.ZoneClicNotifyScript(handle, "z", true, true); }, false},
        {"ActionNotify", [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 0); }, true},
        {"SoundNotify",
         [&] {
             host.SoundNotifyScript(handle, "s", true, true, 0);
             return true;
         },
         true},
        {"WidgetNotify",
         [&] {
             host.WidgetNotifyScript(handle, "a", "e", "i", "p");
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        // Taking the log also empties it, so it is kept in a variable for the two checks that
        // follow.
        const std::string log = TakeLog();
        EXPECT_TRUE(Contains(log, "\n/** LUA ERROR\n")) << c.name;
        EXPECT_TRUE(Contains(log, "broken")) << c.name;
        EXPECT_EQ(lua_gettop(State()), 0);
    }
    // Every failure was reported, and the script still answers.
    ASSERT_EQ(host.ExecuteString("ROOM.Update = function() return 1 end"), 0);
    EXPECT_TRUE(host.ScriptUpdate(handle, 1));
}

// A missing function is not treated like a failing one. Update and ZoneClicNotify answer true when
// there is nothing to call, where an error makes them false. ActionNotify depends on when the
// function went missing: true if it was absent at loading, false if it was there then and has been
// removed since.
TEST_F(Callbacks, MissingFunctionsFollowThePresenceFlagsOfLoading)
{
    // Loading needs the table but none of the callbacks, so an empty one is enough to get a valid
    // handle.
    const std::uint32_t bare = Load("Scp\\Bare.scp", "BARE = {}");
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool result;
        const char* logged;
    };
    // Added after loading: the flags were set when the file ran, so these are never called.
    ASSERT_EQ(host.ExecuteString("BARE.ZoneClicNotify = function() Record('called') return 0 end\n"
                                 "BARE.ActionNotify = function() Record('called') return 0 end\n"
                                 "BARE.WidgetNotify = function() Record('called') end\n"
                                 "ROOM.ActionNotify, ROOM.WidgetNotify, ROOM.ZoneClicNotify = nil, nil, nil\n"
                                 "ROOM.Update = nil"),
              0);
    // Among the removed functions WidgetNotify alone logs a line; the other three stay silent.
    const Case cases[] = {
        {"Update without function", [&] { return host.ScriptUpdate(bare, 1); }, true, ""},
        {"ZoneClicNotify never present", [&] { return host.ZoneClicNotifyScript(bare, "z", true, true); }, true, ""},
        {"ActionNotify never present", [&] { return host.ActionNotifyScript(bare, "b", "Clic", nullptr, 0); }, true,
         ""},
        {"WidgetNotify never present",
         [&] {
             host.WidgetNotifyScript(bare, "a", "e", "i", "p");
             return true;
         },
         true, ""},
        {"Update removed", [&] { return host.ScriptUpdate(handle, 1); }, true, ""},
        {"ZoneClicNotify removed", [&] { return host.ZoneClicNotifyScript(handle, "z", true, true); }, true, ""},
        {"ActionNotify removed", [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 0); }, false, ""},
        {"WidgetNotify removed",
         [&] {
             host.WidgetNotifyScript(handle, "a", "e", "i", "p");
             return true;
         },
         true, "Erreur dans CScript::WidgetNotify() : script ROOM, fonction introuvable !\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(TakeLog(), c.logged) << c.name;
        // The functions added to BARE would record 'called' and answer 0, so an empty list
        // together with a true result shows that they did not run.
        EXPECT_TRUE(TakeRecorded().empty()) << c.name;
        EXPECT_EQ(lua_gettop(State()), 0);
    }
}

// With a string where the table was, Update and ZoneClicNotify still answer true and ActionNotify
// false, just as for a function removed after loading. What differs is the log, where now each
// call reports an error. Initialize answers false.
TEST_F(Callbacks, AScriptWhoseGlobalIsNoLongerATableTakesTheExceptionRoad)
{
    ASSERT_EQ(host.ExecuteString("ROOM = 'gone'"), 0);
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool result;
    };
    const Case cases[] = {
        {"Initialize", [&] { return host.InitializeScript(handle); }, false},
        {"Update", [&] { return host.ScriptUpdate(handle, 1); }, true},
        {"ZoneClicNotify", [&] { return host.ZoneClicNotifyScript(handle, "z", true, true); }, true},
        {"SoundNotify",
         [&] {
             host.SoundNotifyScript(handle, "s", true, true, 0);
             return true;
         },
         true},
        {"SpriteAnimNotify",
         [&] {
             host.SpriteAnimNotifyScript(handle, "a", "b", 1, 1, 1);
             return true;
         },
         true},
        {"SpriteNotify",
         [&] {
             host.SpriteNotifyScript(handle, "s", true, true);
             return true;
         },
         true},
        {"ActionNotify", [&] { return host.ActionNotifyScript(handle, "b", "Clic", nullptr, 0); }, false},
        {"WidgetNotify",
         [&] {
             host.WidgetNotifyScript(handle, "a", "e", "i", "p");
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        // The whole log is compared, so each callback has to report exactly once and under its own
        // name. The script is still called ROOM in the message, although the global of that name
        // now holds something else.
        EXPECT_EQ(TakeLog(), std::string("Erreur dans CScript::") + c.name +
                                 "() : l'exécution d'une fonction du script ROOM a rencontré une erreur !\n");
        EXPECT_EQ(lua_gettop(State()), 0);
    }
    // The calls must leave the global as they found it, including Initialize, which otherwise sets
    // a field on the table.
    EXPECT_EQ(Evaluate("ROOM"), "gone");
}

TEST_F(Callbacks, InitializeSetsThisAndRunsTheTableFunctions)
{
    // The field "this" has to be set before the script's function runs, because ROOM.Initialize
    // already reads its type and records CScript.
    EXPECT_TRUE(host.InitializeScript(handle));
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"CScript"}));
    EXPECT_TRUE(host.UnInitializeScript(handle));
    EXPECT_EQ(TakeRecorded(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(TakeLog(), "");

    // Without the functions the runs fail with the runtime's report.
    const std::uint32_t bare = Load("Scp\\Bare.scp", "BARE = {}");
    EXPECT_FALSE(host.InitializeScript(bare));
    EXPECT_TRUE(Contains(TakeLog(), "[string \"BARE.Initialize()\"]:1:"));
    EXPECT_FALSE(host.UnInitializeScript(bare));
    EXPECT_TRUE(Contains(TakeLog(), "[string \"BARE.UnInitialize()\"]:1:"));
    // "this" stays set although Initialize failed; the failure does not undo the assignment.
    EXPECT_EQ(Evaluate("tolua.type(BARE.this)"), "CScript");
    EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(Callbacks, CreateLoadsOnceAndNeedsTheTable)
{
    // The folders and the file name are expected in upper case, while the root is kept as it is
    // and joined with a slash.
    const std::string builtPath = root.Path() + "/Datas\\CMN\\CMN\\SCP\\ROOM.SCP";
    EXPECT_EQ(script->GetPath(), builtPath);
    EXPECT_EQ(script->GetName(), "ROOM");
    // These arguments are valid, so the refusal comes from the object being loaded already. Its
    // name has to survive the attempt.
    EXPECT_FALSE(script->Create(nullptr, "Scp\\Room.scp", ""));
    EXPECT_EQ(script->GetName(), "ROOM");

    WriteScript("Scp\\NoTable.scp", "Other = {}");
    EXPECT_FALSE(host.CreateScript(nullptr, CScriptManager::NewHandle(), "Scp\\NoTable.scp"));
    // Two layers report in a fixed order: first CScript with the built path, then the manager with
    // the path as the caller wrote it.
    EXPECT_EQ(TakeLog(), "Erreur ( CScript \\ Create ) : L'execution du script " + root.Path() +
                             "/Datas\\CMN\\CMN\\SCP\\NOTABLE.SCP a rencontrée une erreur !\n"
                             "Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script "
                             "'Scp\\NoTable.scp' !\n");

    CScript fresh(host);
    int owner = 0;
    // A null third argument and an empty file name are refused without using up the object's
    // single load, so the valid call after them succeeds on the same object.
    EXPECT_FALSE(fresh.Create(&owner, "Scp\\Room.scp", nullptr));
    EXPECT_FALSE(fresh.Create(&owner, "", ""));
    EXPECT_TRUE(fresh.Create(&owner, "Scp\\Room.scp", ""));
    EXPECT_EQ(fresh.GetOwner(), &owner);
    EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(Callbacks, BadInputLeavesTheScriptLoadedAndTheNextCallWorking)
{
    struct Case {
        const char* body;
        const char* logged;
    };
    // The escape \27 is decimal in Lua and gives the byte that begins a precompiled chunk. The
    // loadstring row has no text to look for, so it rests on the false result and the empty stack.
    const Case cases[] = {
        {"return nil + 1", "attempt to perform arithmetic"},
        {"error({})", "(error object is not a string)"},
        {"return dostring('\\27Lua')", "precompiled chunks are not loaded"},
        {"local f = loadstring('\\27Lua') return f", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.ExecuteString((std::string("function ROOM.Update() ") + c.body + " end").c_str()), 0);
        EXPECT_FALSE(host.ScriptUpdate(handle, 1)) << c.body;
        const std::string log = TakeLog();
        EXPECT_TRUE(Contains(log, c.logged)) << log;
        EXPECT_EQ(lua_gettop(State()), 0);
        TakeRecorded();
    }
    ASSERT_EQ(host.ExecuteString("function ROOM.Update() return 1 end"), 0);
    EXPECT_TRUE(host.ScriptUpdate(handle, 1));
}

// A binding without the "CScript" user type leaves "this" nil instead of crashing in tolua.
TEST_F(ScriptHost, InitializeWithoutTheScriptTypeLeavesThisNil)
{
    // The API is emptied before Create, so that the Lua state is set up without the CScript type.
    CScriptManager::SetApi({});
    ASSERT_TRUE(host.Create(nullptr));
    const std::uint32_t handle = Load("Scp\\Plain.scp", R"lua(
PLAIN = {}
function PLAIN.Initialize() if PLAIN.this ~= nil then error('this is set') end end
)lua");
    CScript* script = host.FindScript(handle);
    ASSERT_NE(script, nullptr);
    // PLAIN.Initialize raises if "this" holds a value, so a true result proves that it is nil. The
    // log is taken only if the check fails, to show the error.
    EXPECT_TRUE(script->Initialize()) << TakeLog();
}

} // namespace
