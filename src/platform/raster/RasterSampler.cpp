#include "platform/raster/RasterSampler.h"

namespace Raster {

Sampler::Sampler(const SamplerConfig& config)
    : addressU_(config.addressU), addressV_(config.addressV), border_(config.borderColor)
{
    const PixelView* texture = config.texture;
    if (!texture || !texture->bits || texture->width <= 0 || texture->height <= 0)
        return;
    const int bytes = BytesPerPixel(texture->format);
    if (bytes == 0 || IsDepthTarget(texture->format))
        return;
    bits_ = texture->bits;
    pitch_ = texture->pitch;
    bytes_ = bytes;
    width_ = texture->width;
    height_ = texture->height;
    format_ = texture->format;
    direct_ = format_ == D3DFMT_A8R8G8B8;
    lastX_ = static_cast<unsigned>(width_ - 1);
    lastY_ = static_cast<unsigned>(height_ - 1);
}

} // namespace Raster
