#include "items/SpwAnimationAutomaton.h"

#include "world3d/animation/AutToken.h"

#include "foundation/DebugLog.h"
#include "foundation/Loader.h"
#include "platform/win32/Random.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace {

// A token read at the end of the input that gathered nothing: the text is over.
bool AtEnd(const std::string& token, const std::istream& in) { return token.empty() && !in; }

// A decimal number after optional blanks at text, as the C library's "%d" reads one; a
// number out of range is clamped. Moves text past the number; false when none is there.
bool ScanInt(const char*& text, std::int32_t& value)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    text = end;
    constexpr long long Low = std::numeric_limits<std::int32_t>::min();
    constexpr long long High = std::numeric_limits<std::int32_t>::max();
    value = static_cast<std::int32_t>(number < Low ? Low : number > High ? High : number);
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

//-- Reading

bool CSpwAnimationAutomaton::Load(const char* path, SpwItemParams& params, CLoader* loader)
{
    if (!path)
        return false;
    if (loader) {
        std::istream* in = loader->Open(path, std::ios::in | std::ios::binary);
        if (!in)
            return false;
        Read(*in, params, path);
        loader->Close(in);
        return true;
    }
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    Read(file, params, path);
    return true;
}

void CSpwAnimationAutomaton::Read(std::istream& in, SpwItemParams& params, const char* path)
{
    m_states.clear();
    m_events.clear();
    m_weights.clear();
    m_defaultState = nullptr;
    m_defaultName.clear();
    m_events["default"] = DefaultEvent;
    // The file decides the starting animation; the level record's choice is dropped.
    params.defaultName.clear();

    std::string name;
    while (in) {
        ReadAutToken(in, name);
        if (AtEnd(name, in) || name == "end")
            return;
        if (!ReadState(in, params, name)) {
            DebugLog("Erreur( CSpwAnimationAutomaton \\ Load ) : Fichier %s tronque !\n", path);
            return;
        }
    }
}

bool CSpwAnimationAutomaton::ReadState(std::istream& in, SpwItemParams& params, const std::string& name)
{
    // A record already in the table is reused, so it keeps the sound set of the level record.
    SpwAnimRecord& record = params.anims[name];
    record.Reset();

    // A file cut before the frames keeps the state with the frames 0 and 0, as one cut in
    // the options keeps what it read.
    std::string token;
    ReadAutToken(in, token);
    std::int32_t first = 0;
    const char* text = token.c_str();
    ScanInt(text, first);
    std::int32_t last = first;
    ScanInt(text, last);

    bool hasLoop = false;
    bool breakable = false;
    bool isDefault = false;
    bool complete = false;
    while (!complete) {
        ReadAutToken(in, token);
        if (AtEnd(token, in))
            break;
        if (token == "{") {
            complete = true;
        } else if (StartsWith(token, "loop")) {
            hasLoop = true;
            record.hasLoop = true;
            record.loopCount = 1;
            const char* count = token.c_str() + 4;
            ScanInt(count, record.loopCount);
            record.loopFirst = first;
            record.loopLast = last;
        } else if (token == "break") {
            breakable = true;
        } else if (token == "default") {
            isDefault = true;
            record.isDefault = true;
            params.defaultName = name;
        } else if (token == "notifyloop") {
            record.notifyLoop = true;
        } else if (token == "notifyend") {
            record.notifyEnd = true;
        } else if (token == "notifystart") {
            record.notifyStart = true;
        }
    }
    if (!hasLoop) {
        record.hasEnd = true;
        record.endFirst = first;
        record.endLast = last;
    }

    // A state named again keeps the break flag of its first occurrence and adds transitions.
    auto [state, added] = m_states.try_emplace(name);
    if (added)
        state->second.breakable = breakable;
    if (isDefault) {
        m_defaultState = &*state;
        m_defaultName = name;
    }
    return complete && ReadTransitions(in, name, state->second);
}

bool CSpwAnimationAutomaton::ReadTransitions(std::istream& in, const std::string& state, SpwAutomatonState& entry)
{
    std::string event;
    std::string target;
    for (;;) {
        ReadAutToken(in, event);
        if (AtEnd(event, in))
            return false;
        if (event == "}")
            return true;
        ReadAutToken(in, target);
        if (AtEnd(target, in))
            return false;
        // "name weight" in one quoted token; the name is the first word of the target.
        const std::size_t nameStart = target.find_first_not_of(" \t\r\n\v\f");
        std::string targetName;
        std::int32_t weight = DefaultWeight;
        if (nameStart != std::string::npos) {
            const std::size_t nameEnd = target.find_first_of(" \t\r\n\v\f", nameStart);
            targetName = target.substr(nameStart, nameEnd - nameStart);
            if (nameEnd != std::string::npos) {
                const char* text = target.c_str() + nameEnd;
                ScanInt(text, weight);
            }
        }
        m_weights[state + targetName] = weight;
        entry.transitions.emplace(EventId(event), std::move(targetName));
    }
}

std::int32_t CSpwAnimationAutomaton::EventId(const std::string& name)
{
    // Ids follow the order in which event names first appear; "default" holds 0.
    const auto [event, added] = m_events.try_emplace(name, static_cast<std::int32_t>(m_events.size()));
    return event->second;
}

//-- Queries and transitions

const CSpwAnimationAutomaton::StateEntry* CSpwAnimationAutomaton::FindState(const std::string& name) const
{
    const auto state = m_states.find(name);
    return state == m_states.end() ? nullptr : &*state;
}

std::int32_t CSpwAnimationAutomaton::GetEventId(const std::string& name) const
{
    const auto event = m_events.find(name);
    return event == m_events.end() ? DefaultEvent : event->second;
}

std::int32_t CSpwAnimationAutomaton::GetWeight(const std::string& state, const std::string& target) const
{
    const auto weight = m_weights.find(state + target);
    return weight == m_weights.end() ? 0 : weight->second;
}

const CSpwAnimationAutomaton::StateEntry* CSpwAnimationAutomaton::ChooseTransition(const StateEntry* current,
                                                                                   std::int32_t event) const
{
    if (!current)
        return nullptr;
    const auto [first, end] = current->second.transitions.equal_range(event);
    if (first == end)
        return nullptr;
    if (std::next(first) == end)
        return FindState(first->second);
    // Each candidate that names a state draws 0..99 against its weight; the last one is
    // taken when none before it was. A target that names no state takes no part.
    const StateEntry* last = nullptr;
    for (auto candidate = first; candidate != end; ++candidate) {
        const StateEntry* target = FindState(candidate->second);
        if (!target)
            continue;
        last = target;
        constexpr float Scale = 1.0f / 32767.0f;
        const int draw = static_cast<int>(static_cast<double>(Crt::rand()) * static_cast<double>(Scale) * 100.0);
        if (draw < GetWeight(current->first, candidate->second))
            return target;
    }
    return last;
}
