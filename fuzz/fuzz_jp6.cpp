// Writes the input to a data folder and reads it as a JP6 panorama: every face and its
// alpha chunk.
#include "display/image/ImageBuffer.h"
#include "display/image/Jp6Loader.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

class FuzzCore : public CCoreLink {
public:
    FuzzCore()
    {
        char pattern[] = "/tmp/fuzz-jp6-XXXXXX";
        folder = ::mkdtemp(pattern);
        files.SetDataPath(folder.c_str());
        files.LoadManifest("none");
        CCoreLink::Install(this);
    }
    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return files; }

    std::string folder;
    CFileManager files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzCore core;
    std::string path = core.folder + "/pano.jp6";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    if (!loader.Open("pano.jp6"))
        return 0;
    CImageBuffer face(loader.GetWidth(), loader.GetHeight(), PF_R8G8B8, 0, 1);
    CImageBuffer alpha(loader.GetWidth(), loader.GetHeight(), PF_A8R8G8B8, 0, 1);
    face.flags |= Tarnwel::SURFACE_LOCK_WRITE;
    alpha.flags |= Tarnwel::SURFACE_LOCK_WRITE;
    while (loader.ReadFace(&face))
        loader.ReadExtra(&alpha, Jp6FlagAlpha);
    loader.Close();
    return 0;
}
