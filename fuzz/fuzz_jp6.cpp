// Reads the input as a JP6 panorama from memory: every face and its alpha chunk.
#include "display/image/ImageBuffer.h"
#include "display/image/Jp6Loader.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

// The engine sizes its faces from the header, up to 8192 pixels a side: some 450 MB and over a
// second of pixel work for every mutant that claims such a side, while the container's walk
// does not depend on the size. Past this many pixels the faces handed to the loader are cut to
// 256 a side: the decoder still reads each stream and refuses the face for its size, and the
// alpha runs stop at the face's end as they would at a larger one's.
constexpr DWORD MaxFacePixels = 256 * 256;
constexpr DWORD CutFaceSide = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    if (!loader.Open(std::span(data, size)))
        return 0;
    DWORD width = loader.GetWidth();
    DWORD height = loader.GetHeight();
    if (width * height > MaxFacePixels) {
        width = std::min(width, CutFaceSide);
        height = std::min(height, CutFaceSide);
    }
    CImageBuffer face(width, height, PF_R8G8B8, 0, 1);
    CImageBuffer alpha(width, height, PF_A8R8G8B8, 0, 1);
    face.flags |= Tarnwel::SurfaceLockWrite;
    alpha.flags |= Tarnwel::SurfaceLockWrite;
    while (loader.ReadFace(&face))
        loader.ReadExtra(&alpha, Jp6FlagAlpha);
    loader.Close();
    return 0;
}
