#include "game/screens/older/MenusModule.h"

#include "core/Core.h"
#include "game/screens/older/MenuInterface.h"
#include "script/ScriptManager.h"

CMenusModule::CMenusModule(const char* name) : m_moduleName(name ? name : "") {}

CMenusModule::~CMenusModule() { CMenusModule::Destroy(); }

bool CMenusModule::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    m_keptInterface = core.GetCurInterface();
    m_interface = std::make_unique<CMenuInterface>(core.GetScreenWidth(), core.GetScreenHeight());
    m_interface->Create(InterfaceScript);
    core.SetCurInterface(m_interface.get());
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CMenusModule::Destroy()
{
    if (m_keptInterface) {
        CCore* core = CCore::GetInstance();
        if (core && core->GetCurInterface() == m_interface.get())
            core->SetCurInterface(m_keptInterface);
        m_interface.reset();
        m_keptInterface = nullptr;
    }
    CScriptObject::Destroy();
}

void CMenusModule::Release()
{
    if (m_keptInterface)
        m_keptInterface->Release();
}

void CMenusModule::Refresh()
{
    if (m_keptInterface)
        m_keptInterface->Refresh();
}
