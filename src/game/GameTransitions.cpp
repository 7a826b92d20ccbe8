// The game's transition factory: the fader a number means, owned by the game and handed to
// the core to run.

#include "game/Game.h"

#include "core/ui/Interface.h"
#include "game/TransitionTable.h"
#include "ui/fades/ScreenFader.h"
#include "ui/fades/ScriptFader.h"

#include <new>

namespace {

IFader* MakeFader(CTransitionRow::Kind kind)
{
    if (kind == CTransitionRow::ScriptFader)
        return new (std::nothrow) CScriptFader;
    return new (std::nothrow) CScreenFader;
}

} // namespace

IFader* CGame::CreateTransition(int number)
{
    // The fade filter stands for a transition of its own.
    if (m_fadeFilterOn)
        return nullptr;
    const CTransitionRow* row = FindTransitionRow(number);
    if (!row)
        return nullptr;
    DeleteTransition();
    m_transition.reset(MakeFader(row->kind));
    if (!m_transition)
        return nullptr;
    // The whole block is set: the script fader tells the interface current now, if any.
    CFaderDuration duration;
    duration.duration = row->duration;
    const CInterface* interface = GetCurInterface();
    duration.scriptHandle = interface ? interface->GetScriptHandle() : CScriptFader::NoScript;
    m_transition->SetDuration(duration);
    return m_transition.get();
}

void CGame::DeleteTransition()
{
    // The core must not go on running a fader that is gone.
    if (m_transition && GetTransition() == m_transition.get())
        EndTransitionNow();
    m_transition.reset();
}
