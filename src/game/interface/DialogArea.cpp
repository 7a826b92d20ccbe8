#include "game/interface/DialogArea.h"

#include "core/Core.h"
#include "core/Item.h"
#include "game/interface/GameInterface.h"

void CDialogArea::Draw()
{
    if (visible)
        if (auto* game = dynamic_cast<CGameInterface*>(CCore::GetInstance()->GetMainInterface()))
            game->DrawDialogBand();
    CLayoutArea::Draw();
}

void CDialogArea::Update(std::uint32_t time)
{
    if (item)
        item->UpdateTime(static_cast<std::int32_t>(time));
}
