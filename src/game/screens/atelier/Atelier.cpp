/*
 * Opens the inventory interface over the current one, and on closing empties and hides the in-game
 * text area. Start keeps the current interface first, because the new screen is handed it before
 * its own Create runs. Destroy uses the presence of the screen to tell whether the text area still
 * has to be put away.
 */
#include "game/screens/atelier/Atelier.h"

#include "core/Core.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/screens/atelier/AtelierInterface.h"
#include "ui/widgets/TxtItem.h"

#include <memory>
#include <utility>

namespace {

CDialogArea* BandTextArea()
{
    CCore* core = CCore::GetInstance();
    auto* band = core ? dynamic_cast<CGameInterface*>(core->GetMainInterface()) : nullptr;
    return band ? band->GetCurrentTextArea() : nullptr;
}

} // namespace

CAtelier::~CAtelier() { CAtelier::Destroy(); }

bool CAtelier::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    KeepCurrentInterface();
    auto screen = std::make_unique<CAtelierInterface>(int(core.GetScreenWidth()), int(core.GetScreenHeight()));
    screen->SetOwner(this);
    screen->SetKeptInterface(GetKeptInterface());
    // On failure the local pointer destroys the screen, and the core's current interface has not
    // been changed yet.
    if (!screen->Create(InterfaceScript))
        return false;
    MakeCurrent(std::move(screen));
    if (CDialogArea* text = BandTextArea())
        text->SetVisible(true);
    return true;
}

void CAtelier::Destroy()
{
    // Once: the destructor runs it again after the core has ended the module.
    if (!GetInterface()) {
        CScreenModule::Destroy();
        return;
    }
    if (CDialogArea* text = BandTextArea()) {
        if (auto* item = dynamic_cast<CTxtItem*>(text->item))
            item->SetText("");
        text->SetVisible(false);
    }
    CScreenModule::Destroy();
}

// The static cast holds because Start passes MakeCurrent a CAtelierInterface.
CAtelierInterface* CAtelier::GetInterface() const { return static_cast<CAtelierInterface*>(OwnInterface()); }
