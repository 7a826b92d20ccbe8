#pragma once

// A panorama face of one grey, 8 by 8, uncompressed.

#include "display/image/Tga.h"

#include <string>

inline std::string GreyFace()
{
    TgaHeader header;
    header.imageType = 2;
    header.width = 8;
    header.height = 8;
    header.pixelDepth = 24;
    header.descriptor = 0x20;
    const auto head = header.Bytes();
    return std::string(head.begin(), head.end()) + std::string(8 * 8 * 3, '\x80');
}
