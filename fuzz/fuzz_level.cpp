// Reads arbitrary bytes as a level file, a loose file of a developer-mode data folder, with
// one item class registered whose Loader reads a 32-bit value, and the viewpoint and sprite
// character classes, whose records hold names and sound sets.
#include "core/Core.h"
#include "core/Item.h"
#include "core/world/Level.h"
#include "foundation/FileManager.h"
#include "items/SpwItem.h"
#include "items/ViewItem.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
    bool IsDeveloperMode() const override { return true; }
};

bool LoadValue(std::uint32_t fileId, void** loadRecord)
{
    std::uint32_t value = 0;
    if (CCore::GetInstance()->GetFileManager().Read(fileId, &value, sizeof value) != sizeof value)
        return false;
    *loadRecord = new std::uint32_t(value);
    return true;
}

void DestroyValue(void* loadRecord, CScene*) { delete static_cast<std::uint32_t*>(loadRecord); }

// The folder, the core and its script host, made once for the whole run.
struct Setup {
    Setup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/Bin");
        std::filesystem::create_directories(root + "/Datas/CMN/CMN/Scp");
        std::filesystem::create_directories(root + "/Datas/CMN/CMN/Lvl");
        std::ofstream(root + "/Datas/CMN/CMN/Scp/Room.scp") << "ROOM = {}\n";
        core = new FuzzCore(root + "/Bin/");
        CCore::SetInstance(core);
        core->GetFileManager().SetDataPath((root + "/Datas").c_str());
        core->GetFileManager().LoadManifest(nullptr);
        core->GetScriptManager().Create(nullptr);
        CItem::AddLoader("CValueItem", LoadValue, nullptr, DestroyValue, 4);
        CViewItem::Register();
        CSpwItem::Register();
    }
    // The core stays to the end of the process: the statics it uses at destruction may be
    // gone by the time this one goes.
    ~Setup() { std::filesystem::remove_all(root); }

    std::string root;
    FuzzCore* core = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    std::ofstream(setup.root + "/Datas/CMN/CMN/Lvl/fuzz.lvl", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string name;
    std::unique_ptr<CLevel> level;
    CLevel::Load("Lvl\\fuzz.lvl", name, level);
    return 0;
}
