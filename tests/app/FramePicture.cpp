/*
 * Turns the display's back buffer or a PNG file into a tightly packed RGB picture that can be
 * shrunk, compared and saved. Both sources give the same layout, so Distance can compare a
 * captured frame with a stored one. A failed read shows as an empty picture, so callers have to
 * check Empty.
 */
#include "app/FramePicture.h"

#include "display/device/Display.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A channel of a bits-wide field widened to eight bits.
std::uint8_t Widen(std::uint32_t value, int bits)
{
    // Rounds to the nearest value and maps a full field to 255: for 5 bits, 31 gives 255 and 16
    // gives (4080 + 15) / 31 = 132.
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

void PutPixel(std::uint8_t* rgb, const std::uint8_t* pixel, D3DFORMAT format)
{
    if (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5) {
        std::uint16_t value = 0;
        std::memcpy(&value, pixel, 2);
        const bool wide = format == D3DFMT_R5G6B5;
        // In 5-6-5, 0xF81F splits into 31, 0, 31 and gives 255, 0, 255. In 5-5-5 red sits one bit
        // lower, and the mask drops the unused top bit.
        rgb[0] = Widen(value >> (wide ? 11 : 10) & 0x1F, 5);
        rgb[1] = wide ? Widen(value >> 5 & 0x3F, 6) : Widen(value >> 5 & 0x1F, 5);
        rgb[2] = Widen(value & 0x1F, 5);
        return;
    }
    // A 32-bit pixel lies in memory as blue, green, red, so the order is reversed; the fourth byte
    // is ignored.
    rgb[0] = pixel[2];
    rgb[1] = pixel[1];
    rgb[2] = pixel[0];
}

FramePicture FromSurface(IDirect3DSurface9& surface)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(surface.GetDesc(&desc)) || FAILED(surface.LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    const bool narrow = desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_X1R5G5B5;
    const int bytes = narrow ? 2 : 4;
    FramePicture picture{int(desc.Width), int(desc.Height), std::vector<std::uint8_t>(3 * desc.Width * desc.Height)};
    for (int y = 0; y < picture.height; ++y) {
        // Steps by Pitch because a locked row may be longer than its pixels.
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch;
        for (int x = 0; x < picture.width; ++x)
            PutPixel(&picture.rgb[3 * (std::size_t(y) * desc.Width + x)], row + bytes * x, desc.Format);
    }
    surface.UnlockRect();
    return picture;
}

} // namespace

FramePicture FramePicture::FromBackBuffer()
{
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();
    IDirect3DSurface9* surface = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return {};
    FramePicture picture = FromSurface(*surface);
    surface->Release();
    return picture;
}

FramePicture FramePicture::ReadPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_RGB;
    FramePicture picture{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return picture;
}

std::uint32_t FramePicture::At(int x, int y) const
{
    // A real pixel leaves the top byte 0, so this value cannot be mistaken for a colour.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xFFFFFFFFu;
    const std::uint8_t* pixel = &rgb[3 * (std::size_t(y) * width + x)];
    return std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
}

FramePicture FramePicture::Reduced(int reducedWidth, int reducedHeight) const
{
    // A size larger than the frame is refused too, since it leaves a remainder. Both sizes must be
    // positive.
    if (Empty() || width % reducedWidth != 0 || height % reducedHeight != 0)
        return {};
    const int blockWidth = width / reducedWidth;
    const int blockHeight = height / reducedHeight;
    FramePicture small{reducedWidth, reducedHeight, std::vector<std::uint8_t>(3 * reducedWidth * reducedHeight)};
    for (int y = 0; y < reducedHeight; ++y)
        for (int x = 0; x < reducedWidth; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                std::uint32_t sum = 0;
                for (int by = 0; by < blockHeight; ++by)
                    for (int bx = 0; bx < blockWidth; ++bx)
                        sum += rgb[3 * (std::size_t(y * blockHeight + by) * width + x * blockWidth + bx) + channel];
                const std::uint32_t count = std::uint32_t(blockWidth * blockHeight);
                // Adding half the count rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 + 2)
                // / 4 gives 11 where plain division gives 10.
                small.rgb[3 * (std::size_t(y) * reducedWidth + x) + channel] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
    return small;
}

int FramePicture::Distance(const FramePicture& other) const
{
    // One more than two channels can differ by, so a tolerance of up to 255 rejects pictures of
    // different sizes.
    if (width != other.width || height != other.height || rgb.size() != other.rgb.size())
        return 256;
    int distance = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i)
        distance = std::max(distance, std::abs(int(rgb[i]) - int(other.rgb[i])));
    return distance;
}

bool FramePicture::WritePng(const std::string& path) const
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}
