/*
 * Starts the notebook as a module: its own script, then a notebook interface over the one that was
 * current, then the script's Initialize.
 */
#include "game/screens/notebook/Carnet.h"

#include "core/Core.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "script/ScriptManager.h"

#include <memory>
#include <utility>

// Qualified, as a destructor does not reach an override in a derived class.
CCarnet::~CCarnet() { CCarnet::Destroy(); }

bool CCarnet::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    KeepCurrentInterface();
    auto notebook = std::make_unique<CCarnetInterface>(int(core.GetScreenWidth()), int(core.GetScreenHeight()));
    // The flag must be set before Create, which chooses the snapshot opening by it.
    notebook->SetSnapshot(m_snapshot);
    // A snapshot opening answers false once it has drawn itself; the module goes on to end.
    notebook->Create(InterfaceScript);
    notebook->SetKeptInterface(GetKeptInterface());
    MakeCurrent(std::move(notebook));
    if (!CheckInterfaceScript())
        return false;
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

CCarnetInterface* CCarnet::GetInterface() const { return static_cast<CCarnetInterface*>(OwnInterface()); }
