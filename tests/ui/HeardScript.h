#pragma once

// A script that writes down what widgets tell it, in its global Heard: "name inside click"
// for every SpriteNotify and "name action number" for every ActionNotify.

#include "WidgetCore.h"

#include <cstdint>
#include <string>
#include <vector>

inline const char* const HeardScriptText = "HEARD = {}\nHeard = {}\n"
                                           "function HEARD.SpriteNotify(name, inside, click)\n"
                                           "  table.insert(Heard, name .. ' ' .. inside .. ' ' .. click)\nend\n"
                                           "function HEARD.ActionNotify(name, action, object, number)\n"
                                           "  table.insert(Heard, name .. ' ' .. action .. ' ' .. number)\nend\n";

// Loads the script under a new handle; the no-script handle when it cannot be loaded.
inline std::uint32_t LoadHeardScript(WidgetCore& folder)
{
    folder.Store("Scp\\Heard.scp", HeardScriptText);
    const std::uint32_t handle = CScriptManager::NewHandle();
    return folder.core->GetScriptManager().CreateScript(nullptr, handle, "Scp\\Heard.scp") ? handle : CItem::NoScript;
}

// What the script has heard since the last call, the queued action notifications delivered
// first.
inline std::vector<std::string> TakeHeard(CScriptManager& scripts) { return TakeScriptList(scripts, "Heard"); }
