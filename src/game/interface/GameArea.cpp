#include "game/interface/GameArea.h"

#include "core/ui/SprItemBase.h"

CGameArea::~CGameArea() { item = nullptr; }

void CGameArea::Update(std::uint32_t time)
{
    if (m_animated && item)
        item->UpdateTime(static_cast<std::int32_t>(time));
}

void CGameArea::Draw()
{
    auto* sprite = item && !m_animated && item->GetKind() == ItemSprite ? static_cast<CSprItemBase*>(item) : nullptr;
    const std::int32_t image = sprite ? sprite->GetCurFrame() : 0;
    if (sprite && sprite->GetFrameCount() > StillImage)
        sprite->SetCurFrame(StillImage);
    CLayoutArea::Draw();
    if (sprite && image < sprite->GetFrameCount())
        sprite->SetCurFrame(image);
}
