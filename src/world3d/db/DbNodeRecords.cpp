/*
 * Turns node and material records into bytes and back, field by field, through the shared
 * primitives. Each record opens with its own version word, which decides the fields that follow;
 * the file's version plays no part here. No field is tagged or sized, so reader and writer must
 * handle the same fields in the same order, or everything after them is read from the wrong place.
 */
#include "world3d/db/DbNodeRecords.h"

#include "world3d/db/DbPrimitives.h"

static_assert(sizeof(std::uint64_t) == 8);

void ReadDbNode(CDbReader& in, CDbNode& node)
{
    // A version 0 record is this word alone, which is why ReadDbMap counts on no more than four
    // bytes of record.
    const std::uint32_t version = in.U32();
    if (version >= 1) {
        ReadDbString(in, node.name);
        ReadDbString(in, node.kindText);
        ReadDbString(in, node.meshName);
        ReadDbString(in, node.parentName);
        ReadDbQuaternion(in, node.rotation);
        ReadDbVector(in, node.position);
        node.scale = in.F32();
    }
    // Records of versions 1 to 6 end at the scale; the 0 also replaces the word of an earlier node
    // of the same name.
    node.kindWord = version >= 7 ? in.U32() : 0;
    if (version >= 9)
        in.Block(node.values);
    if (version >= 10) {
        in.Block(node.pairs);
        ReadDbStringList(in, node.texts);
        in.Block(node.shorts);
    }
}

void WriteDbNode(ByteWriter& out, const CDbNode& node)
{
    // For 18 the reader takes each branch, so empty lists are written too, as a count of zero.
    out.U32(18);
    WriteDbString(out, node.name);
    WriteDbString(out, node.kindText);
    WriteDbString(out, node.meshName);
    WriteDbString(out, node.parentName);
    WriteDbQuaternion(out, node.rotation);
    WriteDbVector(out, node.position);
    out.F32(node.scale);
    out.U32(node.kindWord);
    WriteDbBlock(out, node.values);
    WriteDbBlock(out, node.pairs);
    WriteDbStringList(out, node.texts);
    WriteDbBlock(out, node.shorts);
}

void ReadDbMaterial(CDbReader& in, CDbMaterial& material)
{
    const std::uint32_t version = in.U32();
    if (version >= 1) {
        ReadDbString(in, material.name);
        ReadDbString(in, material.text2);
        ReadDbString(in, material.textureFile);
        for (std::string& text : material.texts4To7)
            ReadDbString(in, text);
        material.ambient = in.U32();
        material.diffuse = in.U32();
        material.emissive = in.U32();
        material.specular = in.U32();
        material.specularPower = in.F32();
        material.transparency = in.F32();
        material.flags = in.U32();
    }
    // Set for old records too, so a repeated name does not keep an earlier factor.
    material.factor = version >= 4 ? in.F32() : 1.0f;
}

void WriteDbMaterial(ByteWriter& out, const CDbMaterial& material)
{
    out.U32(18);
    WriteDbString(out, material.name);
    WriteDbString(out, material.text2);
    WriteDbString(out, material.textureFile);
    for (const std::string& text : material.texts4To7)
        WriteDbString(out, text);
    out.U32(material.ambient);
    out.U32(material.diffuse);
    out.U32(material.emissive);
    out.U32(material.specular);
    out.F32(material.specularPower);
    out.F32(material.transparency);
    out.U32(material.flags);
    out.F32(material.factor);
}
