// Reads arbitrary bytes as a 3D character's ".aut" file whose states may play one small
// animation of a two-node skeleton, then runs the automaton: every event selected and a
// little time added on every state, keys applied by name and the pivot attached and
// detached. A refused animation is an exception; the reports are answered silently.
#include "dbpack/DbDescription.h"
#include "foundation/Exception.h"
#include "foundation/Loader.h"
#include "platform/win32/MessageBox.h"
#include "world3d/AnimationAutomataState.h"
#include "world3d/ModelNodes.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                 "node Leg Hip \"\" skeleton 0 1 0 0 0 0 0 1 1\n";
constexpr const char* Keys = "anim Hip 6\npos 0 0 0 0\npos 6 0 0 3\nanim Leg 3\nrot 0 0 0 0 1\nrot 3 0 1 0 0\n";

std::string SceneBytes(const std::string& description)
{
    CDbScene scene;
    std::string error;
    DbPack::ParseDescription(description, scene, error);
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDOK; }, nullptr);
    MemoryLoader loader(std::string(reinterpret_cast<const char*>(data), size));
    CAnimationAutomaton automaton;
    try {
        if (!automaton.ParseAnimationAutomata("fuzz.aut", &loader, size % 2 == 0))
            return 0;
    } catch (const Tarnwel::CException&) {
        return 0;
    }
    CDbScene scene;
    std::string error;
    DbPack::ParseDescription(Skeleton, scene, error);
    CModelNodeTree visible;
    CModelNodeTree skeleton;
    BuildModelNodeTree(scene.hierarchy, IsNotSkeletonNode, nullptr, visible);
    BuildModelNodeTree(scene.hierarchy, IsSkeletonNode, nullptr, skeleton);
    CAnimationAutomataState state;
    state.Bind(&automaton, &visible, &skeleton);
    for (const auto& [name, info] : automaton.states) {
        for (const auto& [event, index] : automaton.events) {
            state.ChangeState(name);
            state.SelectEvent(event);
            state.time += 7.5f;
            state.Advance(1.0f, CKeyTrack::PoseItems);
        }
        state.ApplyKeys(name, 2.0f, 0.5f, 31);
        state.AttachRootToPivot();
        state.DetachRootFromPivot();
    }
    return 0;
}
