#pragma once

#include "items/SpwAnimationAutomaton.h"

#include <cstdint>
#include <string>

class CSpwItem;

// Where one sprite character stands in its automaton: the current state, the event chosen
// for the next transition, and the automaton it walks (borrowed; the item owns both).
class CSpwAnimationAutomataState {
public:
    using StateEntry = CSpwAnimationAutomaton::StateEntry;

    CSpwAnimationAutomataState() = default;
    virtual ~CSpwAnimationAutomataState() = default;
    CSpwAnimationAutomataState(const CSpwAnimationAutomataState&) = delete;
    CSpwAnimationAutomataState& operator=(const CSpwAnimationAutomataState&) = delete;

    // Called by Step with the names of the state left and the state entered.
    virtual void OnStateChanged(const std::string& oldName, const std::string& newName)
    {
        (void)oldName;
        (void)newName;
    }

    // Puts the automaton's default state (none when it has none) current.
    void Bind(const CSpwAnimationAutomaton& automaton);
    void SetOwner(CSpwItem* owner) { m_owner = owner; }
    // A known state becomes current with no event pending; an unknown name changes nothing.
    void SetState(const std::string& name);
    // The pending event by name; "default" for a name the file never used as an event.
    void SelectEvent(const std::string& name);
    // Takes the pending event's transition, or else the "default" one; false, with no state
    // left current, when neither leads anywhere.
    bool Step();

    const StateEntry* GetCurrentState() const { return m_current; }
    // Empty once the automaton has stopped.
    const std::string& GetCurrentName() const { return m_currentName; }
    std::int32_t GetPendingEvent() const { return m_event; }
    CSpwItem* GetOwner() const { return m_owner; }

private:
    CSpwItem* m_owner = nullptr;
    const StateEntry* m_current = nullptr;
    const CSpwAnimationAutomaton* m_automaton = nullptr;
    std::int32_t m_event = CSpwAnimationAutomaton::DefaultEvent;
    std::string m_currentName;
};
