// The click zone: its record, its hit test and its per-frame hover and click handling.

#include "items/ZoneItem.h"

#include "base/ByteReader.h"
#include "core/Core.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "foundation/DebugLog.h"
#include "geometry/TriangleTests.h"
#include "items/LoaderReads.h"
#include "items/NewItem.h"
#include "items/WarpItem.h"
#include "platform/win32/AsciiCase.h"
#include "script/ScriptManager.h"

#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <typeinfo>

// Makes a four-cornered region of a view react to the cursor. Creater ties each zone to the
// scene's view item and hands it pointers into the parameter block, so that block must outlive the
// zone's use of it. Every frame UpdateTime tests the cursor, chooses its shape and goes on to
// OnClick or OnHover. Zones coordinate through the core: the hot-spot flag settles who sets the
// cursor, the new over key who handles the hover, and the over key who owes the script a leave
// call.
bool CZoneItem::s_enabled = true;
// While true, every zone shows ZoneCursor; when false, zones whose second text is "unknow" show
// PlainCursor instead.
bool CZoneItem::s_isolatedZone = true;

namespace {

// Four corners of three 4-byte floats each: 4 * 3 * 4 = 48.
constexpr std::size_t CornerBytes = 48;
// The reciprocal depth of a point on the panorama cube, 10000 units in front of the camera.
constexpr float CubeDepth = 0.0001f;
// Both windings of a triangle count.
constexpr std::uint32_t BothSides = 3;
// Corners are kept within 2^30 so that the crossing's product stays inside 64 bits.
constexpr double CornerLimit = 1073741824.0;

std::int64_t ClampedPixel(float value)
{
    // Tested first because std::fmin ignores a NaN and would return the limit, placing the corner
    // far away instead of at 0.
    if (std::isnan(value))
        return 0;
    const double clamped = std::fmax(-CornerLimit, std::fmin(CornerLimit, double(value)));
    return std::int64_t(clamped);
}

} // namespace

// Counts the edges crossed to the right of the point; an odd count means inside. For the square
// (0,0), (10,0), (10,10), (0,10) and the point (5,5), the left edge crosses at 0 and does not
// count, the right one at 10 does, so the point is inside.
bool PointInPolygon(std::int32_t px, std::int32_t py, const std::array<C3DVector, 4>& corners)
{
    std::int64_t xs[4];
    std::int64_t ys[4];
    for (std::size_t i = 0; i < 4; ++i) {
        xs[i] = ClampedPixel(corners[i].x);
        ys[i] = ClampedPixel(corners[i].y);
    }
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing edge is tested as well.
    for (std::size_t i = 0, j = 3; i < 4; j = i++) {
        // Each edge includes its smaller y and excludes its larger one, so a corner shared by two
        // edges is not counted twice. A horizontal edge never spans, which keeps the divisor below
        // from being zero.
        const bool spans = (ys[i] <= py && py < ys[j]) || (ys[j] <= py && py < ys[i]);
        if (!spans)
            continue;
        const std::int64_t crossing = (py - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]) + xs[i];
        // The strict comparison makes a left border part of the zone and a right border not: in a
        // square from 0 to 10, x = 0 is inside and x = 10 outside.
        if (px < crossing)
            inside = !inside;
    }
    return inside;
}

//-- The level-file road

bool CZoneItem::Register() { return CItem::AddLoader("CZoneItem", Loader, Creater, Deleter, ParamsSize); }

bool CZoneItem::Loader(ByteReader& file, void** params)
{
    try {
        auto block = std::make_unique<CZoneItemParams>();
        ReadLoaderText(file, block->name);
        ByteReader reader = ReadLoaderBlock(file, CornerBytes);
        for (C3DVector& corner : block->corners) {
            corner.x = reader.F32();
            corner.y = reader.F32();
            corner.z = reader.F32();
        }
        for (std::size_t k = 0; k < 3; ++k)
            ReadLoaderText(file, block->texts[k]);
        // This byte decides whether two more texts follow. Reading them without it would consume
        // bytes that belong to whatever comes next; otherwise they stay empty.
        block->viewSequence = ReadLoaderBlock(file, 1).U8() != 0;
        if (block->viewSequence) {
            ReadLoaderText(file, block->texts[3]);
            ReadLoaderText(file, block->texts[4]);
        }
        *params = block.release();
        return true;
    } catch (const std::exception&) {
        DebugLog("Erreur( CZoneItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        *params = nullptr;
        return false;
    }
}

CItem* CZoneItem::Creater(void* params, CScene* scene)
{
    const auto* block = static_cast<const CZoneItemParams*>(params);
    if (block == nullptr || scene == nullptr)
        return nullptr;
    std::unique_ptr<CZoneItem> item = NewItem<CZoneItem>("CZoneItem");
    if (!item)
        return nullptr;
    // The view has to exist before its zones, as the hit test depends on it; a scene without one
    // gets no zone.
    if (!item->SetWarp(scene->GetViewItem())) {
        DebugLog("Erreur( CZoneItem \\ Creater ) : Pas de vue dans la scène pour la zone %s  !\n", block->name.c_str());
        return nullptr;
    }
    // Addresses inside the block are passed, not copies, so deleting the block while the zone is
    // in use would leave it with dangling pointers.
    if (!item->Create(block->name.c_str(), &block->corners, &block->texts, block->viewSequence)) {
        DebugLog("Erreur( CZoneItem \\ Creater ) : Erreur création objet  !\n");
        return nullptr;
    }
    item->SetScriptItem(scene->GetScriptHandle());
    item->SetNotifyItem(true, scene->GetScriptHandle());
    item->SetScene(scene);
    return item.release();
}

void CZoneItem::Deleter(void* params, CScene*) { delete static_cast<CZoneItemParams*>(params); }

bool CZoneItem::SetWarp(CItem* item)
{
    if (item == nullptr)
        return false;
    m_view = item;
    return true;
}

bool CZoneItem::Create(const char* name, const std::array<C3DVector, 4>* corners,
                       const std::array<std::string, 5>* texts, bool viewSequence)
{
    // The base rectangle is empty because the zone's area comes from its corners alone.
    if (!Init(name, 0, 0, 0, 0))
        return false;
    m_corners = corners;
    m_texts = texts;
    m_viewSequence = viewSequence;
    return true;
}

void CZoneItem::Reset()
{
    // Without corners IsPointInZone answers false, so a reset zone can no longer be hovered or
    // clicked.
    m_corners = nullptr;
    CItem::Reset();
}

//-- The hit test

bool CZoneItem::HitTest(float x, float y) const { return s_enabled && IsPointInZone(x, y); }

// Leaves the class-wide s_enabled switch aside; HitTest is the variant that respects it.
bool CZoneItem::IsPointInZone(float x, float y) const
{
    if (m_view == nullptr || m_corners == nullptr)
        return false;
    const auto& p = *m_corners;
    // In any view other than a panorama the corners are screen pixels and z is ignored. The type
    // must match exactly: a class derived from CWarpItem would take this flat test.
    if (typeid(*m_view) != typeid(CWarpItem))
        return PointInPolygon(std::int32_t(ClampedPixel(x)), std::int32_t(ClampedPixel(y)), p);
    // In a panorama the corners are points in space, so the cursor becomes a line of sight from
    // the cube's centre.
    const C3DVector sight = CWarpItem::GetCamera().SightThrough(x, y, CubeDepth);
    const C3DVector origin{0.0f, 0.0f, 0.0f};
    // The zone is split along the diagonal from corner 0 to corner 2, so its corners must be
    // listed in order round the outline.
    return IntersectRayTriangle(origin, sight, p[0], p[1], p[2], BothSides).flags != 0 ||
           IntersectRayTriangle(origin, sight, p[2], p[3], p[0], BothSides).flags != 0;
}

//-- The frame

bool CZoneItem::IsIsolated() const { return m_texts && EqualsNoCase((*m_texts)[1], "unknow"); }

void CZoneItem::SelectCursor(std::int32_t cursor)
{
    // Without a script the core changes the cursor directly; otherwise the script's "SetCursor"
    // receives the number.
    if (GetScriptItem() == NoScript) {
        CCore::GetInstance()->SetCurCursor(cursor);
        return;
    }
    Notify("SetCursor", 0, std::uint32_t(cursor));
}

// The two flags tell the event: false, false on leaving, true, false on entering and true, true on
// a click.
void CZoneItem::NotifyScript(const std::string& zone, bool flagA, bool flagB) const
{
    CCore::GetInstance()->GetScriptManager().ZoneClicNotifyScript(GetScriptItem(), zone.c_str(), flagA, flagB);
}

bool CZoneItem::IsOwnKey(const std::string& key) const
{
    // Compared in place: every zone asks every frame, and a key is rarely its own.
    const std::string& name = GetName();
    // The length is compared first, so the later positions stay in range: for a zone named "door"
    // only a key of 7 characters goes further.
    return key.size() == 3 + name.size() && key.compare(0, 3, KeyPrefix) == 0 && key.compare(3, name.size(), name) == 0;
}

void CZoneItem::LeaveIfHovered() const
{
    CCore& core = *CCore::GetInstance();
    // Only the zone whose key is stored reports a leave, and clearing the key afterwards keeps it
    // from being reported again next frame.
    if (GetScriptItem() == NoScript || !IsOwnKey(core.GetOverKey()))
        return;
    NotifyScript(GetName(), false, false);
    core.SetOverKey("");
}

void CZoneItem::UpdateTime(std::int32_t now)
{
    CItem::UpdateTime(now);
    CCore& core = *CCore::GetInstance();
    // Comes before the cursor check, so a zone switched off while hovered still reports its leave,
    // even with the cursor hidden.
    if (!s_enabled)
        LeaveIfHovered();
    if (!core.GetCursorState().IsShown() || !s_enabled)
        return;
    const bool inZone =
        IsVisible() && IsEnabled() && HitTest(float(CFrameInput::Get().GetX()), float(CFrameInput::Get().GetY()));
    if (!inZone) {
        LeaveIfHovered();
        return;
    }
    // The first zone to claim the hot spot sets the cursor; overlapping zones updated after it
    // leave the shape alone.
    if (!core.IsOverHotSpot()) {
        SelectCursor(!s_isolatedZone && IsIsolated() ? PlainCursor : ZoneCursor);
        core.SetOverHotSpot(true);
    }
    // A key already present means something else has taken the hover, so this zone neither hovers
    // nor clicks.
    if (!core.GetNewOverKey().empty())
        return;
    core.SetNewOverKey(GetKey());
    // A press replaces the hover step, so no enter call is sent from this frame.
    if (CFrameInput::Get().IsLeftPressed()) {
        OnClick();
        return;
    }
    OnHover();
}

void CZoneItem::OnClick()
{
    CCore& core = *CCore::GetInstance();
    CScriptManager& scripts = core.GetScriptManager();
    const auto& t = *m_texts;
    // A zone without a scene behaves as in a panorama scene.
    const std::uint32_t type = m_scene ? m_scene->GetSceneType() : CScene::TypeWarp;
    // The texts go to the default handler as arguments, never pasted into Lua source.
    if (GetScriptItem() != NoScript) {
        const bool answer = scripts.ZoneClicNotifyScript(GetScriptItem(), GetName().c_str(), true, true);
        // The script's answer works in opposite ways: in a panorama scene true lets the scene
        // change go ahead, while in a fixed view false hands the click to the default handler.
        if (answer && type == CScene::TypeWarp) {
            if (m_viewSequence)
                core.StartViewSequence(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str());
            else
                core.RequestCurScene(t[0].c_str(), t[1].c_str(), t[2].c_str());
        } else if (!answer && type == CScene::TypeFixedView) {
            scripts.Notify("DefaultZoneClicNotify", "ssss", GetName().c_str(), t[0].c_str(), t[1].c_str(),
                           t[2].c_str());
        }
    } else if (type == CScene::TypeFixedView) {
        scripts.Notify("DefaultZoneClicNotify", "sss", t[0].c_str(), t[1].c_str(), t[2].c_str());
    }
    // Reached on every path, so the click is taken even when nothing acted on it.
    CFrameInput::Get().TakeClick();
}

void CZoneItem::OnHover() const
{
    if (GetScriptItem() == NoScript)
        return;
    CCore& core = *CCore::GetInstance();
    const std::string over = core.GetOverKey();
    // The enter call has already gone out while the stored key is the zone's own.
    if (IsOwnKey(over))
        return;
    // Whatever was hovered before gets its leave call ahead of this zone's enter call. The
    // three-character prefix tells sprites from zones, and the rest of the key is the name.
    if (!over.empty()) {
        const std::string rest = over.size() > 3 ? over.substr(3) : std::string();
        if (over.compare(0, 3, SpriteKeyPrefix) == 0)
            core.GetScriptManager().SpriteNotifyScript(GetScriptItem(), rest.c_str(), false, false);
        else
            NotifyScript(rest, false, false);
        core.SetOverKey("");
    }
    NotifyScript(GetName(), true, false);
}
