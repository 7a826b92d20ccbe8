#include "platform/ijl/Ijl.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to
// the call that set the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ExitOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void IgnoreMessage(j_common_ptr, int) {}

// The decompressor over the properties' stream. Kept free of objects with destructors,
// since an error leaves it by longjmp.
IJLERR Decompress(JPEG_CORE_PROPERTIES& p, bool wholeImage)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitOnError;
    errors.base.emit_message = IgnoreMessage;
    volatile IJLERR failure = IJL_BAD_HEADER;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return failure;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, p.JPGBytes, p.JPGSizeBytes);
    jpeg_read_header(&info, TRUE);
    p.JPGWidth = static_cast<int>(info.image_width);
    p.JPGHeight = static_cast<int>(info.image_height);
    p.JPGChannels = info.num_components;
    if (!wholeImage) {
        jpeg_destroy_decompress(&info);
        return IJL_OK;
    }

    if (p.DIBBytes == nullptr || (p.DIBChannels != 3 && p.DIBChannels != 4) || p.DIBPadBytes < 0 ||
        p.DIBWidth != p.JPGWidth || p.DIBHeight != p.JPGHeight) {
        jpeg_destroy_decompress(&info);
        return IJL_BAD_DIB;
    }
    if (p.DIBColor != IJL_RGB && p.DIBColor != IJL_BGR) {
        jpeg_destroy_decompress(&info);
        return IJL_BAD_COLOR;
    }
    // Four channels come from the decoder's own colour converter, which fills the fourth
    // byte with 255: no second pass over the rows.
    const bool bgr = p.DIBColor == IJL_BGR;
    if (p.DIBChannels == 4)
        info.out_color_space = bgr ? JCS_EXT_BGRA : JCS_EXT_RGBA;
    else
        info.out_color_space = bgr ? JCS_EXT_BGR : JCS_RGB;
    failure = IJL_DECODE_ERROR;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(p.DIBWidth) * std::size_t(p.DIBChannels) + std::size_t(p.DIBPadBytes);
    // Several rows a call, as many as the upsampler makes at once: one row a call costs
    // the decoder a copy through its own buffer.
    constexpr int Batch = 16;
    JSAMPROW rows[Batch];
    while (info.output_scanline < info.output_height) {
        JDIMENSION first = info.output_scanline;
        int count = static_cast<int>(std::min<JDIMENSION>(Batch, info.output_height - first));
        for (int i = 0; i < count; ++i)
            rows[i] = p.DIBBytes + stride * (first + i);
        jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return IJL_OK;
}

} // namespace

IJLERR ijlInit(JPEG_CORE_PROPERTIES* properties)
{
    if (properties == nullptr)
        return IJL_NULL_PROPERTIES;
    *properties = JPEG_CORE_PROPERTIES{};
    return IJL_OK;
}

IJLERR ijlRead(JPEG_CORE_PROPERTIES* properties, IJLIOTYPE ioType)
{
    if (properties == nullptr)
        return IJL_NULL_PROPERTIES;
    if (ioType != IJL_JBUFF_READPARAMS && ioType != IJL_JBUFF_READWHOLEIMAGE)
        return IJL_BAD_IO_TYPE;
    if (properties->JPGBytes == nullptr || properties->JPGSizeBytes == 0)
        return IJL_NO_JPEG_DATA;
    return Decompress(*properties, ioType == IJL_JBUFF_READWHOLEIMAGE);
}

IJLERR ijlFree(JPEG_CORE_PROPERTIES* properties)
{
    // The decompressor lives only inside each read, so there is nothing left to release.
    return properties == nullptr ? IJL_NULL_PROPERTIES : IJL_OK;
}
