#include "display/ClearScreen.h"

#include "display/Display.h"

void ClearScreen(const CColor& color)
{
    // Engine clear flags: bit 0 the colour target, bit 1 depth.
    CDisplay::Clear(0x3, color, 1.0f, 0);
}
