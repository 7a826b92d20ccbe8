/*
 * Checks how text painted on a memory surface reaches the display as textured quads. The fixture
 * points the render state at a vertex buffer in memory and swaps the draw handler for RecordDraw,
 * which copies each batch, its states and its texels into g_draws. The tests call
 * CFontManager::CompositeText and then compare the recorded draws with expected corners, texels
 * and states. g_draws is shared by the tests, so it is cleared in SetUp and again before each case
 * of a loop.
 */
#include "display/device/Direct3DTexture.h"
#include "display/text/FontManager.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "display/device/RenderState.h"
#include "display/text/TextComposite.h"
#include "display/device/VertexBuffer.h"

#include "TextScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A vertex buffer in memory, which the recorded draws read back.
class MemoryVertexBuffer : public CVertexBuffer {
public:
    // Format() runs before the base class is built, which works because it is static. GetVertex
    // and SetVertex use at(), so an index past count throws instead of touching memory beyond the
    // end.
    explicit MemoryVertexBuffer(DWORD count) : CVertexBuffer(count, Format(), 0), m_vertices(count) {}
    const CClassInfo* GetClassInfo() const override { return nullptr; }
    void Lock(DWORD, DWORD, DWORD) override {}
    CVertex GetVertex(DWORD index) override { return m_vertices.at(index); }
    void SetVertex(DWORD index, const CVertex& vertex) override { m_vertices.at(index) = vertex; }
    void* GetPointer() override { return m_vertices.data(); }
    void Unlock() override {}

private:
    static VertexFormat Format()
    {
        VertexFormat format;
        format.attributes = VfPosition | VfNormal | VfDiffuse;
        format.textureSets = 2;
        return format;
    }
    std::vector<CVertex> m_vertices;
};

// One draw as the display would get it: the batch and the states it draws with, and the
// texels of the bound texture at that moment.
struct RecordedDraw {
    std::uint32_t primitive;
    std::vector<CVertex> vertices;
    CTexture* texture;
    // Copied at once, because the next tile may overwrite the same texture.
    std::vector<DWORD> texels; // the top level, row by row
    DWORD textureSize;
    CBlendState blend;
    CColorState color;
    CTextureStageState stage;
    CSamplerState sampler;
    CRasterState raster;
    CMatrix projection;
};

std::vector<RecordedDraw> g_draws;

// Reads the top level of a square texture, taking the width for both directions. A null or non-2D
// texture gives size 0 and no texels; a failed lock also gives no texels but leaves size at the
// width.
std::vector<DWORD> ReadTexels(CTexture* texture, DWORD& size)
{
    auto* texture2D = dynamic_cast<CDirect3D2DTexture*>(texture);
    size = 0;
    if (texture2D == nullptr || texture2D->GetTexture() == nullptr)
        return {};
    size = texture2D->GetWidth();
    std::vector<DWORD> texels(std::size_t(size) * size);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture2D->GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return {};
    // Pitch is in bytes and may exceed the row, so the source steps by Pitch / 4 texels while the
    // copy is packed tightly.
    for (DWORD y = 0; y < size; ++y)
        for (DWORD x = 0; x < size; ++x)
            texels[y * size + x] = static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x];
    texture2D->GetTexture()->UnlockRect(0);
    return texels;
}

void RecordDraw()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    // An empty batch is not recorded, as it would upset the draw counts that the tests check.
    if (streams.vertexCount == 0)
        return;
    RecordedDraw draw{};
    draw.primitive = streams.primitive;
    draw.vertices.resize(streams.vertexCount);
    streams.vertexBuffers[0]->GetVertices(draw.vertices.data(), streams.vertexCount, 0);
    draw.sampler = CRenderState::Sampler(0).Current();
    draw.texture = draw.sampler.texture;
    draw.texels = ReadTexels(draw.texture, draw.textureSize);
    draw.blend = CRenderState::Blend().Current();
    draw.color = CRenderState::Color().Current();
    draw.stage = CRenderState::Stage(0).Current();
    draw.raster = CRenderState::Raster().Current();
    draw.projection = CRenderState::GetTransform(CRenderState::MatrixProjection);
    g_draws.push_back(std::move(draw));
}

// Records every draw of the stack into g_draws while it lives.
class CompositeTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.hardwareRendering = true;
        g_draws.clear();
        CRenderState::SelectImmediateBuffer(&buffer);
        CRenderState::SetDrawHandler(RecordDraw);
    }
    // The render state outlives the fixture, so it must not keep a pointer to buffer. The key is
    // released here so that this happens even when a test stops early at an ASSERT.
    void TearDown() override
    {
        CRenderState::SetDrawHandler(CDisplay::Draw);
        CRenderState::SelectImmediateBuffer(nullptr);
        g_keyboard.keyState[g_keyboard.deviceCode[48]] = 0;
    }

    // The text surface all key but a few pixels of text and edge.
    void PaintText(DWORD key, DWORD text, DWORD edge)
    {
        Tarnwel::CDirectDrawSurface& surface = core.text();
        Tarnwel::CDirectDrawSurface::Clear(&surface, CColor(key));
        // Clip rectangles include their last row and column, so this fills 3 by 3 pixels and the
        // next call fills the single pixel at (300, 20).
        Tarnwel::CDirectDrawSurface::Clear(&surface, CClipRect(12, 6, 14, 8), CColor(text));
        Tarnwel::CDirectDrawSurface::Clear(&surface, CClipRect(300, 20, 300, 20), CColor(edge));
    }

    TextScreen core{320, 80};
    MemoryVertexBuffer buffer{32};
};

// Expects the corners clockwise from the top left, with u and v as the share of the texture that
// the tile covers. A failed ASSERT ends just this function, and the calling test goes on.
void ExpectCorners(const RecordedDraw& draw, float left, float top, float right, float bottom, float u, float v)
{
    ASSERT_EQ(draw.primitive, 7u);
    ASSERT_EQ(draw.vertices.size(), 4u);
    const float expected[4][4] = {{left, top, 0, 0}, {right, top, u, 0}, {right, bottom, u, v}, {left, bottom, 0, v}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(draw.vertices[i].position[0], expected[i][0]);
        EXPECT_FLOAT_EQ(draw.vertices[i].position[1], expected[i][1]);
        EXPECT_FLOAT_EQ(draw.vertices[i].position[2], 0.0f);
        EXPECT_FLOAT_EQ(draw.vertices[i].texture[0][0], expected[i][2]);
        EXPECT_FLOAT_EQ(draw.vertices[i].texture[0][1], expected[i][3]);
    }
}

TEST_F(CompositeTextTest, AClipOfThreeHundredByTwentyGoesAsTwoTilesOfTheLargestTexture)
{
    const DWORD red = 0xFFC82828;
    PaintText(0xFF000000, red, 0xFF640000);
    CTexture* before = CRenderState::Sampler(0).Current().texture;
    // The clip holds 300 by 20 pixels, so it splits into columns of 256 and 44. The left edge is
    // 10 + 7 - 0.5 = 16.5 and the top 5 + 3 - 0.5 = 7.5; the half pixel lines texels up with
    // Direct3D 9 pixel centres.
    CFontManager::CompositeText(&core.text(), CClipRect(10, 5, 309, 24), 7, 3, &red);
    ASSERT_EQ(g_draws.size(), 2u);

    CTexture* tile = core.GetTextTile(256)->GetTexture();
    ExpectCorners(g_draws[0], 16.5f, 7.5f, 272.5f, 27.5f, 1.0f, 20.0f / 256);
    ExpectCorners(g_draws[1], 272.5f, 7.5f, 316.5f, 27.5f, 44.0f / 256, 20.0f / 256);
    for (const RecordedDraw& draw : g_draws) {
        EXPECT_EQ(draw.texture, tile);
        EXPECT_EQ(draw.vertices[0].diffuse, red); // the constant colour
        EXPECT_TRUE(draw.color.constantEnable);
        EXPECT_TRUE(draw.blend.enable);
        EXPECT_EQ(draw.blend.source, 7u);
        EXPECT_EQ(draw.blend.op, 0u);
        EXPECT_EQ(draw.blend.destination, 9u);
        EXPECT_EQ(draw.stage.colorArg1, 3u);
        EXPECT_EQ(draw.stage.colorOp, 3u);
        EXPECT_EQ(draw.stage.colorArg2, 0u);
        EXPECT_EQ(draw.stage.alphaArg1, 3u);
        EXPECT_EQ(draw.stage.alphaOp, 3u);
        EXPECT_EQ(draw.stage.alphaArg2, 0u);
        EXPECT_EQ(draw.sampler.minFilter, 1u);
        EXPECT_EQ(draw.sampler.magFilter, 1u);
        EXPECT_EQ(draw.sampler.mipFilter, 1u);
        EXPECT_EQ(draw.raster.cull, 0u);
        EXPECT_EQ(draw.projection, CMatrix(0, 0, float(CDisplay::GetMode().width), float(CDisplay::GetMode().height), 0,
                                           1, CMatrix::Orthographic | CMatrix::DepthZeroToOne));
    }
    // Each tile's texels were in the texture when its quad was drawn: the text of the first
    // at (2..4, 1..3), the edge pixel of the second at (34, 15), at 100 x 192 / 200.
    ASSERT_EQ(g_draws[0].textureSize, 256u);
    // Key pixels become transparent white and text pixels opaque white: the texture carries
    // coverage in its alpha, and the colour comes from the constant colour.
    EXPECT_EQ(g_draws[0].texels[0], 0x00FFFFFFu);
    EXPECT_EQ(g_draws[0].texels[1 * 256 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(g_draws[0].texels[3 * 256 + 4], 0xFFFFFFFFu);
    EXPECT_EQ(g_draws[0].texels[4 * 256 + 4], 0x00FFFFFFu);
    // The edge's red is 100 and the text's is 200, which gives an alpha of 96, or 0x60.
    EXPECT_EQ(g_draws[1].texels[15 * 256 + 34], 0x60FFFFFFu);
    // The first tile had text at this texel, so the check fails if the second tile leaves old
    // content in the shared texture.
    EXPECT_EQ(g_draws[1].texels[1 * 256 + 2], 0x00FFFFFFu);
    // Everything was pushed and popped again.
    EXPECT_EQ(CRenderState::Sampler(0).Current().texture, before);
    EXPECT_FALSE(CRenderState::Color().Current().constantEnable);
}

TEST_F(CompositeTextTest, SmallClipsUseTheSmallestTileThatHoldsThem)
{
    const DWORD white = 0xFFFFFFFF;
    PaintText(0xFF000000, white, 0xFF000000);
    struct Case {
        CClipRect clip;
        unsigned tile;
    };
    // With inclusive bounds the clips measure 3 by 3, 32 by 3 and 100 by 100. The second needs the
    // 64 tile for its width alone, as its height would fit the smallest.
    const Case cases[] = {{CClipRect(12, 6, 14, 8), 16}, {CClipRect(0, 0, 31, 2), 64}, {CClipRect(0, 0, 99, 99), 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        g_draws.clear();
        CFontManager::CompositeText(&core.text(), c.clip, 0, 0, &white);
        ASSERT_EQ(g_draws.size(), 1u);
        EXPECT_EQ(g_draws[0].texture, core.GetTextTile(c.tile)->GetTexture());
        EXPECT_EQ(g_draws[0].textureSize, c.tile);
    }
}

TEST_F(CompositeTextTest, TheDebugKeyDrawsUnblendedWithARedOutlineInDeveloperModeOnly)
{
    const DWORD white = 0xFFFFFFFF;
    PaintText(0xFF000000, white, 0xFF000000);
    // Stops the test if 48 no longer names this key, since the presses below would then be of
    // another one.
    ASSERT_STREQ(GetKeyName(48), "b");
    struct Case {
        bool developer;
        bool keyDown;
        bool blended;
    };
    const Case cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    SetKeyTranslation(GetDirectInputKeyPairs().data(), GetDirectInputKeyPairs().size(), NoKeyCharacter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.developer * 2 + c.keyDown);
        core.developerMode = c.developer;
        g_keyboard.keyState[g_keyboard.deviceCode[48]] = c.keyDown ? 1 : 0;
        g_draws.clear();
        CFontManager::CompositeText(&core.text(), CClipRect(10, 5, 40, 20), 4, 2, &white);
        // The unblended tile is followed by the outline, hence two draws; neither developer mode
        // nor the key is enough alone.
        ASSERT_EQ(g_draws.size(), c.blended ? 1u : 2u);
        EXPECT_EQ(g_draws[0].blend.enable, c.blended);
        if (c.blended)
            continue;
        // A line loop of the clip moved by (4, 2), down, across and up, closed on its first corner.
        const RecordedDraw& outline = g_draws[1];
        EXPECT_EQ(outline.primitive, 3u);
        // The outline runs through the inclusive corners, 40 + 4 = 44 and 20 + 2 = 22, without the
        // half-pixel shift of the quads.
        const float corners[5][2] = {{14, 7}, {14, 22}, {44, 22}, {44, 7}, {14, 7}};
        ASSERT_EQ(outline.vertices.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(outline.vertices[i].position[0], corners[i][0]);
            EXPECT_FLOAT_EQ(outline.vertices[i].position[1], corners[i][1]);
            EXPECT_EQ(outline.vertices[i].diffuse, 0xFFFF0000u);
        }
    }
}

TEST_F(CompositeTextTest, NothingIsDrawnWithoutATileOrFromAClipOffOrNotOfA32BitTextSurface)
{
    const DWORD white = 0xFFFFFFFF;
    CFontManager::CompositeText(&core.text(), CClipRect(400, 0, 420, 10), 0, 0, &white);
    CFontManager::CompositeText(nullptr, CClipRect(0, 0, 10, 10), 0, 0, &white);
    Tarnwel::CDirectDrawSurface narrow;
    narrow.Create(32, 32, PF_R5G6B5, 0);
    CFontManager::CompositeText(&narrow, CClipRect(0, 0, 10, 10), 0, 0, &white);
    // Released last, so that the calls above draw nothing for their own reasons and not for want
    // of a tile. The surface below is 32-bit and the clip lies on it, which leaves the missing
    // tiles as the cause.
    core.tiles.Release();
    Tarnwel::CDirectDrawSurface surface;
    surface.Create(32, 32, PF_X8R8G8B8, 0);
    CFontManager::CompositeText(&surface, CClipRect(0, 0, 10, 10), 0, 0, &white);
    EXPECT_TRUE(g_draws.empty());
}

} // namespace
