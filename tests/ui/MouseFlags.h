#pragma once

// One widget update with the mouse set directly: its pixel, and the core's left-button flags
// of this frame and the previous one as given; the right and middle flags are set, so that a
// widget taking the click shows by clearing all three.

#include "core/Core.h"
#include "display/input/Input.h"

#include <cstdint>

inline void UpdateUnderMouse(CCore& core, CItem& item, int x, int y, bool left, bool previousLeft, std::int32_t now = 0)
{
    g_mouse.x = x;
    g_mouse.y = y;
    CFrameInput::Get().Sample();
    core.GetMouseButtons() = CMouseButtons{left, true, true};
    core.GetPreviousMouseButtons() = CMouseButtons{previousLeft, false, false};
    item.UpdateTime(now);
}

// True when the update cleared the core's three button flags.
inline bool ClickTaken(CCore& core)
{
    const CMouseButtons& buttons = core.GetMouseButtons();
    return !buttons.left && !buttons.right && !buttons.middle;
}
