/*
 * Runs the message box as a module: SetParams stores the text ids, Start builds the box from them
 * over the interface that was current, and Draw paints that interface beneath it.
 */
#include "game/screens/msgbox/MsgBoxModule.h"

#include "core/Core.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "script/ScriptManager.h"

#include <memory>

void CMsgBoxModule::SetParams(std::int32_t message, std::int32_t button1, std::int32_t button2, std::int32_t button3)
{
    m_message = message;
    m_buttons[0] = button1;
    m_buttons[1] = button2;
    m_buttons[2] = button3;
}

bool CMsgBoxModule::Start()
{
    if (!CScriptObject::Create("MsgBox", Script, Depth))
        return false;
    KeepCurrentInterface();
    CCore& core = *CCore::GetInstance();
    auto box = std::make_unique<CMsgBoxInterface>(int(core.GetScreenWidth()), int(core.GetScreenHeight()));
    // The owner must be set before Create, which makes the popup from this module's ids.
    box->SetOwner(this, GetKeptInterface());
    box->Create(InterfaceScript);
    MakeCurrent(std::move(box));
    if (!CheckInterfaceScript())
        return false;
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CMsgBoxModule::Draw()
{
    // Without a kept interface nothing is drawn here.
    if (CInterface* kept = GetKeptInterface())
        kept->Draw();
}

CMsgBoxInterface* CMsgBoxModule::GetInterface() const { return static_cast<CMsgBoxInterface*>(OwnInterface()); }
