/*
 * Turns a scene file's material record into the engine's material, unpacking byte colours to
 * floats and folding in opacity and flags.
 */
#include "world3d/MaterialFromDb.h"

namespace {

constexpr float ByteToUnit = 0.003921569f;

CVector4 UnpackColour(std::uint32_t argb)
{
    const auto byte = [argb](int shift) { return float((argb >> shift) & 0xFFu) * ByteToUnit; };
    return {byte(16), byte(8), byte(0), byte(24)};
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
    // Set after SetDiffuse, so that it replaces the alpha unpacked from the diffuse colour.
    material.diffuse.w = opacity;
    // The cast truncates: opacity 1.0 gives 127 and 0.5 gives 63.
    material.alphaLevel = std::int32_t(opacity * 127.5f);
    material.power = record.specularPower;
    // The further bits are not copied; having any of them set makes the material two-sided.
    material.flags = record.flags & ~std::uint32_t(CDbMaterial::FurtherBits);
    if ((record.flags & CDbMaterial::FurtherBits) != 0)
        material.flags |= CMaterial::TwoSided;
}
