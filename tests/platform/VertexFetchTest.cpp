// Fetching every field of flexible vertex formats, from bytes laid out field by field here.

#include "platform/raster/VertexFetch.h"

#include "platform/d3d9/D3D9Types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Appends little-endian values as a vertex buffer would hold them.
struct Bytes {
    std::vector<std::uint8_t> data;

    Bytes& F(float f)
    {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        data.insert(data.end(), b, b + 4);
        return *this;
    }

    Bytes& D(std::uint32_t d)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
        return *this;
    }
};

} // namespace

TEST(VertexFetch, EveryFieldOfTheFormat)
{
    // XYZB3 with packed indices: x y z, two weights, indices; then normal, point size,
    // diffuse, specular, and three sets of 1, 4 and 2 floats.
    const DWORD fvf = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                      D3DFVF_SPECULAR | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1) |
                      D3DFVF_TEXCOORDSIZE2(2);
    Bytes b;
    b.F(1).F(2).F(3).F(0.25f).F(0.5f).D(0x04030201u);
    b.F(0).F(1).F(0).F(7).D(0x80FF4000u).D(0x40102030u);
    b.F(0.5f).F(1).F(2).F(3).F(4).F(0.75f).F(0.125f);
    const FvfLayout layout = LayoutOfFvf(fvf);
    ASSERT_EQ(layout.size, b.data.size());
    EXPECT_EQ(layout.betas, 3u);
    EXPECT_TRUE(layout.packedIndices);
    std::vector<Raster::Vertex> out;
    FetchVertices(layout, b.data, layout.size, 1, out);
    const Raster::Vertex& v = out[0];
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(v.w, 1);
    EXPECT_EQ(v.weights[0], 0.25f);
    EXPECT_EQ(v.weights[1], 0.5f);
    EXPECT_EQ(v.weights[2], 0.0f);
    const std::uint8_t indices[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.matrixIndices[i], indices[i]);
    EXPECT_EQ(v.normal[1], 1);
    EXPECT_EQ(v.pointSize, 7);
    EXPECT_NEAR(v.diffuse.r, 1.0f, 1e-6f);
    EXPECT_NEAR(v.diffuse.g, 64 / 255.0f, 1e-6f);
    EXPECT_NEAR(v.diffuse.a, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(v.specular.b, 48 / 255.0f, 1e-6f);
    EXPECT_NEAR(v.specular.a, 64 / 255.0f, 1e-6f);
    // Sets widen to four components: 1 after the last stored one, then 0.
    const float sets[3][4] = {{0.5f, 1, 0, 0}, {1, 2, 3, 4}, {0.75f, 0.125f, 1, 0}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v.texCoords[s][i], sets[s][i]) << s << " " << i;
}

TEST(VertexFetch, PositionKindsAndSizes)
{
    struct Case {
        DWORD fvf;
        unsigned size, betas;
        bool packed, pretransformed;
    } cases[] = {
        {D3DFVF_XYZ, 12, 0, false, false},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20, 0, false, true},
        {D3DFVF_XYZW, 16, 0, false, false},
        {D3DFVF_XYZB1, 16, 1, false, false},
        {D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4, 20, 2, true, false},
        {D3DFVF_XYZB4 | D3DFVF_NORMAL | D3DFVF_TEX1, 48, 4, false, false},
        {D3DFVF_XYZ | D3DFVF_TEX8, 12 + 8 * 8, 0, false, false},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 12 + 12 + 4, 0, false, false},
    };
    for (const Case& c : cases) {
        const FvfLayout l = LayoutOfFvf(c.fvf);
        EXPECT_EQ(l.size, c.size) << std::hex << c.fvf;
        EXPECT_EQ(l.betas, c.betas) << std::hex << c.fvf;
        EXPECT_EQ(l.packedIndices, c.packed) << std::hex << c.fvf;
        EXPECT_EQ(l.pretransformed, c.pretransformed) << std::hex << c.fvf;
    }
}

TEST(VertexFetch, HomogeneousPositionAndAShortBuffer)
{
    Bytes b;
    b.F(1).F(2).F(3).F(0.5f).F(9).F(9);
    const FvfLayout layout = LayoutOfFvf(D3DFVF_XYZW);
    std::vector<Raster::Vertex> out;
    FetchVertices(layout, b.data, 16, 2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].w, 0.5f);
    // The second vertex is not whole in the bytes: it keeps the defaults.
    EXPECT_EQ(out[1].x, 0);
    EXPECT_EQ(out[1].w, 1);
}

TEST(VertexFetch, AFormatWithoutAPositionReadsNoCoordinates)
{
    // Two vertices of one diffuse colour each: the first vertex's 12 bytes of position would
    // be its colour and the whole of the next vertex.
    Bytes b;
    b.D(0xFF000000u).D(0x3F800000u);
    const FvfLayout layout = LayoutOfFvf(D3DFVF_DIFFUSE);
    ASSERT_EQ(layout.size, 4u);
    std::vector<Raster::Vertex> out;
    FetchVertices(layout, b.data, 4, 2, out);
    ASSERT_EQ(out.size(), 2u);
    for (const Raster::Vertex& v : out) {
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.z, 0);
        EXPECT_EQ(v.w, 1);
    }
    EXPECT_EQ(out[0].diffuse.a, 1.0f);
    EXPECT_EQ(out[1].diffuse.b, 0.0f);
}
