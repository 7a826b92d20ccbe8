#pragma once

#include "geometry/Material.h"
#include "world3d/db/DbMaterial.h"

#include <map>
#include <string>

// Everything of record but the texture: the name, the four colours (0xAARRGGBB, each byte
// over 255), the opacity (1 - transparency) as diffuse alpha and as an alpha level of 0 to
// 127, the power, and the flags with the bits 0x70000000 turned into the two-sided bit.
void FillMaterialFromDb(CMaterial& material, const CDbMaterial& record);

// Fills a default material from record; its texture is the owner's texture record of the
// record's file name, or null. A model's map holds NamedSurface records, the world's a
// record that begins with one.
template <typename Texture>
void BuildMaterialFromDb(CMaterial& material, const CDbMaterial& record, std::map<std::string, Texture>& textures)
{
    FillMaterialFromDb(material, record);
    const auto found = textures.find(record.textureFile);
    material.texture = found == textures.end() ? nullptr : static_cast<NamedSurface*>(&found->second);
}
