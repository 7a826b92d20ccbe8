#include "items/SpwData.h"
#include "core/FrameInput.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/input/Input.h"
#include "geometry/ViewTable.h"
#include "sprconv/SpriteWriter.h"

#include "PanoramaCore.h"
#include "PanoramaFixture.h"
#include "support/DrawStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Side = 512;
constexpr std::uint32_t Red = 0xFFFF0000;

// What one draw of the stack was asked to draw, with the states a tile sets.
using Batch = DrawStates;

std::vector<Batch> g_batches;

void RecordAndDraw()
{
    Batch batch;
    ReadDrawStates(batch);
    g_batches.push_back(batch);
    CDisplay::Draw();
}

SprConv::Picture Flat(int width, int height, std::uint32_t pixel)
{
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), pixel)};
}

// Frame 0: a red part of width by height around the centre of face 0.
std::string World(int width, int height)
{
    SprConv::WorldFrame frame;
    frame.faces[0] = SprConv::FacePart{Flat(width, height, Red), (Side - width) / 2, (Side - height) / 2};
    const std::vector<std::uint8_t> bytes = SprConv::BuildWorld(Side, {frame});
    return std::string(bytes.begin(), bytes.end());
}

// A hardware core with a panorama of flat faces, looking at face 0, every face seen whole,
// and the draws of the stack recorded on their way to the device.
class HardwareWorld : public PanoramaCore {
public:
    // Face pictures of pictureSide pixels; the face table's are Side at the default quality.
    HardwareWorld(int width, int height, int pictureSide = Side) : PanoramaCore(true, "Warp\\x0zz0000.tga")
    {
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\x0") + FaceCodes[k] + "0000.tga",
                  FlatTga(pictureSide, pictureSide, FaceColors[std::size_t(k)]));
        Store("Spw\\guar.spw", World(width, height));
        MakeCore();
    }
    ~HardwareWorld()
    {
        CRenderState::SetDrawHandler(CDisplay::Draw);
        g_batches.clear();
    }

    bool Start()
    {
        if (!Create() || MakePanorama() == nullptr || !data.Load("Spw\\guar.spw") || !data.SetWarp(item))
            return false;
        for (CFaceView& view : item->GetFaceViews())
            view = {0, Side - 1, Side - 1, 0, true};
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root,
                                                          CWarpItem::GetViewTable()->GetFaceRotation(0));
        return true;
    }

    // The panorama and then the frame; the batches of the frame alone.
    void DrawFrame()
    {
        CDisplay::BeginScene();
        item->OnPaint();
        g_batches.clear();
        CRenderState::SetDrawHandler(RecordAndDraw);
        data.Draw(0);
        CRenderState::SetDrawHandler(CDisplay::Draw);
        CDisplay::EndScene();
    }

    std::uint32_t Pixel(int dx, int dy) const
    {
        const CDisplayMode& mode = CDisplay::GetMode();
        return BackBufferPixel(int(mode.width / 2) + dx, int(mode.height / 2) + dy) & 0xFFFFFF;
    }

    CSpwData data;
};

} // namespace

TEST(SpwHardwareDraw, OpaqueAndTransparentTilesSetTheirStatesAndShowOnTheFace)
{
    struct Case {
        std::int32_t level;
        std::uint32_t colorOp, source;
    };
    const Case cases[] = {{31, 1, 1}, {12, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        HardwareWorld world(40, 30);
        ASSERT_TRUE(world.Start()) << world.Log();
        world.data.SetTransparence(c.level);
        world.DrawFrame();
        ASSERT_EQ(g_batches.size(), 1u);
        const Batch& b = g_batches[0];
        EXPECT_EQ(b.primitive, 7u);
        ASSERT_NE(b.texture, nullptr);
        EXPECT_EQ(static_cast<CDirect3D2DTexture*>(b.texture)->GetWidth(), 64u); // 40 wide: the 64 pool texture
        EXPECT_EQ(b.sampler.addressU, 2u);
        EXPECT_EQ(b.sampler.addressV, 2u);
        EXPECT_EQ(b.sampler.minFilter, 2u);
        EXPECT_EQ(b.sampler.magFilter, 2u);
        EXPECT_EQ(b.depth.mode, 0u);
        EXPECT_EQ(b.raster.cull, 0u);
        EXPECT_TRUE(b.color.constantEnable);
        EXPECT_EQ(b.color.constant.w, 1.0f);
        EXPECT_TRUE(b.blend.enable);
        EXPECT_EQ(b.blend.source, c.source);
        EXPECT_EQ(b.blend.op, 0u);
        EXPECT_EQ(b.blend.destination, 9u);
        EXPECT_EQ(b.stage.colorArg1, 3u);
        EXPECT_EQ(b.stage.colorOp, c.colorOp);
        EXPECT_EQ(b.stage.alphaOp, 3u);
        // The opaque red covers the face's centre either way; the face shows beside it.
        EXPECT_TRUE(Near(world.Pixel(0, 0), 0xFF0000, 8)) << std::hex << world.Pixel(0, 0);
        EXPECT_TRUE(Near(world.Pixel(0, 60), FaceColors[0].Rgb(), 8)) << std::hex << world.Pixel(0, 60);
    }
}

TEST(SpwHardwareDraw, LargePartsAreDrawnInOverlappingTilesWithoutSeams)
{
    HardwareWorld world(200, 130);
    ASSERT_TRUE(world.Start()) << world.Log();
    world.DrawFrame();
    ASSERT_EQ(g_batches.size(), 4u); // two columns of two rows
    for (const Batch& b : g_batches)
        EXPECT_EQ(static_cast<CDirect3D2DTexture*>(b.texture)->GetWidth(), 128u);
    // Where the tiles meet, 127 pixels in from the part's corner, the frame goes on.
    const int left = -100, top = -65;
    for (const int dx : {left + 126, left + 127, left + 128})
        for (const int dy : {top + 126, top + 127, top + 128, 0})
            EXPECT_TRUE(Near(world.Pixel(dx, dy), 0xFF0000, 8))
                << dx << "," << dy << " " << std::hex << world.Pixel(dx, dy);
}

TEST(SpwHardwareDraw, HoldingBInDeveloperModeDrawsUnblended)
{
    HardwareWorld world(40, 30);
    ASSERT_TRUE(world.Start()) << world.Log();
    const DWORD device = g_keyboard.deviceCode[CSpwData::UnblendedKey];
    ASSERT_LT(device, KeyboardBlock::CodeCount);
    g_keyboard.keyState[device] = 1;
    CFrameInput::Get().Sample();
    world.DrawFrame();
    g_keyboard.keyState[device] = 0;
    CFrameInput::Get().Sample();
    ASSERT_EQ(g_batches.size(), 1u);
    EXPECT_FALSE(g_batches[0].blend.enable);
    world.DrawFrame();
    EXPECT_TRUE(g_batches[0].blend.enable);
}

TEST(SpwHardwareDraw, FacesNotSeenDrawNothing)
{
    HardwareWorld world(40, 30);
    ASSERT_TRUE(world.Start()) << world.Log();
    world.item->GetFaceViews()[0].visible = false;
    world.DrawFrame();
    EXPECT_TRUE(g_batches.empty());
    EXPECT_TRUE(Near(world.Pixel(0, 0), FaceColors[0].Rgb(), 8));
}

TEST(SpwHardwareDraw, FramesArePlacedInTheFaceTablesPixelsWhateverThePictureSize)
{
    HardwareWorld world(40, 30, 128);
    ASSERT_TRUE(world.Start()) << world.Log();
    ASSERT_EQ(CWarpItem::GetViewTable()->GetCamera().GetWidth(), Side);
    world.DrawFrame();
    ASSERT_EQ(g_batches.size(), 1u);
    EXPECT_TRUE(Near(world.Pixel(0, 0), 0xFF0000, 8)) << std::hex << world.Pixel(0, 0);
    EXPECT_TRUE(Near(world.Pixel(0, 60), FaceColors[0].Rgb(), 8)) << std::hex << world.Pixel(0, 60);
}
