// The display's buffer, shader and effect factories, its immediate-mode buffer and the frame
// and texture copies, over the real window and software device.

#include "DirectXThrow.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"
#include "display/device/Direct3DDynamicVertexBuffer.h"
#include "display/device/Direct3DEffect.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DPalette.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Borrowed pointer to the vertex buffer bound to stream 0 at the latest draw. SetUp clears it, so
// a value found in a test comes from that test's own drawing.
CVertexBuffer* g_drawnFrom = nullptr;
int g_draws = 0;

// Installed as the draw handler, it takes note of a draw instead of issuing one, so immediate-mode
// tests can check which buffer End drew from and how many draws came through.
void RecordDraw()
{
    g_drawnFrom = CRenderState::Streams().Current().vertexBuffers[0];
    ++g_draws;
}

// Shares one display between its tests and swaps the draw handler around each of them. A test that
// resizes the display or releases the immediate buffer has to restore it before it ends, because
// SetUp only renews the handler and the two recording variables.
class DisplayFactoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeDisplayOnce(); }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // device without checking it again.
        ASSERT_NE(CDisplay::GetD3DDevice(), nullptr);
        drawHandler = CRenderState::GetDrawHandler();
        CRenderState::SetDrawHandler(RecordDraw);
        g_drawnFrom = nullptr;
        g_draws = 0;
    }
    void TearDown() override { CRenderState::SetDrawHandler(drawHandler); }

    // Returns the description by value, so it stays valid after the surface is released.
    // GetBackBuffer adds a reference, and one left open would make a later device reset fail.
    static D3DSURFACE_DESC BackBufferDesc()
    {
        IDirect3DSurface9* back = nullptr;
        CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        back->Release();
        return desc;
    }

    // The top-left pixel of a render-target texture, read through a system-memory copy.
    static DWORD FirstPixel(CDirect3D2DTexture& texture)
    {
        IDirect3DDevice9* d3d = CDisplay::GetD3DDevice();
        IDirect3DSurface9* level = nullptr;
        texture.GetTexture()->GetSurfaceLevel(0, &level);
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system-memory destination of the same size and format as the
        // source, so both are taken from the level's own description.
        d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        // Returned when the copy or the lock fails. Masked to 24 bits it is 0xADBEEF, which
        // differs from the 0x336699 the callers expect, so a failed read fails the test.
        DWORD pixel = 0xDEADBEEF;
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(d3d->GetRenderTargetData(level, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Reads four bytes, so the texture must have a 32-bit format, as the callers'
            // PF_X8R8G8B8 has. The first pixel lies at the start of the locked bits, so the pitch
            // is not needed.
            pixel = *static_cast<const DWORD*>(locked.pBits);
            copy->UnlockRect();
        }
        // Both references go back on the failure path too; a held render-target level would block
        // the next device reset.
        copy->Release();
        level->Release();
        return pixel;
    }

    // The handler found by SetUp, put back by TearDown so that RecordDraw does not outlive the
    // test.
    CRenderState::DrawHandler drawHandler = nullptr;
};

} // namespace

// A reset to a larger window: the clear reaches the new corner, not the old viewport's.
TEST_F(DisplayFactoryTest, AResetToAnotherSizeClearsAndDrawsOverTheWholeNewTarget)
{
    // Starts from a copy of the current mode, so only the size changes and the formats stay as
    // they are.
    CDisplayMode mode = CDisplay::GetMode();
    mode.width = 96;
    mode.height = 72;
    CDisplay::Reset(mode);
    EXPECT_EQ(BackBufferDesc().Width, 96u);
    CDisplay::Clear(1, CColor(0xFF123456), 1.0f, 0);
    // (95, 71) is the last pixel of a 96 x 72 target and lies outside a 64 x 48 one, so a stale
    // viewport would leave it uncleared. The mask drops the top byte, which is no part of the
    // colour.
    EXPECT_EQ(BackBufferPixel(95, 71) & 0xFFFFFF, 0x123456u);
    // Called again here to bring the shared display back to its usual size, which the next check
    // confirms; the later tests take their sizes from it.
    InitializeDisplayOnce();
    EXPECT_EQ(BackBufferDesc().Width, 64u);
}

TEST_F(DisplayFactoryTest, InitializeMakesTheDynamicImmediateBuffer)
{
    CRenderState::Begin(1);
    // One vertex is enough for End to reach the draw handler once.
    CRenderState::Vertex2(1.0f, 2.0f);
    CRenderState::End();
    ASSERT_EQ(g_draws, 1);
    ASSERT_NE(g_drawnFrom, nullptr);
    EXPECT_TRUE(IsKindOf(*g_drawnFrom, CDirect3DDynamicVertexBuffer::ClassRecord.record));
    EXPECT_EQ(g_drawnFrom->GetVertexCount(), 32u);
    EXPECT_EQ(g_drawnFrom->GetFormat().attributes, 0x2011u);
    EXPECT_EQ(g_drawnFrom->GetFormat().textureSets, 2u);
    // The same 0x100 bit makes CreateVertexBuffer choose the dynamic class in the factory test
    // below.
    EXPECT_EQ(g_drawnFrom->GetFlags(), 0x100u);
    EXPECT_EQ(g_drawnFrom->GetVertexSize(), 36u);

    // Its buffers are registered resources: a display reset re-creates them.
    CDisplay::Reset(CDisplay::GetMode());
    CRenderState::Begin(1);
    CRenderState::Vertex2(1.0f, 2.0f);
    CRenderState::End();
    // The count goes from 1 to 2 only if the immediate buffer is usable again after the reset.
    EXPECT_EQ(g_draws, 2);

    // Released, immediate mode draws nothing; a second release is harmless.
    CDisplay::ReleaseImmediateBuffer();
    CDisplay::ReleaseImmediateBuffer();
    CRenderState::Begin(1);
    CRenderState::Vertex2(1.0f, 2.0f);
    CRenderState::End();
    EXPECT_EQ(g_draws, 2);
    // A reset makes the buffer again, for the tests that follow.
    CDisplay::Reset(CDisplay::GetMode());
}

TEST_F(DisplayFactoryTest, FactoriesBuildTheDirect3DClasses)
{
    struct Case {
        DWORD flags;
        const CClassInfo* record;
    };
    // Bit 0x100 alone decides the class: 0x1FF has it among others and gives the dynamic buffer,
    // while 0xEFF sets the other low twelve bits without it and gives the static one.
    const Case cases[] = {
        {0x100, CDirect3DDynamicVertexBuffer::ClassRecord.record},
        {0x1FF, CDirect3DDynamicVertexBuffer::ClassRecord.record},
        {0, CDirect3DStaticVertexBuffer::ClassRecord.record},
        {0xEFF, CDirect3DStaticVertexBuffer::ClassRecord.record},
    };
    const VertexFormat format{VfPosition | VfDiffuse, 0};
    for (const Case& c : cases) {
        // The factories hand ownership to the caller, so each result goes straight into a
        // unique_ptr and is gone before the display is used by another test.
        std::unique_ptr<CVertexBuffer> buffer(CDisplay::CreateVertexBuffer(10, format, c.flags));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetClassInfo(), c.record) << c.flags;
        EXPECT_EQ(buffer->GetVertexCount(), 10u);
        EXPECT_EQ(buffer->GetFlags(), c.flags);
    }

    std::unique_ptr<CDirect3DIndexBuffer> indices(CDisplay::CreateIndexBuffer(300, 0x1));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->GetIndexCount(), 300u);
    EXPECT_NE(indices->GetD3DBuffer(), nullptr);

    // Four different values, so two fields swapped on the way into the description would show.
    std::unique_ptr<CDirect3DVertexShader> vertexShader(CDisplay::CreateVertexShader({1, 2, 3, 4}));
    ASSERT_NE(vertexShader, nullptr);
    EXPECT_EQ(vertexShader->GetDescription(), (CDirect3DVertexShader::Description{1, 2, 3, 4}));
    EXPECT_EQ(vertexShader->GetDevice(), CDisplay::GetD3DDevice());
    EXPECT_EQ(vertexShader->GetClassInfo()->GetParent(), CVertexShader::ClassRecord.record);
    std::unique_ptr<CDirect3DPixelShader> pixelShader(CDisplay::CreatePixelShader());
    ASSERT_NE(pixelShader, nullptr);
    EXPECT_EQ(pixelShader->GetDevice(), CDisplay::GetD3DDevice());
    EXPECT_EQ(pixelShader->GetClassInfo()->GetParent(), CPixelShader::ClassRecord.record);

    // The effect has no interface and comes through a display reset unchanged.
    std::unique_ptr<CDirect3DEffect> effect(CDisplay::CreateEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetEffect(), nullptr);
    CDisplay::Reset(CDisplay::GetMode());
    EXPECT_EQ(effect->GetEffect(), nullptr);
    EXPECT_TRUE(effect->GetParameterBindings().empty());
    // The index buffer was alive during the reset above, so this checks that it holds a Direct3D
    // buffer afterwards as well as after creation.
    EXPECT_NE(indices->GetD3DBuffer(), nullptr);
}

TEST_F(DisplayFactoryTest, SurfaceTextureAndPaletteFactoriesPassTheirArguments)
{
    std::unique_ptr<CDirect3DPalette> palette(CDisplay::CreatePalette(256, PF_P8));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetSize(), 256u);
    EXPECT_EQ(palette->GetFormat(), static_cast<DWORD>(PF_P8));
    // Slots count from zero; the volume texture below, made without a palette, answers -1.
    EXPECT_GE(palette->GetSlot(), 0);

    struct SurfaceCase {
        bool systemMemory;
        D3DPOOL pool;
    };
    // The last argument picks the memory pool: true gives system memory, false the default pool.
    // Width and height differ, so swapping them would be noticed.
    for (const SurfaceCase& c : {SurfaceCase{true, D3DPOOL_SYSTEMMEM}, SurfaceCase{false, D3DPOOL_DEFAULT}}) {
        std::unique_ptr<CDirect3DSurface> surface(CDisplay::CreateSurface(20, 10, PF_R5G6B5, c.systemMemory));
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->GetD3DSurface(), nullptr);
        D3DSURFACE_DESC desc{};
        surface->GetD3DSurface()->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 20u);
        EXPECT_EQ(desc.Height, 10u);
        EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
        EXPECT_EQ(desc.Pool, c.pool);
        EXPECT_EQ(surface->GetDevice(), CDisplay::GetDevice());
    }

    std::unique_ptr<CDirect3D2DTexture> flat(CDisplay::Create2DTexture(16, 8, PF_A8R8G8B8, 2, TextureDynamic, nullptr));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetWidth(), 16u);
    EXPECT_EQ(flat->GetHeight(), 8u);
    EXPECT_EQ(flat->GetFlags(), static_cast<DWORD>(TextureDynamic));
    ASSERT_NE(flat->GetTexture(), nullptr);
    // Two levels were asked for, 16 x 8 and 8 x 4, not the full chain down to 1 x 1.
    EXPECT_EQ(flat->GetTexture()->GetLevelCount(), 2u);
    std::unique_ptr<CDirect3D3DTexture> volume(CDisplay::Create3DTexture(8, 4, 2, PF_A8R8G8B8, 1, 0));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetDepth(), 2u);
    EXPECT_NE(volume->GetTexture(), nullptr);
    EXPECT_EQ(volume->GetPaletteSlot(), -1);
    std::unique_ptr<CDirect3DCubeTexture> cube(CDisplay::CreateCubeTexture(8, PF_X8R8G8B8, 1, 0));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetEdge(), 8u);
    EXPECT_NE(cube->GetTexture(), nullptr);
}

TEST_F(DisplayFactoryTest, CopiesReadTheFrameAndTexturesIntoATexture)
{
    const D3DSURFACE_DESC back = BackBufferDesc();
    // Both textures are render targets because the copies write to them and FirstPixel reads them
    // back with GetRenderTargetData. They take the back buffer's size, so the frame is copied
    // without scaling.
    std::unique_ptr<CDirect3D2DTexture> frame(
        CDisplay::Create2DTexture(back.Width, back.Height, PF_X8R8G8B8, 1, TextureRenderTarget, nullptr));
    std::unique_ptr<CDirect3D2DTexture> copy(
        CDisplay::Create2DTexture(back.Width, back.Height, PF_X8R8G8B8, 1, TextureRenderTarget, nullptr));
    ASSERT_NE(frame->GetTexture(), nullptr);
    CDisplay::Clear(1, CColor(0xFF336699), 1.0f, 0);
    CDisplay::CopyFrameBuffer(*frame);
    EXPECT_EQ(FirstPixel(*frame) & 0xFFFFFF, 0x336699u);
    // Depends on the step before: the source holds the cleared colour only once CopyFrameBuffer
    // has filled it.
    CDisplay::CopyTexture(*frame, *copy);
    EXPECT_EQ(FirstPixel(*copy) & 0xFFFFFF, 0x336699u);
}

TEST_F(DisplayFactoryTest, CopiesThrowWithTheirNames)
{
    // Default-constructed, so it serves as a missing source or a missing destination in the cases
    // below.
    CDirect3D2DTexture empty; // no Direct3D texture
    const D3DSURFACE_DESC back = BackBufferDesc();
    std::unique_ptr<CDirect3D2DTexture> target(
        CDisplay::Create2DTexture(back.Width, back.Height, PF_X8R8G8B8, 1, TextureRenderTarget, nullptr));
    // A managed texture is no device target: both the filtered and the plain copy are refused.
    std::unique_ptr<CDirect3D2DTexture> managed(CDisplay::Create2DTexture(8, 8, PF_X8R8G8B8, 1, 0, nullptr));
    struct Case {
        // The lambdas capture by reference, so the textures they use must be declared before the
        // table and outlive the loop.
        std::function<void()> copy;
        const char* text;
    };
    // The frame copy is refused for a destination without a texture and for one that is no render
    // target; the texture copy is refused with either side missing.
    const Case cases[] = {
        {[&] { CDisplay::CopyFrameBuffer(empty); }, "CDisplay::CopyFrameBuffer"},
        {[&] { CDisplay::CopyFrameBuffer(*managed); }, "CDisplay::CopyFrameBuffer"},
        {[&] { CDisplay::CopyTexture(empty, *target); }, "CDisplay::CopyTexture"},
        {[&] { CDisplay::CopyTexture(*target, empty); }, "CDisplay::CopyTexture"},
    };
    for (const Case& c : cases)
        ExpectDirectXException(c.copy, c.text);
    // The refused copies held no surface: the display still resets.
    CDisplay::Reset(CDisplay::GetMode());
}
