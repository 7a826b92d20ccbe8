#pragma once

// What the puzzle pages' pieces share: a click zone laid out in pixels of the 1024 by 768
// notebook screen and, for most, a sprite painted by the page itself. The zone belongs to the
// notebook's root area while the page is built; the sprite to the piece.

#include "ui/widgets/SprItem.h"

#include <array>
#include <memory>
#include <string>

class CCarnetInterface;
class CLayoutArea;

struct CPageRect {
    float left;
    float top;
    float right;
    float bottom;
};

struct CPagePiece {
    CPageRect rect;
    std::string zoneName;
    // The sprite file without its folder; empty for a piece without a picture.
    std::string spriteFile;
    CLayoutArea* zone = nullptr;
    std::unique_ptr<CSprItem> sprite;
    // The notebook whose root holds the zone, while the piece is built.
    CCarnetInterface* owner = nullptr;

    // The zone under the notebook's root ("SPR_" + zone name from "Spr\\" + file as sprite);
    // a sprite that cannot be loaded is left out, and its zone still works. A zone built before
    // stays with the root that holds it.
    void Build(CCarnetInterface& notebook, bool enabled);
    // Zone and sprite gone; nothing when the piece was not built on that notebook.
    void Remove(CCarnetInterface& notebook);
    void EnableZone(bool enabled) const;
    // The image is set only when the sprite holds it; then painted.
    void Paint(std::int32_t image) const;
    void Paint() const;
};

// The index of the piece in [first, end) whose zone the area is; -1 for none.
template <typename Piece, std::size_t Count>
int FindPieceZone(const std::array<Piece, Count>& pieces, const CLayoutArea* area, int first, int end)
{
    if (!area)
        return -1;
    for (int i = first; i < end; ++i)
        if (pieces[std::size_t(i)].zone == area)
            return i;
    return -1;
}
