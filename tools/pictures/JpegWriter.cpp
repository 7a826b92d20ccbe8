/*
 * Compresses raw picture rows into a JPEG held in memory and returns its bytes, taking libjpeg's
 * compressor from set-up through the rows to clean-up.
 */
#include "pictures/JpegWriter.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// pixels: width x height x channels bytes (3: red, green, blue; 1: grey), top row first.
std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& pixels, int width, int height, int channels)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null the library allocates the buffer itself; out and size are final only after
    // jpeg_finish_compress, and the buffer is freed below once copied.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = channels;
    info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // jpeg_set_defaults picks halved colour planes for RGB input, so these factors must be set
    // after it.
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        auto* row = const_cast<JSAMPLE*>(pixels.data() + std::size_t(y) * width * channels);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> file(out, out + size);
    std::free(out);
    return file;
}
