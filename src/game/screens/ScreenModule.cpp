/*
 * Gives a module an interface of its own for as long as it runs and puts the earlier one back
 * afterwards. KeepCurrentInterface has to run before MakeCurrent, because the second replaces the
 * very pointer the first reads. CheckInterfaceScript and Destroy both end the interface through
 * DropInterface, so the handing back is done in one place. The two free functions help screens
 * drawn over a running world.
 */
#include "game/screens/ScreenModule.h"

#include "core/Core.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "script/ScriptManager.h"

CScreenModule::~CScreenModule() { CScreenModule::Destroy(); }

void CScreenModule::KeepCurrentInterface() { m_keptInterface = CCore::GetInstance()->GetCurInterface(); }

void CScreenModule::MakeCurrent(std::unique_ptr<CInterface> interface)
{
    m_interface = std::move(interface);
    CCore::GetInstance()->SetCurInterface(m_interface.get());
}

bool CScreenModule::CheckInterfaceScript()
{
    // An interface that names no script passes, as there is nothing that could have failed to
    // load.
    const CInterface* own = m_interface.get();
    if (own && (own->GetScriptHandle() == NoScript ||
                CCore::GetInstance()->GetScriptManager().FindScript(own->GetScriptHandle())))
        return true;
    DropInterface();
    return false;
}

void CScreenModule::DropInterface()
{
    if (!m_interface)
        return;
    // The interface's closing steps run its script, which must not reach it as the current
    // interface while it goes; one made current since then stays.
    CCore* core = CCore::GetInstance();
    if (core && core->GetCurInterface() == m_interface.get())
        core->SetCurInterface(m_keptInterface);
    m_interface.reset();
}

void CScreenModule::Destroy()
{
    // DropInterface still needs m_keptInterface to hand it back to the core, so the pointer is
    // cleared after it.
    DropInterface();
    m_keptInterface = nullptr;
    CScriptObject::Destroy();
}

void CScreenModule::Release()
{
    if (m_keptInterface)
        m_keptInterface->Release();
}

void CScreenModule::Refresh()
{
    if (m_keptInterface)
        m_keptInterface->Refresh();
}

void UpdateWorldClocks()
{
    CCore& core = *CCore::GetInstance();
    if (CDecor* decor = core.GetCurDecorPtr())
        decor->UpdateClock();
    if (CScene* scene = core.GetCurScenePtr())
        scene->UpdateClock();
}

void RetireArea(CInterface& screen, CLayoutArea* area)
{
    std::unique_ptr<CLayoutArea> old{area};
    if (!old)
        return;
    // The hover and the root let go of the area before its ownership moves on, so neither keeps a
    // pointer to a retired object.
    if (screen.GetHoveredArea() == old.get())
        screen.ClearHoveredArea();
    if (screen.GetRoot())
        screen.GetRoot()->RemoveChild(old.get());
    CCore::GetInstance()->GetRetiredObjects().Retire(std::move(old));
}
