// Loads arbitrary bytes as the manifest "INS\Install.ins".
#include "foundation/FileManager.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-manifest-XXXXXX";
        std::string root = ::mkdtemp(pattern);
        for (const char* sub : {"/CMN", "/CMN/CMN", "/CMN/CMN/INS"})
            ::mkdir((root + sub).c_str(), 0700);
        return root;
    }();
    std::FILE* file = std::fopen((folder + "/CMN/CMN/INS/Install.ins").c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CFileManager files;
    files.SetDataPath(folder.c_str());
    files.LoadManifest("INS\\Install.ins");
    return 0;
}
