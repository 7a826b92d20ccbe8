#pragma once

// The JPEG library interface the engine calls (ijlInit, ijlRead, ijlFree), over
// libjpeg-turbo. Only what the engine uses: reading a stream held in memory, first its
// header (IJL_JBUFF_READPARAMS), then the whole picture (IJL_JBUFF_READWHOLEIMAGE) as
// three bytes a pixel in the asked channel order, or four with 255 after them (the 32-bit
// layouts, straight from the decoder), top row first, rows padded by DIBPadBytes. Grey
// pictures come out with the grey in all three colour channels.

#include <cstdint>

enum IJLERR : int {
    IJL_OK = 0,
    // Our layer's codes; all negative, written to the log as they are.
    IJL_NULL_PROPERTIES = -1,
    IJL_BAD_IO_TYPE = -2,
    IJL_NO_JPEG_DATA = -3,
    IJL_BAD_HEADER = -4,
    IJL_DECODE_ERROR = -5,
    IJL_BAD_DIB = -6,          // no pixels, or not the picture's size and 3 or 4 channels
    IJL_BAD_COLOR = -7,        // neither IJL_RGB nor IJL_BGR
    IJL_SURFACE_MISMATCH = -8, // a caller's surface that the picture does not fit
};

enum IJLIOTYPE : int {
    IJL_JBUFF_READPARAMS = 1,
    IJL_JBUFF_READWHOLEIMAGE = 2,
};

enum IJL_COLOR : int {
    IJL_RGB = 1,
    IJL_BGR = 2,
};

struct JPEG_CORE_PROPERTIES {
    // The pixels the picture is decoded into.
    std::uint8_t* DIBBytes = nullptr;
    int DIBWidth = 0;
    int DIBHeight = 0;
    int DIBPadBytes = 0;
    int DIBChannels = 0;
    int DIBColor = 0;
    // The JPEG stream, held by the caller.
    const std::uint8_t* JPGBytes = nullptr;
    std::uint32_t JPGSizeBytes = 0;
    // Filled by the header read.
    int JPGWidth = 0;
    int JPGHeight = 0;
    int JPGChannels = 0;
};

IJLERR ijlInit(JPEG_CORE_PROPERTIES* properties);
IJLERR ijlRead(JPEG_CORE_PROPERTIES* properties, IJLIOTYPE ioType);
IJLERR ijlFree(JPEG_CORE_PROPERTIES* properties);
