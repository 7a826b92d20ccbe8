/*
 * Copies a sampler configuration into the fields the sampling calls read, or leaves m_bits null,
 * which they answer with opaque white, when the texture is missing, empty or not a colour format.
 */
#include "platform/raster/RasterSampler.h"

namespace Raster {

Sampler::Sampler(const SamplerConfig& config)
    : m_addressU(config.addressU), m_addressV(config.addressV), m_border(config.borderColor)
{
    const PixelView* texture = config.texture;
    if (!texture || !texture->bits || texture->width <= 0 || texture->height <= 0)
        return;
    const int bytes = BytesPerPixel(texture->format);
    if (bytes == 0 || IsDepthTarget(texture->format))
        return;
    m_bits = texture->bits;
    m_pitch = texture->pitch;
    m_bytes = bytes;
    m_width = texture->width;
    m_height = texture->height;
    m_format = texture->format;
    m_direct = m_format == D3DFMT_A8R8G8B8;
    // A texture one texel wide gives 0 here, so no unsigned x is below it and SampleLinear goes
    // through Texel.
    m_lastX = static_cast<unsigned>(m_width - 1);
    m_lastY = static_cast<unsigned>(m_height - 1);
}

} // namespace Raster
