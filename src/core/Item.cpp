/*
 * Implements the state items share: place, size, hit rectangle, update clock and notifications to
 * the script. The constructor enters the item in CItemRegistry and the destructor marks that entry
 * deleted. Init, SetPosition and SetSize rebuild the rectangle that IsInside tests, whereas Reset
 * leaves it as it was.
 */
#include "core/Item.h"

#include "core/Core.h"
#include "core/ItemRegistry.h"

#include <array>

namespace {

// Indexed by ItemKind, so the order must follow the enum: ItemJpeg is 3 and finds "JPEG".
constexpr std::array<const char*, ItemKindCount> KindNames = {
    "Button", "Button2", "Flare", "JPEG", "Keyboard Receiver", "Link Text", "List Box", "Save", "Scroll", "Slider",
    "Sprite", "Spw",     "Text",  "TGA",  "Vertical Slider",   "Video",     "View",     "Warp", "Zone",   "FixedView",
    "3D"};

} // namespace

const char* ItemKindName(std::uint32_t kind) { return kind < ItemKindCount ? KindNames[kind] : "Unknown kind"; }

CItem::CItem(std::uint32_t kind) : m_kind(kind) { CItemRegistry::Register(this); }

CItem::~CItem()
{
    // Derived parts are already destroyed here, so the base's own Reset is named.
    CItem::Reset();
    // The address may be reused by a later item, which then takes the entry over.
    CItemRegistry::SetState(this, CItemRegistry::Deleted);
}

bool CItem::Init(const char* name, float x, float y, float width, float height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_name = name ? name : "";
    UpdateRectangle();
    m_target = CCore::GetInstance() ? CCore::GetInstance()->GetScreenSurface() : nullptr;
    return true;
}

void CItem::Reset()
{
    m_lastUpdateTime = -1;
    m_delta = 0;
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
}

void CItem::UpdateTime(std::int32_t now)
{
    // Here -1 means no update yet: calls at 100 and 140 give 0, then 40.
    m_delta = m_lastUpdateTime == -1 ? 0 : now - m_lastUpdateTime;
    m_lastUpdateTime = now;
}

bool CItem::IsInside(float x, float y)
{
    return m_visible && m_enabled && x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
}

void CItem::SetPosition(float x, float y)
{
    m_x = x;
    m_y = y;
    UpdateRectangle();
}

void CItem::SetSize(float width, float height)
{
    m_width = width;
    m_height = height;
    UpdateRectangle();
}

void CItem::UpdateRectangle()
{
    m_left = m_x;
    m_right = m_x + m_width;
    m_top = m_y;
    m_bottom = m_y + m_height;
}

void CItem::Notify(const char* action, std::uintptr_t valueA, std::uint32_t valueB)
{
    // With the switch off or no core, the action is dropped, not kept for later.
    if (!m_notify)
        return;
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    core->GetScriptManager().PostActionNotify(m_scriptHandle, m_name.c_str(), action, valueA, valueB);
}
