// Reads arbitrary bytes as a level file of the core, as LoadLevel does, then makes it current
// and builds its records into their items: the first decors made current in turn, and each
// one's first scenes activated in turn, which creates the scene's items from their records
// (their pictures, sprites, models and sounds are missing files) and destroys those of the
// scene before. The display is there for the items that make surfaces.
#include "FuzzDisplay.h"
#include "LevelSetup.h"

#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// Decors, and scenes a decor, activated: more only build the same classes again.
constexpr std::size_t Activations = 3;

// The first names of a map's keys.
template <typename Map>
std::vector<std::string> FirstNames(const Map& map)
{
    std::vector<std::string> names;
    for (auto it = map.begin(); it != map.end() && names.size() < Activations; ++it)
        names.push_back(it->first);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitializeFuzzDisplayOnce();
    static LevelSetup setup;
    CCore& core = *setup.core;
    core.GetFileManager().AddMemoryFile("Lvl\\fuzz.lvl", std::span(data, size));
    if (core.LoadLevel("Lvl\\fuzz.lvl") && core.SetCurLevel(core.GetLevels().begin()->first.c_str())) {
        for (const std::string& decor : FirstNames(core.GetCurLevel()->GetDecors())) {
            if (!core.SetCurDecor(decor.c_str()))
                continue;
            std::vector<std::string> scenes;
            for (const auto& [key, scene] : core.GetCurLevel()->GetCurDecorPtr()->GetScenes())
                if (scene && scenes.size() < Activations)
                    scenes.push_back(scene->GetName());
            for (const std::string& scene : scenes)
                core.SetCurScene(scene.c_str());
        }
    }
    core.DeleteLevels();
    setup.CollectGarbage();
    return 0;
}
