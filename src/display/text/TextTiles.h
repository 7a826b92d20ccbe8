#pragma once

// The core's surfaces for screen text: the text surface of the screen's size that the font
// manager renders into, and the five square a8r8g8b8 textures that composited text goes
// through. A tile's alpha is the text's coverage, so its format keeps alpha whatever the
// display format is. The core makes them in both rendering modes.

#include "display/surface/DirectDrawSurface.h"

#include <array>

class CTextTiles {
public:
    // The sides of the five tiles, smallest first.
    static constexpr std::array<DWORD, 5> TileSizes = {16, 32, 64, 128, 256};

    // Makes the text surface ("x8r8g8b8", width x height) and the tiles through the display,
    // replacing what was there. False, with nothing usable, when one could not be allocated;
    // throws when the device refuses one.
    bool Create(DWORD width, DWORD height);
    // Deletes them all.
    void Release();

    // Null before Create.
    Tarnwel::CDirectDrawSurface* GetTextSurface();
    // The tile for a side of size pixels: the smallest tile that holds it, the 256 one for
    // anything larger; null before Create.
    Tarnwel::CDirectDrawSurface* GetTile(unsigned size);

private:
    Tarnwel::CDirectDrawSurface m_textSurface;
    std::array<Tarnwel::CDirectDrawSurface, TileSizes.size()> m_tiles;
    bool m_created = false;
};
