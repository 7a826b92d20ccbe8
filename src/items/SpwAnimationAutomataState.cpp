/*
 * Walks a character through its automaton by holding a pointer to the current state's entry, so
 * the bound automaton must outlive this object and keep its states. After a failed Step no state
 * is current, and further steps fail until SetState or Bind supplies one.
 */
#include "items/SpwAnimationAutomataState.h"

void CSpwAnimationAutomataState::Bind(const CSpwAnimationAutomaton& automaton)
{
    m_automaton = &automaton;
    m_current = automaton.GetDefaultState();
    m_currentName = automaton.GetDefaultName();
}

void CSpwAnimationAutomataState::SetState(const std::string& name)
{
    if (!m_automaton)
        return;
    const StateEntry* state = m_automaton->FindState(name);
    if (!state)
        return;
    m_current = state;
    m_currentName = state->first;
    m_event = CSpwAnimationAutomaton::DefaultEvent;
}

void CSpwAnimationAutomataState::SelectEvent(const std::string& name)
{
    m_event = m_automaton ? m_automaton->GetEventId(name) : CSpwAnimationAutomaton::DefaultEvent;
}

bool CSpwAnimationAutomataState::Step()
{
    if (!m_automaton)
        return false;
    const StateEntry* next = m_automaton->ChooseTransition(m_current, m_event);
    if (!next)
        next = m_automaton->ChooseTransition(m_current, CSpwAnimationAutomaton::DefaultEvent);
    // An event serves one step only, even when it had no transition.
    m_event = CSpwAnimationAutomaton::DefaultEvent;
    if (!next) {
        m_current = nullptr;
        m_currentName.clear();
        return false;
    }
    // The old name is copied: the handler may not rely on this object's fields mid-change.
    const std::string oldName = m_currentName;
    // During this call the fields still describe the old state; a SetState made by the handler
    // would be overwritten below.
    OnStateChanged(oldName, next->first);
    m_current = next;
    m_currentName = next->first;
    return true;
}
