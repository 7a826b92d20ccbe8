#pragma once

// The fountain spread (sheet 7 verso, sheet 8 recto) for the notebook's folder: every sprite
// of the two pages by the sprite writer, image i of each sprite a small square of a colour of
// its own at the sprite's probe point, so that a pixel tells which image of which sprite is on
// show. The flood's images are a larger square under the frame's, to show the frame on top.

#include "CarnetFolder.h"

#include "game/screens/notebook/FountainPage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Sheets 1, 2, 7 and 8 found: spread 7 shows sheet 7's verso and sheet 8's recto.
inline constexpr std::array<std::int32_t, 10> FountainSheets = {3, 3, 0, 0, 0, 0, 3, 3, 0, 0};
inline constexpr int FountainSpread = 7;

using FountainSprite = CFountainPage::Sprite;

struct FountainSpriteFile {
    const char* file;
    int images;
    int x;
    int y;
};
// In the order of CFountainPage::Sprite, then the bombard of page 7 verso.
inline constexpr FountainSpriteFile FountainSpriteFiles[] = {
    {"Spr\\F8_ballon_asym_S.SPR", 3, 20, 650},
    {"Spr\\F8_ballon_sym_S.SPR", 3, 40, 650},
    {"Spr\\F8_grand_tube_S.SPR", 3, 60, 650},
    {"Spr\\F8_moyen_tube_S.SPR", 4, 80, 650},
    {"Spr\\F8_petit_tube_S.SPR", 5, 100, 650},
    {"Spr\\F8_vis_S.SPR", 7, 120, 650},
    {"Spr\\F8_presse_S.SPR", 85, 140, 650},
    {"Spr\\F8_cric_S.SPR", 40, 160, 650},
    {"Spr\\F8_machine_puiser_S.SPR", 6, 180, 650},
    {"Spr\\F8_inondation_S.SPR", 13, 300, 620},
    {"Spr\\F8_cadre_S.SPR", 1, 310, 630},
    {"Spr\\F8_ballon_asym_N.SPR", 2, 0, 0},
    {"Spr\\F8_ballon_sym_N.SPR", 2, 0, 0},
    {"Spr\\F8_grand_tube_N.SPR", 2, 0, 0},
    {"Spr\\F8_moyen_tube_N.SPR", 2, 0, 0},
    {"Spr\\F8_petit_tube_N.SPR", 2, 0, 0},
    {"Spr\\Bombarde.SPR", 6, 400, 650},
};
inline constexpr std::size_t BombardSprite = CFountainPage::SpriteCount;
inline constexpr int ProbeSize = 8;
inline constexpr int FloodSize = 40;

inline std::uint32_t FountainColour(std::size_t sprite, int image)
{
    return 0xFF000000u | std::uint32_t(20 + 12 * sprite) << 16 | std::uint32_t(image * 3) << 8 | 0x40u;
}

// A point of each zone that no later zone covers, in pixels.
struct ZonePoint {
    int x;
    int y;
};
inline constexpr ZonePoint FountainZonePoints[FountainZoneCount] = {
    {553, 140}, {534, 82},  {512, 202}, {539, 219}, {563, 236}, {543, 165}, {699, 423}, {773, 348}, {556, 332},
    {577, 466}, {665, 191}, {652, 216}, {679, 290}, {699, 254}, {716, 356}, {670, 260}, {691, 323},
};

// The texts of the two pages and every sprite of theirs, into the notebook's folder.
inline void StoreFountainSpread(const CarnetFolder& folder)
{
    std::vector<StringTableEntry> texts = GameTexts;
    for (std::uint32_t id : {641u, 792u, 793u, 844u, 845u, 846u, 847u, 848u, 849u, 851u})
        texts.push_back({id, "text " + std::to_string(id), ""});
    folder.WriteTexts(texts);
    for (std::size_t sprite = 0; sprite < std::size(FountainSpriteFiles); ++sprite) {
        const FountainSpriteFile& file = FountainSpriteFiles[sprite];
        const int size = sprite == std::size_t(FountainSprite::Flood) ? FloodSize : ProbeSize;
        std::vector<SprConv::SpriteFrame> frames;
        for (int image = 0; image < file.images; ++image) {
            SprConv::SpriteFrame frame = BandImage(size, size, FountainColour(sprite, image));
            frame.offsetX = file.x;
            frame.offsetY = file.y;
            frames.push_back(frame);
        }
        folder.StoreSprite(file.file, frames);
    }
}

// The pixel in the middle of the sprite's square; the flood's beside the frame's.
inline std::uint32_t FountainPixel(std::size_t sprite)
{
    const FountainSpriteFile& file = FountainSpriteFiles[sprite];
    if (sprite == std::size_t(FountainSprite::Flood))
        return CarnetFolder::Pixel(file.x + FloodSize - 4, file.y + FloodSize - 4);
    return CarnetFolder::Pixel(file.x + ProbeSize / 2, file.y + ProbeSize / 2);
}
inline std::uint32_t FountainPixel(FountainSprite sprite) { return FountainPixel(std::size_t(sprite)); }
inline bool Shows(std::size_t sprite, int image)
{
    return CarnetFolder::SameColour(FountainPixel(sprite), FountainColour(sprite, image));
}
inline bool Shows(FountainSprite sprite, int image) { return Shows(std::size_t(sprite), image); }
