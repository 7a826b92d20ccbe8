#include "display/device/VertexFormat.h"

unsigned VertexFormat::TextureSetCount() const
{
    unsigned count = 0;
    while (count < VF_TEXTURE_SETS && TextureDimension(count) != 0)
        ++count;
    return count;
}

DWORD VertexFormat::GetVertexSize() const
{
    DWORD size = 0;
    if ((attributes & VF_POSITION) != 0)
        size += 12;
    else if ((attributes & VF_HOMOGENEOUS) != 0)
        size += 16;
    size += 4 * BlendCount();
    if ((attributes & VF_NORMAL) != 0)
        size += 12;
    if ((attributes & VF_POINTSIZE) != 0)
        size += 4;
    if ((attributes & VF_DIFFUSE) != 0)
        size += 4;
    if ((attributes & VF_SPECULAR) != 0)
        size += 4;
    // Every set of non-zero dimension counts, even one after an empty set.
    for (unsigned set = 0; set < VF_TEXTURE_SETS; ++set)
        size += 4 * TextureDimension(set);
    if ((attributes & VF_BINORMAL) != 0)
        size += 12;
    if ((attributes & VF_TANGENT) != 0)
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
    add(VF_POSITION, "vertex ");
    add(VF_HOMOGENEOUS, "homogeneousVertex ");
    if (BlendCount() != 0)
        text += "blend" + std::to_string(BlendCount()) + " ";
    add(VF_NORMAL, "normal ");
    add(VF_POINTSIZE, "pointSize ");
    add(VF_DIFFUSE, "diffuse ");
    add(VF_SPECULAR, "specular ");
    add(VF_TANGENT, "tangent ");
    add(VF_BINORMAL, "binormal ");
    for (unsigned set = 0; set < VF_TEXTURE_SETS; ++set)
        if (TextureDimension(set) != 0)
            text += "texture" + std::to_string(TextureDimension(set)) + "d" + std::to_string(set) + " ";
    return text;
}
