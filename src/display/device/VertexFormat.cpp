/*
 * Works out a vertex layout's size, texture set count and readable description from its attribute
 * bits and packed texture dimensions.
 */
#include "display/device/VertexFormat.h"

unsigned VertexFormat::TextureSetCount() const
{
    unsigned count = 0;
    // Stops at the first gap: dimensions 2, 0, 3 give 1 here, while GetVertexSize still adds 20
    // bytes for all five floats.
    while (count < VfTextureSets && TextureDimension(count) != 0)
        ++count;
    return count;
}

DWORD VertexFormat::GetVertexSize() const
{
    DWORD size = 0;
    // VfPosition wins when both position bits are set, so the two sizes never add up.
    if ((attributes & VfPosition) != 0)
        size += 12;
    else if ((attributes & VfHomogeneous) != 0)
        size += 16;
    // A count of n means n - 1 float weights and one DWORD of indices, 4n bytes: 3 gives 8 + 4 =
    // 12.
    size += 4 * BlendCount();
    if ((attributes & VfNormal) != 0)
        size += 12;
    if ((attributes & VfPointSize) != 0)
        size += 4;
    if ((attributes & VfDiffuse) != 0)
        size += 4;
    if ((attributes & VfSpecular) != 0)
        size += 4;
    // Every set of non-zero dimension counts, even one after an empty set.
    for (unsigned set = 0; set < VfTextureSets; ++set)
        size += 4 * TextureDimension(set);
    if ((attributes & VfBinormal) != 0)
        size += 12;
    if ((attributes & VfTangent) != 0)
        size += 12;
    return size;
}

std::string VertexFormat::ToString() const
{
    std::string text;
    const auto add = [&](DWORD bit, const char* name) {
        if ((attributes & bit) != 0)
            text += name;
    };
    // Unlike the size, the text names both position kinds when both bits are set.
    add(VfPosition, "vertex ");
    add(VfHomogeneous, "homogeneousVertex ");
    if (BlendCount() != 0)
        text += "blend" + std::to_string(BlendCount()) + " ";
    add(VfNormal, "normal ");
    add(VfPointSize, "pointSize ");
    add(VfDiffuse, "diffuse ");
    add(VfSpecular, "specular ");
    add(VfTangent, "tangent ");
    add(VfBinormal, "binormal ");
    for (unsigned set = 0; set < VfTextureSets; ++set)
        if (TextureDimension(set) != 0)
            text += "texture" + std::to_string(TextureDimension(set)) + "d" + std::to_string(set) + " ";
    return text;
}
