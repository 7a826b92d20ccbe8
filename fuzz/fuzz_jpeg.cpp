// Decodes the input as a JPEG stream held in memory, as the pictures and movies read theirs:
// the marker scan, then the library's header and the whole picture into a 24-bit surface of
// the size it gives, which the decoder caps at MaxImageSide a side.
#include "display/image/ImageBuffer.h"
#include "display/image/JpegDecoder.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CJpegDecoder decoder;
    decoder.OpenMemory(std::span(data, size));
    decoder.ReadHeader();
    decoder.Seek(0, false);
    decoder.SetDataSize(decoder.GetSize());
    if (decoder.Open() != IJL_OK) {
        decoder.Decode(nullptr);
        return 0;
    }
    CImageBuffer picture(decoder.GetWidth(), decoder.GetHeight(), PF_R8G8B8, 0, 1);
    picture.flags |= Tarnwel::SurfaceLockWrite;
    decoder.Decode(&picture);
    return 0;
}
