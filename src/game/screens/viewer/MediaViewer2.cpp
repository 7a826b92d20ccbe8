#include "game/screens/viewer/MediaViewer2.h"

#include "core/Core.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "script/ScriptManager.h"

CMediaViewer2::CMediaViewer2(const char* script, const char* interfaceScript)
    : m_script(script ? script : DefaultScript),
      m_interfaceScript(interfaceScript ? interfaceScript : DefaultInterfaceScript)
{
}

CMediaViewer2::~CMediaViewer2() { CMediaViewer2::Destroy(); }

bool CMediaViewer2::Start()
{
    if (!CScriptObject::Create("MediaViewer2", m_script.c_str(), Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    m_keptInterface = core.GetCurInterface();
    CreateInterface();
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

bool CMediaViewer2::CreateInterface()
{
    m_interface = std::make_unique<CMediaViewer2Interface>();
    CCore::GetInstance()->SetCurInterface(m_interface.get());
    return m_interface->Create(m_interfaceScript.c_str());
}

void CMediaViewer2::Destroy()
{
    if (m_interface) {
        // The interface's closing steps run its script, which must not reach it as the
        // current interface while it goes; one made current since then stays.
        CCore* core = CCore::GetInstance();
        if (core && core->GetCurInterface() == m_interface.get())
            core->SetCurInterface(m_keptInterface);
        m_interface.reset();
    }
    m_keptInterface = nullptr;
    CScriptObject::Destroy();
}

void CMediaViewer2::Release()
{
    if (m_keptInterface)
        m_keptInterface->Release();
}

void CMediaViewer2::Refresh()
{
    if (m_keptInterface)
        m_keptInterface->Refresh();
}
