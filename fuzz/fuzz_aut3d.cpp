// Reads arbitrary bytes as a 3D character's ".aut" file whose states may play one small
// animation of a two-node skeleton, then runs the automaton: events selected and a little
// time added on the states, keys applied by name on every state and the pivot attached and
// detached. A refused animation is an exception; the reports are answered silently.
#include "SmallQuarantine.h"

#include "dbpack/DbDescription.h"
#include "foundation/Exception.h"
#include "foundation/Loader.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Random.h"
#include "world3d/animation/AnimationAutomataState.h"
#include "world3d/model/ModelNodes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                 "node Leg Hip \"\" skeleton 0 1 0 0 0 0 0 1 1\n";
constexpr const char* Keys = "anim Hip 6\npos 0 0 0 0\npos 6 0 0 3\nanim Leg 3\nrot 0 0 0 0 1\nrot 3 0 1 0 0\n";

CDbScene SceneOf(const std::string& description)
{
    CDbScene scene;
    std::string error;
    DbPack::ParseDescription(description, scene, error);
    return scene;
}

std::string SceneBytes(const std::string& description)
{
    const std::vector<std::uint8_t> bytes = SaveDbFile(SceneOf(description));
    return std::string(bytes.begin(), bytes.end());
}

// "fuzz.aut" is the input; "\walk.db" a two-bone animation, "\still.db" the skeleton alone.
class MemoryLoader : public CLoader {
public:
    explicit MemoryLoader(std::string text) : m_text(std::move(text)) {}
    std::istream* Open(const char* name, std::ios::openmode) override
    {
        static const std::string walk = SceneBytes(std::string(Skeleton) + Keys);
        static const std::string still = SceneBytes(Skeleton);
        const std::string file = name;
        if (file == "fuzz.aut")
            return new std::istringstream(m_text);
        if (file == "\\walk.db")
            return new std::istringstream(walk);
        if (file == "\\still.db")
            return new std::istringstream(still);
        return nullptr;
    }
    void Close(std::istream* stream) override { delete stream; }

private:
    std::string m_text;
};

// The parse reads the whole input, but stepping every state on every event grows as their
// product, and each transition looks its state's name up among all the states: an input of a
// few hundred of each took a second. The first states are stepped, each on a few events taken
// in turn along the event list; more steps only repeat the same code on other names.
constexpr std::size_t SteppedStates = 32;
constexpr std::size_t EventsPerState = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDOK; }, nullptr);
    // The choice among transitions of one event draws from the generator: each input starts it
    // afresh, so that a finding replays alone as it ran.
    Crt::srand(1);
    MemoryLoader loader(std::string(reinterpret_cast<const char*>(data), size));
    CAnimationAutomaton automaton;
    try {
        if (!automaton.ParseAnimationAutomata("fuzz.aut", &loader, size % 2 == 0))
            return 0;
    } catch (const Tarnwel::CException&) {
        return 0;
    }
    // The skeleton's description is parsed once: only its trees are the input's own, for the
    // state moves their nodes.
    static const CDbScene scene = SceneOf(Skeleton);
    CModelNodeTree visible;
    CModelNodeTree skeleton;
    BuildModelNodeTree(scene.hierarchy, IsNotSkeletonNode, nullptr, visible);
    BuildModelNodeTree(scene.hierarchy, IsSkeletonNode, nullptr, skeleton);
    CAnimationAutomataState state;
    state.Bind(&automaton, &visible, &skeleton);
    std::vector<const std::string*> events;
    for (const auto& [event, index] : automaton.events)
        events.push_back(&event);
    const std::size_t eventsEach = std::min(EventsPerState, events.size());
    std::size_t stepped = 0;
    for (const auto& [name, info] : automaton.states) {
        for (std::size_t e = 0; stepped < SteppedStates && e < eventsEach; ++e) {
            state.ChangeState(name);
            state.SelectEvent(*events[(stepped * EventsPerState + e) % events.size()]);
            state.time += 7.5f;
            state.Advance(1.0f, CKeyTrack::PoseItems);
        }
        ++stepped;
        state.ApplyKeys(name, 2.0f, 0.5f, 31);
        state.AttachRootToPivot();
        state.DetachRootFromPivot();
    }
    return 0;
}
