// Reads arbitrary bytes as a saved game of a profile: as catalogue entry 0 (with its
// thumbnail) and as a work file (without), through the real script host.
#include "core/Core.h"
#include "core/save/SaveManager.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
};

// The folder, the core and its script host, made once for the whole run.
struct Setup {
    Setup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/Bin");
        std::filesystem::create_directories(root + "/Datas");
        std::filesystem::create_directories(root + "/Users/Fuzz");
        core = new FuzzCore(root + "/Bin/");
        CCore::SetInstance(core);
        core->GetFileManager().SetDataPath((root + "/Datas").c_str());
        core->GetScriptManager().Create(nullptr);
        saves.UpdateTextSav("Fuzz");
    }
    // The core stays to the end of the process: the statics it uses at destruction may be
    // gone by the time this one goes.
    ~Setup() { std::filesystem::remove_all(root); }

    std::string root;
    CCore* core = nullptr;
    CSaveManager saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    for (const char* name : {"/Users/Fuzz/Save.000", "/Users/Fuzz/Save002.tmp"})
        std::ofstream(setup.root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    setup.saves.RestoreGame(0, 0);
    setup.saves.RestoreGame(-2, 0);
    setup.saves.SelectGameSav(0);
    return 0;
}
