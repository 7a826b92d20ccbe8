#pragma once

// Page 3 recto: a drawing hidden under the page. Charcoal rubbed over its upper and its lower
// half brings it out (state 0 nothing, 1 upper, 2 lower, 3 both), and the mirror then reads
// it (state 4). The state is the script global bF3ReussiB, so that it outlives the screen
// and goes into saved games; the page's picture shows it as its frame.

#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>

class CCarnetInterface;
class CLayoutArea;

namespace CharcoalRubbing {

enum State : int { Untouched = 0, UpperRubbed = 1, LowerRubbed = 2, BothRubbed = 3, Read = 4 };

inline constexpr const char* StateGlobal = "bF3ReussiB";
inline constexpr const char* RubSound = "FLSoundEvent(nil, \"I_Fusain\", 0)";
inline constexpr std::int32_t DrawingText = 642;

// The zones of the upper and the lower half, not built.
using HalfZones = std::array<CPagePiece, 2>;
HalfZones MakeZones();

// The page's state as the page last built or changed it.
int& PageState();

} // namespace CharcoalRubbing

void InitPage3Recto(CCarnetInterface& notebook);
void ClearPage3Recto(CCarnetInterface& notebook);
bool Page3RectoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool Page3RectoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
