/*
 * Implements a screen rectangle that owns at most one item and passes size, time, enabling and
 * painting on to it. Update may move an auto-placed sprite or button, but Draw places the item by
 * its alignment just before painting, so that position is the one seen. Moving, resizing and
 * enabling do nothing when the value is unchanged. Coordinates are screen fractions and become
 * pixels only for the outline. The caption comes from the string table or from a given text, and
 * the stored id tells which.
 */
#include "core/ui/LayoutArea.h"

#include "core/Core.h"
#include "core/Item.h"
#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/CaseFold.h"
#include "foundation/Color.h"
#include "foundation/StringManager.h"

#include <algorithm>

namespace {

// Sprites and buttons are placed by their centre, every other kind by its corner.
bool IsCentreKind(const CItem& item) { return item.GetKind() == ItemSprite || item.GetKind() == ItemButton; }

} // namespace

CLayoutArea::CLayoutArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                         std::int32_t textId, bool resizable, bool outline)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_resizable(resizable), m_anchor(anchor),
      m_name(name ? name : ""), m_outline(outline)
{
    // The stored id is already NoText here, so only another id leads to a lookup; with NoText the
    // call returns at once and the caption stays empty.
    SetTextId(textId);
}

CLayoutArea::~CLayoutArea() { DestroyItem(); }

bool CLayoutArea::DestroyItem()
{
    if (!item)
        return false;
    delete item;
    item = nullptr;
    return true;
}

void CLayoutArea::SetItem(CItem* held)
{
    item = held;
    // Alignment and auto-place are reset on every call, even for null, so an owner that wants
    // other values sets them afterwards.
    itemAlignment = CentredItem;
    autoPlace = true;
}

void CLayoutArea::Draw()
{
    if (!visible)
        return;
    if (m_outline)
        DrawOutline();
    if (!item)
        return;
    float dx = 0;
    float dy = 0;
    if (autoPlace && GetItemOffset(dx, dy))
        item->SetPosition(m_x + dx, m_y + dy);
    item->OnPaint();
}

void CLayoutArea::DrawOutline()
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    Tarnwel::CSurface* screen = core->GetScreenSurface();
    if (!screen)
        return;
    // The last pixel, not the screen size, is the multiplier: an area of the whole screen
    // is framed just outside it.
    const float w = static_cast<float>(core->GetScreenWidth()) - 1.0f;
    const float h = static_cast<float>(core->GetScreenHeight()) - 1.0f;
    // On an 800 by 600 screen, w is 799 and h is 599: an area at (0, 0) of size (1, 1) gives the
    // rectangle from (-1, -1) to (800, 600).
    const CClipRect outline(static_cast<LONG>(w * m_x - 1.0f), static_cast<LONG>(h * m_y - 1.0f),
                            static_cast<LONG>(w * (m_x + m_width) + 1.0f),
                            static_cast<LONG>(h * (m_y + m_height) + 1.0f));
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    // Without a pixel pointer after the lock there is nothing to draw on, and the outline is left
    // out of this pass.
    if (!screen->bits)
        return;
    SurfaceDrawRect(*screen, outline, CColor(enabled ? OutlineColor : DisabledOutlineColor));
}

void CLayoutArea::Release()
{
    if (item)
        item->Release();
}

void CLayoutArea::Refresh()
{
    if (item)
        item->Refresh();
}

void CLayoutArea::SetPos(float x, float y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    m_changed = true;
}

void CLayoutArea::Move(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_x += dx;
    m_y += dy;
    m_changed = true;
}

bool CLayoutArea::Scale(float sx, float sy)
{
    // The refusal comes before the comparison, so a fixed area answers false even for factors of
    // 1.
    if (!m_resizable)
        return false;
    if (sx == 1.0f && sy == 1.0f)
        return true;
    m_width *= sx;
    m_height *= sy;
    // The item gets the resulting size, not the factors. A container scales its child for a pass
    // and restores it afterwards, so the item can be given two sizes in one pass.
    if (item)
        item->SetSize(m_width, m_height);
    m_changed = true;
    return true;
}

bool CLayoutArea::SetSize(float width, float height)
{
    if (!m_resizable)
        return false;
    if (width == m_width && height == m_height)
        return true;
    m_width = width;
    m_height = height;
    if (item)
        item->SetSize(m_width, m_height);
    m_changed = true;
    return true;
}

void CLayoutArea::Signal(std::uint32_t, std::uint32_t) {}

bool CLayoutArea::Contains(float x, float y) const
{
    // Half-open on both axes, so neighbours do not both claim a shared edge: of two areas spanning
    // 0 to 0.5 and 0.5 to 1, only the second contains x = 0.5.
    return x >= m_x && x < m_x + m_width && y >= m_y && y < m_y + m_height;
}

CLayoutArea* CLayoutArea::HitTest(float x, float y) { return enabled && Contains(x, y) ? this : nullptr; }

void CLayoutArea::SetVisible(bool shown) { visible = shown; }

void CLayoutArea::Idle() {}

void CLayoutArea::Update(std::uint32_t time)
{
    m_lastUpdateTime = time;
    if (!item)
        return;
    // Sprites and buttons are centred whatever the item alignment says.
    if (autoPlace && IsCentreKind(*item))
        item->SetPosition(m_x + (m_width - item->GetWidth()) * 0.5f, m_y + (m_height - item->GetHeight()) * 0.5f);
    item->UpdateTime(static_cast<std::int32_t>(time));
}

void CLayoutArea::Enable(bool enable)
{
    // The item hears only of a change: one put into an area that is already disabled is not told
    // by another Enable(false).
    if (enable == enabled)
        return;
    enabled = enable;
    if (item)
        item->SetEnabled(enable);
}

CLayoutArea* CLayoutArea::FindByName(const char* name)
{
    return CaseFold::Equal(m_name, name ? name : "") ? this : nullptr;
}

bool CLayoutArea::SetFlags(std::uint32_t flags)
{
    m_flags = flags;
    return true;
}

void CLayoutArea::OnNotify(std::uint32_t, std::uint32_t) {}

void CLayoutArea::OnItemReturned() {}

void CLayoutArea::SetTextId(std::int32_t id)
{
    if (id == m_textId)
        return;
    m_textId = id;
    if (id == NoText) {
        m_caption.clear();
        m_hasCaption = false;
        return;
    }
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    const char* text = core->GetStringManager().GetString(static_cast<std::uint32_t>(id));
    // The table answers its one empty text, by address, for an id it does not hold.
    m_hasCaption = text != CStringManager::NoEntryText;
    m_caption = m_hasCaption ? text : "";
}

void CLayoutArea::SetText(const char* text)
{
    if (!text || !*text) {
        m_textId = NoText;
        m_caption.clear();
        m_hasCaption = false;
        return;
    }
    // The earlier table id is overwritten, so a later SetTextId with that id reads the table again
    // instead of returning early.
    m_textId = OwnText;
    m_caption = text;
    m_hasCaption = true;
}

// The offset depends on whether the item is placed by its centre or by its corner. With the
// default alignment, an item of 0.2 by 0.1 in an area of 0.4 by 0.2 gets (0.2, 0.1), the area's
// middle, when it is a sprite, and (0.1, 0.05), half the spare room, when it is of another kind.
bool CLayoutArea::GetItemOffset(float& dx, float& dy)
{
    if (!item)
        return false;
    const float iw = item->GetWidth();
    const float ih = item->GetHeight();
    const bool centre = IsCentreKind(*item);
    switch (itemAlignment) {
    case 0:
        dx = itemOffsetX;
        dy = itemOffsetY;
        break;
    case 1:
        dx = (m_width - iw) * 0.5f;
        dy = (m_height - ih) * 0.5f;
        break;
    case 9:
        dx = centre ? (m_width - iw) * 0.5f - iw * 0.5f : (m_width - iw) * 0.5f;
        dy = centre ? -ih * 0.5f : 0.0f;
        break;
    case 10:
        dx = centre ? m_width - iw - iw * 0.5f : m_width - iw;
        dy = centre ? -ih * 0.5f : 0.0f;
        break;
    // Against the bottom edge. In an area 0.2 high, an item 0.1 high gets dy = 0.15 when placed by
    // its centre and 0.1 when placed by its corner; only the second kind uses itemOffsetX.
    case 11:
        dx = centre ? m_width * 0.5f : itemOffsetX;
        dy = centre ? m_height - ih * 0.5f : m_height - ih;
        break;
    default:
        dx = centre ? m_width * 0.5f : (m_width - iw) * 0.5f;
        dy = centre ? m_height * 0.5f : (m_height - ih) * 0.5f;
        break;
    }
    // An item larger than its area starts at the area's corner, each axis on its own.
    dx = std::max(dx, 0.0f);
    // The limit holds for offsets set by the owner too: alignment 0 with an offset of -0.1 gives
    // 0.
    dy = std::max(dy, 0.0f);
    return true;
}
