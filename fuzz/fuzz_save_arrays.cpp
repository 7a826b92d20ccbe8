// Reads arbitrary bytes as the table entry of a saved game: the demo global script's
// LoadGlobalArray over the six save-array primitives, through the real host and the program's
// script API.
#include "ScratchFolder.h"

#include "app/ScriptApiTable.h"
#include "core/Core.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace {

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
};

std::string DemoGlobalScript()
{
    const std::filesystem::path source(__FILE__);
    std::ifstream in(source.parent_path() / "../data/CMN/CMN/Scp/Global.scp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The core and its host with the program's API and the demo's serializer, made once.
struct Setup {
    Setup()
    {
        folder.Write("Bin/.keep", {});
        CScriptManager::SetApi(GetScriptApiTable());
        core = new FuzzCore(folder.Path() + "/Bin/");
        CCore::SetInstance(core);
        CScriptManager& host = core->GetScriptManager();
        host.Create(nullptr);
        host.ExecuteString(DemoGlobalScript().c_str());
    }

    ScratchFolder folder;
    // The core stays to the end of the process, as the save reader's does.
    CCore* core = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    const std::string path = setup.folder.Write("entry.bin", std::span(data, size));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    setup.core->GetScriptManager().LoadGlobalArray(file);
    std::fclose(file);
    return 0;
}
