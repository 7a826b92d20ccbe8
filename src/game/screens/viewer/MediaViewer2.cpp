/*
 * Opens the screen in a fixed order: script object, interface, check of the interface's script,
 * then the module script's own initialisation, which can therefore count on a current interface.
 * Start wraps this sequence and handles its failure.
 */
#include "game/screens/viewer/MediaViewer2.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "script/ScriptManager.h"

#include <memory>

CMediaViewer2::CMediaViewer2(const char* script, const char* interfaceScript)
    : m_script(script ? script : DefaultScript),
      m_interfaceScript(interfaceScript ? interfaceScript : DefaultInterfaceScript)
{
}

bool CMediaViewer2::Start()
{
    if (Open())
        return true;
    if (m_endsGameOnFailure) {
        DebugLog("Erreur( CMediaViewer2 \\ Start ) : Erreur ouverture ecran (%s, %s), fin du jeu !\n", m_script.c_str(),
                 m_interfaceScript.c_str());
        CCore::GetInstance()->ExitGame();
    }
    return false;
}

bool CMediaViewer2::Open()
{
    if (!CScriptObject::Create("MediaViewer2", m_script.c_str(), Depth))
        return false;
    KeepCurrentInterface();
    CreateInterface();
    if (!CheckInterfaceScript())
        return false;
    return CCore::GetInstance()->GetScriptManager().InitializeScript(GetScriptHandle());
}

bool CMediaViewer2::CreateInterface()
{
    // Ownership goes to MakeCurrent, so the next line reaches the interface through GetInterface.
    MakeCurrent(std::make_unique<CMediaViewer2Interface>());
    return GetInterface()->Create(m_interfaceScript.c_str());
}

CMediaViewer2Interface* CMediaViewer2::GetInterface() const
{
    // Unchecked cast: an override of CreateInterface must still make a CMediaViewer2Interface or a
    // class derived from it.
    return static_cast<CMediaViewer2Interface*>(OwnInterface());
}
