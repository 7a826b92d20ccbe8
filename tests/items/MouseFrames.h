#pragma once

// The mouse frames of the item tests: one scene update under the mouse, and the cursors the
// items asked of the core since the last call.

#include "display/input/Input.h"
#include "script/ScriptManager.h"

#include "core/InterfaceDoubles.h"
#include "core/ItemFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// One scene update at the mouse (x, y): the new key emptied, the items in order, the new key
// kept; the cursor-chosen flag cleared as the cursor drawing does.
template <class Items>
void MouseFrame(ItemCore& core, const Items& items, std::int32_t& now, LONG x, LONG y, bool left)
{
    g_mouse.x = x;
    g_mouse.y = y;
    CFrameInput::Get().Sample();
    core.GetPreviousMouseButtons() = core.GetMouseButtons();
    core.GetMouseButtons() = CMouseButtons{left, left, left};
    core.SetNewOverKey("");
    core.SetOverHotSpot(false);
    now += 40;
    for (auto& item : items)
        item->UpdateTime(now);
    core.SetOverKey(core.GetNewOverKey());
}

// The cursors asked for through "SetCursor", from the quoted name on.
inline std::vector<std::string> TakeCursors(ItemCore& core)
{
    core.GetScriptManager().FlushNotifications();
    std::vector<std::string> cursors;
    for (const std::string& action : core.actions)
        if (action.find("SetCursor") != std::string::npos)
            cursors.push_back(action.substr(action.find('\'')));
    core.actions.clear();
    return cursors;
}
