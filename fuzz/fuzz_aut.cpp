// Reads arbitrary bytes as a sprite character's ".aut" text over a level record's table, then
// walks the automaton it made from every state on every event.
#include "foundation/Loader.h"
#include "items/SpwAnimationAutomataState.h"
#include "items/SpwAnimationAutomaton.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

class MemoryLoader : public CLoader {
public:
    explicit MemoryLoader(std::string text) : m_text(std::move(text)) {}
    std::istream* Open(const char*, std::ios::openmode) override { return new std::istringstream(m_text); }
    void Close(std::istream* stream) override { delete stream; }

private:
    std::string m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryLoader loader(std::string(reinterpret_cast<const char*>(data), size));
    SpwItemParams params;
    params.anims["walk"].isDefault = true;
    params.defaultName = "walk";
    CSpwAnimationAutomaton automaton;
    automaton.Load("fuzz.aut", params, &loader);
    CSpwAnimationAutomataState state;
    state.Bind(automaton);
    for (const auto& [name, entry] : automaton.GetStates()) {
        for (const auto& [event, id] : automaton.GetEvents()) {
            state.SetState(name);
            state.SelectEvent(event);
            state.Step();
        }
    }
    return 0;
}
