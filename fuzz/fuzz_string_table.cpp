// Loads arbitrary bytes as the text database.
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "foundation/StringManager.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Developer mode, so the database is read as a loose file without a manifest.
class FuzzCore : public CCoreLink {
public:
    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return files; }
    CFileManager files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-strtab-XXXXXX";
        std::string root = ::mkdtemp(pattern);
        ::mkdir((root + "/CMN").c_str(), 0700);
        ::mkdir((root + "/CMN/CMN").c_str(), 0700);
        return root;
    }();
    std::FILE* file = std::fopen((folder + "/CMN/CMN/t.bin").c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    static FuzzCore core;
    static const bool installed = [] {
        CCoreLink::Install(&core);
        core.files.SetDataPath(folder.c_str());
        return core.files.LoadManifest(nullptr);
    }();
    (void)installed;
    CStringManager strings;
    strings.Load("t.bin");
    return 0;
}
