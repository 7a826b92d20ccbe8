#pragma once

// Clears the whole render target and the depth buffer: when the display is made, on a display
// reset and while the game waits for a data volume.

#include "foundation/Color.h"

void ClearScreen(const CColor& color);
