// Reads arbitrary bytes as a level file, served from memory by the file manager, with
// one item class registered whose Loader reads a 32-bit value, and every item class of the
// program: the viewpoint, sprite character, panorama, zone, fixed view and 3D item records,
// which hold names, corners, sound sets and automaton states.
#include "LevelSetup.h"

#include "core/world/Level.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LevelSetup setup;
    setup.core->GetFileManager().AddMemoryFile("Lvl\\fuzz.lvl", std::span(data, size));
    std::string name;
    std::unique_ptr<CLevel> level;
    CLevel::Load("Lvl\\fuzz.lvl", name, level);
    level.reset();
    setup.CollectGarbage();
    return 0;
}
