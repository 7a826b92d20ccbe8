#include "game/screens/ScreenModule.h"

#include "core/Core.h"
#include "core/ui/Interface.h"

CScreenModule::~CScreenModule() { CScreenModule::Destroy(); }

void CScreenModule::KeepCurrentInterface() { m_keptInterface = CCore::GetInstance()->GetCurInterface(); }

void CScreenModule::MakeCurrent(std::unique_ptr<CInterface> interface)
{
    m_interface = std::move(interface);
    CCore::GetInstance()->SetCurInterface(m_interface.get());
}

void CScreenModule::Destroy()
{
    if (m_interface) {
        // The interface's closing steps run its script, which must not reach it as the current
        // interface while it goes; one made current since then stays.
        CCore* core = CCore::GetInstance();
        if (core && core->GetCurInterface() == m_interface.get())
            core->SetCurInterface(m_keptInterface);
        m_interface.reset();
    }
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
