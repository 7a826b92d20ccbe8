#include "geometry/LightConversion.h"

#include "geometry/DbLight.h"
#include "geometry/Light.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float ByteToUnit = 0.003921569f;
// The falloff the software lighting reads for every converted light.
constexpr float ConvertedFalloff = 4.0f;

// Each source bit and the light bits it gives; the five kind bits keep their places.
struct FlagMapping {
    std::uint32_t source;
    std::uint32_t light;
};
constexpr FlagMapping FlagMappings[] = {
    {0x40, CLight::Specular}, {0x100, 0x1000}, {0x200, 0x3000}, {0x400, 0x5000}, {0x10000000, CLight::RangeLimited},
};
constexpr std::uint32_t KindBits = 0x1F;

std::uint32_t ConvertFlags(std::uint32_t source)
{
    std::uint32_t flags = source & KindBits;
    for (const FlagMapping& mapping : FlagMappings)
        if ((source & mapping.source) != 0)
            flags |= mapping.light;
    return flags;
}

// 0xAARRGGBB to red, green, blue, alpha, each times factor.
CLight::Colour Unpack(std::uint32_t c, float factor)
{
    const auto unit = [](std::uint32_t byte) { return float(byte) * ByteToUnit; };
    return {unit((c >> 16) & 255) * factor, unit((c >> 8) & 255) * factor, unit(c & 255) * factor,
            unit(c >> 24) * factor};
}

} // namespace

void ConvertDbLight(const CDbLight& source, CLight& light)
{
    light.name = source.name;
    light.flags = ConvertFlags(source.flags);
    light.ambient = Unpack(source.ambient, 1.0f);
    light.diffuse = Unpack(source.diffuse, source.intensity);
    light.specular = Unpack(source.specular, 1.0f);
    if (source.values[0] > 0.0f)
        light.a0 = source.values[0];
    if (source.values[1] >= 0.0f)
        light.a1 = source.values[1];
    if (source.values[2] >= 0.0f)
        light.a2 = source.values[2];
    light.coneAngle = source.coneAngle;
    light.coneCosine = std::cos(source.coneAngle);
    light.falloff = ConvertedFalloff;
    // The record holds world values, whatever the light's parent.
    light.transform.SetRotation(CTransform::Root, source.rotation);
    light.transform.SetPosition(CTransform::Root, source.position);
}
