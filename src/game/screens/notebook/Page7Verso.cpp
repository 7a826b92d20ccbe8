/*
 * Runs a notebook page made of three click zones and one drawing that unfolds. The init builds the
 * zones and picks the folded or unfolded state from the script global ReadVariable; a click on the
 * bombard swaps its zone for the text zone and sets that global, so a later init starts unfolded.
 * Mouse and click handlers first turn the area into a zone index and return false for an area that
 * is not the page's. Zones and sprite live in the notebook's page widgets, and update and draw do
 * nothing once the clear has dropped the sprite.
 */
#include "game/screens/notebook/Page7Verso.h"

#include "core/ui/LayoutArea.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "script/ScriptGlobals.h"
#include "ui/widgets/SprItem.h"

#include <string>

namespace {

using namespace Page7Verso;

CPageWidgets& WidgetsOf(CCarnetInterface& notebook) { return notebook.GetPageWidgets().page7Verso; }

void BuildZone(CCarnetInterface& notebook, ZoneIndex index)
{
    CPagePiece& zone = WidgetsOf(notebook).zones[index];
    zone.Build(notebook, true);
    if (zone.zone)
        zone.zone->SetVisible(true);
}

void ShowZone(CPageWidgets& page, ZoneIndex index, bool shown)
{
    CPagePiece& zone = page.zones[index];
    zone.EnableZone(shown);
    if (zone.zone)
        zone.zone->SetVisible(shown);
}

// The bombard at rest on its first image; it stays on its last once unfolded.
void CreateBombard(CPageWidgets& page)
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create("SPR_Bombarde", "Spr\\Bombarde.SPR", BombardPeriod, 0.0f, 0.0f, CCarnetInterface::DesignWidth,
                   CCarnetInterface::DesignHeight, true, 0);
    sprite->SetLooping(false);
    sprite->SetReverse(false);
    sprite->AnimSprite(false);
    page.bombard = std::move(sprite);
}

void ShowUnfolded(CSprItem& sprite)
{
    // Images count from 0, so a sprite of 12 rests on 11; one without images gives -1 and its
    // frame is left alone.
    const std::int32_t last = sprite.GetFrameCount() - 1;
    if (last >= 0)
        sprite.SetCurFrame(last);
    sprite.SetReverse(false);
    sprite.AnimSprite(false);
}

void Unfold(CPageWidgets& page)
{
    // An animation already running is not restarted, but the zones and the global below are set
    // either way.
    if (CSprItem* sprite = page.bombard.get(); sprite && !sprite->IsAnimating())
        // From the first image, which the folded bombard still shows.
        sprite->RestartAnimation();
    ShowZone(page, BombardZone, false);
    ShowZone(page, TextZone, true);
    ScriptSetGlobalNumber(ReadVariable, 1.0f);
}

int ZoneOf(CCarnetInterface& notebook, const CLayoutArea* area)
{
    // A null area gives -1 before any comparison, so it cannot match a zone that is not built and
    // is null too.
    return FindPieceZone(WidgetsOf(notebook).zones, area, 0, int(ZoneCount));
}

const std::string& HeldTool(const CCarnetInterface& notebook) { return notebook.GetHeldTool().record.text; }

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

} // namespace

namespace Page7Verso {

ZoneArray MakeZones()
{
    ZoneArray zones;
    zones[TextZone].zoneName = "P7V_ZoneTexte";
    zones[TextZone].rect = {152, 350, 152 + 182, 350 + 118};
    zones[BombardZone].zoneName = "P7V_ZoneBombarde";
    zones[BombardZone].rect = {311, 413, 311 + 121, 413 + 148};
    zones[RecipeZone].zoneName = "P7V_ZoneFumigene";
    zones[RecipeZone].rect = {74, 68, 74 + 198, 68 + 102};
    return zones;
}

} // namespace Page7Verso

void InitPage7Verso(CCarnetInterface& notebook)
{
    // Build overwrites the zone pointer without removing the old area, so a repeated init has to
    // clear first.
    ClearPage7Verso(notebook);
    BuildZone(notebook, TextZone);
    float read = 0.0f;
    ScriptGetGlobalNumber(ReadVariable, read);
    BuildZone(notebook, BombardZone);
    CPageWidgets& page = WidgetsOf(notebook);
    CreateBombard(page);
    // Both zones were built enabled and visible, so each branch only hides one: the text at 0, the
    // bombard at any other value, such as the 1 that Unfold stores.
    if (read == 0.0f) {
        ShowZone(page, TextZone, false);
    } else {
        ShowZone(page, BombardZone, false);
        ShowUnfolded(*page.bombard);
    }
    BuildZone(notebook, RecipeZone);
}

void ClearPage7Verso(CCarnetInterface& notebook)
{
    CPageWidgets& page = WidgetsOf(notebook);
    for (CPagePiece& zone : page.zones)
        zone.Remove(notebook);
    page.bombard.reset();
}

bool Page7VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    const int zone = ZoneOf(notebook, area);
    if (zone < 0)
        return false;
    if (!entering) {
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        return true;
    }
    if (zone == BombardZone) {
        SetCursor(notebook, CCarnetInterface::ActionCursor);
        return true;
    }
    // The cursor foretells the click: an empty hand or the mirror brings up a text, while any
    // other tool makes the click handler return false.
    const std::string& tool = HeldTool(notebook);
    const bool readable = tool.empty() || tool == MirrorTool;
    SetCursor(notebook, readable ? CCarnetInterface::ZoomCursor : CCarnetInterface::NoActionCursor);
    return true;
}

bool Page7VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int zone = ZoneOf(notebook, area);
    if (zone < 0)
        return false;
    // Tested before the hand, so the bombard unfolds whatever tool is held.
    if (zone == BombardZone) {
        Unfold(WidgetsOf(notebook));
        return true;
    }
    const std::string& tool = HeldTool(notebook);
    if (tool.empty()) {
        notebook.ShowText(EmptyHandText);
        return true;
    }
    // Another tool is the notebook's to handle.
    if (tool != MirrorTool)
        return false;
    // No global is set here, because the text zone is shown only once ReadVariable is nonzero.
    if (zone == TextZone) {
        notebook.ShowText(PageText);
        return true;
    }
    notebook.ShowText(RecipeText);
    ScriptSetGlobalNumber(RecipeVariable, 1.0f);
    return true;
}

bool Page7VersoRightClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t) { return false; }

bool Page7VersoLeave(CCarnetInterface&) { return false; }

void Page7VersoUpdate(CCarnetInterface& notebook, std::uint32_t time)
{
    if (CSprItem* sprite = WidgetsOf(notebook).bombard.get())
        sprite->UpdateTime(std::int32_t(time));
}

void Page7VersoDraw(CCarnetInterface& notebook)
{
    if (CSprItem* sprite = WidgetsOf(notebook).bombard.get())
        sprite->OnPaint();
}
