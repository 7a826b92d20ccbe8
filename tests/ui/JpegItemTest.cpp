// The picture widget over the real core, display and script host: where it draws on the
// screen, which texture it fills for each texture format, how it fails, what it tells its
// script, and its life around a display reset.

#include "ui/widgets/JpegItem.h"
#include "core/FrameInput.h"

#include "BlockPicture.h"
#include "WidgetCore.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/input/Input.h"
#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr DWORD White565 = 0xFFFF;
constexpr DWORD White32 = 0xFFFFFF;

// One frame of the item alone on a black screen; the screen's pixels after it.
std::vector<DWORD> PaintAlone(CItem& item)
{
    CDisplay::Clear(1 | 2, CColor(0xFF000000), 1.0f, 0);
    // Drawing is allowed between BeginScene and EndScene, so OnPaint is called within the pair and
    // the pixels are read after it.
    CDisplay::BeginScene();
    item.OnPaint();
    CDisplay::EndScene();
    return ScreenPixels();
}

// Level 0 of the item's texture, its first pixel.
DWORD FirstTexel(const CJpegItem& item)
{
    auto* texture = static_cast<CDirect3D2DTexture*>(item.GetTexture());
    D3DLOCKED_RECT locked{};
    // The check for null comes before the lock. The value returned for a failure differs from each
    // texel the tests expect, so a failed lock shows up as a wrong colour.
    if (texture == nullptr || FAILED(texture->GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEF;
    DWORD value = 0;
    // Just the bytes of one pixel are copied into a zeroed DWORD, so a 16-bit texel has a zero
    // upper half.
    std::memcpy(&value, locked.pBits, GetPixelFormat(texture->GetFormat()).BytesPerPixel());
    texture->GetTexture()->UnlockRect(0);
    return value;
}

} // namespace

TEST(JpegItem, DrawsAtItsDesignSizeScaledToTheScreenSqueezedNeverCut)
{
    struct Case {
        const char* what;
        Screen screen;
        int pictureWidth, pictureHeight;
        float x, y;
        bool fullScreen;
        bool drawn;
        CClipRect rect; // left, top, right, bottom
    };
    // The interface is laid out on 1024 x 768, so on 800 x 600 a picture of 512 x 384 covers 400 x
    // 300 pixels. At 0.75 it starts at 600 and would reach 999, so its rectangle stops at 799. At
    // -0.25 it starts at -200 and keeps 0 to 199. Right and bottom are the last pixels covered,
    // not the ones after. A start of 0.001 is one pixel at 1024 and already enough not to be full
    // screen.
    const Case cases[] = {
        {"full screen", {2, true}, 1024, 768, 0.0f, 0.0f, true, true, {0, 0, 1023, 767}},
        {"nearly full screen", {2, true}, 1024, 768, 0.001f, 0.0f, false, true, {1, 0, 1023, 767}},
        {"scaled down", {1, false}, 512, 384, 0.5f, 0.5f, false, true, {400, 300, 799, 599}},
        {"past the bottom right", {1, true}, 512, 384, 0.75f, 0.75f, false, true, {600, 450, 799, 599}},
        {"past the top left", {1, false}, 512, 384, -0.25f, -0.25f, false, true, {0, 0, 199, 149}},
        {"off the right", {1, true}, 64, 64, 1.0f, 0.5f, false, false, {}},
        {"off the top", {1, false}, 64, 64, 0.5f, -0.2f, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created) << folder.Log();
        folder.Store("Pic\\Still.jpg", FlatJpeg(c.pictureWidth, c.pictureHeight, 255, 255, 255));
        CJpegItem item;
        ASSERT_TRUE(item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), c.x, c.y));
        EXPECT_EQ(item.GetKind(), ItemJpeg);
        EXPECT_EQ(item.IsFullScreen(), c.fullScreen);
        const float screenWidth = float(folder.core->GetScreenWidth());
        // The width in screen fractions is not the width drawn: it divides the picture's pixels by
        // the real screen's. A 512 wide picture on 800 gives 0.64, while its rectangle covers 0.5
        // of the screen.
        EXPECT_FLOAT_EQ(item.GetWidth(), float(c.pictureWidth) / screenWidth);
        CClipRect rect;
        EXPECT_EQ(item.GetPaintRect(rect), c.drawn);
        const std::vector<DWORD> pixels = PaintAlone(item);
        if (!c.drawn) {
            // When the rectangle is refused, nothing may reach the screen. The check is given an
            // empty rectangle, so all of the screen has to be black.
            EXPECT_EQ(CheckScreen(pixels, int(screenWidth), 0, 0, -1, -1, 0, 0), "");
            continue;
        }
        EXPECT_EQ(rect, c.rect);
        // The pixels are raw values of the screen's own format, so white differs with the depth.
        const DWORD white = c.screen.bits32 ? White32 : White565;
        EXPECT_EQ(CheckScreen(pixels, int(screenWidth), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, white, 0),
                  "");
    }
}

TEST(JpegItem, DrawsOneClampedPointSampledQuadFromTheTextureAlone)
{
    WidgetCore folder({1, true});
    ASSERT_TRUE(folder.created);
    folder.Store("Pic\\Still.jpg", FlatJpeg(64, 32, 255, 255, 255));
    CJpegItem item;
    ASSERT_TRUE(item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.1f, 0.1f));
    // The states are static so that the lambda below can write to them without capturing anything.
    static CSamplerState sampler;
    static CTextureStageState stage;
    static CRasterState raster;
    static CStreamState streams;
    static int draws;
    // A static keeps its value when the test is repeated in one process, so the count is cleared
    // here.
    draws = 0;
    // The states are copied during the draw itself, because OnPaint puts the old ones back before
    // it returns and they could not be seen afterwards. With this handler in place the quad is
    // counted and not drawn.
    CRenderState::SetDrawHandler([] {
        ++draws;
        sampler = CRenderState::Sampler(0).Current();
        stage = CRenderState::Stage(0).Current();
        raster = CRenderState::Raster().Current();
        streams = CRenderState::Streams().Current();
    });
    item.OnPaint();
    // The display's own handler is put back before the first assertion, so that a failed check
    // cannot leave the later tests without drawing.
    CRenderState::SetDrawHandler(CDisplay::Draw);
    ASSERT_EQ(draws, 1);
    EXPECT_EQ(sampler.texture, item.GetTexture());
    EXPECT_EQ(sampler.addressU, 2u);
    EXPECT_EQ(sampler.addressV, 2u);
    EXPECT_EQ(sampler.addressW, 2u);
    EXPECT_EQ(sampler.minFilter, 1u);
    EXPECT_EQ(sampler.magFilter, 1u);
    EXPECT_EQ(sampler.mipFilter, 1u);
    EXPECT_EQ(stage.colorArg1, 3u);
    EXPECT_EQ(stage.colorOp, 1u);
    EXPECT_EQ(stage.alphaArg1, 3u);
    EXPECT_EQ(stage.alphaOp, 1u);
    EXPECT_EQ(raster.cull, 0u);
    EXPECT_EQ(raster.fill, 2u);
    EXPECT_EQ(streams.primitive, 7u);
    EXPECT_EQ(streams.vertexCount, 4u);
    // The stack is as it was.
    EXPECT_EQ(CRenderState::Raster().Current().cull, 2u);
}

TEST(JpegItem, FillsTheTextureInTheCoresTextureFormatOrFailsWhenNothingConvertsToIt)
{
    struct Case {
        const char* what;
        Screen screen;
        unsigned textureFormat; // 0: the core's own
        bool created;
        DWORD texel; // of a white picture
    };
    // The white texel shows which format was filled: 0x7FFF for 5 bits in each channel, 0x0FFF for
    // 4 bits in each. With Direct3D the texture has 32 bits although the screen has 16. A format
    // with alpha alone has nowhere to put the colours, so Create fails.
    const Case cases[] = {
        {"16-bit screen", {1, false}, 0, true, 0xFFFF},
        {"32-bit screen", {1, true}, 0, true, 0xFFFFFFFF},
        {"hardware", {1, false, true}, 0, true, 0xFFFFFFFF},
        {"5-bit green", {1, false}, PF_X1R5G5B5, true, 0x7FFF},
        {"4-bit green, converted the generic way", {1, true}, PF_A4R4G4B4, true, 0x0FFF},
        {"no colour channels", {1, true}, PF_A8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created);
        // The format is chosen before Create, which picks its converter and makes its texture by
        // it.
        folder.widgetCore->textureFormat = c.textureFormat;
        folder.Store("Pic\\Still.jpg", FlatJpeg(16, 8, 255, 255, 255));
        folder.TakeLog();
        CJpegItem item;
        EXPECT_EQ(item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.0f, 0.0f), c.created);
        EXPECT_EQ(item.IsCreated(), c.created);
        // The target format is that of the screen surface passed in, whatever the texture's own
        // format is, and it is set even when Create fails.
        EXPECT_EQ(item.GetTargetFormat(), folder.core->GetScreenSurface()->format);
        if (!c.created) {
            EXPECT_NE(folder.TakeLog().find("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"),
                      std::string::npos);
            continue;
        }
        ASSERT_NE(item.GetTexture(), nullptr);
        EXPECT_EQ(item.GetTexture()->GetFormat(), folder.core->GetSpriteTextureFormat());
        // The texture is as wide as the picture.
        EXPECT_EQ(item.GetTexture()->GetWidth(), 16u);
        // The mask ignores the bits that are not part of the expected white: bit 15 for 0x7FFF,
        // the upper four of the 16 for 0x0FFF. The top byte is always compared, so a 32-bit texel
        // has to be opaque.
        EXPECT_EQ(FirstTexel(item) & (c.texel | 0xFF000000), c.texel);
    }
}

TEST(JpegItem, EveryConverterKeepsTheBlocksOfATwoColourPicture)
{
    struct Case {
        const char* what;
        Screen screen;
        unsigned textureFormat; // 0: the core's own
    };
    const Case cases[] = {
        {"r5g6b5, dithered", {2, false}, 0},
        {"x8r8g8b8", {2, true}, 0},
        {"hardware a8r8g8b8", {2, false, true}, 0},
        {"x1r5g5b5, dithered", {2, true}, PF_X1R5G5B5},
        {"a4r4g4b4, converted the generic way", {2, true}, PF_A4R4G4B4},
    };
    // 21 pixels of 3 bytes: no row of the decoded picture ends on a 4-byte boundary, and the
    // blocks of the last column and row are cut.
    constexpr int Width = 21;
    constexpr int Height = 13;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t colour = BlockColour(x, y);
            // The encoder is given three bytes per pixel in the order red, green, blue, so the
            // colour is taken apart from its highest byte down.
            pixels.insert(pixels.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
        }
    const std::vector<std::uint8_t> file = EncodeJpeg(pixels, Width, Height, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created) << folder.Log();
        folder.widgetCore->textureFormat = c.textureFormat;
        folder.Store("Pic\\Blocks.jpg", file);
        CJpegItem item;
        ASSERT_TRUE(item.Create("Blocks", "Pic\\Blocks.jpg", folder.core->GetScreenSurface(), 0.0f, 0.0f));

        auto* texture = static_cast<CDirect3D2DTexture*>(item.GetTexture());
        ASSERT_NE(texture, nullptr);
        const DWORD format = texture->GetFormat();
        D3DLOCKED_RECT locked{};
        // The texture is looked at before the screen, so a fault in the conversion can be told
        // from one in the drawing.
        ASSERT_TRUE(SUCCEEDED(texture->GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
        const DWORD bytes = GetPixelFormat(format).BytesPerPixel();
        EXPECT_EQ(CheckBlocks(Width, Height, format,
                              [&](int x, int y) {
                                  DWORD value = 0;
                                  std::memcpy(&value,
                                              static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch +
                                                  x * bytes,
                                              bytes);
                                  return value;
                              }),
                  "");
        // The lock has to be gone before the item is painted, since a locked texture cannot be
        // drawn from.
        texture->GetTexture()->UnlockRect(0);

        // The interface is the screen's size: the picture lands pixel for pixel.
        const std::vector<DWORD> screen = PaintAlone(item);
        const int screenWidth = int(folder.core->GetScreenWidth());
        // At 1024 the scale is 1, so one texel covers one pixel. On a smaller screen the blocks
        // would shrink and the comparison below would not hold.
        ASSERT_EQ(screenWidth, 1024);
        EXPECT_EQ(CheckBlocks(Width, Height, folder.core->GetScreenSurface()->format,
                              [&](int x, int y) { return screen[std::size_t(y) * screenWidth + x]; }),
                  "");
        // The first pixel below the picture and, in the next check, the first one to its right are
        // still black, so the quad is not a pixel too large.
        EXPECT_EQ(screen[std::size_t(Height) * screenWidth], 0u);
        EXPECT_EQ(screen[Width], 0u);
    }
}

TEST(JpegItem, UnreadablePicturesFailCreateWithTheReadLine)
{
    WidgetCore folder({1, false});
    ASSERT_TRUE(folder.created);
    const std::vector<std::uint8_t> good = FlatJpeg(32, 32, 255, 255, 255);
    // The first 40 bytes of a good picture are kept, so the file starts as a JPEG and then breaks
    // off.
    folder.Store("Pic\\Cut.jpg", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
    folder.Store("Pic\\Text.jpg", std::string("not a picture at all"));
    // This one is made like the good picture but is 8200 pixels wide, and it has to fail all the
    // same.
    folder.Store("Pic\\Wide.jpg", FlatJpeg(8200, 8, 255, 255, 255));
    // The file outside is a complete, good picture. If its name were accepted, Create would
    // succeed, so the failure comes from the name and not from a file that cannot be read.
    folder.root.Write("Outside.jpg", std::string(good.begin(), good.end()));
    struct Case {
        const char* file;
        const char* alsoLogged;
    };
    // The general line is expected in every case. The second text names the cause, where one is
    // logged: a missing file or an empty name has just the general line.
    const Case cases[] = {
        {"", nullptr},
        {"Pic\\Missing.jpg", nullptr},
        {"Pic\\Cut.jpg", "Jpg "},
        {"Pic\\Text.jpg", "Jpg "},
        {"Pic\\Wide.jpg", "Jpg "},
        {"..\\..\\..\\Outside.jpg", "Nom de fichier refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        folder.TakeLog();
        CJpegItem item;
        EXPECT_FALSE(item.Create("Still", c.file, folder.core->GetScreenSurface(), 0.0f, 0.0f));
        EXPECT_FALSE(item.IsCreated());
        const std::string log = folder.TakeLog();
        EXPECT_NE(log.find("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"), std::string::npos) << log;
        if (c.alsoLogged != nullptr) {
            EXPECT_NE(log.find(c.alsoLogged), std::string::npos) << log;
        }
        CClipRect rect;
        // An item whose Create failed can still be asked for its rectangle and painted; it reports
        // none and draws nothing.
        EXPECT_FALSE(item.GetPaintRect(rect));
        EXPECT_EQ(CheckScreen(PaintAlone(item), 800, 0, 0, -1, -1, 0, 0), "");
    }
}

TEST(JpegItem, AFailingBaseCreatorIsReported)
{
    class FailingInit : public CJpegItem {
    public:
        // The picture is readable, so Create gets past the reading and fails because this Init
        // returns false. It then logs the line about the base class, not the one about the
        // picture.
        bool Init(const char*, float, float, float, float) override { return false; }
    };
    WidgetCore folder({1, false});
    ASSERT_TRUE(folder.created);
    folder.Store("Pic\\Still.jpg", FlatJpeg(16, 16, 255, 255, 255));
    folder.TakeLog();
    FailingInit item;
    EXPECT_FALSE(item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.0f, 0.0f));
    EXPECT_FALSE(item.IsCreated());
    EXPECT_NE(folder.TakeLog().find("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !"),
              std::string::npos);
}

TEST(JpegItem, TellsItsScriptFocusOnceAndClicOnEveryUpdateWithTheButtonHeld)
{
    WidgetCore folder({1, false});
    ASSERT_TRUE(folder.created) << folder.Log();
    folder.Store("Pic\\Still.jpg", FlatJpeg(256, 192, 255, 255, 255));
    // The picture answers the mouse over its size in screen fractions, its pixel size over the
    // screen's: pixels 200 to 456 and 150 to 342 of the 800 x 600 screen.
    struct Setting {
        const char* what;
        bool notify;
        std::uint32_t target;
        bool script;
        bool enabled;
        bool visible;
        bool cursorShown;
        bool heard;
    };
    // The first setting is the one that works; each of the others changes a single condition and
    // has to silence the item through all the frames.
    const Setting settings[] = {
        {"set up", true, 7, true, true, true, true, true},
        {"no notify target", true, 0, true, true, true, true, false},
        {"no script", true, 7, false, true, true, true, false},
        {"notify switch off", false, 7, true, true, true, true, false},
        {"disabled", true, 7, true, false, true, true, false},
        {"hidden", true, 7, true, true, false, true, false},
        {"cursor hidden", true, 7, true, true, true, false, false},
    };
    struct Frame {
        int x, y;
        bool left;
        std::vector<std::string> heard;
    };
    // The frames are played in order on one item. Focus comes at the first frame inside and not
    // again, even after the mouse has left and come back. Clic comes for each frame inside with
    // the button down, held or newly pressed. 200, 150 is the top left corner and counts as
    // inside; 500 is beyond the right edge at 456.
    const Frame frames[] = {
        {100, 100, true, {}},
        {300, 200, false, {"Still|Focus"}},
        {300, 200, true, {"Still|Clic"}},
        {399, 299, true, {"Still|Clic"}},
        {200, 150, true, {"Still|Clic"}},
        {500, 200, true, {}},
        {300, 200, false, {}},
        {300, 200, true, {"Still|Clic"}},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.what);
        // A new item is made for each setting, because the one Focus message belongs to the item
        // and would otherwise be used up.
        CJpegItem item;
        ASSERT_TRUE(item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.25f, 0.25f));
        item.SetNotifyItem(s.notify, s.target);
        item.SetScriptItem(s.script ? folder.InterfaceScript() : CItem::NoScript);
        item.SetEnabled(s.enabled);
        item.SetVisible(s.visible);
        folder.core->GetCursorState().SetShown(s.cursorShown);
        // Messages still waiting from earlier are dropped, so the first frame starts with an empty
        // list.
        folder.TakeActions();
        for (const Frame& f : frames) {
            SCOPED_TRACE(f.x);
            g_mouse.x = f.x;
            g_mouse.y = f.y;
            // Sample has to follow the change to g_mouse and come before UpdateTime, which would
            // otherwise work with the last frame's position.
            CFrameInput::Get().Sample();
            // The buttons of the last frame are saved before the new ones are set, as the previous
            // and current states are kept apart.
            folder.core->GetPreviousMouseButtons() = folder.core->GetMouseButtons();
            folder.core->GetMouseButtons() = CMouseButtons{f.left, false, false};
            item.UpdateTime(0);
            // The click stays for whoever reads it next.
            EXPECT_EQ(folder.core->GetMouseButtons().left, f.left);
            EXPECT_EQ(folder.TakeActions(), s.heard ? f.heard : std::vector<std::string>{});
        }
    }
    // The mouse block and the frame input are shared by the whole process, so they are put back
    // for the tests that follow.
    g_mouse = MouseBlock{};
    CFrameInput::Get().Sample();
    folder.core->GetCursorState().SetShown(true);
}

TEST(JpegItem, ComesBackAtItsPlaceAfterReleaseAndRefreshWhicheverCreateBuiltIt)
{
    WidgetCore folder({1, false});
    ASSERT_TRUE(folder.created);
    folder.Store("Pic\\Still.jpg", FlatJpeg(128, 96, 255, 255, 255));
    for (const bool sevenArguments : {false, true}) {
        SCOPED_TRACE(sevenArguments);
        CJpegItem item;
        // The two extra arguments of the longer Create do not change the size: with 0.9 and 0.9
        // the picture still covers 100 x 75 pixels.
        const bool made =
            sevenArguments
                ? item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.5f, 0.25f, 0.9f, 0.9f)
                : item.Create("Still", "Pic\\Still.jpg", folder.core->GetScreenSurface(), 0.5f, 0.25f);
        ASSERT_TRUE(made);
        // 128 x 96 design pixels on 800 x 600: 100 x 75 screen pixels at (400, 150).
        EXPECT_EQ(CheckScreen(PaintAlone(item), 800, 400, 150, 499, 224, White565, 0), "");
        // Release drops the texture and sets the position to 0. The item has to keep its file,
        // name and place apart from these, because Refresh is given no arguments and has to bring
        // back 0.5 and 0.25.
        item.Release();
        EXPECT_EQ(item.GetTexture(), nullptr);
        EXPECT_EQ(item.GetX(), 0.0f);
        EXPECT_EQ(CheckScreen(PaintAlone(item), 800, 0, 0, -1, -1, 0, 0), "");
        item.Refresh();
        EXPECT_TRUE(item.IsCreated());
        EXPECT_EQ(item.GetX(), 0.5f);
        EXPECT_EQ(item.GetY(), 0.25f);
        EXPECT_EQ(item.GetName(), "Still");
        EXPECT_EQ(CheckScreen(PaintAlone(item), 800, 400, 150, 499, 224, White565, 0), "");
    }
}

TEST(JpegItem, ASecondCreateReplacesTheTexture)
{
    WidgetCore folder({1, true});
    ASSERT_TRUE(folder.created);
    folder.Store("Pic\\A.jpg", FlatJpeg(16, 16, 255, 255, 255));
    folder.Store("Pic\\B.jpg", FlatJpeg(32, 8, 255, 255, 255));
    CJpegItem item;
    ASSERT_TRUE(item.Create("Still", "Pic\\A.jpg", folder.core->GetScreenSurface(), 0.0f, 0.0f));
    C2DTexture* first = item.GetTexture();
    // The extra reference keeps the first texture alive after the item lets go of it. Without it
    // the count could not be read, and the second texture might get the same address and pass for
    // the first.
    first->IncrementReferenceCount();
    ASSERT_TRUE(item.Create("Still", "Pic\\B.jpg", folder.core->GetScreenSurface(), 0.0f, 0.0f));
    EXPECT_NE(item.GetTexture(), first);
    // The one reference left is the test's own, so the item has given up its reference and the old
    // texture does not leak.
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(item.GetTexture()->GetWidth(), 32u);
    // This gives back the last reference, after the final use of the pointer.
    first->DecrementReferenceCount();
}
