#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

struct lua_State;

// The script value types. Vector3D and C3DVector are two tolua types of the one engine
// vector (script functions make "Vector3D" values; new copies a "C3DVector"), and so are
// Quaternion3D and CQuaternion.
using Vector3D = C3DVector;
using Quaternion3D = CQuaternion;

// Members written by hand in place of the generator's: delete takes the object out of
// tolua's collection and clears the user value, so a later use raises "invalid 'self'"
// instead of reaching freed memory; the arithmetic raises the texts scripts know.
#define TOLUA_DISABLE_tolua_ScriptBinding_Vector3D_delete00
#define TOLUA_DISABLE_tolua_ScriptBinding_Vector3D__add00
#define TOLUA_DISABLE_tolua_ScriptBinding_Vector3D__sub00
#define TOLUA_DISABLE_tolua_ScriptBinding_Quaternion3D_delete00
int tolua_ScriptBinding_Vector3D_delete00(lua_State* state);
int tolua_ScriptBinding_Vector3D__add00(lua_State* state);
int tolua_ScriptBinding_Vector3D__sub00(lua_State* state);
int tolua_ScriptBinding_Quaternion3D_delete00(lua_State* state);

// Completes the two class tables once the generated part is open: tolua_raw_delete (also
// the collector of collected values), and without the generator's new_local and call forms,
// which the script vocabulary does not have.
void CompleteValueClasses(lua_State* state);
