#pragma once

struct lua_State;

// What tolua keeps of the engine objects it has pushed as user values.
namespace ToluaValue {

// Makes tolua forget object, pushed as a user value of type: every user value of it holds
// null from then on (a function given one sees no object), no collection deletes it, and a
// later push of the same address makes a new user value. Raw work only, so it may run
// outside a protected call; the stack is left as it was.
void Forget(lua_State* state, void* object, const char* type);

} // namespace ToluaValue
