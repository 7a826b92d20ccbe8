#pragma once

#include "items/SpwItemParams.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <unordered_map>

class CLoader;

// One state of a sprite character's automaton: its transitions by event id, in file order
// for equal ids, each naming its target state.
struct SpwAutomatonState {
    bool breakable = false; // the state may be left as soon as an event is set
    std::multimap<std::int32_t, std::string> transitions;
};

// The automaton of a sprite character, read from the ".aut" text beside its sprite file:
// states that are animations, and transitions taken when an animation ends, on an event the
// scripts chose or on "default", with a weighted random choice among several targets.
class CSpwAnimationAutomaton {
public:
    using StateMap = std::map<std::string, SpwAutomatonState>;
    using StateEntry = StateMap::value_type;
    // The event every file knows: taken when no other event applies.
    static constexpr std::int32_t DefaultEvent = 0;
    static constexpr std::int32_t DefaultWeight = 100;

    // Reads the automaton from path, opened through loader (directly as a file when it is
    // null), and writes its animations into params. False only when nothing could be opened;
    // whatever the text holds is read as far as it makes sense.
    bool Load(const char* path, SpwItemParams& params, CLoader* loader);

    // The target of the event from the current state, or null: none for no state, no
    // transition or a target that names no state.
    const StateEntry* ChooseTransition(const StateEntry* current, std::int32_t event) const;

    const StateEntry* FindState(const std::string& name) const;
    // The event's id, DefaultEvent for a name the file never used as an event.
    std::int32_t GetEventId(const std::string& name) const;
    // The percent chance of the transition from state to target; 0 when never written.
    std::int32_t GetWeight(const std::string& state, const std::string& target) const;
    const StateMap& GetStates() const { return m_states; }
    const std::map<std::string, std::int32_t>& GetEvents() const { return m_events; }
    // The last state marked "default", or null.
    const StateEntry* GetDefaultState() const { return m_defaultState; }
    const std::string& GetDefaultName() const { return m_defaultName; }

private:
    void Read(std::istream& in, SpwItemParams& params, const char* path);
    // Reads one state after its name; false when the text ended inside it.
    bool ReadState(std::istream& in, SpwItemParams& params, const std::string& name);
    bool ReadTransitions(std::istream& in, const std::string& state, SpwAutomatonState& entry);
    std::int32_t EventId(const std::string& name);

    StateMap m_states;
    std::map<std::string, std::int32_t> m_events;
    // Keyed by the state's name followed directly by the target's name. Only looked up, never
    // walked in order; hashed, since the keys of one state share their first bytes.
    std::unordered_map<std::string, std::int32_t> m_weights;
    const StateEntry* m_defaultState = nullptr;
    std::string m_defaultName;
};
