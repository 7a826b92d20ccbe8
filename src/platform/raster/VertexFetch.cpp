/*
 * Turns the packed bytes of a Direct3D vertex stream into the rasteriser's plain vertices.
 * LayoutOfFvf walks the format code once, giving each field present the next free offset, and
 * FetchVertices then applies that layout to vertex after vertex. The layout must come from the
 * same format the bytes were written in, since nothing in the bytes identifies their fields. The
 * stride is separate from the layout's size, so a stream may pad its vertices.
 */
#include "platform/raster/VertexFetch.h"

#include "platform/raster/FvfCodes.h"

#include <cstring>

namespace {

// Floats of texture set i by its size code in the format (0: two, 1: three, 2: four, 3: one).
unsigned TexCoordFloats(DWORD fvf, unsigned set)
{
    static constexpr unsigned floats[4] = {2, 3, 4, 1};
    return floats[(fvf >> (16 + 2 * set)) & 3];
}

float ReadFloat(const std::uint8_t* p)
{
    // Copied rather than cast, because a stream offset need not be aligned for a float.
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

DWORD ReadDword(const std::uint8_t* p)
{
    DWORD d;
    std::memcpy(&d, p, 4);
    return d;
}

Raster::Color ReadColor(const std::uint8_t* p)
{
    const DWORD c = ReadDword(p);
    const float k = 1.0f / 255.0f;
    // The dword holds alpha in its top byte, then red, green and blue: 0xFF804020 gives red
    // 128/255, green 64/255, blue 32/255 and alpha 1.
    return {((c >> 16) & 255) * k, ((c >> 8) & 255) * k, (c & 255) * k, (c >> 24) * k};
}

// Takes a field of the given size at the running offset; returns where it starts.
unsigned Take(unsigned& offset, unsigned bytes)
{
    const unsigned at = offset;
    offset += bytes;
    return at;
}

void ReadBetas(const FvfLayout& l, const std::uint8_t* p, Raster::Vertex& v)
{
    // With packed indices the last beta is not a weight: four betas give weights at bytes 12, 16
    // and 20 and the indices at 24. The subtraction cannot wrap, as packedIndices is set only when
    // betas is above 0.
    const unsigned weights = l.packedIndices ? l.betas - 1 : l.betas;
    for (unsigned i = 0; i < weights && i < 3; ++i)
        v.weights[i] = ReadFloat(p + 12 + 4 * i);
    if (!l.packedIndices)
        return;
    const DWORD packed = ReadDword(p + 12 + 4 * (l.betas - 1));
    for (int i = 0; i < 4; ++i)
        v.matrixIndices[i] = static_cast<std::uint8_t>(packed >> (8 * i));
}

void ReadTexCoords(const FvfLayout& l, const std::uint8_t* p, Raster::Vertex& v)
{
    for (unsigned set = 0; set < l.texCoordSets; ++set) {
        float* t = v.texCoords[set];
        const unsigned n = l.texCoordFloats[set];
        for (unsigned i = 0; i < n; ++i)
            t[i] = ReadFloat(p + l.texCoordOffset[set] + 4 * i);
        // A two-float set becomes (u, v, 1), so the third row of a texture transform acts as its
        // translation.
        if (n < 4)
            t[n] = 1.0f;
    }
}

} // namespace

FvfLayout LayoutOfFvf(DWORD fvf)
{
    FvfLayout l;
    unsigned offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        l.positionFloats = 4;
        l.pretransformed = position == D3DFVF_XYZRHW;
        offset = 16;
    } else if (position >= D3DFVF_XYZ && position <= D3DFVF_XYZB5) {
        // XYZ then the betas, one float (or packed dword) each: XYZB1 (6) has one, each
        // code 2 further one more.
        l.positionFloats = 3;
        // XYZRHW is 4, so XYZB1 gives (6 - 4) / 2 = 1 and XYZB5 gives (14 - 4) / 2 = 5.
        l.betas = position == D3DFVF_XYZ ? 0 : (position - D3DFVF_XYZRHW) / 2;
        l.packedIndices = l.betas > 0 && (fvf & D3DFVF_LASTBETA_UBYTE4) != 0;
        offset = 12 + 4 * l.betas;
    }
    // The order of these calls is the order of the fields in memory. XYZ with a normal, a diffuse
    // colour and one two-float set puts them at 12, 24 and 28, for a size of 36.
    if ((l.hasNormal = (fvf & D3DFVF_NORMAL) != 0))
        l.normalOffset = Take(offset, 12);
    if ((l.hasPointSize = (fvf & D3DFVF_PSIZE) != 0))
        l.pointSizeOffset = Take(offset, 4);
    if ((l.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0))
        l.diffuseOffset = Take(offset, 4);
    if ((l.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0))
        l.specularOffset = Take(offset, 4);
    const unsigned sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    l.texCoordSets = sets < Raster::Vertex::TextureSets ? sets : Raster::Vertex::TextureSets;
    for (unsigned i = 0; i < l.texCoordSets; ++i) {
        l.texCoordFloats[i] = TexCoordFloats(fvf, i);
        l.texCoordOffset[i] = Take(offset, 4 * l.texCoordFloats[i]);
    }
    l.size = offset;
    return l;
}

void FetchVertices(const FvfLayout& layout, std::span<const std::uint8_t> bytes, unsigned stride, unsigned count,
                   std::vector<Raster::Vertex>& out)
{
    // Clears what an earlier fetch left, so vertices after the break hold defaults.
    out.assign(count, Raster::Vertex{});
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t start = static_cast<std::size_t>(i) * stride;
        // Tests the fields, not the stride, so the last vertex may lack its padding.
        if (start + layout.size > bytes.size())
            break;
        const std::uint8_t* p = bytes.data() + start;
        Raster::Vertex& v = out[i];
        // A format without a position keeps the default one rather than read its other
        // fields, or the next vertex, as coordinates.
        if (layout.positionFloats != 0) {
            v.x = ReadFloat(p);
            v.y = ReadFloat(p + 4);
            v.z = ReadFloat(p + 8);
            v.w = layout.positionFloats == 4 ? ReadFloat(p + 12) : 1.0f;
        }
        ReadBetas(layout, p, v);
        if (layout.hasNormal) {
            for (int k = 0; k < 3; ++k)
                v.normal[k] = ReadFloat(p + layout.normalOffset + 4 * k);
        }
        if (layout.hasPointSize)
            v.pointSize = ReadFloat(p + layout.pointSizeOffset);
        if (layout.hasDiffuse)
            v.diffuse = ReadColor(p + layout.diffuseOffset);
        if (layout.hasSpecular)
            v.specular = ReadColor(p + layout.specularOffset);
        ReadTexCoords(layout, p, v);
    }
}
