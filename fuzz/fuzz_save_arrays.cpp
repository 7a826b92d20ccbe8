// Reads arbitrary bytes as the table entry of a saved game: the demo global script's
// LoadGlobalArray over the six save-array primitives, through the real host and the program's
// script API.
#include "ScratchFolder.h"

#include "app/ScriptApiTable.h"
#include "core/Core.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace {

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
};

// Without the serializer every input would fail alike and the run would reach nothing: a
// script that cannot be read stops the run.
std::string DemoGlobalScript()
{
    std::ifstream in(DEMO_GLOBAL_SCRIPT, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (text.empty()) {
        std::fprintf(stderr, "fuzz_save_arrays: cannot read %s\n", DEMO_GLOBAL_SCRIPT);
        std::abort();
    }
    return text;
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
    CScriptManager& host = setup.core->GetScriptManager();
    host.LoadGlobalArray(file);
    std::fclose(file);
    // The tables the input built go now, not at some later input's collection: libFuzzer then
    // sees an input free what it allocated and runs its leak check only for one that does not.
    lua_gc(host.GetLuaState(), LUA_GCCOLLECT, 0);
    return 0;
}
