#pragma once

#include "core/Core.h"
#include "core/ScriptObject.h"
#include "core/world/Scene.h"
#include "script/Script.h"

// The scene that owns a script: null for no script, a script without owner, or an owner that
// is another scripted object (an interface, a module, the menu screen).
inline CScene* ScriptOwnerScene(const CScript* script)
{
    if (!script || !script->GetOwner())
        return nullptr;
    // Script owners are the engine's scripted objects.
    return dynamic_cast<CScene*>(static_cast<CScriptObject*>(script->GetOwner()));
}

// The current scene's item of that name; null for nil, no current scene or no such item.
inline CItem* CurrentSceneItem(const char* name)
{
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    return scene && name ? scene->FindItem(name) : nullptr;
}
