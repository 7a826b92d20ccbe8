#include "display/device/Direct3DTexture.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "display/sprite/Spr.h"
#include "display/surface/Surface.h"
#include "display/device/VertexBuffer.h"
#include "foundation/Camera.h"
#include "sprconv/SpriteWriter.h"

#include "support/BackBufferPixel.h"
#include "support/DrawStates.h"
#include "support/DisplayModule.h"
#include "SpriteFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A core in hardware mode whose first camera has the display's size and whose second the
// interface's.
class HardwareCore : public SpriteFolder {
public:
    HardwareCore(unsigned format, int displayWidth, int displayHeight, int interfaceWidth, int interfaceHeight)
        : SpriteFolder(format)
    {
        hardwareRendering = true;
        spriteTextureFormat = PF_A8R8G8B8;
        cameras[0].SetProjection(cameras[0].GetFieldOfView(), displayWidth, displayHeight, 4, 3);
        cameras[1].SetProjection(cameras[1].GetFieldOfView(), interfaceWidth, interfaceHeight, 4, 3);
    }

    // The five pool textures of 16 to 256 texels, made as the core makes them.
    void CreatePool(DWORD format)
    {
        InitializeDisplayOnce();
        pool = std::make_unique<Tarnwel::CDirectDrawSurface[]>(5);
        for (DWORD i = 0; i < 5; ++i) {
            pool[i].Create(16u << i, 16u << i, format, 0x41);
            spriteTexturePool[i] = &pool[i];
        }
    }

    std::unique_ptr<Tarnwel::CDirectDrawSurface[]> pool;
};

std::vector<LONG> Fields(const SprRect& r) { return {r.x, r.y, r.width, r.height}; }

TEST(SprHardwareTest, FrameRectanglesArePlacedInInterfacePixels)
{
    struct Case {
        int displayWidth, displayHeight;
        LONG x, y;
        std::vector<LONG> rect;
    };
    // The image is 2 x 1 with offset (1, 1); 800 x 600 scales by 4 / 5, truncated toward 0.
    const Case cases[] = {
        {800, 600, 100, 50, {81, 41, 2, 1}}, {800, 600, 9, 4, {8, 4, 2, 1}}, // 7.2, 3.2
        {800, 600, -3, -3, {-1, -1, 2, 1}},                                  // -2.4, inside the widened clip
        {640, 480, 9, 4, {10, 5, 2, 1}},     {0, 0, 9, 4, {10, 5, 2, 1}},    // no display size: nothing to scale by
    };
    for (const Case& c : cases) {
        HardwareCore core(PF_X8R8G8B8, c.displayWidth, c.displayHeight, 640, 480);
        InitializeSprLib();
        core.Store("a.spr", SprConv::BuildSprite({{{2, 1, {0xFFFF0000, 0xFF0000FF}}, 1, 1}}));
        CSpr sprite;
        ASSERT_TRUE(sprite.Load("a.spr"));
        const Tarnwel::CSurface screen(640, 480, PF_X8R8G8B8, 0, 0, 1);
        SprRect rect{};
        sprite.GetFrameRect(&screen, c.x, c.y, 0, rect);
        EXPECT_EQ(Fields(rect), c.rect) << c.displayWidth << " " << c.x << "," << c.y;
    }
}

// Vertices as immediate mode writes them, kept whole.
class MemoryVertexBuffer final : public CVertexBuffer {
public:
    MemoryVertexBuffer() : CVertexBuffer(32, {VfPosition | VfNormal | VfDiffuse, 2, 0, 0}, 0), vertices(32) {}
    void Lock(DWORD, DWORD, DWORD) override {}
    CVertex GetVertex(DWORD index) override { return vertices.at(index); }
    void SetVertex(DWORD index, const CVertex& vertex) override { vertices.at(index) = vertex; }
    void* GetPointer() override { return vertices.data(); }
    void Unlock() override {}

    std::vector<CVertex> vertices;
};

// What one draw of the stack was asked to draw, with the states sprites set.
struct Batch : DrawStates {
    // x, y, z, u, v of each vertex.
    std::vector<std::vector<float>> vertices;
    // The bound texture's texels at the time of the draw, row by row.
    std::vector<std::uint32_t> texels;
    DWORD textureSize = 0;
};

std::vector<Batch> g_batches;

// Reads a pool texture while the stack draws, before the next draw fills it again.
std::vector<std::uint32_t> ReadTexels(CDirect3D2DTexture& texture)
{
    D3DLOCKED_RECT locked{};
    if (texture.GetTexture()->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return {};
    const DWORD n = texture.GetWidth();
    std::vector<std::uint32_t> texels(n * n);
    for (DWORD y = 0; y < n; ++y)
        std::memcpy(&texels[y * n], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, n * 4);
    texture.GetTexture()->UnlockRect(0);
    return texels;
}

void RecordBatch()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    Batch batch;
    ReadDrawStates(batch);
    auto* buffer = dynamic_cast<MemoryVertexBuffer*>(streams.vertexBuffers[0]);
    for (std::uint32_t i = 0; buffer && i < streams.vertexCount; ++i) {
        const CVertex& v = buffer->vertices[i];
        batch.vertices.push_back({v.position[0], v.position[1], v.position[2], v.texture[0][0], v.texture[0][1]});
    }
    if (auto* texture = dynamic_cast<CDirect3D2DTexture*>(batch.texture)) {
        batch.textureSize = texture->GetWidth();
        batch.texels = ReadTexels(*texture);
    }
    g_batches.push_back(std::move(batch));
}

// A quad's four corners as the sprite code hands them over: top-left, top-right,
// bottom-right, bottom-left, each x, y, z, u, v.
std::vector<std::vector<float>> Quad(float left, float top, float right, float bottom, float z, float u, float v)
{
    return {{left, top, z, 0, 0}, {right, top, z, u, 0}, {right, bottom, z, u, v}, {left, bottom, z, 0, v}};
}

// An image whose pixel at column c and row r is opaque 0xFF00ccrr.
SprConv::Picture Numbered(int width, int height)
{
    SprConv::Picture picture{width, height, {}};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            picture.pixels.push_back(0xFF000000u | std::uint32_t(c & 0xFF) << 8 | std::uint32_t(r & 0xFF));
    return picture;
}

// Sprites drawn in hardware mode on a 640 x 480 screen, every draw of the stack recorded.
class SprTextureTest : public ::testing::Test {
protected:
    SprTextureTest()
    {
        core.CreatePool(PF_A8R8G8B8);
        InitializeSprLib();
        CRenderState::ResetAll();
        CRenderState::SetDrawHandler(RecordBatch);
        CRenderState::SelectImmediateBuffer(&buffer);
        g_batches.clear();
    }
    ~SprTextureTest() override
    {
        // What the display's start-up leaves, for the suites after this one.
        CRenderState::SelectImmediateBuffer(nullptr);
        CRenderState::SetDrawHandler(CDisplay::Draw);
        CRenderState::ResetAll();
        CRenderState::ResetTexCoordIndices();
        CRenderState::SetViewport(CClipRect(0, 0, 63, 47));
        g_batches.clear();
    }

    void LoadImages(std::vector<SprConv::SpriteFrame> images)
    {
        core.Store("s.spr", SprConv::BuildSprite(images));
        ASSERT_TRUE(sprite.Load("s.spr"));
    }

    HardwareCore core{PF_X8R8G8B8, 640, 480, 640, 480};
    MemoryVertexBuffer buffer;
    Tarnwel::CSurface screen{640, 480, PF_X8R8G8B8, 0, 0, 1};
    CSpr sprite;
};

} // namespace

TEST_F(SprTextureTest, SmallImagesGoThroughTheSmallestTextureLargerThanThem)
{
    struct Case {
        int width, height;
        unsigned pool;
    };
    const Case cases[] = {{15, 10, 16}, {16, 10, 32}, {10, 31, 32}, {40, 63, 64}, {64, 3, 128}, {127, 127, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        LoadImages({{Numbered(c.width, c.height), 2, 1}});
        core.spriteTexturePoolRequests.clear();
        g_batches.clear();
        sprite.Draw(&screen, 10, 20, 0, false, 0.0f);
        EXPECT_EQ(core.spriteTexturePoolRequests, std::vector<unsigned>{c.pool});
        ASSERT_EQ(g_batches.size(), 1u);
        const Batch& b = g_batches[0];
        EXPECT_EQ(b.primitive, 7u); // a triangle fan
        EXPECT_EQ(b.textureSize, c.pool);
        EXPECT_EQ(b.texture, core.GetSpriteTexturePool(c.pool)->GetTexture());
        // Pixels 12 .. 12 + w - 1 and 21 .. 21 + h - 1, edges half a pixel outside.
        const float n = float(c.pool);
        EXPECT_EQ(b.vertices, Quad(11.5f, 20.5f, 11.5f + c.width, 20.5f + c.height, 0.0f, c.width / n, c.height / n));
        // The image from texel (0, 0); the rest of its square is left alone.
        EXPECT_EQ(b.texels[0], 0xFF000000u);
        EXPECT_EQ(b.texels[std::size_t(c.height - 1) * c.pool + c.width - 1],
                  0xFF000000u | std::uint32_t(c.width - 1) << 8 | std::uint32_t(c.height - 1));
    }
}

TEST_F(SprTextureTest, TexelsAreA8R8G8B8OnEitherDisplayDepth)
{
    // Red, white at opacity 16, and a clear pixel: alpha and colour stay whole in the pool.
    const std::vector<std::uint32_t> expected = {0xFFFF0000, 0x83838383, 0};
    for (unsigned display : {unsigned(PF_R5G6B5), unsigned(PF_X8R8G8B8)}) {
        SCOPED_TRACE(display);
        core.displayPixelFormat = display;
        LoadImages({{{3, 1, {0xFFFF0000, 0x80FFFFFF, 0}}, 0, 0}});
        g_batches.clear();
        sprite.Draw(&screen, 10, 20, 0, false, 0.0f);
        ASSERT_EQ(g_batches.size(), 1u);
        const std::vector<std::uint32_t>& texels = g_batches[0].texels;
        ASSERT_GE(texels.size(), 3u);
        EXPECT_EQ(std::vector<std::uint32_t>(texels.begin(), texels.begin() + 3), expected);
    }
}

TEST_F(SprTextureTest, QuadStatesFollowTheLevelAndTheDepth)
{
    LoadImages({{Numbered(4, 4), 0, 0}});
    struct Case {
        LONG level;
        float depth;
        float alpha;
        std::uint32_t colorOp, source;
    };
    // Level 31 selects the texture and adds it over what its alpha leaves; the others
    // modulate by the level's alpha and blend by it.
    const Case cases[] = {{31, 0.0f, 255, 1, 1}, {30, 0.5f, 247, 3, 7}, {15, 0.0f, 127, 3, 7}, {0, 0.25f, 7, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_batches.clear();
        sprite.SetTransparency(c.level);
        sprite.Draw(&screen, 0, 0, 0, false, c.depth);
        ASSERT_EQ(g_batches.size(), 1u);
        const Batch& b = g_batches[0];
        EXPECT_EQ(b.vertices[0][2], c.depth);
        EXPECT_EQ(b.sampler.addressU, 2u);
        EXPECT_EQ(b.sampler.addressV, 2u);
        EXPECT_EQ(b.sampler.minFilter, 1u);
        EXPECT_EQ(b.sampler.magFilter, 1u);
        EXPECT_EQ(b.raster.cull, 0u);
        EXPECT_EQ(b.depth.mode, c.depth != 0.0f ? 1u : 0u);
        EXPECT_FALSE(b.depth.write);
        EXPECT_TRUE(b.color.constantEnable);
        EXPECT_EQ(b.color.constant, CVector4(1, 1, 1, c.alpha / 255.0f));
        EXPECT_EQ((std::vector<std::uint32_t>{b.stage.colorArg1, b.stage.colorOp, b.stage.colorArg2, b.stage.alphaArg1,
                                              b.stage.alphaOp, b.stage.alphaArg2}),
                  (std::vector<std::uint32_t>{3, c.colorOp, 0, 3, 3, 0}));
        EXPECT_TRUE(b.blend.enable);
        EXPECT_EQ((std::vector<std::uint32_t>{b.blend.source, b.blend.op, b.blend.destination}),
                  (std::vector<std::uint32_t>{c.source, 0, 9}));
    }
    // Every draw gave its level back.
    EXPECT_FALSE(CRenderState::Blend().Current().enable);
    EXPECT_EQ(CRenderState::Sampler(0).Current().texture, nullptr);
}

TEST_F(SprTextureTest, DeveloperKeyBShowsTheWholeSquares)
{
    LoadImages({{Numbered(4, 4), 0, 0}});
    const DWORD key = g_keyboard.deviceCode[GetKeyCode("b")] = 0x30;
    g_keyboard.keyState[key] = 1;
    sprite.Draw(&screen, 0, 0, 0, false, 0.0f);
    g_keyboard.keyState[key] = 0;
    sprite.Draw(&screen, 0, 0, 0, false, 0.0f);
    g_keyboard.deviceCode[GetKeyCode("b")] = 0;
    ASSERT_EQ(g_batches.size(), 2u);
    EXPECT_FALSE(g_batches[0].blend.enable);
    EXPECT_TRUE(g_batches[1].blend.enable);
}

TEST_F(SprTextureTest, LargeImagesAreDrawnInTilesThroughOneTexture)
{
    LoadImages({{Numbered(200, 90), 0, 0}});
    sprite.Draw(&screen, 5, 7, 0, false, 0.0f);
    EXPECT_EQ(core.spriteTexturePoolRequests, std::vector<unsigned>{128});
    ASSERT_EQ(g_batches.size(), 2u);
    // Column 0 is 128 wide, column 1 the remaining 72; both 90 high.
    EXPECT_EQ(g_batches[0].vertices, Quad(4.5f, 6.5f, 132.5f, 96.5f, 0.0f, 1.0f, 90 / 128.0f));
    EXPECT_EQ(g_batches[1].vertices, Quad(132.5f, 6.5f, 204.5f, 96.5f, 0.0f, 72 / 128.0f, 90 / 128.0f));
    for (const Batch& b : g_batches)
        EXPECT_EQ(b.texture, core.GetSpriteTexturePool(128)->GetTexture());
    // Each tile was in the texture when it was drawn.
    EXPECT_EQ(g_batches[0].texels[127], 0xFF007F00u);
    EXPECT_EQ(g_batches[1].texels[0], 0xFF008000u);
    EXPECT_EQ(g_batches[1].texels[89 * 128 + 71], 0xFF00C759u);

    // Rows of tiles within each column, over only the part on the screen.
    LoadImages({{Numbered(130, 260), 0, 0}});
    g_batches.clear();
    sprite.Draw(&screen, 600, 300, 0, false, 0.0f);
    ASSERT_EQ(g_batches.size(), 2u);
    EXPECT_EQ(g_batches[0].vertices, Quad(599.5f, 299.5f, 639.5f, 427.5f, 0.0f, 40 / 128.0f, 1.0f));
    EXPECT_EQ(g_batches[1].vertices, Quad(599.5f, 427.5f, 639.5f, 479.5f, 0.0f, 40 / 128.0f, 52 / 128.0f));
    EXPECT_EQ(g_batches[1].texels[0], 0xFF000080u);
}

TEST_F(SprTextureTest, PositionsAreScaledAndCutToTheScreen)
{
    // An 800 x 600 display drawing a 640 x 480 interface.
    core.cameras[0].SetProjection(core.cameras[0].GetFieldOfView(), 800, 600, 4, 3);
    LoadImages({{Numbered(10, 4), 0, 0}});
    sprite.Draw(&screen, 100, 50, 0, false, 0.0f);
    sprite.Draw(&screen, -4, 0, 0, false, 0.0f); // -3.2: three columns off the screen
    ASSERT_EQ(g_batches.size(), 2u);
    EXPECT_EQ(g_batches[0].vertices, Quad(79.5f, 39.5f, 89.5f, 43.5f, 0.0f, 10 / 16.0f, 4 / 16.0f));
    EXPECT_EQ(g_batches[1].vertices, Quad(-0.5f, -0.5f, 6.5f, 3.5f, 0.0f, 7 / 16.0f, 4 / 16.0f));
    EXPECT_EQ(g_batches[1].texels[0], 0xFF000300u);
}

TEST_F(SprTextureTest, NothingToShowDrawsNothing)
{
    LoadImages({{Numbered(4, 4), 0, 0}});
    sprite.Draw(&screen, 700, 0, 0, false, 0.0f); // off the screen
    sprite.Draw(&screen, 0, 0, 1, false, 0.0f);   // no image 1
    EXPECT_TRUE(g_batches.empty());
    core.spriteTexturePool = {}; // a core without its pool
    sprite.Draw(&screen, 0, 0, 0, false, 0.0f);
    EXPECT_TRUE(g_batches.empty());
    EXPECT_EQ(core.spriteTexturePoolRequests, (std::vector<unsigned>{16, 16}));
}

namespace {

// Sprites drawn in hardware mode through the display into its back buffer, cleared to
// magenta, at interface pixels equal to the display's.
class SprScreenTest : public ::testing::Test {
protected:
    SprScreenTest()
    {
        core.CreatePool(PF_A8R8G8B8);
        InitializeSprLib();
        // The level the core draws its interface at.
        CRenderState::Push(true);
        CRenderState::SetViewport(CClipRect(0, 0, 63, 47));
        CRenderState::SetTransform(CRenderState::MatrixProjection, PixelProjection());
        CDisplay::Clear(3, CColor(0xFFFF00FF), 1.0f, 0);
        CDisplay::BeginScene();
    }
    ~SprScreenTest() override
    {
        CDisplay::EndScene();
        CRenderState::Pop();
    }

    struct Expected {
        int x, y;
        DWORD rgb;
    };
    void ExpectPixels(const std::vector<Expected>& pixels)
    {
        for (const Expected& p : pixels)
            EXPECT_EQ(BackBufferPixel(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
    }

    HardwareCore core{PF_X8R8G8B8, 64, 48, 64, 48};
    Tarnwel::CSurface screen{64, 48, PF_X8R8G8B8, 0, 0, 1};
    CSpr sprite;
};

constexpr DWORD Magenta = 0xFF00FF;

} // namespace

TEST_F(SprScreenTest, OpaqueDrawsCoverTheirPixelsAndMixPartOpaqueOnes)
{
    // Red, white at opacity 16, clear; green, blue, green.
    core.Store("s.spr",
               SprConv::BuildSprite({{{3, 2, {0xFFFF0000, 0x80FFFFFF, 0, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00}}, 0, 0}}));
    ASSERT_TRUE(sprite.Load("s.spr"));
    sprite.Draw(&screen, 10, 20, 0, false, 0.0f);
    ExpectPixels({
        {10, 20, 0xFF0000},
        // Alpha 131 and white premultiplied by it, added over what 124 / 255 of magenta leaves.
        {11, 20, 0xFF83FF},
        {12, 20, Magenta},
        {10, 21, 0x00FF00},
        {11, 21, 0x0000FF},
        {12, 21, 0x00FF00},
        // The quad's edges lie half a pixel outside the image's pixels, no further.
        {9, 20, Magenta},
        {13, 21, Magenta},
        {10, 19, Magenta},
        {12, 22, Magenta},
    });
}

TEST_F(SprScreenTest, LowerLevelsBlendByTheLevelsAlpha)
{
    core.Store("s.spr", SprConv::BuildSprite({{{1, 1, {0xFF0000FF}}, 0, 0}}));
    ASSERT_TRUE(sprite.Load("s.spr"));
    sprite.SetTransparency(15);
    sprite.Draw(&screen, 30, 5, 0, false, 0.0f);
    // Blue at alpha 127 over magenta: red 255 * 128 / 255, blue 127 + 128.
    ExpectPixels({{30, 5, 0x8000FF}, {31, 5, Magenta}});
}

TEST_F(SprScreenTest, EachDrawShowsItsOwnImageThroughTheSharedTexture)
{
    core.Store("s.spr", SprConv::BuildSprite({{{2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000)}, 0, 0},
                                              {{2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00)}, 0, 0}}));
    ASSERT_TRUE(sprite.Load("s.spr"));
    sprite.Draw(&screen, 40, 10, 0, false, 0.0f);
    sprite.Draw(&screen, 44, 10, 1, false, 0.0f);
    ExpectPixels({{40, 10, 0xFF0000}, {41, 11, 0xFF0000}, {42, 10, Magenta}, {44, 10, 0x00FF00}, {45, 11, 0x00FF00}});
}
