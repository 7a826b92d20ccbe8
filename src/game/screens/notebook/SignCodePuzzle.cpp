/*
 * Runs a matching puzzle over two facing pages that share one array of 25 pieces: keys 0 to 9,
 * signs 10 to 20, answer boxes 21 to 24. Clicks store a key and a sign in the game state; once
 * both are chosen, TryMatch compares them and starts a timed sequence, which Page8VersoUpdate ends
 * for both pages. A decoded sign brings up its row's box, chalk on the box marks decoded signs as
 * written, and the last one sets the script global that ends play. The init handlers restore the
 * view from the saved bytes.
 */
#include "game/screens/notebook/SignCodePuzzle.h"

#include "core/ui/LayoutArea.h"
#include "foundation/CaseFold.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/state/GameState.h"
#include "script/ScriptGlobals.h"

#include <string>

namespace {

using namespace SignCode;

struct PieceLayout {
    const char* zoneName;
    const char* spriteFile;
    CPageRect rect;
    // For a sign this is a piece index, not a digit: value 9 means the tenth key, which stands for
    // 0.
    std::int32_t value;
};

// The order is fixed, because FirstSign, FirstBox and Rows count on these positions and the saved
// state uses the same indexes.
constexpr PieceLayout Layouts[PieceCount] = {
    // The keys of page 8 verso, digits 1 to 9 then 0.
    {"ZClef1", "F8V_clef_un.SPR", {87, 103, 153, 166}, -1},
    {"ZClef2", "F8V_clef_deux.SPR", {163, 103, 227, 171}, -1},
    {"ZClef3", "F8V_clef_trois.SPR", {160, 177, 225, 242}, -1},
    {"ZClef4", "F8V_clef_quatre.SPR", {89, 177, 154, 241}, -1},
    {"ZClef5", "F8V_clef_cinq.SPR", {267, 237, 328, 299}, -1},
    {"ZClef6", "F8V_clef_six.SPR", {339, 238, 403, 299}, -1},
    {"ZClef7", "F8V_clef_sept.SPR", {339, 309, 405, 367}, -1},
    {"ZClef8", "F8V_clef_huit.SPR", {267, 307, 329, 366}, -1},
    {"ZClef9", "F8V_clef_neuf.SPR", {141, 450, 215, 510}, -1},
    {"ZClef0", "F8V_clef_zero.SPR", {142, 377, 216, 440}, -1},
    // The signs of page 9 recto, with the key that decodes each.
    {"ZSigneL1A", "F8V_R1_S1_.SPR", {591, 86, 631, 132}, 0},
    {"ZSigneL1B", "F8V_R1_S2_.SPR", {635, 84, 675, 133}, 1},
    {"ZSigneL1C", "F8V_R1_S3_.SPR", {680, 85, 716, 130}, 9},
    {"ZSigneL2A", "F8V_R2_S1_.SPR", {604, 217, 642, 261}, 1},
    {"ZSigneL2B", "F8V_R2_S2_.SPR", {647, 216, 681, 262}, 3},
    {"ZSigneL2C", "F8V_R2_S3_.SPR", {685, 216, 725, 265}, 9},
    {"ZSigneL3A", "F8V_R3_S1_.SPR", {606, 345, 652, 389}, 5},
    {"ZSigneL3B", "F8V_R3_S2_.SPR", {659, 343, 700, 389}, 9},
    {"ZSigneL4A", "F8V_R4_S1_.SPR", {611, 475, 646, 521}, 2},
    {"ZSigneL4B", "F8V_R4_S2_.SPR", {649, 478, 685, 520}, 0},
    {"ZSigneL4C", "F8V_R4_S3_.SPR", {691, 477, 731, 524}, 9},
    // The answer boxes, one per row.
    {"ZSoluce1", "F8V_R1_case.SPR", {722, 79, 829, 134}, -1},
    {"ZSoluce2", "F8V_R2_case.SPR", {734, 212, 839, 272}, -1},
    {"ZSoluce3", "F8V_R3_case.SPR", {740, 337, 841, 396}, -1},
    {"ZSoluce4", "F8V_R4_case.SPR", {746, 466, 843, 533}, -1},
};

// The signs of each row: first piece and count.
struct Row {
    int first;
    int count;
};
// The rows cover pieces 10 to 20 without a gap: 3 + 3 + 2 + 3 makes the 11 signs. The third row is
// pieces 16 and 17.
constexpr Row Rows[BoxCount] = {{10, 3}, {13, 3}, {16, 2}, {18, 3}};

CCarnetPuzzleState::SignPiece& State(int piece) { return CCarnetPuzzleState::Get().signPieces[std::size_t(piece)]; }

CodePieces& PiecesOf(CCarnetInterface& notebook) { return notebook.GetPageWidgets().signCode; }

bool IsSign(int piece) { return piece >= FirstSign && piece < FirstBox; }
bool IsBox(int piece) { return piece >= FirstBox && piece < PieceCount; }

// The piece whose zone the area is, -1 for none.
int PieceOf(CCarnetInterface& notebook, const CLayoutArea* area, int first, int end)
{
    return FindPieceZone(PiecesOf(notebook), area, first, end);
}

void BuildPieces(CCarnetInterface& notebook, int first, int end, bool playable)
{
    for (int i = first; i < end; ++i)
        PiecesOf(notebook)[std::size_t(i)].Build(notebook, playable);
}

void RemovePieces(CCarnetInterface& notebook, int first, int end)
{
    for (int i = first; i < end; ++i)
        PiecesOf(notebook)[std::size_t(i)].Remove(notebook);
}

bool HasRowDecoded(const Row& row)
{
    // One decoded sign is enough, so a box can come up while the rest of its row is unknown.
    for (int i = row.first; i < row.first + row.count; ++i)
        if (State(i).decoded)
            return true;
    return false;
}

// A key and a sign are both chosen: a match decodes the sign; either way the pair stays lit
// for a moment with clicks blocked.
void TryMatch(CCarnetInterface& notebook)
{
    const int key = SelectedKey();
    const int sign = SelectedSign();
    // The first pick of a pair ends here; the second, on either page, gets through.
    if (key == NoSelection || sign == NoSelection)
        return;
    // ZSigneL3A has value 5, so it matches only the key at index 5, ZClef6.
    const bool match = PiecesOf(notebook)[std::size_t(sign)].value == key;
    if (match)
        State(sign).decoded = 1;
    notebook.BeginTimedSequence();
    // Has to follow the setting of the decoded byte, from which the boxes are worked out.
    if (match)
        UpdateAnswerBoxes(PiecesOf(notebook));
}

void Select(int& selection, int piece)
{
    // NoSelection is -1 and must not index the state. Picking the same piece again clears its byte
    // and sets it back, so it stays lit.
    if (selection != NoSelection)
        State(selection).selected = 0;
    selection = piece;
    State(piece).selected = 1;
}

void ChalkBox(const CodePieces& pieces, int box)
{
    for (int b = 0; b < BoxCount; ++b) {
        // The row is found through the box's zone name, so renaming a ZSoluce zone in Layouts
        // breaks the link. ZSoluce3 gives b = 2, hence signs 16 and 17.
        const std::string name = "ZSoluce" + std::to_string(b + 1);
        if (!CaseFold::Equal(pieces[std::size_t(box)].zoneName, name))
            continue;
        const Row& row = Rows[b];
        // Undecoded signs are passed over; the box must be chalked again once they are decoded.
        for (int i = row.first; i < row.first + row.count; ++i)
            if (State(i).decoded)
                State(i).written = 1;
    }
    CheckCodesWritten();
}

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

void ResetSelectionsWhenPlayable(bool playable)
{
    if (!playable)
        return;
    // The selections outlive the page in the game state. A leftover key would pair with the first
    // sign picked after the pages are shown again.
    SelectedKey() = NoSelection;
    SelectedSign() = NoSelection;
}

} // namespace

namespace SignCode {

CodePieces MakePieces()
{
    CodePieces pieces;
    for (int i = 0; i < PieceCount; ++i) {
        const PieceLayout& layout = Layouts[i];
        CCodePiece& piece = pieces[std::size_t(i)];
        piece.rect = layout.rect;
        piece.zoneName = layout.zoneName;
        piece.spriteFile = layout.spriteFile;
        piece.value = layout.value;
        piece.clickable = !IsBox(i);
    }
    return pieces;
}

int& SelectedKey() { return CGameState::Current().pages.signKey; }

int& SelectedSign() { return CGameState::Current().pages.signSign; }

bool IsPlayable()
{
    if (CCarnetInterface::LastFilledSheet() != 8 || CCarnetInterface::NextFilledSheet() != 9)
        return false;
    if (!CCarnetInterface::HasVerso(8) || !CCarnetInterface::HasRecto(9))
        return false;
    // CheckCodesWritten sets this global, so a solved puzzle is built as not playable from the
    // next init on.
    float known = 0.0f;
    ScriptGetGlobalNumber("bQuatreCodesDecodesA", known);
    return known == 0.0f;
}

void UpdateAnswerBoxes(CodePieces& pieces)
{
    // If a decoded sign could be picked again, choosing another sign next would clear its selected
    // byte and it would be drawn unlit.
    for (int i = FirstSign; i < FirstBox; ++i)
        if (State(i).decoded)
            pieces[std::size_t(i)].EnableZone(false);
    for (int b = 0; b < BoxCount; ++b) {
        // Zone and picture follow the same flag and are set for every row, so the result depends
        // on the saved state and not on what was shown before.
        const bool shown = HasRowDecoded(Rows[b]);
        CCodePiece& box = pieces[std::size_t(FirstBox + b)];
        box.EnableZone(shown);
        if (box.sprite)
            box.sprite->SetVisible(shown);
    }
}

void CheckCodesWritten()
{
    for (int i = FirstSign; i < FirstBox; ++i)
        if (!State(i).written)
            return;
    ScriptSetGlobalNumber("bQuatreCodesDecodesA", 1.0f);
}

} // namespace SignCode

//== Page 8 verso: the keys

void InitPage8Verso(CCarnetInterface& notebook)
{
    float seen = 0.0f;
    ScriptGetGlobalNumber("bFeuillet8VLuE", seen);
    if (seen == 0.0f)
        ScriptSetGlobalNumber("bFeuillet8VLuE", 1.0f);
    const bool playable = IsPlayable();
    ResetSelectionsWhenPlayable(playable);
    BuildPieces(notebook, 0, KeyCount, playable);
    // The selected bytes are saved with the puzzle. Without this, a key lit when the page was last
    // closed would be drawn lit with no selection behind it.
    for (int i = 0; i < KeyCount; ++i)
        State(i).selected = 0;
}

void ClearPage8Verso(CCarnetInterface& notebook) { RemovePieces(notebook, 0, KeyCount); }

bool Page8VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    if (PieceOf(notebook, area, 0, KeyCount) < 0)
        return false;
    SetCursor(notebook, entering ? CCarnetInterface::ActionCursor : CCarnetInterface::NormalCursor);
    return true;
}

bool Page8VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int key = PieceOf(notebook, area, 0, KeyCount);
    if (key < 0)
        return false;
    Select(SelectedKey(), key);
    TryMatch(notebook);
    return true;
}

bool Page8VersoRightClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t) { return false; }

bool Page8VersoLeave(CCarnetInterface&) { return false; }

void Page8VersoUpdate(CCarnetInterface& notebook, std::uint32_t time)
{
    if (!notebook.IsSequenceRunning())
        return;
    // A negative start means no time is recorded yet, so this update stamps it and the wait runs
    // from here.
    if (notebook.GetSequenceStart() < 0) {
        notebook.SetSequenceStart(std::int32_t(time));
        return;
    }
    // Started at 5000, the pair is still held at 6000 and let go from 6001.
    if (time <= std::uint32_t(notebook.GetSequenceStart()) + SequenceTime)
        return;
    notebook.SetInputEnabled(true);
    notebook.SetSequenceRunning(false);
    // A wrong pair goes dark. A decoded sign keeps its selected byte, which Page9RectoDraw needs
    // to go on showing it; TryMatch marks only signs as decoded, so the key goes dark either way.
    for (int* selection : {&SelectedKey(), &SelectedSign()}) {
        if (*selection != NoSelection && !State(*selection).decoded)
            State(*selection).selected = 0;
        *selection = NoSelection;
    }
}

void Page8VersoDraw(CCarnetInterface& notebook)
{
    const CodePieces& pieces = PiecesOf(notebook);
    for (int i = 0; i < KeyCount; ++i)
        pieces[std::size_t(i)].Paint(State(i).selected ? 1 : 0);
}

//== Page 9 recto: the signs and the answer boxes

void InitPage9Recto(CCarnetInterface& notebook)
{
    const bool playable = IsPlayable();
    ResetSelectionsWhenPlayable(playable);
    BuildPieces(notebook, FirstSign, PieceCount, playable);
    CodePieces& pieces = PiecesOf(notebook);
    for (int i = FirstBox; i < PieceCount; ++i) {
        CCodePiece& box = pieces[std::size_t(i)];
        box.EnableZone(false);
        if (box.sprite)
            box.sprite->SetVisible(false);
    }
    // Building gives each sign the same playable flag, so signs decoded earlier have to be
    // switched off after it and their rows' boxes brought back.
    UpdateAnswerBoxes(pieces);
}

void ClearPage9Recto(CCarnetInterface& notebook) { RemovePieces(notebook, FirstSign, PieceCount); }

bool Page9RectoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    const int piece = PieceOf(notebook, area, FirstSign, PieceCount);
    if (piece < 0)
        return false;
    if (IsSign(piece)) {
        SetCursor(notebook, entering ? CCarnetInterface::ActionCursor : CCarnetInterface::NormalCursor);
        return true;
    }
    if (!entering) {
        // Takes away the hint that entering with an empty hand put up.
        notebook.ShowTextString("", -1);
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        return true;
    }
    // The cursor mirrors what the click accepts: of the tools, only the chalk acts on a box.
    const CCarnetHeldTool& held = notebook.GetHeldTool();
    if (!held.HoldsTool()) {
        notebook.ShowTextTimed(BoxHintText, -1);
        SetCursor(notebook, CCarnetInterface::ZoomCursor);
    } else {
        SetCursor(notebook,
                  held.record.text == ChalkTool ? CCarnetInterface::ActionCursor : CCarnetInterface::NoActionCursor);
    }
    return true;
}

bool Page9RectoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int piece = PieceOf(notebook, area, FirstSign, PieceCount);
    if (piece < 0)
        return false;
    if (IsSign(piece)) {
        Select(SelectedSign(), piece);
        TryMatch(notebook);
        return true;
    }
    // Another tool or an empty hand changes nothing, yet the click still counts as handled.
    if (notebook.GetHeldTool().record.text == ChalkTool)
        ChalkBox(PiecesOf(notebook), piece);
    return true;
}

bool Page9RectoRightClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t) { return false; }

bool Page9RectoLeave(CCarnetInterface&) { return false; }

void Page9RectoUpdate(CCarnetInterface&, std::uint32_t) {}

void Page9RectoDraw(CCarnetInterface& notebook)
{
    const CodePieces& pieces = PiecesOf(notebook);
    for (int i = FirstBox; i < PieceCount; ++i)
        pieces[std::size_t(i)].Paint();
    for (int i = FirstSign; i < FirstBox; ++i) {
        const CCarnetPuzzleState::SignPiece& state = State(i);
        // The selected byte is tested first, so a written sign is drawn as such only while that
        // byte is set too. Picked and decoded signs share picture 1.
        pieces[std::size_t(i)].Paint(!state.selected ? 0 : state.written ? 2 : 1);
    }
}
