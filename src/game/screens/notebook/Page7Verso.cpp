#include "game/screens/notebook/Page7Verso.h"

#include "core/ui/LayoutArea.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "script/ScriptGlobals.h"
#include "ui/SprItem.h"

#include <string>

namespace {

using namespace Page7Verso;

std::array<CPagePiece, ZoneCount> MakeZones()
{
    std::array<CPagePiece, ZoneCount> zones;
    zones[TextZone].zoneName = "P7V_ZoneTexte";
    zones[TextZone].rect = {152, 350, 152 + 182, 350 + 118};
    zones[BombardZone].zoneName = "P7V_ZoneBombarde";
    zones[BombardZone].rect = {311, 413, 311 + 121, 413 + 148};
    zones[RecipeZone].zoneName = "P7V_ZoneFumigene";
    zones[RecipeZone].rect = {74, 68, 74 + 198, 68 + 102};
    return zones;
}

void BuildZone(CCarnetInterface& notebook, ZoneIndex index)
{
    CPagePiece& zone = Zones()[index];
    zone.Build(notebook, true);
    if (zone.zone)
        zone.zone->SetVisible(true);
}

void ShowZone(ZoneIndex index, bool shown)
{
    CPagePiece& zone = Zones()[index];
    zone.EnableZone(shown);
    if (zone.zone)
        zone.zone->SetVisible(shown);
}

// The bombard at rest on its first image; it stays on its last once unfolded.
void CreateBombard()
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create("SPR_Bombarde", "Spr\\Bombarde.SPR", BombardPeriod, 0.0f, 0.0f, CCarnetInterface::DesignWidth,
                   CCarnetInterface::DesignHeight, true, 0);
    sprite->SetLooping(false);
    sprite->SetReverse(false);
    sprite->AnimSprite(false);
    Bombard() = std::move(sprite);
}

void ShowUnfolded(CSprItem& sprite)
{
    const std::int32_t last = sprite.GetFrameCount() - 1;
    if (last >= 0)
        sprite.SetCurFrame(last);
    sprite.SetReverse(false);
    sprite.AnimSprite(false);
}

void Unfold()
{
    if (CSprItem* sprite = Bombard().get(); sprite && !sprite->IsAnimating())
        // From the first image, which the folded bombard still shows.
        sprite->RestartAnimation();
    ShowZone(BombardZone, false);
    ShowZone(TextZone, true);
    ScriptSetGlobalNumber(ReadVariable, 1.0f);
}

int ZoneOf(const CLayoutArea* area) { return FindPieceZone(Zones(), area, 0, int(ZoneCount)); }

const std::string& HeldTool(const CCarnetInterface& notebook) { return notebook.GetHeldTool().record.text; }

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

} // namespace

namespace Page7Verso {

std::array<CPagePiece, ZoneCount>& Zones()
{
    static std::array<CPagePiece, ZoneCount> zones = MakeZones();
    return zones;
}

std::unique_ptr<CSprItem>& Bombard()
{
    static std::unique_ptr<CSprItem> bombard;
    return bombard;
}

} // namespace Page7Verso

void InitPage7Verso(CCarnetInterface& notebook)
{
    ClearPage7Verso(notebook);
    BuildZone(notebook, TextZone);
    float read = 0.0f;
    ScriptGetGlobalNumber(ReadVariable, read);
    BuildZone(notebook, BombardZone);
    CreateBombard();
    if (read == 0.0f) {
        ShowZone(TextZone, false);
    } else {
        ShowZone(BombardZone, false);
        ShowUnfolded(*Bombard());
    }
    BuildZone(notebook, RecipeZone);
}

void ClearPage7Verso(CCarnetInterface& notebook)
{
    // The bombard goes with the zones of the notebook that built them.
    const bool built = Zones()[TextZone].owner == &notebook;
    Zones()[TextZone].Remove(notebook);
    Zones()[BombardZone].Remove(notebook);
    if (built)
        Bombard().reset();
    Zones()[RecipeZone].Remove(notebook);
}

bool Page7VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    const int zone = ZoneOf(area);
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
    const std::string& tool = HeldTool(notebook);
    const bool readable = tool.empty() || tool == MirrorTool;
    SetCursor(notebook, readable ? CCarnetInterface::ZoomCursor : CCarnetInterface::NoActionCursor);
    return true;
}

bool Page7VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    const int zone = ZoneOf(area);
    if (zone < 0)
        return false;
    if (zone == BombardZone) {
        Unfold();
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

void Page7VersoUpdate(CCarnetInterface&, std::uint32_t time)
{
    if (CSprItem* sprite = Bombard().get())
        sprite->UpdateTime(std::int32_t(time));
}

void Page7VersoDraw(CCarnetInterface&)
{
    if (CSprItem* sprite = Bombard().get())
        sprite->OnPaint();
}
