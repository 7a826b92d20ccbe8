// The device's vertex states reach the vertex stage: lights and material, the user clip
// plane, vertex blending over world matrices and generated texture coordinates, read back
// from an 8 by 8 back buffer. Identity view and projection: model space is clip space.

#include "D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct BlendVertex {
    float x, y, z;
    float weight;
    float nx, ny, nz;
};

constexpr DWORD BlendFvf = D3DFVF_XYZB1 | D3DFVF_NORMAL;

class D3D9Vertex : public D3D9Fixture {
protected:
    void Begin()
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(BlendFvf);
        D3DMATERIAL9 material{};
        material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        device->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        device->SetLight(3, &light);
        device->LightEnable(3, TRUE);
    }

    // A quad over the whole target facing the eye, weight 0: all on the last blend matrix.
    void DrawQuad()
    {
        const BlendVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0, -1},
                                     {1, 1, 0.5f, 0, 0, 0, -1},
                                     {1, -1, 0.5f, 0, 0, 0, -1},
                                     {-1, -1, 0.5f, 0, 0, 0, -1}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(BlendVertex)), D3D_OK);
        device->EndScene();
    }

    // Row 4 of the back buffer, one letter a pixel: L lit colour, W white, . the clear colour.
    std::string Row()
    {
        IDirect3DSurface9* back = BackBuffer();
        std::string s;
        for (int x = 0; x < 8; ++x) {
            const DWORD p = Pixel32(back, x, 4) & 0xFFFFFF;
            s += p == 0xFF8040 ? 'L' : p == 0xFFFFFF ? 'W' : p == 0 ? '.' : '?';
        }
        back->Release();
        return s;
    }
};

} // namespace

TEST_F(D3D9Vertex, LightsClipPlaneAndBlendingFromTheDeviceStates)
{
    struct Case {
        const char* name;
        std::function<void(IDirect3DDevice9*)> setup;
        std::string row;
    };
    const Case cases[] = {
        // N . L = 1: the material's diffuse (1, 0.5, 0.25).
        {"a directional light", [](IDirect3DDevice9*) {}, "LLLLLLLL"},
        {"lighting off: white, the format has no colour",
         [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }, "WWWWWWWW"},
        {"the light disabled: black", [](IDirect3DDevice9* d) { d->LightEnable(3, FALSE); }, "........"},
        {"clip plane 0 in world space keeps x >= 0.5 of the moved world",
         [](IDirect3DDevice9* d) {
             // World moves x by -0.5; the world plane x >= 0 keeps model x >= 0.5.
             const D3DMATRIX world = Translation(-0.5f, 0, 0);
             d->SetTransform(D3DTS_WORLD, &world);
             const float plane[4] = {1, 0, 0, 0};
             d->SetClipPlane(0, plane);
             d->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
         },
         "....LL.."},
        {"the clip plane set but not enabled",
         [](IDirect3DDevice9* d) {
             const float plane[4] = {1, 0, 0, 0};
             d->SetClipPlane(0, plane);
         },
         "LLLLLLLL"},
        {"one weight: the vertices go by world matrix 1",
         [](IDirect3DDevice9* d) {
             const D3DMATRIX moved = Translation(1, 0, 0);
             d->SetTransform(D3DTS_WORLDMATRIX(1), &moved);
             d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
         },
         "....LLLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDevice(EngineParameters(8, 8));
        Begin();
        c.setup(device);
        DrawQuad();
        EXPECT_EQ(Row(), c.row);
    }
}

TEST_F(D3D9Vertex, GeneratedCoordinatesAndTheStageTransformReachTheStage)
{
    // Stage 0 samples a 2 by 1 texture (red, green) by u from the camera-space position
    // through a texture matrix: u = (x + 1) / 2 maps the quad's left half to red, the right
    // to green.
    Begin();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[2] = {0xFFFF0000, 0xFF00FF00};
    std::memcpy(locked.pBits, texels, sizeof texels);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX m{};
    m.m[0][0] = 0.5f, m.m[3][0] = 0.5f, m.m[3][3] = 1;
    device->SetTransform(D3DTS_TEXTURE0, &m);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawQuad();
    IDirect3DSurface9* back = BackBuffer();
    EXPECT_EQ(Pixel32(back, 1, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel32(back, 6, 4) & 0xFFFFFF, 0x00FF00u);
    back->Release();
    device->SetTexture(0, nullptr);
    texture->Release();
}
