/*
 * Turns a vertex format code into byte offsets once, then uses them to pick the wanted fields out
 * of each vertex record. LayoutOfFvf walks the fields in their fixed order in memory, adding up
 * sizes, and FetchVertices applies the resulting layout to every record. The layout must describe
 * the same format the bytes were written in, since nothing in the bytes themselves can confirm it.
 */
#include "platform/d3d9/VertexFetch.h"

#include "platform/d3d9/D3D9Types.h"

#include <cstring>

namespace {

// Floats of texture set i by its size code in the format (0: two, 1: three, 2: four, 3: one).
unsigned TexCoordFloats(DWORD fvf, unsigned set)
{
    static constexpr unsigned floats[4] = {2, 3, 4, 1};
    return floats[(fvf >> (16 + 2 * set)) & 3];
}

// Copied bytewise because a field may start at an address not aligned for a float.
float ReadFloat(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// The packed colour holds alpha in its top byte and blue in its lowest. 0xFF800000 gives red
// 128/255, about 0.5, green and blue 0 and alpha 1.
Raster::Color ReadColor(const std::uint8_t* p)
{
    DWORD c;
    std::memcpy(&c, p, 4);
    const float k = 1.0f / 255.0f;
    return {((c >> 16) & 255) * k, ((c >> 8) & 255) * k, (c & 255) * k, (c >> 24) * k};
}

} // namespace

FvfLayout LayoutOfFvf(DWORD fvf, unsigned texCoordSet)
{
    FvfLayout l;
    unsigned offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        l.positionFloats = 4;
        l.pretransformed = position == D3DFVF_XYZRHW;
        offset = 16;
    } else if (position >= D3DFVF_XYZ && position <= D3DFVF_XYZB5) {
        // XYZ then the blend weights, one float each.
        l.positionFloats = 3;
        offset = 12 + 4 * ((position - D3DFVF_XYZ) / 2);
    }
    // The normal and point size are not fetched, but they must still move the offset or every
    // later field would be read from the wrong place.
    if (fvf & D3DFVF_NORMAL)
        offset += 12;
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.hasDiffuse = true;
        l.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.hasSpecular = true;
        l.specularOffset = offset;
        offset += 4;
    }
    // Sets before and after the chosen one count too, as they shift its offset or add to the size.
    // For XYZRHW, diffuse and one two-float set, diffuse lies at 16, the set at 20 and the size is
    // 28. A texCoordSet the format lacks leaves hasTexCoord false.
    const unsigned sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (unsigned i = 0; i < sets && i < 8; ++i) {
        if (i == texCoordSet) {
            l.hasTexCoord = true;
            l.texCoordOffset = offset;
            l.texCoordFloats = TexCoordFloats(fvf, i);
        }
        offset += 4 * TexCoordFloats(fvf, i);
    }
    l.size = offset;
    return l;
}

void FetchVertices(const FvfLayout& layout, std::span<const std::uint8_t> bytes, unsigned stride, unsigned count,
                   std::vector<Raster::Vertex>& out)
{
    out.assign(count, Raster::Vertex{});
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t start = static_cast<std::size_t>(i) * stride;
        // Only the fields have to fit, not the whole stride: with size 24 and stride 32, 88 bytes
        // hold three vertices. Past the end, the remaining vertices keep their default values and
        // out still has count entries.
        if (start + layout.size > bytes.size())
            break;
        const std::uint8_t* p = bytes.data() + start;
        Raster::Vertex& v = out[i];
        v.x = ReadFloat(p);
        v.y = ReadFloat(p + 4);
        v.z = ReadFloat(p + 8);
        // For a pretransformed format this fourth float is the reciprocal of w, passed on as it
        // stands.
        v.w = layout.positionFloats == 4 ? ReadFloat(p + 12) : 1.0f;
        if (layout.hasDiffuse)
            v.diffuse = ReadColor(p + layout.diffuseOffset);
        if (layout.hasSpecular)
            v.specular = ReadColor(p + layout.specularOffset);
        if (layout.hasTexCoord) {
            v.u = ReadFloat(p + layout.texCoordOffset);
            v.v = layout.texCoordFloats > 1 ? ReadFloat(p + layout.texCoordOffset + 4) : 0.0f;
        }
    }
}
