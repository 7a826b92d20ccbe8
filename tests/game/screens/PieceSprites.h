#pragma once

// The puzzle pages' piece sprites for the tests: each image a small square of its own colour at
// the corner of the piece's rectangle, so that a probe of that corner tells which image a page
// painted.

#include "CarnetFolder.h"

#include "game/screens/notebook/PagePiece.h"

#include <cstdint>
#include <vector>

inline constexpr int PieceSquareSize = 8;

inline std::uint32_t PieceColour(int piece, int image)
{
    return 0xFF000000u | std::uint32_t(20 + piece * 2) << 16 | std::uint32_t(image * 3) << 8 | 0x55u;
}

inline void StorePieceSprite(const CarnetFolder& folder, const CPagePiece& piece, int colourIndex, int images)
{
    std::vector<SprConv::SpriteFrame> frames;
    for (int image = 0; image < images; ++image) {
        SprConv::SpriteFrame frame = BandImage(PieceSquareSize, PieceSquareSize, PieceColour(colourIndex, image));
        frame.offsetX = int(piece.rect.left);
        frame.offsetY = int(piece.rect.top);
        frames.push_back(frame);
    }
    folder.StoreSprite("Spr\\" + piece.spriteFile, frames);
}

inline std::uint32_t PiecePixel(const CPagePiece& piece)
{
    return CarnetFolder::Pixel(int(piece.rect.left) + PieceSquareSize / 2, int(piece.rect.top) + PieceSquareSize / 2);
}
