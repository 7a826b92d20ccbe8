/*
 * Builds, removes and paints one piece of a notebook page: an area under the notebook's root and
 * an optional sprite that the piece owns. Build records the notebook as owner and Remove acts only
 * for that same notebook, so a second Remove does nothing. Painting without a sprite is harmless,
 * which lets a piece serve as a bare click zone.
 */
#include "game/screens/notebook/PagePiece.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/screens/ScreenModule.h"
#include "game/screens/notebook/CarnetInterface.h"

#include <utility>

namespace {

constexpr float DesignWidth = float(CCarnetInterface::DesignWidth);
constexpr float DesignHeight = float(CCarnetInterface::DesignHeight);

} // namespace

void CPagePiece::Build(CCarnetInterface& notebook, bool enabled)
{
    owner = &notebook;
    // The area takes fractions of the screen, not pixels: a left edge of 311 becomes 311 / 1024,
    // about 0.304.
    zone = new CLayoutArea(zoneName.c_str(), rect.left / DesignWidth, rect.top / DesignHeight,
                           (rect.right - rect.left) / DesignWidth, (rect.bottom - rect.top) / DesignHeight, 0,
                           CLayoutArea::NoText, true, false);
    zone->Enable(enabled);
    notebook.GetRoot()->AddChild(zone, false);
    // Dropped before the early return and the load, so no picture from an earlier build survives
    // either.
    sprite.reset();
    if (spriteFile.empty())
        return;
    auto item = std::make_unique<CSprItem>();
    const std::string name = "SPR_" + zoneName;
    const std::string file = "Spr\\" + spriteFile;
    if (item->Create(name.c_str(), file.c_str(), -1, 0.0f, 0.0f, CCarnetInterface::DesignWidth,
                     CCarnetInterface::DesignHeight, true, 0))
        sprite = std::move(item);
}

void CPagePiece::Remove(CCarnetInterface& notebook)
{
    if (owner != &notebook)
        return;
    owner = nullptr;
    sprite.reset();
    if (!zone)
        return;
    // The clear may run inside a click on this very zone.
    RetireArea(notebook, std::exchange(zone, nullptr));
}

void CPagePiece::EnableZone(bool enabled) const
{
    if (zone)
        zone->Enable(enabled);
}

void CPagePiece::Paint(std::int32_t image) const
{
    if (!sprite)
        return;
    if (image >= 0 && image < sprite->GetFrameCount())
        sprite->SetCurFrame(image);
    sprite->OnPaint();
}

void CPagePiece::Paint() const
{
    if (sprite)
        sprite->OnPaint();
}
