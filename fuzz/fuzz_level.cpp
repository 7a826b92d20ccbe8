// Reads arbitrary bytes as a level file, served from memory by the file manager, with
// one item class registered whose Loader reads a 32-bit value, and every item class of the
// program: the viewpoint, sprite character, panorama, zone, fixed view and 3D item records,
// which hold names, corners, sound sets and automaton states.
#include "FuzzCore.h"

#include "core/Item.h"
#include "core/world/Level.h"
#include "items/FixedViewItem.h"
#include "items/Item3D.h"
#include "items/SpwItem.h"
#include "items/ViewItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace {

bool LoadValue(ByteReader& file, void** loadRecord)
{
    const std::uint32_t value = file.U32();
    if (file.Failed())
        return false;
    *loadRecord = new std::uint32_t(value);
    return true;
}

void DestroyValue(void* loadRecord, CScene*) { delete static_cast<std::uint32_t*>(loadRecord); }

// The scene script the level's scenes name, and the item classes.
struct LevelSetup : FuzzCoreSetup {
    LevelSetup()
    {
        Store("Scp\\Room.scp", "ROOM = {}\n");
        CItem::AddLoader("CValueItem", LoadValue, nullptr, DestroyValue, 4);
        CViewItem::Register();
        CSpwItem::Register();
        CWarpItem::Register();
        CZoneItem::Register();
        CFixedViewItem::Register();
        C3DItem::Register();
    }
};

} // namespace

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
