// The software device's draw calls reach the rasteriser: what they draw is read back from
// the back buffer.

#include "D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The member order must match ScreenFvf: position with rhw, then diffuse colour, then one texture
// coordinate pair. That makes 16 + 4 + 8 = 28 bytes, and sizeof is passed as the stride.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
constexpr DWORD ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad over pixels x0..x1-1, y0..y1-1, offset by half a pixel as the engine draws them.
std::vector<ScreenVertex> Quad(int x0, int y0, int x1, int y1, DWORD color)
{
    // Direct3D 9 puts pixel centres at whole coordinates. With x0 = 1 and x1 = 4 the edges lie at
    // 0.5 and 3.5, so centres 1, 2 and 3 are inside and no edge runs through a centre.
    const auto v = [&](int x, int y, float u, float t) {
        return ScreenVertex{x - 0.5f, y - 0.5f, 0.5f, 1.0f, color, u, t};
    };
    // The corners run clockwise from the top left, which suits a triangle fan and survives the
    // default culling of counter-clockwise faces.
    return {v(x0, y0, 0, 0), v(x1, y0, 1, 0), v(x1, y1, 1, 1), v(x0, y1, 0, 1)};
}

std::vector<std::uint8_t> Bytes(const std::vector<ScreenVertex>& vertices)
{
    // Copying raw memory works because the vertex is plain data. Four vertices give 4 * 28 = 112
    // bytes.
    std::vector<std::uint8_t> bytes(vertices.size() * sizeof(ScreenVertex));
    std::memcpy(bytes.data(), vertices.data(), bytes.size());
    return bytes;
}

// A test calls Begin, draws, ends the scene, and then reads the result with Mask or At.
class D3D9Draw : public D3D9Fixture {
protected:
    // A failed ASSERT here leaves this helper but not the test that called it, so the caller would
    // carry on.
    void Begin(D3DCOLOR clear)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Lighting is on by default and would replace the vertex colours that the tests look for.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(ScreenFvf);
    }

    // The back buffer as '#' for pixels of the colour (alpha ignored), '.' for others.
    std::string Mask(DWORD color)
    {
        IDirect3DSurface9* back = BackBuffer();
        std::string s;
        for (int y = 0; y < 8; ++y) {
            // The loops cover the fixture's 8 by 8 back buffer; another size would need other
            // bounds.
            for (int x = 0; x < 8; ++x)
                s += (Pixel32(back, x, y) & 0xFFFFFF) == (color & 0xFFFFFF) ? '#' : '.';
            s += '\n';
        }
        back->Release();
        return s;
    }

    DWORD At(int x, int y)
    {
        IDirect3DSurface9* back = BackBuffer();
        // The top byte is dropped because the back buffer format has no alpha, so expected values
        // are written as plain 0xRRGGBB.
        const DWORD value = Pixel32(back, x, y) & 0xFFFFFF;
        back->Release();
        return value;
    }
};

} // namespace

TEST_F(D3D9Draw, DrawPrimitiveUPFillsTheQuadsPixels)
{
    Begin(0xFF000000);
    const auto quad = Quad(1, 2, 4, 5, 0xFFFF0000);
    // Two triangles in a fan use four vertices, and the quad should fill columns 1 to 3 of rows 2
    // to 4.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Mask(0xFF0000), "........\n"
                              "........\n"
                              ".###....\n"
                              ".###....\n"
                              ".###....\n"
                              "........\n"
                              "........\n"
                              "........\n");
}

TEST_F(D3D9Draw, IndexedDrawFromBuffersWithATextureAndBlending)
{
    // A 2 by 2 texture: opaque red, opaque green / half-transparent blue, transparent white.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0x00FFFFFF};
    // Rows are copied one by one, 8 bytes for two texels, because Pitch may be larger than the row
    // itself.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);

    // White vertices leave the texel colours unchanged when the two are multiplied. Over 4 by 4
    // pixels each texel covers a 2 by 2 block.
    const auto bytes = Bytes(Quad(0, 0, 4, 4, 0xFFFFFFFF));
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(static_cast<UINT>(bytes.size()), D3DUSAGE_WRITEONLY, ScreenFvf,
                                         D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    void* p = nullptr;
    // A size of 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, bytes.data(), bytes.size());
    vb->Unlock();
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_SOFTWAREPROCESSING, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    // Six 16-bit indices fill the 12 bytes and form two triangles that share the edge from corner
    // 0 to corner 2.
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(ib->Lock(0, 12, &p, 0), D3D_OK);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();

    Begin(0xFF202020);
    device->SetTexture(0, texture);
    // Point sampling gives every pixel one exact texel; a linear filter would mix neighbours and
    // spoil the expected values.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device->EndScene();

    // Pixel 0 samples at (0 + 0.5) / 4 = 0.125, in the first texel, and pixel 3 at 0.875, in the
    // second.
    EXPECT_EQ(At(0, 0), 0xFF0000u);
    EXPECT_EQ(At(3, 1), 0x00FF00u);
    // 0x80 of blue over 0x20 grey: 0xFF * 128/255 + 0x20 * 127/255, and 0x20 * 127/255.
    EXPECT_EQ(At(1, 3), 0x101090u);
    // Zero alpha leaves the clear colour as it was, and the pixel at 5, 5 lies outside the quad.
    EXPECT_EQ(At(3, 3), 0x202020u);
    EXPECT_EQ(At(5, 5), 0x202020u);

    // Everything is unbound before it is released, since a bound resource would stay alive past
    // its last release.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    ib->Release();
    vb->Release();
    texture->Release();
}

TEST_F(D3D9Draw, UntransformedTrianglesUseTheTransformsAndTheDepthBuffer)
{
    struct Vertex {
        float x, y, z;
        DWORD color;
    };
    Begin(0xFF000000);
    // This replaces the format set by Begin. These vertices have no rhw, so they go through the
    // transforms and the viewport.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Identity transforms: model space is clip space. The near quad (z 0.25) is drawn
    // second and still shows, the far one (z 0.75) is hidden where they overlap.
    const Vertex nearQuad[4] = {
        {-1, 1, 0.25f, 0xFF00FF00}, {0, 1, 0.25f, 0xFF00FF00}, {0, 0, 0.25f, 0xFF00FF00}, {-1, 0, 0.25f, 0xFF00FF00}};
    const Vertex farQuad[4] = {
        {-1, 1, 0.75f, 0xFFFF0000}, {1, 1, 0.75f, 0xFFFF0000}, {1, -1, 0.75f, 0xFFFF0000}, {-1, -1, 0.75f, 0xFFFF0000}};
    // The near quad goes first and stores depth 0.25. The far one at 0.75 then fails the depth
    // test where they overlap; without that test it would paint over the green.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, farQuad, sizeof(Vertex)), D3D_OK);
    device->EndScene();
    // The viewport maps x = 0 to (0 + 1) * 4 = 4. Pixel 4 has its centre right on that edge, and
    // right and bottom edges are left out, so the quad ends at pixel 3 both ways.
    EXPECT_EQ(Mask(0x00FF00), "####....\n"
                              "####....\n"
                              "####....\n"
                              "####....\n"
                              "........\n"
                              "........\n"
                              "........\n"
                              "........\n");
    // Red outside the overlap shows that the far quad was drawn at all, as 0.75 passes against the
    // cleared depth of 1.
    EXPECT_EQ(At(7, 7), 0xFF0000u);
}
