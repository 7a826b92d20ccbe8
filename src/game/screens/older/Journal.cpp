#include "game/screens/older/Journal.h"

#include "core/Core.h"
#include "game/screens/older/JournalEntry.h"
#include "game/screens/older/JournalInterface.h"
#include "script/ScriptManager.h"

CJournal::CJournal() { JournalChanged(); }

CJournal::~CJournal() { CJournal::Destroy(); }

bool CJournal::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    m_keptInterface = core.GetCurInterface();
    m_interface = std::make_unique<CJournalInterface>(core.GetScreenWidth(), core.GetScreenHeight());
    m_interface->Create(InterfaceScript);
    core.SetCurInterface(m_interface.get());
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CJournal::Destroy()
{
    if (m_keptInterface) {
        // The kept interface is current before this one goes, whose closing steps then do not
        // reach it as the current interface.
        CCore* core = CCore::GetInstance();
        if (core && core->GetCurInterface() == m_interface.get())
            core->SetCurInterface(m_keptInterface);
        m_interface.reset();
        m_keptInterface = nullptr;
    }
    CScriptObject::Destroy();
}
