// jpegconv: writes a JPEG file (quality 100, no chroma subsampling) from a PNG or TGA picture,
// so that the demo's backgrounds are made from pictures kept beside their scripts.
#include "pictures/JpegWriter.h"
#include "sprconv/SpriteWriter.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: jpegconv <picture .png or .tga> <output .jpg>\n");
        return 2;
    }
    const auto picture = SprConv::ReadPicture(argv[1]);
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        std::fprintf(stderr, "jpegconv: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    // Red, green, blue; a JPEG keeps no transparency.
    std::vector<std::uint8_t> pixels;
    pixels.reserve(picture->pixels.size() * 3);
    for (std::uint32_t pixel : picture->pixels)
        pixels.insert(pixels.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(pixels, picture->width, picture->height, 3);
    if (jpeg.empty()) {
        std::fprintf(stderr, "jpegconv: cannot encode %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return out ? 0 : 1;
}
