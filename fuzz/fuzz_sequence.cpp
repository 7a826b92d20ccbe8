// Reads arbitrary bytes as an input sequence, a loose file of a developer-mode data folder,
// and plays it to its end on a clock that jumps far ahead each frame.
#include "core/InputRecorder.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "platform/win32/Time.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FuzzCore : public CCoreLink {
public:
    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return files; }
    CFileManager files;
};

// The folder, the key table and the clock, made once for the whole run.
struct Setup {
    Setup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/CMN/CMN/Scp");
        CCoreLink::Install(&core);
        core.files.SetDataPath(root.c_str());
        core.files.LoadManifest(nullptr);
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
        SetTestClock(&clock);
    }
    ~Setup()
    {
        SetTestClock(nullptr);
        CCoreLink::Install(nullptr);
        std::filesystem::remove_all(root);
    }

    std::string root;
    FuzzCore core;
    TestClock clock;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    std::ofstream(setup.root + "/CMN/CMN/Scp/fuzz.rec", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CInputRecorder recorder;
    recorder.PlaySequence("scp/fuzz.rec");
    for (int frame = 0; frame < 4 && recorder.IsPlaying(); ++frame) {
        setup.clock.now += 0x40000000u;
        recorder.Update(0);
    }
    return 0;
}
