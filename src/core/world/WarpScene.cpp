/*
 * Draws a scene seen from inside a cube panorama and answers the requests that turn or read its
 * camera. A frame sorts the sprites by distance, works out which part of each cube face the camera
 * sees, then takes a software or a hardware path. The software path paints sprites into the face
 * pixels, so the covered pixels are saved beforehand and put back at the end of the frame. Camera,
 * target view, faces and face table come from CCoreServices at each use, and a missing one skips
 * the step that needs it.
 */
#include "core/world/WarpScene.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/SpwItemBase.h"
#include "core/world/ViewDescription.h"
#include "core/world/ViewItemBase.h"
#include "core/world/WarpItemBase.h"
#include "display/surface/Surface.h"
#include "foundation/Camera.h"
#include "foundation/DebugLog.h"
#include "foundation/Transform.h"
#include "geometry/ScreenRects.h"
#include "geometry/ViewTable.h"

#include <algorithm>
#include <cstdio>

namespace {

using Tarnwel::CSurface;

// The lock protocol by hand: the bits first, then the pixels; the unlock clears the two lock
// bits and the viewport bit before giving the pixels back.
void Lock(CSurface* surface, DWORD bits)
{
    if (!surface)
        return;
    surface->flags |= bits;
    surface->VirtualLock(0);
}

void Unlock(CSurface* surface)
{
    if (!surface)
        return;
    surface->flags &= Tarnwel::SurfaceUnlockMask;
    surface->VirtualUnlock();
}

void LockFaces()
{
    // UnlockFaces makes the same test, so the two stay paired when no face provider is set; a
    // single null face is skipped inside Lock and Unlock.
    const auto face = CCoreServices::Get().warpFaceSurface;
    if (!face)
        return;
    for (int i = 0; i < static_cast<int>(CWarpItemBase::FaceCount); ++i)
        Lock(face(i), Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
}

void UnlockFaces()
{
    const auto face = CCoreServices::Get().warpFaceSurface;
    if (!face)
        return;
    for (int i = 0; i < static_cast<int>(CWarpItemBase::FaceCount); ++i)
        Unlock(face(i));
}

template <typename List>
void PaintLastToFirst(const List& items)
{
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        (*item)->OnPaint();
}

// The sprite characters of one kind, plain or drawn into the faces, last to first.
void PaintSprites(const std::vector<CSpwItemBase*>& sprites, bool plain)
{
    // SortSpritesFrom leaves the nearest sprite first, so walking backwards paints the far ones
    // before the near ones. One call with each value of plain covers every sprite once.
    for (auto sprite = sprites.rbegin(); sprite != sprites.rend(); ++sprite)
        if ((*sprite)->IsPlainSprite() == plain)
            (*sprite)->OnPaint();
}

} // namespace

CCamera* CWarpScene::Camera() const
{
    if (!GetViewItem())
        return nullptr;
    const auto camera = CCoreServices::Get().warpCamera;
    return camera ? camera() : nullptr;
}

// Faces whose pictures are smaller than the face table's pixels are never drawn past.
void CWarpScene::KeepFaceViewsInsideTheFaces(std::array<CFaceView, 6>& views)
{
    const auto faceSurface = CCoreServices::Get().warpFaceSurface;
    for (int k = 0; k < int(views.size()); ++k) {
        CFaceView& view = views[std::size_t(k)];
        const Tarnwel::CSurface* face = faceSurface ? faceSurface(k) : nullptr;
        if (!view.visible || face == nullptr)
            continue;
        // Right and bottom are inclusive. For a face 256 pixels wide, a right edge of 300 becomes
        // 255; if left was 280, left now exceeds right and the face turns invisible.
        view.right = std::min(view.right, std::int32_t(face->width) - 1);
        view.bottom = std::min(view.bottom, std::int32_t(face->height) - 1);
        view.visible = view.left <= view.right && view.top <= view.bottom;
    }
}

void CWarpScene::UpdateFaceViews(CCamera& camera, CViewTable& table, std::array<CFaceView, 6>& views)
{
    // The table's camera must share the eye point before the loop selects faces, since each
    // overlap is computed between the selected face and the viewing camera.
    table.GetCamera().GetTransform().SetPosition(CTransform::Root, camera.GetTransform().GetPosition(CTransform::Root));
    for (int k = 0; k < int(views.size()); ++k)
        views[std::size_t(k)] = ProjectedRectOverlap(table.Select(k), camera);
}

CWarpItemBase* CWarpScene::Panorama() const { return dynamic_cast<CWarpItemBase*>(GetViewItem()); }

//-- Drawing

void CWarpScene::Draw()
{
    // An empty panorama returns before the base Draw, so its items are not re-made here either.
    if (GetSceneType() != TypeWarp)
        return;
    // Comes before any item is fetched, because it may delete and re-make items; a sprite pointer
    // taken earlier could dangle.
    CScene::Draw();
    C3DVector eye;
    if (CCamera* camera = Camera())
        eye = camera->GetTransform().GetPosition(CTransform::Root);
    SortSpritesFrom(eye);

    CWarpItemBase* panorama = Panorama();
    // The sprites in the faces draw where this frame's camera looks.
    const auto faceTable = CCoreServices::Get().warpFaceTable;
    CCamera* camera = Camera();
    if (panorama && camera && faceTable && faceTable()) {
        // Overwrites all six entries, so the clipping to the face sizes has to follow it every
        // frame.
        UpdateFaceViews(*camera, *faceTable(), panorama->GetFaceViews());
        KeepFaceViewsInsideTheFaces(panorama->GetFaceViews());
    }
    const bool software = !CCore::GetInstance()->IsHardwareRendering();
    if (software)
        DrawSoftware(panorama);
    else
        DrawHardware(panorama);
    for (CItem* item : GetOtherItems())
        item->OnPaint();

    CSurface* backBuffer = CCore::GetInstance()->GetScreenSurface();
    Lock(backBuffer, Tarnwel::SurfaceLockWrite);
    // Waits until everything is painted. The masks tell the restore which pixels to put back, so
    // they are cleared only after it.
    if (software && panorama) {
        LockFaces();
        if (const auto restore = CCoreServices::Get().restoreMaskedFacePixels)
            restore(panorama->GetCellMasks().data());
        UnlockFaces();
        panorama->ClearCellMasks();
    }
    Unlock(backBuffer);
}

// The sprites that live in the faces mark the cells they cover, the face pixels under them
// are kept, and they draw into the faces before the panorama shows them; the plain sprites
// draw over it. 3D items are not drawn.
void CWarpScene::DrawSoftware(CWarpItemBase* panorama)
{
    const std::vector<CSpwItemBase*>& sprites = GetSprites();
    // Every sprite has to mark its cells before the save below, which reads the masks to choose
    // the pixels to keep.
    for (CSpwItemBase* sprite : sprites)
        sprite->MarkDirtyCells();
    if (panorama) {
        LockFaces();
        if (const auto save = CCoreServices::Get().saveMaskedFacePixels)
            save(panorama->GetCellMasks().data());
        UnlockFaces();
    }
    // Painting before the save would store sprite pixels as if they were part of the panorama.
    PaintSprites(sprites, false);
    if (CItem* view = GetViewItem())
        view->OnPaint();
    PaintSprites(sprites, true);
}

void CWarpScene::DrawHardware(CWarpItemBase* panorama)
{
    // The panorama paints first, then the 3D items, the face sprites and the plain sprites. The
    // cell masks are neither marked nor read on this path.
    if (CItem* view = GetViewItem())
        view->OnPaint();
    if (panorama)
        panorama->GetHardwareWords().fill(0);
    PaintLastToFirst(Get3DItems());
    PaintSprites(GetSprites(), false);
    PaintSprites(GetSprites(), true);
}

//-- Views and the camera

bool CWarpScene::View(const char* view, bool smooth)
{
    // A null name is looked up as the empty string.
    const auto found = GetViews().find(view ? view : "");
    if (found == GetViews().end()) {
        DebugLog("Erreur( CScene \\ View ):Erreur view introuvable !\n");
        return false;
    }
    bool result = false;
    if (CWarpItemBase* panorama = Panorama()) {
        // If the item found is not a CViewItemBase, the description keeps its defaults, including
        // a field of view of 0.
        CViewDescription description;
        if (auto* stored = dynamic_cast<CViewItemBase*>(found->second))
            stored->GetStoredView(description.rotation, description.position, description.fieldOfView);
        result = panorama->CenterCameraOn(description, smooth);
    }
    // Without a number in the scene's name there is no frame to look for.
    int number = 0;
    // "Warp_7" gives 7 and the frame name "warp007". From here on a failure no longer changes the
    // result, which is the panorama's answer alone.
    if (std::sscanf(GetName().c_str(), "Warp_%d", &number) != 1)
        return result;
    char frame[32];
    std::snprintf(frame, sizeof frame, "warp%03d", number);
    CTransform transform;
    if (!GetDecor() || !GetDecor()->FindFrameTransform(frame, transform)) {
        DebugLog("Erreur( CScene \\ SetView ):frame du warp introuvable !\n");
        return result;
    }
    // Only the position is taken from the frame; the orientation is left to CenterCameraOn.
    if (CCamera* camera = Camera())
        camera->GetTransform().SetPosition(CTransform::Root, transform.GetPosition(CTransform::Root));
    return result;
}

CTransform& CWarpScene::GetViewTransform()
{
    if (CCamera* camera = Camera())
        return camera->GetTransform();
    return CScene::GetViewTransform();
}

bool CWarpScene::IsViewSettled()
{
    CWarpItemBase* panorama = Panorama();
    // Without a panorama nothing can be turning, so the view counts as settled.
    return !panorama || !panorama->IsSmoothViewRunning();
}

void CWarpScene::SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    CCamera* camera = Camera();
    if (!camera)
        return;
    CTransform* target = nullptr;
    if (const auto targetView = CCoreServices::Get().warpTargetView)
        target = targetView();
    // The position goes to the target view only; the camera's own position is not changed here.
    if (target) {
        target->SetRotation(CTransform::Root, rotation);
        target->SetPosition(CTransform::Root, position);
    }
    camera->SetProjection(fieldOfView, -1, -1, 4, 3);
    const CQuaternion towards = target ? target->GetRotation(CTransform::Root) : rotation;
    CTransform& own = camera->GetTransform();
    // A factor of 1 puts the interpolation at its end, so the camera takes the new rotation at
    // once.
    own.SetRotation(CTransform::Root, Slerp(own.GetRotation(CTransform::Root), towards, 1.0f));
}

void CWarpScene::GetCameraPosition(C3DVector& position)
{
    // Without a camera the caller's value stays as it was, so it should be set beforehand.
    if (CCamera* camera = Camera())
        position = camera->GetTransform().GetPosition(CTransform::Root);
}

float CWarpScene::GetCameraFov()
{
    CCamera* camera = Camera();
    return camera ? camera->GetFieldOfView() : 0.0f;
}

void CWarpScene::GetCameraRotation(CQuaternion& rotation)
{
    if (CCamera* camera = Camera())
        rotation = camera->GetTransform().GetRotation(CTransform::Root);
}

void CWarpScene::GetCamera(C3DVector& position, float& fieldOfView, CQuaternion& rotation)
{
    // Without a camera, position and rotation keep the caller's values while the field of view
    // becomes 0.
    GetCameraPosition(position);
    fieldOfView = GetCameraFov();
    GetCameraRotation(rotation);
}
