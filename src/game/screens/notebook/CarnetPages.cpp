/*
 * Keeps the table that gives each side of sheets 1 to 9 its handlers, and looks entries up by
 * sheet and side. The table is filled once while the program starts and again on a reset, which
 * drops whatever was written into it in between. Lookups give a pointer into the live table, and
 * the animation handler comes as a reference, so a caller's write holds for later lookups until
 * the next reset.
 */
#include "game/screens/notebook/CarnetPages.h"

#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/CharcoalRubbingPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/screens/notebook/ReadingPages.h"
#include "game/screens/notebook/FountainPage.h"
#include "game/screens/notebook/Page7Verso.h"
#include "game/screens/notebook/SignCodePuzzle.h"

#include <array>
#include <cstddef>

namespace {

struct SheetPages {
    CCarnetPage verso;
    CCarnetPage recto;
};

// The sheet must be 1 to 9: it becomes an index without a check, sheet 1 giving 0 and sheet 9
// giving 8.
SheetPages& Sheet(std::array<SheetPages, CarnetPages::LastSheet>& pages, int sheet)
{
    return pages[std::size_t(sheet - CarnetPages::FirstSheet)];
}

// Runs during the set-up of the program's globals as well as from Reset, so what it calls must not
// count on another file's run-time initialised globals. The braced lists fill CCarnetPage by
// position, so their order must follow the order of its fields.
std::array<SheetPages, CarnetPages::LastSheet> MakePages()
{
    std::array<SheetPages, CarnetPages::LastSheet> pages{};
    for (int sheet : {1, 2, 3, 4})
        Sheet(pages, sheet).verso = ReadingPages::Find(sheet, false);
    // Sheet 3 is left out because its recto has handlers of its own, set just below.
    for (int sheet : {1, 2, 4})
        Sheet(pages, sheet).recto = ReadingPages::Find(sheet, true);
    // The four handlers not given stay null: no right click, leave, update or draw.
    Sheet(pages, 3).recto = {InitPage3Recto, ClearPage3Recto, Page3RectoMouseMove, Page3RectoClick};
    // CancelHeldGear fills both rightClick and leave, whose signatures differ; the type of the
    // field picks the overload.
    Sheet(pages, 5).recto = {InitGearPuzzle, ClearGearPuzzle, nullptr,          OnGearClick,
                             CancelHeldGear, CancelHeldGear,  UpdateGearPuzzle, DrawGearNeedle};
    Sheet(pages, 5).verso = ReadingPages::Find(5, false);
    Sheet(pages, 6).recto = ReadingPages::Find(6, true);
    Sheet(pages, 6).verso = ReadingPages::Find(6, false);
    Sheet(pages, 7).recto = ReadingPages::Find(7, true);
    Sheet(pages, 7).verso = {InitPage7Verso,       ClearPage7Verso, Page7VersoMouseMove, Page7VersoClick,
                             Page7VersoRightClick, Page7VersoLeave, Page7VersoUpdate,    Page7VersoDraw};
    // The fountain's init is its puzzle's, then the pieces shown at their places.
    Sheet(pages, 8).recto = {[](CCarnetInterface& notebook) {
                                 InitFountainPuzzle(notebook);
                                 SyncPieceFrames(notebook);
                             },
                             ClearFountainPuzzle,
                             FountainMouseMove,
                             FountainClick,
                             FountainRightClick,
                             ReturnHeldPiece,
                             FountainUpdate,
                             FountainDraw};
    Sheet(pages, 8).verso = {InitPage8Verso,       ClearPage8Verso, Page8VersoMouseMove, Page8VersoClick,
                             Page8VersoRightClick, Page8VersoLeave, Page8VersoUpdate,    Page8VersoDraw};
    Sheet(pages, 9).recto = {InitPage9Recto,       ClearPage9Recto, Page9RectoMouseMove, Page9RectoClick,
                             Page9RectoRightClick, Page9RectoLeave, Page9RectoUpdate,    Page9RectoDraw};
    Sheet(pages, 9).verso = {InitPage9Verso,       ClearPage9Verso, Page9VersoMouseMove, Page9VersoClick,
                             Page9VersoRightClick, Page9VersoLeave, Page9VersoUpdate,    Page9VersoDraw};
    return pages;
}

// Sheets 1 to 9. The pages' own files give their handlers here; an entry left empty handles
// nothing.
std::array<SheetPages, CarnetPages::LastSheet> g_pages = MakePages();

CarnetAnimationHandler g_animation = OnFountainAnimEnd;

} // namespace

namespace CarnetPages {

CCarnetPage* Find(int sheet, bool recto)
{
    if (sheet < FirstSheet || sheet > LastSheet)
        return nullptr;
    // The pointer stays valid across Reset, which assigns into the same array, but the handlers
    // behind it may then change.
    SheetPages& pages = g_pages[std::size_t(sheet - FirstSheet)];
    return recto ? &pages.recto : &pages.verso;
}

void Reset()
{
    g_pages = MakePages();
    g_animation = OnFountainAnimEnd;
}

CarnetAnimationHandler& AnimationHandler() { return g_animation; }

} // namespace CarnetPages
