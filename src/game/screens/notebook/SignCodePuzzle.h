#pragma once

// The sign code of the double page sheet 8 verso / sheet 9 recto: ten keys on the left, eleven
// signs in four rows and an answer box per row on the right. A sign and the key it stands for,
// picked in either order, decode the sign and show its row's box; the red chalk on a box
// writes the row's decoded signs. All eleven written, the four codes are known.
//
// The pieces' selected, decoded and written bytes are the notebook's saved puzzle values
// (CCarnetPuzzleState); the pieces themselves are the widgets of the notebook that shows the
// pages, laid out again whenever the pages are shown.

#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>

class CCarnetInterface;
class CLayoutArea;

struct CCodePiece : CPagePiece {
    // For a sign: the index of the key that decodes it; -1 for keys and answer boxes.
    std::int32_t value = -1;
    // Keys and signs; no rule reads it.
    bool clickable = false;
};

namespace SignCode {

inline constexpr int KeyCount = 10;
inline constexpr int FirstSign = 10;
inline constexpr int SignCount = 11;
inline constexpr int FirstBox = 21;
inline constexpr int BoxCount = 4;
inline constexpr int PieceCount = 25;
inline constexpr int NoSelection = -1;
// How long a pair stays lit with clicks blocked.
inline constexpr std::uint32_t SequenceTime = 1000;
inline constexpr const char* ChalkTool = "Sanguine";
inline constexpr std::int32_t BoxHintText = 1434;

using CodePieces = std::array<CCodePiece, PieceCount>;

// Every piece at its place, none built.
CodePieces MakePieces();
// The selected key (0 to 9) and sign (10 to 20), or NoSelection.
int& SelectedKey();
int& SelectedSign();

// Sheets 8 and 9 face each other, both sides found, and the codes are still unknown.
bool IsPlayable();
// Decoded signs take no more clicks; a row's box shows once one of its signs is decoded.
void UpdateAnswerBoxes(CodePieces& pieces);
// All eleven signs written: the codes are known.
void CheckCodesWritten();

} // namespace SignCode

void InitPage8Verso(CCarnetInterface& notebook);
void ClearPage8Verso(CCarnetInterface& notebook);
bool Page8VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool Page8VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page8VersoRightClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page8VersoLeave(CCarnetInterface& notebook);
void Page8VersoUpdate(CCarnetInterface& notebook, std::uint32_t time);
void Page8VersoDraw(CCarnetInterface& notebook);

void InitPage9Recto(CCarnetInterface& notebook);
void ClearPage9Recto(CCarnetInterface& notebook);
bool Page9RectoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool Page9RectoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page9RectoRightClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page9RectoLeave(CCarnetInterface& notebook);
void Page9RectoUpdate(CCarnetInterface& notebook, std::uint32_t time);
void Page9RectoDraw(CCarnetInterface& notebook);
