/*
 * Lets the player rub the two halves of a page with charcoal and then read the drawing with the
 * mirror. The state is one number, kept in the game state and copied to a script global at each
 * change; InitPage3Recto restores it from there. A click with charcoal leads to Rub, any other
 * click on a half to ReadDrawing, which does nothing until both halves are out. The state number
 * also selects the picture's frame, though a drawing already read is shown on entry with the frame
 * of both halves.
 */
#include "game/screens/notebook/CharcoalRubbingPage.h"

#include "core/Core.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/PageZones.h"
#include "game/state/GameState.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"

namespace {

using namespace CharcoalRubbing;
using namespace PageZones;

// The values must match the order of MakeZones, because the index given by Find is used as the
// half.
enum Half : int { Upper = 0, Lower = 1 };

HalfZones& ZonesOf(CCarnetInterface& notebook) { return notebook.GetPageWidgets().rubbing; }

// The picture's frame, only when the picture holds it.
void ShowFrame(CCarnetInterface& notebook, int frame)
{
    CSprItem* picture = notebook.GetCurrentRectoPicture();
    if (picture && frame < picture->GetFrameCount())
        picture->SetCurFrame(frame);
}

bool Revealed() { return PageState() == BothRubbed || PageState() == Read; }

// Whether charcoal on that half still has something to bring out.
bool Rubbable(int half)
{
    const int other = half == Upper ? LowerRubbed : UpperRubbed;
    return PageState() == Untouched || PageState() == other;
}

void Rub(CCarnetInterface& notebook, int half)
{
    if (Rubbable(half)) {
        // The values add up in either order: 0 + 2 + 1 gives 3, BothRubbed. Rubbable guards the
        // sum, since rubbing the upper half twice would make 1 into 2, the state of the lower
        // half.
        PageState() += half == Upper ? UpperRubbed : LowerRubbed;
        ScriptSetGlobalNumber(StateGlobal, float(PageState()));
        CCore::GetInstance()->GetScriptManager().ExecuteString(RubSound);
    }
    ShowFrame(notebook, PageState());
}

void ReadDrawing(CCarnetInterface& notebook)
{
    if (!Revealed())
        return;
    if (!Holds(notebook, MirrorTool)) {
        notebook.ShowText(EmptyHandText);
        return;
    }
    notebook.ShowPageText(DrawingText);
    // The text can be read again and again, but only the first reading moves 3 to 4 and writes the
    // global.
    if (PageState() != BothRubbed)
        return;
    PageState() = Read;
    ScriptSetGlobalNumber(StateGlobal, float(Read));
}

} // namespace

namespace CharcoalRubbing {

HalfZones MakeZones()
{
    return {
        ZonePiece({"P3_ZUp", 0.4619141f, 0.0690104f, 0.3515625f, 0.3385417f}),
        ZonePiece({"P3_ZDown", 0.4619141f, 0.4010417f, 0.3515625f, 0.3385417f}),
    };
}

int& PageState() { return CGameState::Current().pages.rubbingState; }

} // namespace CharcoalRubbing

void InitPage3Recto(CCarnetInterface& notebook)
{
    PageState() = Untouched;
    Build(notebook, ZonesOf(notebook));
    float saved = 0.0f;
    ScriptGetGlobalNumber(StateGlobal, saved);
    // The global has to equal a state exactly; with another value the page stays Untouched and the
    // picture's frame is left alone.
    for (int state = Untouched; state <= Read; ++state) {
        if (saved != float(state))
            continue;
        PageState() = state;
        ShowFrame(notebook, state == Read ? BothRubbed : state);
        return;
    }
}

void ClearPage3Recto(CCarnetInterface& notebook) { Remove(notebook, ZonesOf(notebook)); }

bool Page3RectoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    const int half = Find(ZonesOf(notebook), area);
    if (half < 0)
        return false;
    if (!entering) {
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        return true;
    }
    if (Holds(notebook, CharcoalTool))
        SetCursor(notebook, Rubbable(half) ? CCarnetInterface::ActionCursor : CCarnetInterface::NoActionCursor);
    else
        SetCursor(notebook, Revealed() ? CCarnetInterface::ZoomCursor : CCarnetInterface::NoActionCursor);
    return true;
}

bool Page3RectoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int half = Find(ZonesOf(notebook), area);
    if (half < 0)
        return false;
    if (!Holds(notebook, CharcoalTool)) {
        ReadDrawing(notebook);
        return true;
    }
    Rub(notebook, half);
    // The cursor follows what the rubbing left.
    notebook.DispatchMouseMove(area, 0, true);
    return true;
}
