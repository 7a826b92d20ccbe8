#pragma once

// The pictures of the PDF documents the print layer hands to the spooler, decoded as a viewer
// decodes them: each image object's size and its deflated rows of 8-bit RGB or grey (cairo
// writes a page without colour as grey). Only for the layer's own output: one image a page, in
// page order.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct PdfPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
};

namespace PdfPicturesDetail {

// The number after key in the dictionary text, -1 without one.
inline long NumberAfter(const std::string& dictionary, const std::string& key)
{
    const std::size_t at = dictionary.find(key + " ");
    return at == std::string::npos ? -1 : std::strtol(dictionary.c_str() + at + key.size() + 1, nullptr, 10);
}

// The inflated bytes of the stream starting at start, empty when they do not inflate.
inline std::vector<std::uint8_t> Inflate(const std::string& text, std::size_t start, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + start));
    z.avail_in = static_cast<uInt>(text.size() - start);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return status == Z_STREAM_END && z.avail_out == 0 ? out : std::vector<std::uint8_t>{};
}

} // namespace PdfPicturesDetail

// Every image of the document in file order; a picture that does not decode is left empty.
inline std::vector<PdfPicture> PdfPictures(const std::vector<std::uint8_t>& pdf)
{
    using namespace PdfPicturesDetail;
    const std::string text(pdf.begin(), pdf.end());
    std::vector<PdfPicture> pictures;
    for (std::size_t at = text.find("/Subtype /Image"); at != std::string::npos;
         at = text.find("/Subtype /Image", at + 1)) {
        const std::size_t open = text.rfind("<<", at);
        const std::size_t stream = text.find("stream", at);
        if (open == std::string::npos || stream == std::string::npos)
            break;
        const std::string dictionary = text.substr(open, stream - open);
        PdfPicture picture;
        const long width = NumberAfter(dictionary, "/Width");
        const long height = NumberAfter(dictionary, "/Height");
        const bool grey = dictionary.find("/DeviceGray") != std::string::npos;
        const bool plain = dictionary.find("/FlateDecode") != std::string::npos &&
                           (grey || dictionary.find("/DeviceRGB") != std::string::npos) &&
                           NumberAfter(dictionary, "/BitsPerComponent") == 8;
        const std::size_t channels = grey ? 1 : 3;
        std::size_t data = stream + 6;
        data += text.compare(data, 2, "\r\n") == 0 ? 2 : 1;
        const std::vector<std::uint8_t> samples = plain && width > 0 && height > 0
                                                      ? Inflate(text, data, std::size_t(width) * height * channels)
                                                      : std::vector<std::uint8_t>{};
        if (!samples.empty()) {
            picture.width = int(width);
            picture.height = int(height);
            picture.pixels.resize(std::size_t(width) * height);
            for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
                const std::uint8_t* p = &samples[i * channels];
                picture.pixels[i] =
                    grey ? p[0] * 0x010101u : std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            }
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}
