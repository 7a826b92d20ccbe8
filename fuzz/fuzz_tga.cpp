// Reads the input as a TGA picture through the checked reader.
#include "display/image/Tga.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    CImageBuffer image, palette;
    ReadTgaImage(input, image, palette);
    return 0;
}
