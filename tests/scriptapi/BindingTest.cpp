/*
 * Runs short Lua snippets against the bindings that tolua_ScriptFunction_open registers and checks
 * the values or error texts they give. The fixture installs the binding table before the host
 * creates its Lua state; each snippet leaves its outcome in the global Result, which Run reads
 * back as text. Ownership runs through the tests: objects from new stay until they are deleted,
 * operator results are left to the collector, and objects pushed from C++ stay with C++. The last
 * test uses a bare Lua state to compare the globals before opening and after closing.
 */
#include "scriptapi/ScriptFunction.h"

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"
#include "script/ScriptManager.h"
#include "support/ScriptLinkDouble.h"

#include "Snippets.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <set>
#include <string>

namespace {

constexpr ScriptApiEntry Binding[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close}};

// Vectors that snippets make through V and Q are deleted after each case, as a script would.
const char* const Helpers = R"lua(
Made = {}
function V(...) local v = Vector3D:new(...) tinsert(Made, v) return v end
function Q() local q = Quaternion3D:new() tinsert(Made, q) return q end
function Clean() for _, v in ipairs(Made) do pcall(v.delete, v) end Made = {} collectgarbage() end
)lua";

class Binding : public testing::Test {
protected:
    Binding()
    {
        // Inside the class the plain name Binding means the class itself, so the leading :: is
        // needed to reach the table. It has to be set before Create, which prepares the state the
        // snippets run in.
        CScriptManager::SetApi(::Binding);
        EXPECT_TRUE(host.Create(nullptr));
        EXPECT_EQ(host.ExecuteString(Helpers), 0);
        EXPECT_EQ(host.ExecuteString(ShowScript), 0);
    }
    // SetApi is static, so its setting would outlast the fixture and reach later tests. This body
    // runs before the members are destroyed, so the host goes away with the table already
    // replaced.
    ~Binding() override { CScriptManager::SetApi({}); }

    // The snippet's result as text, or "error: " and the message's first line without the
    // place the runtime puts in front.
    std::string Run(const std::string& body)
    {
        // Clean runs in the same chunk, after the snippet. It deletes under pcall because a
        // snippet may have deleted its object already, and a second delete raises. Objects made
        // with Vector3D:new directly are not in Made unless the snippet inserts them.
        const std::string chunk = SnippetChunk(body) + "Clean()";
        if (host.ExecuteString(chunk.c_str()) != 0)
            return "chunk failed";
        int type = 0;
        float number = 0.0f;
        std::string text;
        host.GetValueWithName("Result", type, number, text);
        return SnippetText(text);
    }

    // Members are built in this order and destroyed in reverse, so the double exists for the
    // host's whole life.
    ScriptLinkDouble core;
    CScriptManager host;
};

TEST_F(Binding, ValueClassesAnswerScriptsAsTheyExpect)
{
    struct Case {
        const char* body;
        const char* expected;
    };
    // A field takes a number, a numeric string or a boolean, so '3' reads back as 3 and true as 1,
    // while 'abc', nil and a table raise. Deleting clears the object's pointer, which is why later
    // use gives an invalid 'self' error. The argument count must match a form exactly: new takes
    // none or three numbers here, and a single Vector3D is refused because the copying form wants
    // a C3DVector.
    const Case cases[] = {
        {"local v = V(1, 2, 3) + V(4, 5, 6) return v.x .. ',' .. v.y .. ',' .. v.z", "5,7,9"},
        {"local v = V(1, 2, 3) - V(4, 5, 6) return v.x .. ',' .. v.y .. ',' .. v.z", "-3,-3,-3"},
        {"local v = V() return v.x .. ',' .. v.y .. ',' .. v.z", "0,0,0"},
        {"local q = Q() return q.x .. ',' .. q.y .. ',' .. q.z .. ',' .. q.w", "0,0,0,1"},
        {"return tolua.type(V(1, 2, 3) + V())", "Vector3D"},
        {"local v = V(1, 2, 3) v.x = '3' return v.x", "3"},
        {"local v = V(1, 2, 3) v.y = true return v.y", "1"},
        {"local v = V(0.1, 0, 0) return v.x == 0.1", "false"}, // stored as a float
        {"local v = V(1, 2, 3) v.x = 'abc' return v.x", "error: invalid type in variable assignment."},
        {"local v = V(1, 2, 3) v.z = nil return v.z", "error: invalid type in variable assignment."},
        {"local q = Q() q.w = {} return q.w", "error: invalid type in variable assignment."},
        {"local v = V(1, 2, 3) return Vector3D:new(v)", "error: error in function 'new'."},
        {"return Vector3D:new(1, 2)", "error: error in function 'new'."},
        {"return Vector3D:new(1, nil, 3)", "error: error in function 'new'."},
        {"return Vector3D:new(1, 2, 3, 4)", "error: error in function 'new'."},
        {"return Vector3D:new(nil)", "error: error in function 'new'."},
        {"return Quaternion3D:new(1)", "error: error in function 'new'."},
        {"return Quaternion3D:new(nil)", "error: error in function 'new'."},
        {"local v = V(1, 2, 3) v:delete() v:delete()", "error: invalid 'self' in function 'delete'"},
        {"local v = V(1, 2, 3) v:delete() return v.x", "error: invalid 'self' in accessing variable 'x'"},
        {"local q = Q() q:delete() q.w = 1", "error: invalid 'self' in accessing variable 'w'"},
        {"local v = V(1, 2, 3) v:delete(1)", "error: error in function 'delete'."},
        {"Vector3D.delete(Q())", "error: error in function 'delete'."},
        {"local v = V(1, 2, 3) v:delete() return v + V()", "error: invalid 'self' in function 'operator+'"},
        {"local v = V(1, 2, 3) v:delete() return v - V()", "error: invalid 'self' in function 'operator-'"},
        {"return V(1, 2, 3) + 1", "error: error in function 'operator_add'."},
        {"return V(1, 2, 3) - Q()", "error: error in function 'operator_sub'."},
        {"local v = V(1, 2, 3) local w = V() w:delete() return v + w", "error: invalid 'self' in function 'operator+'"},
        {"return (pcall(function() return Q() + Q() end))", "false"},
        // A collected result deleted by the script is not deleted again by the collection.
        {"local v = V(1, 1, 1) + V() v:delete() collectgarbage() return v.x",
         "error: invalid 'self' in accessing variable 'x'"},
        {"local v = V(1, 1, 1) + V() local x = v.x v = nil collectgarbage() return x", "1"},
        // The deleter refuses other types.
        {"local q = Q() Vector3D.tolua_raw_delete(q) return q.w", "1"},
        {"Vector3D.tolua_raw_delete(5) return 'kept'", "kept"},
        {"local v = V(2, 0, 0) Vector3D.tolua_raw_delete(v) return v.x",
         "error: invalid 'self' in accessing variable 'x'"},
        {"return Show(Vector3D.new_local) .. Show(rawget(Vector3D, '.call'))", "nilnil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    EXPECT_EQ(lua_gettop(host.GetLuaState()), 0);
}

TEST_F(Binding, NewCopiesAnEngineVector)
{
    // Both engine objects are locals pushed without handing over ownership, so Lua's collector
    // must not delete them. The globals that refer to them are of use only while this test body
    // runs.
    lua_State* state = host.GetLuaState();
    C3DVector engine(1.0f, 2.0f, 3.0f);
    tolua_pushusertype(state, &engine, "C3DVector");
    lua_setglobal(state, "Engine");
    CQuaternion rotation(0.5f, 0.5f, 0.5f, 0.5f);
    tolua_pushusertype(state, &rotation, "CQuaternion");
    lua_setglobal(state, "Rotation");
    // The result joins y and z, 2 and 3, into "23". Writing 9 to the new vector's x while the
    // engine's x stays 1 shows that new made a copy and not a second reference.
    EXPECT_EQ(Run("local v = Vector3D:new(Engine) tinsert(Made, v) v.x = 9 return v.y .. v.z"), "23");
    EXPECT_EQ(engine.x, 1.0f);
    EXPECT_EQ(Run("local q = Quaternion3D:new(Rotation) tinsert(Made, q) return q.w"), "0.5");
}

// The forms fall back from the last registered to the first, whose check raises.
TEST_F(Binding, ArgumentErrorsComeFromTheFirstFormAndNameTheArgument)
{
    // The table itself is argument 1, so the number 1 is argument 2. The first form takes nothing
    // after the table and stops there; the message therefore names the valid number and not 'x'.
    // The global is read directly because Run keeps only the first line of an error.
    ASSERT_EQ(host.ExecuteString("local ok, e = pcall(Vector3D.new, Vector3D, 1, 'x', 3) Message = e"), 0);
    int type = 0;
    float number = 0.0f;
    std::string message;
    host.GetValueWithName("Message", type, number, message);
    EXPECT_EQ(message, "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n");
}

// Works without the host, so that the only changes to the globals between the snapshots come from
// the binding's open and close.
TEST(BindingTables, CloseClearsEveryGlobalOpenAdded)
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    tolua_open(state);
    auto globals = [state] {
        std::set<std::string> names;
        lua_pushnil(state);
        while (lua_next(state, LUA_GLOBALSINDEX)) {
            // The type is tested first because lua_tostring changes a number key into a string in
            // place, which would confuse the next lua_next. Popping one value leaves the key there
            // to continue from.
            if (lua_type(state, -2) == LUA_TSTRING)
                names.insert(lua_tostring(state, -2));
            lua_pop(state, 1);
        }
        return names;
    };
    const std::set<std::string> before = globals();
    auto function = [state](const char* name) {
        lua_getglobal(state, name);
        // This is a plain C function address, so it can still be compared after the Lua value has
        // been popped.
        const lua_CFunction found = lua_tocfunction(state, -1);
        lua_pop(state, 1);
        return found;
    };
    // Both have to be read before opening, which replaces them. They never show up in the set of
    // added names, because those names existed before.
    const lua_CFunction baseToNumber = function("tonumber");
    const lua_CFunction baseToString = function("tostring");
    tolua_ScriptFunction_open(state);
    std::set<std::string> added;
    for (const std::string& name : globals())
        if (!before.contains(name))
            added.insert(name);
    for (const char* name : {"Vector3D", "Quaternion3D", "SendCommand", "Log", "Or"})
        EXPECT_TRUE(added.contains(name)) << name;
    // The binding's two conversions take the place of the base library's.
    EXPECT_NE(function("tonumber"), baseToNumber);
    EXPECT_NE(function("tostring"), baseToString);
    const char* userTypes[] = {"CScript",      "CPage", "CItem",    "C3DVector",
                               "Quaternion3D", "CMenu", "Vector3D", "CQuaternion"};
    // Each type needs a second metatable, named with "const " in front, for constant objects. A
    // missing name would push nil, so two values are on the stack either way and both are popped.
    for (const char* type : userTypes) {
        luaL_getmetatable(state, type);
        EXPECT_TRUE(lua_istable(state, -1)) << type;
        luaL_getmetatable(state, (std::string("const ") + type).c_str());
        EXPECT_TRUE(lua_istable(state, -1)) << type;
        lua_pop(state, 2);
    }
    tolua_ScriptFunction_close(state);
    // Closing clears every registration, the two that replaced base functions included.
    std::set<std::string> remaining = before;
    remaining.erase("tonumber");
    remaining.erase("tostring");
    // Comparing whole sets catches a name that closing left behind as well as one it removed by
    // mistake.
    EXPECT_EQ(globals(), remaining);
    EXPECT_EQ(lua_gettop(state), 0);
    lua_close(state);
}

} // namespace
