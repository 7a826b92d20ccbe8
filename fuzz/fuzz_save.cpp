// Reads arbitrary bytes as a saved game of a profile: as catalogue entry 0 (with its
// thumbnail) and as a work file (without), through the real script host.
#include "ScratchFolder.h"

#include "core/Core.h"
#include "core/save/SaveManager.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
};

// The profile's folder (in memory where the host allows), the core and its script host,
// made once for the whole run.
struct Setup {
    Setup()
    {
        folder.Write("Bin/.keep", {});
        folder.Write("Datas/.keep", {});
        folder.Write("Users/Fuzz/.keep", {});
        core = new FuzzCore(folder.Path() + "/Bin/");
        CCore::SetInstance(core);
        core->GetFileManager().SetDataPath((folder.Path() + "/Datas").c_str());
        core->GetScriptManager().Create(nullptr);
        saves.UpdateTextSav("Fuzz");
    }

    ScratchFolder folder;
    // The core stays to the end of the process: the statics it uses at destruction may be
    // gone by the time this one goes.
    CCore* core = nullptr;
    CSaveManager saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    for (const char* name : {"Users/Fuzz/Save.000", "Users/Fuzz/Save002.tmp"})
        setup.folder.Write(name, std::span(data, size));
    setup.saves.RestoreGame(0, 0);
    setup.saves.RestoreGame(-2, 0);
    setup.saves.SelectGameSav(0);
    return 0;
}
