/*
 * Turns 32-bit float depths into the integer or packed 16-bit depths of another surface.
 * ConvertDepthPixels picks an encoder from the destination's format and Z-buffer flag, and
 * EncodeRows runs it over the area the two surfaces share, storing one encoded value per pixel.
 * Both surfaces need their bits in place beforehand, since nothing here takes a lock.
 */
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"

#include <algorithm>
#include <bit>
#include <cmath>

using namespace PixelAccess;
using Tarnwel::CSurface;

namespace {

// The low 32 bits of value truncated toward zero; values that no integer holds give 0.
DWORD TruncateToLow32(double value)
{
    // The negated comparison also catches NaN, which compares false with everything. The bound
    // lies below 2^63, so the cast to int64 is defined.
    if (!(std::fabs(value) < 9.2e18))
        return 0;
    return static_cast<DWORD>(static_cast<std::int64_t>(value));
}

// A 5-bit exponent above an 11-bit mantissa, ordered like the depth it encodes.
DWORD FloatingDepth16(float depth)
{
    const DWORD v = TruncateToLow32(double(depth) * 2147483648.0);
    if (v == 0)
        return 0;
    // v is not 0 here, so e is the index of its top set bit, 0 to 31. Depth 0.75 gives v =
    // 0x60000000, e = 30 and mantissa 0x400, hence 30 * 2048 + 1024 = 62464.
    const int e = 31 - std::countl_zero(v);
    const DWORD mantissa = (e >= 11 ? v >> (e - 11) : v << (11 - e)) & 0x7FF;
    return DWORD(e) * 2048 + mantissa;
}

template <int DestinationBytes, typename Encode>
void EncodeRows(CSurface& destination, const CSurface& source, Encode encode)
{
    const std::size_t width = std::min(destination.width, source.width);
    const std::size_t height = std::min(destination.height, source.height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = Row(source, 4, y);
        std::uint8_t* out = Row(destination, DestinationBytes, y);
        for (std::size_t x = 0; x < width; ++x) {
            float depth;
            std::memcpy(&depth, in + 4 * x, 4);
            Store<DestinationBytes>(out, x, encode(depth));
        }
    }
}

} // namespace

void ConvertDepthPixels(CSurface* destination, CSurface* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    if (destination->bits == nullptr || source->bits == nullptr || from.bitsPerPixel != 32)
        return;
    const bool fromZ = from.Has(PffZbuffer);
    const bool toZ = to.Has(PffZbuffer);
    if (fromZ && toZ)
        return;
    // A Z-buffer destination of neither 32 nor 16 bits is left untouched.
    if (toZ) {
        if (to.bitsPerPixel == 32)
            EncodeRows<4>(*destination, *source, [](float d) { return TruncateToLow32(double(d) * 2147483648.0); });
        else if (to.bitsPerPixel == 16)
            EncodeRows<2>(*destination, *source, [](float d) { return TruncateToLow32(double(d) * 65535.0); });
        return;
    }
    if (to.bitsPerPixel == 16)
        EncodeRows<2>(*destination, *source, FloatingDepth16);
}
