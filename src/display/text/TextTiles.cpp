/*
 * Makes the surfaces for screen text and hands them out; m_created gates both getters, so a
 * surface can be reached only after a Create that ran to its end.
 */
#include "display/text/TextTiles.h"

#include "display/surface/PixelFormat.h"

bool CTextTiles::Create(DWORD width, DWORD height)
{
    // Cleared first, so a Create that fails half-way or throws leaves both getters returning null.
    m_created = false;
    // In system memory: text is rendered into it and read back by the processor.
    if (!m_textSurface.Create(width, height, PF_X8R8G8B8, Tarnwel::DrawableSystemMemory))
        return false;
    for (std::size_t i = 0; i < TileSizes.size(); ++i)
        if (!m_tiles[i].Create(TileSizes[i], TileSizes[i], PF_A8R8G8B8, Tarnwel::DrawableTexture))
            return false;
    m_created = true;
    return true;
}

void CTextTiles::Release()
{
    m_created = false;
    m_textSurface.Release();
    for (Tarnwel::CDirectDrawSurface& tile : m_tiles)
        tile.Release();
}

Tarnwel::CDirectDrawSurface* CTextTiles::GetTextSurface() { return m_created ? &m_textSurface : nullptr; }

Tarnwel::CDirectDrawSurface* CTextTiles::GetTile(unsigned size)
{
    if (!m_created)
        return nullptr;
    // The loop leaves out the last tile, which takes the rest: 33 gives the 64 tile, 300 the 256
    // one.
    for (std::size_t i = 0; i + 1 < TileSizes.size(); ++i)
        if (size <= TileSizes[i])
            return &m_tiles[i];
    return &m_tiles.back();
}
