#pragma once

// Drawing helpers for the pixel pipeline's tests: a 4 by 4 back buffer, pre-transformed
// quads with two four-component coordinate sets, textures filled texel by texel, and the
// Direct3D 9 formulas the expected pixels are computed from, in floating point.

#include "D3D9TestDevice.h"

#include "platform/d3d9/SoftSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace PixelDraw {

struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float t0[4];
    float t1[4];
};

// Coordinate set i holds four floats.
constexpr DWORD Size4(int set) { return 2u << (16 + 2 * set); }
constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | Size4(0) | Size4(1);

constexpr DWORD FloatBits(float f) { return std::bit_cast<DWORD>(f); }

// Colour channels in 0..1, as the formulas read them.
struct Color {
    float r, g, b, a;
};

inline Color FromArgb(DWORD c)
{
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, (c >> 24) / 255.0f};
}

inline DWORD ToArgb(const Color& c)
{
    const auto q = [](float v) { return static_cast<DWORD>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// True when every channel of a and b differs by at most tolerance.
inline bool Near(DWORD a, DWORD b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 255), y = static_cast<int>((b >> shift) & 255);
        if (std::abs(x - y) > tolerance)
            return false;
    }
    return true;
}

// A quad over pixels [x0, x1) x [y0, y1), offset by half a pixel as the engine draws, with
// constant colours and both coordinate sets running from c0 at the top left to c1 at the
// bottom right (components 2 and 3 constant from c0).
struct Quad {
    int x0 = 0, y0 = 0, x1 = 4, y1 = 4;
    DWORD diffuse = 0xFFFFFFFF, specular = 0;
    float z = 0.5f, rhw = 1.0f;
    float c0[4] = {0, 0, 0, 1};
    float c1[4] = {1, 1, 0, 1};
};

inline std::vector<Vertex> Corners(const Quad& q)
{
    const auto v = [&](int x, int y, float fu, float fv) {
        Vertex out{x - 0.5f, y - 0.5f, q.z, q.rhw, q.diffuse, q.specular, {}, {}};
        const float c[4] = {q.c0[0] + (q.c1[0] - q.c0[0]) * fu, q.c0[1] + (q.c1[1] - q.c0[1]) * fv, q.c0[2], q.c0[3]};
        std::memcpy(out.t0, c, sizeof c);
        std::memcpy(out.t1, c, sizeof c);
        return out;
    };
    return {v(q.x0, q.y0, 0, 0), v(q.x1, q.y0, 1, 0), v(q.x1, q.y1, 1, 1), v(q.x0, q.y1, 0, 1)};
}

class PixelFixture : public D3D9Fixture {
protected:
    void SetUp() override
    {
        CreateDevice(EngineParameters(4, 4));
        Reset();
    }

    void TearDown() override
    {
        for (IUnknown* r : m_resources)
            r->Release();
        m_resources.clear();
        D3D9Fixture::TearDown();
    }

    // Clears the target to black, depth to 1 and stencil to 0, with the states a test
    // starts from: no lighting, no culling, no depth test.
    void Reset()
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
                  D3D_OK);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetFVF(FVF);
    }

    void Draw(const Quad& q)
    {
        const std::vector<Vertex> v = Corners(q);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void DrawTriangles(const std::vector<Vertex>& v, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST)
    {
        const UINT count =
            type == D3DPT_TRIANGLELIST ? static_cast<UINT>(v.size() / 3) : static_cast<UINT>(v.size() - 2);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(type, count, v.data(), sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // The colour of a pixel of the back buffer (alpha dropped: the buffer has none).
    DWORD At(int x, int y)
    {
        IDirect3DSurface9* back = BackBuffer();
        const DWORD value = Pixel32(back, x, y) & 0xFFFFFF;
        back->Release();
        return value;
    }

    // A 2D texture whose level l holds texel(l, x, y) (0xAARRGGBB, or the raw value for
    // formats of 8 and 16 bits); released at the end of the test.
    IDirect3DTexture9* Texture(UINT w, UINT h, UINT levels, D3DFORMAT format,
                               const std::function<DWORD(UINT, UINT, UINT)>& texel)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (t == nullptr)
            return nullptr;
        m_resources.push_back(t);
        for (UINT l = 0; l < levels; ++l) {
            D3DLOCKED_RECT locked{};
            EXPECT_EQ(t->LockRect(l, &locked, nullptr, 0), D3D_OK);
            Fill(static_cast<BYTE*>(locked.pBits), locked.Pitch, 0, std::max(w >> l, 1u), std::max(h >> l, 1u), format,
                 [&](UINT x, UINT y) { return texel(l, x, y); });
            t->UnlockRect(l);
        }
        return t;
    }

    // A texture of one level, w by h, with the given texels row by row.
    IDirect3DTexture9* Texture(UINT w, UINT h, D3DFORMAT format, const std::vector<DWORD>& texels)
    {
        return Texture(w, h, 1, format, [&](UINT, UINT x, UINT y) { return texels[y * w + x]; });
    }

    static void Fill(BYTE* bits, int pitch, int slicePitch, UINT w, UINT h, D3DFORMAT format,
                     const std::function<DWORD(UINT, UINT)>& texel, UINT slice = 0)
    {
        const int bytes = FindFormat(format)->bitsPerPixel / 8;
        for (UINT y = 0; y < h; ++y) {
            for (UINT x = 0; x < w; ++x) {
                const DWORD v = texel(x, y);
                std::memcpy(bits + slice * slicePitch + y * pitch + x * bytes, &v, bytes);
            }
        }
    }

    void Keep(IUnknown* resource) { m_resources.push_back(resource); }

    // A pixel of any surface of the device as stored (render-target textures cannot be locked).
    static DWORD Stored(IDirect3DSurface9* surface, int x, int y)
    {
        return dynamic_cast<SoftSurface*>(surface)->Pixels().ReadPixel(x, y);
    }

    // The automatic depth-stencil surface's pixels, as stored.
    DWORD DepthPixel(int x, int y) { return Soft().State().depthStencil->Pixels().ReadPixel(x, y); }

private:
    std::vector<IUnknown*> m_resources;
};

} // namespace PixelDraw
