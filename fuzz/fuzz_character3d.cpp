// Runs a 3D character as its item does: the input's ".aut" automaton over the input's ".db"
// scene, which is the character's skeleton and every animation file the states name, bound
// to the scene's node trees and advanced for a few steps from a given time at a given speed,
// each step offering the next event. The input is the speed and the start time (two 32-bit
// floats), the ".aut" text up to the first zero byte, then the ".db" bytes; an input of even
// length is parsed strictly. A refused animation or scene is an exception; the reports are
// answered silently.
#include "SmallQuarantine.h"

#include "foundation/Exception.h"
#include "foundation/Loader.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Random.h"
#include "world3d/animation/AnimationAutomataState.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelNodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "fuzz.aut" is the automaton; every other name is the scene.
class MemoryLoader : public CLoader {
public:
    MemoryLoader(std::string_view aut, std::string_view db) : m_aut(aut), m_db(db) {}
    std::istream* Open(const char* name, std::ios::openmode) override
    {
        return new std::istringstream(std::string(std::string_view(name) == "fuzz.aut" ? m_aut : m_db));
    }
    void Close(std::istream* stream) override { delete stream; }

private:
    std::string_view m_aut;
    std::string_view m_db;
};

// Steps of one frame each: the speed is the frames a step adds, as the item's speed is.
constexpr int Steps = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    float numbers[2];
    if (size < sizeof numbers)
        return 0;
    std::memcpy(numbers, data, sizeof numbers);
    const std::string_view rest(reinterpret_cast<const char*>(data) + sizeof numbers, size - sizeof numbers);
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    const std::string_view db = rest.substr(std::min(end + 1, rest.size()));
    MemoryLoader loader(rest.substr(0, end), db);
    SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDOK; }, nullptr);
    // The choice among transitions of one event draws from the generator: each input starts it
    // afresh, so that a finding replays alone as it ran.
    Crt::srand(1);
    CAnimationAutomaton automaton;
    CDbScene scene;
    try {
        if (!automaton.ParseAnimationAutomata("fuzz.aut", &loader, size % 2 == 0))
            return 0;
        LoadDbFile(std::span(reinterpret_cast<const std::uint8_t*>(db.data()), db.size()), scene);
    } catch (const Tarnwel::CException&) {
        return 0;
    }
    CModelNodeTree visible;
    CModelNodeTree skeleton;
    BuildModelNodeTree(scene.hierarchy, IsNotSkeletonNode, nullptr, visible);
    BuildModelNodeTree(scene.hierarchy, IsSkeletonNode, nullptr, skeleton);
    CAnimationAutomataState state;
    state.Bind(&automaton, &visible, &skeleton);
    state.time = numbers[1];
    std::vector<std::string> events;
    for (const auto& [event, index] : automaton.events)
        events.push_back(event);
    for (int step = 0; step < Steps; ++step) {
        state.SelectEvent(events[std::size_t(step) % events.size()]);
        state.time += numbers[0];
        state.Advance(1.0f, CKeyTrack::PoseItems);
    }
    return 0;
}
