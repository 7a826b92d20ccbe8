/*
 * Brings the gallery up in stages that rely on one another: a script object, the interface made
 * current, then the module script's Initialize. CheckInterfaceScript stands before the last stage
 * and can end the start before that script runs.
 */
#include "game/screens/gallery/MediaViewer.h"

#include "core/Core.h"
#include "game/screens/gallery/MediaViewerInterface.h"
#include "script/ScriptManager.h"

#include <memory>

CMediaViewer::CMediaViewer(const char* script, const char* interfaceScript)
    : m_script(script ? script : DefaultScript),
      m_interfaceScript(interfaceScript ? interfaceScript : DefaultInterfaceScript)
{
}

bool CMediaViewer::Start()
{
    if (!CScriptObject::Create(Name, m_script.c_str(), Depth))
        return false;
    KeepCurrentInterface();
    CreateInterface();
    if (!CheckInterfaceScript())
        return false;
    return CCore::GetInstance()->GetScriptManager().InitializeScript(GetScriptHandle());
}

bool CMediaViewer::CreateInterface()
{
    MakeCurrent(std::make_unique<CMediaViewerInterface>());
    return GetInterface()->Create(m_interfaceScript.c_str());
}

CMediaViewerInterface* CMediaViewer::GetInterface() const
{
    // The cast rests on CreateInterface, which hands MakeCurrent an interface of this type.
    return static_cast<CMediaViewerInterface*>(OwnInterface());
}
