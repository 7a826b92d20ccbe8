#pragma once

// Page 7 verso, the left page facing the fountain: a bombard drawing that unfolds once when
// clicked, the page's text that can be read after that, and a smoke recipe; both texts are
// read with the mirror. The script globals bFeuillet7VLuB (the bombard clicked, the page read)
// and bRecetteFumigeneLueB (the recipe read) record what the player did.

#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>
#include <memory>

class CCarnetInterface;
class CLayoutArea;
class CSprItem;

namespace Page7Verso {

enum ZoneIndex : std::size_t { TextZone, BombardZone, RecipeZone };
inline constexpr std::size_t ZoneCount = 3;
inline constexpr const char* ReadVariable = "bFeuillet7VLuB";
inline constexpr const char* RecipeVariable = "bRecetteFumigeneLueB";
inline constexpr const char* MirrorTool = "Miroir";
inline constexpr std::int32_t EmptyHandText = 641;
inline constexpr std::int32_t RecipeText = 792;
inline constexpr std::int32_t PageText = 793;
// The unfolding's pace, in milliseconds an image.
inline constexpr std::int32_t BombardPeriod = 100;

using ZoneArray = std::array<CPagePiece, ZoneCount>;

// Every zone at its place, none built.
ZoneArray MakeZones();

// The page's widgets, built by the init and gone after the clear.
struct CPageWidgets {
    ZoneArray zones = MakeZones();
    std::unique_ptr<CSprItem> bombard;
};

} // namespace Page7Verso

void InitPage7Verso(CCarnetInterface& notebook);
void ClearPage7Verso(CCarnetInterface& notebook);
bool Page7VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool Page7VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page7VersoRightClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page7VersoLeave(CCarnetInterface& notebook);
void Page7VersoUpdate(CCarnetInterface& notebook, std::uint32_t time);
void Page7VersoDraw(CCarnetInterface& notebook);
