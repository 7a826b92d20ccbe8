// Reads the input as a JP6 panorama from memory: every face and its alpha chunk.
#include "display/image/ImageBuffer.h"
#include "display/image/Jp6Loader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    if (!loader.Open(std::span(data, size)))
        return 0;
    CImageBuffer face(loader.GetWidth(), loader.GetHeight(), PF_R8G8B8, 0, 1);
    CImageBuffer alpha(loader.GetWidth(), loader.GetHeight(), PF_A8R8G8B8, 0, 1);
    face.flags |= Tarnwel::SurfaceLockWrite;
    alpha.flags |= Tarnwel::SurfaceLockWrite;
    while (loader.ReadFace(&face))
        loader.ReadExtra(&alpha, Jp6FlagAlpha);
    loader.Close();
    return 0;
}
