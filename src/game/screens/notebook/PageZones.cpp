/*
 * Turns layouts given in screen fractions into page pieces, then makes, removes and looks up the
 * zones of those pieces for a notebook page. ZonePiece comes first and makes no zone; Build
 * creates the zones, Find maps a layout area back to its index, and Remove undoes Build. The
 * cursor functions choose a cursor from the tool in the hand, and text and mirror zones both go
 * through SetCursor.
 */
#include "game/screens/notebook/PageZones.h"

#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/screens/notebook/CarnetInterface.h"

namespace PageZones {

CPagePiece ZonePiece(const CZoneLayout& layout)
{
    // The piece keeps its place in design pixels; Build turns it back into fractions.
    constexpr float Width = float(CCarnetInterface::DesignWidth);
    constexpr float Height = float(CCarnetInterface::DesignHeight);
    CPagePiece piece;
    piece.rect = {layout.x * Width, layout.y * Height, (layout.x + layout.width) * Width,
                  (layout.y + layout.height) * Height};
    piece.zoneName = layout.name;
    return piece;
}

void Build(CCarnetInterface& notebook, std::span<CPagePiece> zones)
{
    for (CPagePiece& zone : zones) {
        zone.Build(notebook, true);
        zone.zone->SetVisible(true);
    }
}

void Remove(CCarnetInterface& notebook, std::span<CPagePiece> zones)
{
    for (CPagePiece& zone : zones)
        Remove(notebook, zone);
}

void Remove(CCarnetInterface& notebook, CPagePiece& piece)
{
    // The root's children are compared by address only, so a zone pointer left from an earlier
    // interface is never read through. With no root or no match the pointer is cleared first, and
    // the piece's own Remove then runs without it.
    const CLayoutContainer* root = notebook.GetRoot();
    bool held = false;
    for (std::size_t i = 0; root && piece.zone && i < root->GetChildCount() && !held; ++i)
        held = root->GetChild(i) == piece.zone;
    if (!held)
        piece.zone = nullptr;
    piece.Remove(notebook);
}

int Find(std::span<const CPagePiece> zones, const CLayoutArea* area)
{
    if (!area)
        return -1;
    // Pieces whose zone is not built are skipped, and the first match wins.
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].zone && zones[i].zoneName == area->GetName())
            return int(i);
    return -1;
}

const std::string& HeldTool(const CCarnetInterface& notebook) { return notebook.GetHeldTool().record.text; }

bool HandIsEmpty(const CCarnetInterface& notebook) { return HeldTool(notebook).empty(); }

bool Holds(const CCarnetInterface& notebook, const char* tool) { return HeldTool(notebook) == tool; }

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

void TextZoneMove(CCarnetInterface& notebook, bool entering)
{
    SetCursor(notebook, entering ? CCarnetInterface::ZoomCursor : CCarnetInterface::NormalCursor);
}

void MirrorZoneMove(CCarnetInterface& notebook, bool entering)
{
    if (!entering) {
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        return;
    }
    const bool readable = HandIsEmpty(notebook) || Holds(notebook, MirrorTool);
    SetCursor(notebook, readable ? CCarnetInterface::ZoomCursor : CCarnetInterface::NoActionCursor);
}

} // namespace PageZones
