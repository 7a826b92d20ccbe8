/*
 * Draws one frame in layers: the view item's background, the 3D items, the sprites from farthest
 * to nearest, the remaining items, and last the view's AfterPaint.
 */
#include "core/world/FixedViewScene.h"

#include "core/world/SpwItemBase.h"
#include "foundation/Camera.h"

void CFixedViewScene::Draw()
{
    // Must come first: it can run CreateItems, which may delete and add items, so the view and the
    // lists are fetched only afterwards.
    CScene::Draw();
    CItem* view = GetViewItem();
    if (view)
        view->OnPaint();
    const std::vector<CItem*>& items3d = Get3DItems();
    for (auto item = items3d.rbegin(); item != items3d.rend(); ++item) {
        (*item)->MarkDirtyCells();
        (*item)->OnPaint();
    }
    if (CCamera* camera = GetFrame())
        SortSpritesFrom(camera->GetTransform().GetPosition(CTransform::Root));
    // Nearest first, so the farthest is drawn first.
    const std::vector<CSpwItemBase*>& sprites = GetSprites();
    for (auto sprite = sprites.rbegin(); sprite != sprites.rend(); ++sprite) {
        (*sprite)->MarkDirtyCells();
        (*sprite)->OnPaint();
    }
    for (CItem* item : GetOtherItems())
        item->OnPaint();
    if (view)
        view->AfterPaint();
}

CTransform& CFixedViewScene::GetViewTransform()
{
    if (CCamera* camera = GetFrame())
        return camera->GetTransform();
    return CScene::GetViewTransform();
}
