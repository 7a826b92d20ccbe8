/*
 * Checks the device's bookkeeping rather than its pixels: the state it starts with, what the
 * setters keep, which calls it refuses, and how draws are validated and logged. Values go in
 * through the public interface and come back through its getters, or through Soft(), which exposes
 * the stored state and the call log. Draws need a vertex format, a stream and an open scene first,
 * so the draw tests set these up before they expect either success or refusal. The tables of
 * refused calls make their calls while the table is being built and compare the results
 * afterwards. The vertex size test needs no device.
 */
#include "D3D9TestDevice.h"

#include <bit>

using D3D9State = D3D9Fixture;

TEST_F(D3D9State, DefaultsOfTheRealInterface)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // Float states are kept as their bits, so the fog end is compared with the bit pattern of 1.0
    // and not with the number 1.
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_LIGHTING, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_FOGEND, std::bit_cast<DWORD>(1.0f)},
    };
    for (const Case& c : cases) {
        DWORD value = 0;
        ASSERT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << c.state;
    }
    // Only the first stage starts enabled, so by default the cascade ends at stage 1. Each stage
    // starts with the coordinate set of its own number, which is checked on stage 3.
    DWORD op = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &op);
    EXPECT_EQ(op, 3u);
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTADDRESS_WRAP));
    // Index 255 is the last world matrix. The struct starts at zero, so a 1 in the corner must
    // come from the device.
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLDMATRIX(255), &world);
    EXPECT_EQ(world.m[3][3], 1.0f);
}

TEST_F(D3D9State, SettersStoreTheirValuesAndRefuseWhatTheInterfaceRefuses)
{
    D3DMATRIX matrix{};
    matrix.m[3][0] = 5.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(7), &matrix), D3D_OK);
    // World matrices start at transform 256, so number 7 is entry 263 of the table.
    EXPECT_EQ(Soft().State().transforms[263].m[3][0], 5.0f);
    ASSERT_EQ(device->SetTransform(D3DTS_TEXTURE1, &matrix), D3D_OK);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_SPOT;
    light.Range = 100.0f;
    ASSERT_EQ(device->SetLight(3, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);
    BOOL enabled = FALSE;
    ASSERT_EQ(device->GetLightEnable(3, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);
    // Enabling a light never set makes the default directional light.
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction.z, 1.0f);

    const float plane[4] = {0.0f, 1.0f, 0.0f, -2.0f};
    ASSERT_EQ(device->SetClipPlane(0, plane), D3D_OK);
    std::array<PALETTEENTRY, 256> entries{};
    entries[5] = {1, 2, 3, 4};
    ASSERT_EQ(device->SetPaletteEntries(63, entries.data()), D3D_OK);
    ASSERT_EQ(device->SetCurrentTexturePalette(63), D3D_OK);
    // The entry was written as {1, 2, 3, 4}, and blue is its third member.
    EXPECT_EQ(Soft().State().palettes.at(63)[5].peBlue, 3);

    // Starts at 4 and extends 8, so it ends at 12.
    const D3DVIEWPORT9 outside{4, 4, 8, 8, 0.0f, 1.0f};
    const D3DVIEWPORT9 depthRange{0, 0, 8, 8, 0.0f, 2.0f};
    // Widths of -2 and heights of -4, as a caller computing them by subtraction may pass.
    const D3DVIEWPORT9 negativeWidth{4, 0, 0xFFFFFFFEu, 8, 0.0f, 1.0f};
    const D3DVIEWPORT9 negativeHeight{0, 6, 8, 0xFFFFFFFCu, 0.0f, 1.0f};
    const float* noPlane = nullptr;
    struct Case {
        const char* what;
        HRESULT result;
    };
    // The calls run in order while the array is filled. Most go one step past a limit or pass
    // null, with the other arguments valid, so that one rule is tested at a time.
    const Case refused[] = {
        {"render state past the table", device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 0)},
        {"ninth texture stage", device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE)},
        {"seventeenth sampler", device->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_POINT)},
        {"texture stage 16", device->SetTexture(16, nullptr)},
        {"transform 4", device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), &matrix)},
        {"null transform", device->SetTransform(D3DTS_VIEW, nullptr)},
        {"viewport outside the target", device->SetViewport(&outside)},
        {"viewport depth range", device->SetViewport(&depthRange)},
        {"viewport of a negative width", device->SetViewport(&negativeWidth)},
        {"viewport of a negative height", device->SetViewport(&negativeHeight)},
        {"seventh clip plane", device->SetClipPlane(6, plane)},
        {"null clip plane", device->SetClipPlane(0, noPlane)},
        {"palette never set", device->SetCurrentTexturePalette(64)},
        {"stream 16", device->SetStreamSource(16, nullptr, 0, 0)},
        {"invalid vertex format", device->SetFVF(0x400E)},
        {"light of type 0", device->SetLight(1, &(const D3DLIGHT9&)D3DLIGHT9{})},
        {"light never set", device->GetLight(9, &light)},
    };
    for (const Case& c : refused)
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
}

TEST_F(D3D9State, DrawCallsAreCheckedAndRecorded)
{
    // Recording has to be on before the first draw, because the log is counted at the end.
    Soft().Log().SetRecording(true);
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Four vertices of 16 bytes: three floats of position and a 4-byte colour. The index buffer
    // below holds six 16-bit indices, just enough for two triangles of a list.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 16, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(6 * 2, D3DUSAGE_SOFTWAREPROCESSING, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 0, 16), D3D_OK);
    ASSERT_EQ(device->SetIndices(ib), D3D_OK);

    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL); // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // A strip of two triangles takes four vertices; starting at 1, it would need a fifth.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL); // past the buffer
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Two triangles of a list take six indices; from index 3 they would end at 9, past the six in
    // the buffer. The next call moves the base vertex to 1 instead, which puts the four vertices
    // past the vertex buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);

    const float quad[4][4] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 16), D3D_OK);
    // The three variables start with values other than the expected ones, so the checks can't pass
    // on what was there before. The stream comes back null, so there is no reference to release.
    IDirect3DVertexBuffer9* stream = vb;
    UINT offset = 1;
    UINT stride = 1;
    device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr); // drawing from memory unbinds stream 0
    EXPECT_EQ(stride, 0u);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);

    const auto draws = Soft().Log().CallsOf("DrawPrimitive");
    // Refused draws are logged too: the one outside the scene, the good one, the one past the
    // buffer and the empty one. The draw from memory is logged under its own name.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[1].args, (std::vector<std::uint64_t>{D3DPT_TRIANGLESTRIP, 0, 2}));
    EXPECT_EQ(draws[1].result, D3D_OK);
    EXPECT_EQ(draws[2].result, D3DERR_INVALIDCALL);
    const auto fan = Soft().Log().CallsOf("DrawPrimitiveUP");
    ASSERT_EQ(fan.size(), 1u);
    // The vertex pointer is left out of the recorded arguments, which are the type, the count and
    // the stride.
    EXPECT_EQ(fan[0].args, (std::vector<std::uint64_t>{D3DPT_TRIANGLEFAN, 2, 16}));
    ib->Release();
    vb->Release();
}

TEST_F(D3D9State, DrawsOfAFormatWithoutAPositionAreRefused)
{
    // Diffuse colours only: four bytes a vertex, none of them a coordinate.
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * 4, 0, D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 0, 4), D3D_OK);
    // The scene is open and the strides and counts fit the data, so the missing position is the
    // reason left for a refusal.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const DWORD colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    struct Case {
        const char* what;
        HRESULT result;
    };
    const Case cases[] = {
        {"DrawPrimitive", device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2)},
        {"DrawPrimitiveUP", device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, colours, 4)},
        {"DrawIndexedPrimitiveUP",
         device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, colours, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    ASSERT_EQ(device->EndScene(), D3D_OK);
    vb->Release();
}

TEST(D3D9VertexFormat, SizesOfFlexibleFormats)
{
    struct Case {
        DWORD fvf;
        UINT size;
    };
    // Sizes add up by component: a transformed position of 16, a colour of 4 and two texture
    // floats of 8 make 28. With three blend weights, the position takes 24 bytes, the last weight
    // being four packed bytes; a normal of 12 and coordinates of 8 make 44. A size of 0 marks an
    // invalid format, such as 0x400E, which SetFVF refuses.
    const Case cases[] = {
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
        {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 44},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1), 32},
        {D3DFVF_XYZW | D3DFVF_PSIZE | D3DFVF_SPECULAR, 24},
        {0x400E, 0},
        {D3DFVF_XYZ | 0x900, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexSizeOfFvf(c.fvf), c.size) << std::hex << c.fvf;
}
