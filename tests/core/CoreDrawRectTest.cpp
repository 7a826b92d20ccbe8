// DrawRect over the headless display: the state it draws with, caught by a draw handler.

#include "CoreFolder.h"

#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/surface/ClipRect.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The state of one drawn batch.
struct Drawn {
    std::uint32_t cull, depth;
    bool colorOn;
    CVector4 color;
    bool blendOn;
    std::uint32_t source, op, destination;
    std::uint32_t primitive, count;
};
// Global because the draw handler is a plain function that receives no context.
std::vector<Drawn> g_drawn;

// Copies the render state at the moment of the draw, before DrawRect puts it back. It takes the
// place of the usual handler and does not call it, so nothing reaches the screen. The values must
// follow the field order of Drawn.
void RecordDraw()
{
    const CColorState& color = CRenderState::Color().Current();
    const CBlendState& blend = CRenderState::Blend().Current();
    const CStreamState& streams = CRenderState::Streams().Current();
    g_drawn.push_back({CRenderState::Raster().Current().cull, CRenderState::Depth().Current().mode,
                       color.constantEnable, color.constant, blend.enable, blend.source, blend.op, blend.destination,
                       streams.primitive, streams.vertexCount});
}

class CoreDrawRectTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.MakeCore();
        // Set between making and starting the core, as the key is read at start-up. A 32-bit
        // screen is needed for the pixel checks: a colour such as 0x336699 would be rounded in
        // R5G6B5.
        folder.Set("bUse32BitsScreen", "1");
        ASSERT_TRUE(folder.Create());
        // Read after start-up, so that TearDown puts back the handler the running display uses.
        drawHandler = CRenderState::GetDrawHandler();
    }
    void TearDown() override { CRenderState::SetDrawHandler(drawHandler); }

    CoreFolder folder;
    CRenderState::DrawHandler drawHandler = nullptr;
};

// The colour is packed with alpha in the top byte, then red, green and blue, and reaches the draw
// as fractions: 0x78FF0000 gives red 1 and alpha 120 / 255.
TEST_F(CoreDrawRectTest, DrawsOneBlendedFanAndPutsTheStateBack)
{
    CCore& core = *folder.core;
    const CBlendState before = CRenderState::Blend().Current();
    CRenderState::SetDrawHandler(RecordDraw);
    struct Case {
        std::uint32_t colour;
        CVector4 expected;
    };
    const Case cases[] = {
        {0x80000000, {0, 0, 0, 128 / 255.0f}},
        {0x78FF0000, {1, 0, 0, 120 / 255.0f}},
        {0xFF336699, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // The list grows with each draw, so it is emptied for the count below to mean this call
        // alone.
        g_drawn.clear();
        core.DrawRect(nullptr, CClipRect(10, 20, 30, 40), c.colour);
        ASSERT_EQ(g_drawn.size(), 1u);
        const Drawn& d = g_drawn[0];
        EXPECT_EQ(d.cull, 0u);
        EXPECT_EQ(d.depth, 0u);
        EXPECT_TRUE(d.colorOn);
        EXPECT_FLOAT_EQ(d.color.x, c.expected.x);
        EXPECT_FLOAT_EQ(d.color.y, c.expected.y);
        EXPECT_FLOAT_EQ(d.color.z, c.expected.z);
        EXPECT_FLOAT_EQ(d.color.w, c.expected.w);
        EXPECT_TRUE(d.blendOn);
        EXPECT_EQ(d.source, 7u);
        EXPECT_EQ(d.op, 0u);
        EXPECT_EQ(d.destination, 9u);
        EXPECT_EQ(d.primitive, 7u);
        EXPECT_EQ(d.count, 4u);
    }
    // DrawRect changes the blend state for its own batch, and later drawing relies on finding the
    // earlier one again.
    EXPECT_EQ(CRenderState::Blend().Current().enable, before.enable);
    EXPECT_EQ(CRenderState::Blend().Current().source, before.source);
}

// Over white, through a projection that gives back pixel coordinates: the rectangle's colour
// blended by its own alpha inside, the white untouched outside. The device's stage 0 reads
// no texture here, so the colour's alpha must come through.
TEST_F(CoreDrawRectTest, BlendsItsColourByItsAlphaOverTheScreen)
{
    CCore& core = *folder.core;
    CMatrix pixels;
    // Maps 0 to the width onto -1 to 1, and 0 to the height onto 1 to -1, since screen rows count
    // downwards. On a 640x480 screen the pixel position 320, 240 lands on 0, 0.
    pixels.m[0] = 2.0f / static_cast<float>(core.GetScreenWidth());
    pixels.m[5] = -2.0f / static_cast<float>(core.GetScreenHeight());
    pixels.m[12] = -1.0f;
    pixels.m[13] = 1.0f;
    // Paired with the Pop at the end, so the projection set here does not reach later drawing.
    CRenderState::Push(true);
    CRenderState::SetTransform(CRenderState::MatrixProjection, pixels);
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    struct Case {
        std::uint32_t colour;
        DWORD inside;
    };
    // Black at alpha 128 leaves 127 / 255 of the white, which is 0x7F. Full alpha replaces the
    // white, and alpha 0 leaves it as it was even though the colour is red.
    const Case cases[] = {
        {0x80000000, 0x7F7F7F},
        {0xFF336699, 0x336699},
        {0x00FF0000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // Back to white in every round, or the blend would start from the previous rectangle.
        CDisplay::Clear(D3DCLEAR_TARGET, CColor(0xFFFFFFFF), 1.0f, 0);
        CDisplay::BeginScene();
        core.DrawRect(nullptr, CClipRect(10, 20, 30, 40), c.colour);
        CDisplay::EndScene();
        // The rectangle runs from 10, 20 to 30, 40, so 15, 25 is inside, 5, 25 is left of it and
        // 15, 45 is below. The mask drops the top byte, which carries no colour.
        EXPECT_EQ(BackBufferPixel(15, 25) & 0xFFFFFF, c.inside);
        EXPECT_EQ(BackBufferPixel(5, 25) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(BackBufferPixel(15, 45) & 0xFFFFFF, 0xFFFFFFu);
    }
    CRenderState::Pop();
}

} // namespace
