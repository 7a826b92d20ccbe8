#include "world3d/model/MaterialFromDb.h"

#include <algorithm>

namespace {

constexpr float ByteToUnit = 0.003921569f;

CVector4 UnpackColour(std::uint32_t argb)
{
    const auto byte = [argb](int shift) { return float((argb >> shift) & 0xFFu) * ByteToUnit; };
    return {byte(16), byte(8), byte(0), byte(24)};
}

// The opacity on the scale of 0 to 127, truncated; an opacity outside 0..1 (or none, from a
// transparency that is no number) is limited first, so that the conversion is defined.
std::int32_t AlphaLevel(float opacity)
{
    if (!(opacity > 0.0f))
        return 0;
    return std::int32_t(std::min(opacity, 1.0f) * 127.5f);
}

} // namespace

void FillMaterialFromDb(CMaterial& material, const CDbMaterial& record)
{
    material.name = record.name;
    material.SetAmbient(UnpackColour(record.ambient));
    material.SetDiffuse(UnpackColour(record.diffuse));
    material.SetEmissive(UnpackColour(record.emissive));
    material.SetSpecular(UnpackColour(record.specular));
    const float opacity = 1.0f - record.transparency;
    material.diffuse.w = opacity;
    material.alphaLevel = AlphaLevel(opacity);
    material.power = record.specularPower;
    material.flags = record.flags & ~std::uint32_t(CDbMaterial::FurtherBits);
    if ((record.flags & CDbMaterial::FurtherBits) != 0)
        material.flags |= CMaterial::TwoSided;
}
