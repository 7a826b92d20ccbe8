/*
 * Starts the journal: the module's script object, the interface at the screen's size, then the
 * module script's Initialize.
 */
#include "game/screens/older/Journal.h"

#include "core/Core.h"
#include "game/screens/older/JournalInterface.h"
#include "game/state/JournalEntry.h"
#include "script/ScriptManager.h"

#include <memory>
#include <utility>

CJournal::CJournal() { JournalChanged(); }

bool CJournal::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    KeepCurrentInterface();
    auto journal = std::make_unique<CJournalInterface>(core.GetScreenWidth(), core.GetScreenHeight());
    // Created before MakeCurrent, so the interface's own script runs its Initialize while the
    // journal is not yet current.
    journal->Create(InterfaceScript);
    MakeCurrent(std::move(journal));
    if (!CheckInterfaceScript())
        return false;
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

CJournalInterface* CJournal::GetInterface() const { return static_cast<CJournalInterface*>(OwnInterface()); }
