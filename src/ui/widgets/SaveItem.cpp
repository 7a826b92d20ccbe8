/*
 * Shows the save manager's thumbnail as a widget: Create borrows the manager and sizes the item
 * from it, and OnPaint draws through that pointer.
 */
#include "ui/widgets/SaveItem.h"

#include "core/Core.h"
#include "core/save/SaveManager.h"

bool CSaveItem::Create(const char* name, float x, float y)
{
    CCore& core = *CCore::GetInstance();
    m_saveManager = core.GetSaveManager();
    if (m_saveManager == nullptr)
        return false;
    // Pixels become screen fractions: a thumbnail 256 pixels wide on a 1024-pixel screen gives
    // 0.25.
    const float width = float(m_saveManager->GetThumbnailWidth()) / float(core.GetScreenWidth());
    const float height = float(m_saveManager->GetThumbnailHeight()) / float(core.GetScreenHeight());
    return Init(name, x, y, width, height);
}

void CSaveItem::OnPaint()
{
    if (!IsVisible() || m_saveManager == nullptr || !m_saveManager->IsThumbnailLoaded())
        return;
    auto* target = dynamic_cast<Tarnwel::CDirectDrawSurface*>(GetTargetSurface());
    if (target == nullptr)
        return;
    const CCore& core = *CCore::GetInstance();
    // The cast truncates, so 0.5 is added first: 102.4 becomes 102 and 102.6 becomes 103.
    const auto x = static_cast<int>(float(core.GetScreenWidth()) * GetX() + 0.5f);
    const auto y = static_cast<int>(float(core.GetScreenHeight()) * GetY() + 0.5f);
    m_saveManager->DrawThumbnail(x, y, target, 0);
}
