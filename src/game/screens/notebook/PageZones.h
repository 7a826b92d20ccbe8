#pragma once

// What the reading pages of the notebook share: zones laid out in screen fractions, which the
// page's init handler puts under the notebook's root and its clear handler takes away, the
// tool in the hand read by its name, and the cursors of text and mirror zones.

#include "game/screens/notebook/PagePiece.h"

#include <cstdint>
#include <span>
#include <string>

class CCarnetInterface;
class CLayoutArea;

struct CZoneLayout {
    const char* name;
    float x;
    float y;
    float width;
    float height;
};

namespace PageZones {

inline constexpr const char* MirrorTool = "Miroir";
inline constexpr const char* CharcoalTool = "Fusain";
// Shown when a mirror zone is clicked with an empty hand.
inline constexpr std::int32_t EmptyHandText = 641;

// A zone-only piece at the layout's place.
CPagePiece ZonePiece(const CZoneLayout& layout);
// Every piece's zone made, enabled and shown.
void Build(CCarnetInterface& notebook, std::span<CPagePiece> zones);
// Every zone that exists taken away.
void Remove(CCarnetInterface& notebook, std::span<CPagePiece> zones);
// The piece's zone taken away; a zone that is no longer under this notebook's root went with an
// earlier interface and is only forgotten.
void Remove(CCarnetInterface& notebook, CPagePiece& piece);
// The index of the zone whose name is the area's, -1 for none or for no area.
int Find(std::span<const CPagePiece> zones, const CLayoutArea* area);

// The text of the tool in the hand, empty for an empty hand.
const std::string& HeldTool(const CCarnetInterface& notebook);
bool HandIsEmpty(const CCarnetInterface& notebook);
bool Holds(const CCarnetInterface& notebook, const char* tool);
// The page's cursor, carrying the picture of what the hand holds.
void SetCursor(CCarnetInterface& notebook, int mode);
// Entering a text zone gives the zoom cursor, leaving the normal one.
void TextZoneMove(CCarnetInterface& notebook, bool entering);
// Entering a mirror zone gives the zoom cursor for an empty hand or the mirror, else the
// no-action one; leaving gives the normal one.
void MirrorZoneMove(CCarnetInterface& notebook, bool entering);

} // namespace PageZones
