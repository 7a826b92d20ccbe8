/*
 * Implements deletion, addition and subtraction for the two script value types on top of tolua. A
 * value is a heap object behind a Lua user value, and it can die by the script's delete or by
 * collection. Both ways clear the user value before freeing the object, so whichever comes second
 * finds null. CompleteValueClasses installs the collecting deleters in the class tables, which
 * must already exist.
 */
#include "scriptapi/ValueTypes.h"

#include "script/ToluaValue.h"

#include <lua.hpp>
#include <tolua++.h>

#include <new>

namespace {

constexpr const char* VectorType = "Vector3D";
constexpr const char* QuaternionType = "Quaternion3D";

// Makes tolua forget the object behind the user value at index: no collection will delete
// it again, no later push will reuse the user value, and the user value holds no object.
void Forget(lua_State* state, int index, void* object, const char* type)
{
    ToluaValue::Forget(state, object, type);
    *static_cast<void**>(lua_touserdata(state, index)) = nullptr;
}

// The delete a script calls itself: unlike RawDelete it raises a Lua error for a wrong argument or
// a value already deleted.
template <class T>
int Delete(lua_State* state, const char* type)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, type, 0, &error) || !tolua_isnoobj(state, 2, &error))
        tolua_error(state, "#ferror in function 'delete'.", &error);
    auto* self = static_cast<T*>(tolua_tousertype(state, 1, nullptr));
    if (!self)
        tolua_error(state, "invalid 'self' in function 'delete'", nullptr);
    // Forget comes before the delete, so tolua holds no record of the address once the memory can
    // be reused.
    Forget(state, 1, self, type);
    delete self;
    return 0;
}

// The deleter of collected values; refuses anything but a user value of its own type.
template <class T>
int RawDelete(lua_State* state, const char* type)
{
    tolua_Error error;
    // tolua_isusertype accepts nil, hence the separate user data test.
    if (!lua_isuserdata(state, 1) || !tolua_isusertype(state, 1, type, 0, &error))
        return 0;
    auto* self = static_cast<T*>(tolua_tousertype(state, 1, nullptr));
    // Null means that delete already freed the object, so nothing is left to do.
    if (!self)
        return 0;
    Forget(state, 1, self, type);
    delete self;
    return 0;
}

int VectorRawDelete(lua_State* state) { return RawDelete<Vector3D>(state, VectorType); }

int QuaternionRawDelete(lua_State* state) { return RawDelete<Quaternion3D>(state, QuaternionType); }

// Shared body of the operators: checks both operands, applies operation and pushes a new vector.
// The operands are left unchanged.
template <class Operation>
int Arithmetic(lua_State* state, const char* function, const char* selfError, Operation operation)
{
    tolua_Error error;
    // The type check lets nil pass. A nil second operand is therefore refused here, while a nil
    // first one is caught below as an invalid self.
    if (!tolua_isusertype(state, 1, VectorType, 0, &error) || tolua_isvaluenil(state, 2, &error) ||
        !tolua_isusertype(state, 2, "const Vector3D", 0, &error) || !tolua_isnoobj(state, 3, &error))
        tolua_error(state, function, &error);
    const auto* self = static_cast<const Vector3D*>(tolua_tousertype(state, 1, nullptr));
    const auto* other = static_cast<const Vector3D*>(tolua_tousertype(state, 2, nullptr));
    if (!self)
        tolua_error(state, selfError, nullptr);
    // A deleted second operand holds no object either.
    if (!other)
        return luaL_error(state, "%s", selfError);
    // No C++ exception may cross the Lua frame.
    auto* result = new (std::nothrow) Vector3D(operation(*self, *other));
    if (!result)
        return luaL_error(state, "not enough memory");
    // The result belongs to the script: registering it lets Lua's collection delete it through the
    // class's collector.
    tolua_pushusertype(state, result, VectorType);
    tolua_register_gc(state, lua_gettop(state));
    return 1;
}

void CompleteClass(lua_State* state, const char* type, lua_CFunction rawDelete)
{
    // A type without a metatable is skipped silently, and the stack is left as it was found.
    luaL_getmetatable(state, type);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    const char* dropped[] = {"new_local", ".call"};
    for (const char* name : dropped) {
        lua_pushstring(state, name);
        // Storing nil removes the key.
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pushstring(state, "tolua_raw_delete");
    lua_pushcfunction(state, rawDelete);
    lua_rawset(state, -3);
    lua_pushstring(state, ".collector");
    lua_pushcfunction(state, rawDelete);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

} // namespace

int tolua_ScriptBinding_Vector3D_delete00(lua_State* state) { return Delete<Vector3D>(state, VectorType); }

int tolua_ScriptBinding_Quaternion3D_delete00(lua_State* state) { return Delete<Quaternion3D>(state, QuaternionType); }

int tolua_ScriptBinding_Vector3D__add00(lua_State* state)
{
    return Arithmetic(state, "#ferror in function 'operator_add'.", "invalid 'self' in function 'operator+'",
                      [](const Vector3D& a, const Vector3D& b) { return a + b; });
}

int tolua_ScriptBinding_Vector3D__sub00(lua_State* state)
{
    return Arithmetic(state, "#ferror in function 'operator_sub'.", "invalid 'self' in function 'operator-'",
                      [](const Vector3D& a, const Vector3D& b) { return a - b; });
}

void CompleteValueClasses(lua_State* state)
{
    CompleteClass(state, VectorType, VectorRawDelete);
    CompleteClass(state, QuaternionType, QuaternionRawDelete);
}
