// Reads the input as a TGA picture through the checked reader, from memory.
#include "display/image/Tga.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CImageBuffer image, palette;
    ReadTgaImage(std::span(data, size), image, palette);
    return 0;
}
