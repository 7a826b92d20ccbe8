// The fixed view's 3D layer at play: the point under the mouse, clicks told to the script,
// the grounds and the scene's user-info texts.

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "foundation/DebugLog.h"
#include "foundation/Quaternion.h"
#include "script/ScriptManager.h"

#include <algorithm>

namespace {

// A point of the node's frame in world space.
C3DVector ToWorldSpace(CTransform& frame, const C3DVector& point)
{
    CTransform* world = CTransform::Root;
    // Scale first, then rotation, then position: in another order the node's own offset would be
    // scaled or turned as well.
    return frame.GetPosition(world) + RotateVector(frame.GetRotation(world), point * frame.GetScale(world));
}

} // namespace

void CFixedView3DItem::UpdateTime(std::int32_t now)
{
    CFixedViewItem::UpdateTime(now);
    TakePick(PickPoint());
}

// A miss puts the hover point back on the last click. A press is stored and told only while
// s_notify is set and the ray hit something; otherwise m_clickPoint stays as it was.
void CFixedView3DItem::TakePick(const CPickResult& pick)
{
    m_hoverPoint = pick.hit ? pick.point : m_clickPoint;
    CCore& core = *CCore::GetInstance();
    const bool press = CFrameInput::Get().IsLeftPressed();
    if (!press || !s_notify || !pick.hit)
        return;
    // The press stays in the button flags for the items after the view.
    m_clickPoint = pick.point;
    CScriptManager& scripts = core.GetScriptManager();
    // The view's own script item is asked first. The default notification goes out only when there
    // is no such item or its Notify returns false, so a handled click is not told twice.
    if (GetScriptItem() != NoScript && scripts.Notify(GetScriptItem(), "FixedViewClicNotify", ""))
        return;
    scripts.Notify("DefaultFixedViewClicNotify", "");
}

CPickResult CFixedView3DItem::PickPoint()
{
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    return PickPoint(scene ? scene->GetFrame() : nullptr, float(CFrameInput::Get().GetX()),
                     float(CFrameInput::Get().GetY()));
}

// Casts a ray through the mouse pixel from the near to the far plane in world space. Unproject is
// given a reciprocal depth, hence 1 / near and 1 / far. No camera or no node hit gives an empty
// result, which TakePick treats as a miss.
CPickResult CFixedView3DItem::PickPoint(CCamera* camera, float mx, float my)
{
    if (!camera)
        return {};
    CTransform& frame = camera->GetTransform();
    const C3DVector nearPoint = ToWorldSpace(frame, camera->Unproject({mx, my, 1.0f / camera->GetNear()}));
    const C3DVector farPoint = ToWorldSpace(frame, camera->Unproject({mx, my, 1.0f / camera->GetFar()}));
    CRayCastResult hit;
    m_model->RayCast(hit, nearPoint, farPoint, PickMargin);
    if (!hit.node)
        return {};
    return {hit.point, 1};
}

void CFixedView3DItem::BuildGround()
{
    m_grounds.clear();
    for (CModelNode& node : m_model->GetActiveNodes()->nodes) {
        if (node.name.rfind("#Ground", 0) != 0 || !node.mesh)
            continue;
        const CDbMesh& record = m_model->meshes[node.name];
        const std::size_t count = record.positions.size();
        const auto& indices = record.faceIndices;
        // A single index past the positions leaves the whole ground out, since Build is handed
        // both arrays and would work with a corner that does not exist.
        if (std::any_of(indices.begin(), indices.end(), [&](std::uint16_t index) { return index >= count; })) {
            DebugLog("Erreur( CFixedView3DItem \\ BuildGround ) : Sol %s invalide !\n", node.name.c_str());
            continue;
        }
        // A copy, because the model's record stays in the node's space. The ground keeps the world
        // positions of this moment, so a node moved later needs another BuildGround.
        std::vector<C3DVector> world(record.positions);
        for (C3DVector& point : world)
            point = ToWorldSpace(node.transform, point);
        m_grounds[node.name].Build(world.data(), std::uint32_t(count), indices.data(), std::uint32_t(indices.size()));
    }
}

CFixedViewPath CFixedView3DItem::FindGroundPath(const std::string& name, const C3DVector& from, const C3DVector& to)
{
    // A name that is unknown, or whose ground was refused by BuildGround, gives an empty path.
    const auto found = m_grounds.find(name);
    if (found == m_grounds.end())
        return {};
    const CGroundPath path = found->second.FindPath(from, to);
    return {std::deque<C3DVector>(path.points.begin(), path.points.end()), std::uint8_t(path.offGround)};
}

std::string CFixedView3DItem::GetUserInfo(const std::string& name) const
{
    const auto found = m_model->hierarchy.find(name);
    if (found == m_model->hierarchy.end() || found->second.texts.empty())
        return "";
    return found->second.texts.front();
}
