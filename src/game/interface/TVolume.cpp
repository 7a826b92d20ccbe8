/*
 * Draws a menu area: first its outline, if it has one, then its item, moved into place on each
 * draw. The screen is locked only inside DrawVolumeOutline, so the lock object is gone before
 * PlaceItem lets the item paint itself.
 */
#include "game/interface/TVolume.h"

#include "core/Core.h"
#include "core/Item.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/Color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* NamedArea = "TVolume";

LONG Rounded(float value) { return static_cast<LONG>(std::lround(value)); }

} // namespace

CClipRect TVolume::OutlineRect(float screenWidth, float screenHeight) const
{
    // At a width of 1024, w is 1023. An area from 0.5 to 0.75 then runs from 510.5, rounded to
    // 511, to 768.25, rounded to 768, one pixel being added outwards on each side.
    const float w = screenWidth - 1.0f;
    const float h = screenHeight - 1.0f;
    return CClipRect(Rounded(w * m_x - 1.0f), Rounded(h * m_y - 1.0f), Rounded(w * (m_x + m_width) + 1.0f),
                     Rounded(h * (m_y + m_height) + 1.0f));
}

void TVolume::Draw()
{
    if (!visible)
        return;
    if (HasOutline())
        DrawVolumeOutline();
    if (item)
        PlaceItem();
}

void TVolume::DrawVolumeOutline()
{
    CCore& core = *CCore::GetInstance();
    Tarnwel::CSurface* screen = core.GetScreenSurface();
    if (!screen)
        return;
    const CClipRect outline =
        OutlineRect(static_cast<float>(core.GetScreenWidth()), static_cast<float>(core.GetScreenHeight()));
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    if (!screen->bits)
        return;
    SurfaceDrawRect(*screen, outline, CColor(enabled ? OutlineColor : DisabledOutlineColor));
}

void TVolume::PlaceItem()
{
    const bool centreKind = item->GetKind() == ItemSprite || item->GetKind() == ItemButton;
    // Sprites and buttons get the area's middle without their own size taken off, other kinds
    // their top left corner. An item larger than the area would give a negative offset, so it
    // starts at the area's edge instead.
    const float dx = std::max(0.0f, centreKind ? m_width / 2 : (m_width - item->GetWidth()) / 2);
    const float dy = std::max(0.0f, centreKind ? m_height / 2 : (m_height - item->GetHeight()) / 2);
    // The left-aligned x is counted from the screen's edge and ignores m_x.
    if (m_leftAligned)
        item->SetPosition(GetName() == NamedArea ? NamedLeftX : 0.0f, m_y + dy);
    else
        item->SetPosition(m_x + dx, m_y + dy);
    item->OnPaint();
}
