// DrawRect over the headless display: the state it draws with, caught by a draw handler.

#include "CoreFolder.h"

#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/surface/ClipRect.h"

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
std::vector<Drawn> g_drawn;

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
        folder.Set("bUse32BitsScreen", "1");
        ASSERT_TRUE(folder.Create());
    }
    void TearDown() override { CRenderState::SetDrawHandler(nullptr); }

    CoreFolder folder;
};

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
    EXPECT_EQ(CRenderState::Blend().Current().enable, before.enable);
    EXPECT_EQ(CRenderState::Blend().Current().source, before.source);
}

} // namespace
