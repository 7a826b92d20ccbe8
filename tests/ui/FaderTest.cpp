// The screen faders over the real core and the software device: how their progress follows
// the clock and when they end, what they draw over a frame, what the script fader tells its
// script, and a capture the device refuses.

#include "ui/fades/Fader.h"
#include "ui/fades/ScreenFader.h"
#include "ui/fades/ScriptFader.h"

#include "PixelMix.h"
#include "WidgetCore.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr DWORD Red = 0xC02010;
constexpr DWORD Green = 0x20C040;
constexpr DWORD Blue = 0x1040D0;
constexpr int Width = 640;
constexpr int Height = 480;

// A 640 x 480 32-bit full screen.
const Screen TestScreen{0, true};

// One frame of the test's own: the back buffer cleared to the colour, then the drawing.
void Frame(DWORD colour, const std::function<void()>& draw = {})
{
    CDisplay::BeginScene();
    // The alpha byte is set to 0xFF here, so the colours can be written as plain 0xRRGGBB and
    // compared with screen pixels as they are.
    CDisplay::Clear(1, CColor(0xFF000000 | colour), 1.0f, 0);
    if (draw)
        draw();
    CDisplay::EndScene();
}

// The frame's pixel in the middle of the screen.
DWORD Centre() { return ScreenPixels()[std::size_t(Height / 2) * Width + Width / 2]; }

// Every channel within one step of the expected colour.
testing::AssertionResult Near(DWORD actual, DWORD expected) { return IsMix(actual, expected, 0, 255); }

// The first pixel where two screens differ, as text, or "".
std::string FirstDifference(const std::vector<DWORD>& actual, const std::vector<DWORD>& expected)
{
    // The sizes are compared first, because the loop indexes both screens by the length of the
    // first.
    if (actual.size() != expected.size())
        return "the screens differ in size";
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return "pixel (" + std::to_string(i % Width) + ", " + std::to_string(i / Width) + ") is " +
                   std::to_string(actual[i]) + ", not " + std::to_string(expected[i]);
    return "";
}

// The script handle matters to the script fader alone. The other tests leave it at NoScript or
// pass a number that is not looked up.
CFaderDuration Duration(std::int32_t milliseconds, std::uint32_t script = CScriptFader::NoScript)
{
    return CFaderDuration{milliseconds, script};
}

class FaderTest : public testing::Test {
protected:
    FaderTest() : folder(TestScreen) {}
    // The checks are here and not in the constructor because a fatal assertion returns from its
    // function, which a constructor does not allow. A failure here also keeps the test body from
    // running without a display.
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        ASSERT_EQ(CDisplay::GetMode().width, DWORD(Width));
    }

    // The screen was red when the transition started.
    static void Start(IFader& fader)
    {
        Frame(Red);
        // Reset captures what is on the screen as the old picture, so the red frame has to be
        // finished before it. It also forgets the start time; the clock starts again at the next
        // Update.
        fader.Reset();
    }
    // A green frame with the fade over it, the clock at time; whether the fade ended.
    static bool Step(IFader& fader, std::uint32_t time, DWORD colour = Green)
    {
        bool done = false;
        // Update comes first, since Draw uses the progress it set. Draw runs inside the scene,
        // after the clear, so that the new frame is already there for the fader to capture or to
        // cover.
        fader.Update(time);
        Frame(colour, [&] { done = fader.Draw(); });
        return done;
    }

    WidgetCore folder;
};

TEST_F(FaderTest, TheProgressFollowsTheClockAndTheFadeEndsOnceItIsPastItsEnd)
{
    struct Tick {
        std::uint32_t time;
        float progress; // after Draw
        bool done;
        int opacity; // of the old screen drawn over the frame
    };
    struct Case {
        const char* what;
        std::int32_t duration;
        std::vector<Tick> ticks;
    };
    // The first tick sets the start, so with 5000 and a duration of 1000 the tick at 5500 gives
    // progress 0.5 and the old screen an opacity of 127.5, rounded to 128. The tick at 6000
    // reaches 1.0 but does not end the fade; it ends when the time is past the end, as at 6020.
    // Progress is held at 1.0 beyond that. A duration of 0 or less, or a time before the start,
    // ends it at once.
    const Case cases[] = {
        {"on time",
         1000,
         {{5000, 0.0f, false, 255}, {5500, 0.5f, false, 128}, {6000, 1.0f, false, 0}, {6020, 1.0f, true, 0}}},
        {"past the end in one frame", 1000, {{5000, 0.0f, false, 255}, {6700, 1.0f, true, 0}}},
        {"a duration of 0", 0, {{5000, 1.0f, true, 0}}},
        {"a negative duration", -5, {{5000, 1.0f, true, 0}}},
        {"a clock that runs back", 1000, {{5000, 0.0f, false, 255}, {4990, 1.0f, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFader fader;
        EXPECT_EQ(fader.GetDuration(), CFader::DefaultDuration);
        fader.SetDuration(Duration(c.duration, 7));
        EXPECT_EQ(fader.GetDuration(), c.duration);
        Start(fader);
        // Reset alone does not start a fade: the fader is still switched off and has no start time
        // until its first Update.
        EXPECT_FALSE(fader.IsEnabled());
        EXPECT_EQ(fader.GetStartTime(), CFader::NotStarted);
        for (const Tick& tick : c.ticks) {
            SCOPED_TRACE(tick.time);
            // The progress and IsFinished are read after Step because the end is decided within
            // the tick, by Update and Draw together.
            EXPECT_EQ(Step(fader, tick.time), tick.done);
            EXPECT_FLOAT_EQ(fader.GetProgress(), tick.progress);
            EXPECT_EQ(fader.IsFinished(), tick.done);
            EXPECT_TRUE(IsMix(Centre(), Red, Green, tick.opacity));
        }
        // The start time stays that of the first tick, also after the fade has ended and after a
        // clock that ran back.
        EXPECT_EQ(fader.GetStartTime(), 5000);
    }
}

TEST_F(FaderTest, AFaderThatIsNotEnabledDrawsNothing)
{
    for (const bool screenFader : {false, true}) {
        SCOPED_TRACE(screenFader ? "CScreenFader" : "CFader");
        // Both kinds are held as CFader, so the calls below go through the base class and reach
        // each kind's own Draw.
        std::unique_ptr<CFader> fader = screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        Start(*fader);
        // Before its first update.
        Frame(Green, [&] { EXPECT_FALSE(fader->Draw()); });
        EXPECT_EQ(Centre(), Green);
        // Switched off: the progress stays 0 while the clock runs.
        fader->Update(1000);
        // The switch is turned off after the first Update, so the start time of 1000 is already
        // fixed.
        fader->SetEnabled(0);
        EXPECT_FALSE(Step(*fader, 1500));
        EXPECT_EQ(fader->GetProgress(), 0.0f);
        EXPECT_EQ(Centre(), Green);
        // Switched on again, it takes up the time since its start.
        fader->SetEnabled(1);
        // Turning it on does not restart the clock: 1500 is 500 ms after the start, half of the
        // default 1000 ms, although the fader was off in between.
        EXPECT_FALSE(Step(*fader, 1500));
        EXPECT_TRUE(IsMix(Centre(), Red, Green, 128));
    }
}

TEST_F(FaderTest, FinishJumpsToTheEndOnce)
{
    CFader fader;
    Start(fader);
    fader.Update(100);
    fader.Update(400);
    // The second Update left the progress at (400 - 100) / 1000 = 0.3, so the 1.0 below comes from
    // Finish.
    fader.Finish();
    EXPECT_TRUE(fader.IsFinished());
    EXPECT_EQ(fader.GetProgress(), 1.0f);
    // A later Update still works the progress out from the start time: (300 - 100) / 1000 = 0.2.
    // The second Finish finds the fade already finished and leaves that 0.2 alone.
    fader.Update(300);
    fader.Finish();
    EXPECT_FLOAT_EQ(fader.GetProgress(), 0.2f);
}

TEST_F(FaderTest, ResetStartsOverTheScreenFaderFromNoProgress)
{
    CFader fader;
    CScreenFader screenFader;
    // The cast gives both list entries the same type, which the braced list needs.
    for (CFader* each : {&fader, static_cast<CFader*>(&screenFader)}) {
        Start(*each);
        Step(*each, 0);
        EXPECT_TRUE(Step(*each, 2000));
        Start(*each);
        EXPECT_FALSE(each->IsFinished());
        EXPECT_EQ(each->GetStartTime(), CFader::NotStarted);
    }
    // The two differ after Reset: the plain fader keeps its old progress until the next Update
    // works it out anew, while the screen fader goes back to 0 at once, along with its frame
    // count.
    EXPECT_EQ(fader.GetProgress(), 1.0f);
    EXPECT_EQ(screenFader.GetProgress(), 0.0f);
    EXPECT_EQ(screenFader.GetFrameCount(), 0);
}

TEST_F(FaderTest, TheFaderLaysTheOldScreenOverTheLiveFramesTheScreenFaderOverTheFirst)
{
    for (const bool screenFader : {false, true}) {
        SCOPED_TRACE(screenFader ? "CScreenFader" : "CFader");
        std::unique_ptr<CFader> fader = screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        // The frames change from green to blue after the first one, to tell the two kinds apart.
        // The plain fader captures each frame as it comes and mixes red with blue at 1500. The
        // screen fader keeps the green of its first frame and mixes red with that, even at 2000,
        // where the blue frame is covered completely.
        Start(*fader);
        EXPECT_FALSE(Step(*fader, 1000, Green));
        EXPECT_EQ(Centre(), Red);
        EXPECT_FALSE(Step(*fader, 1500, Blue));
        EXPECT_TRUE(IsMix(Centre(), Red, screenFader ? Green : Blue, 128));
        // At exactly 2000 the progress is 1.0 but the fade is not over, so this frame still shows
        // the fader's target at full strength.
        EXPECT_FALSE(Step(*fader, 2000, Blue));
        EXPECT_EQ(Centre(), screenFader ? Green : Blue);
    }
}

TEST_F(FaderTest, EachPixelOfTheOldScreenComesBackWhereItWas)
{
    // A pattern in which every neighbour differs by far more than a step in some channel, so a
    // quad off by a texel shows.
    auto paintPattern = [] {
        IDirect3DSurface9* back = nullptr;
        // GetBackBuffer adds a reference to the surface. It is given back below, since a back
        // buffer still held would make a later device reset fail. The assertions return from the
        // lambda alone, not from the test.
        ASSERT_TRUE(SUCCEEDED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)));
        D3DLOCKED_RECT locked{};
        ASSERT_TRUE(SUCCEEDED(back->LockRect(&locked, nullptr, 0)));
        for (std::uint32_t y = 0; y < std::uint32_t(Height); ++y) {
            // Rows are found by the pitch, in bytes, because a locked surface may have padding
            // after each row.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            // A step to the right changes red by 37 and a step down changes green by 97, both
            // modulo 256, so a picture shifted by one pixel cannot pass for the original.
            for (std::uint32_t x = 0; x < std::uint32_t(Width); ++x)
                row[x] = (x * 37 & 0xFF) << 16 | (y * 97 & 0xFF) << 8 | ((x * 53 + y * 29) & 0xFF);
        }
        back->UnlockRect();
        back->Release();
    };
    for (const bool screenFader : {false, true}) {
        SCOPED_TRACE(screenFader ? "CScreenFader" : "CFader");
        std::unique_ptr<CFader> fader = screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        paintPattern();
        const std::vector<DWORD> pattern = ScreenPixels();
        fader->Reset();
        // At time 0 the old screen is fully opaque, so the pattern has to hide the green frame and
        // match the saved pixels exactly, with no tolerance.
        EXPECT_FALSE(Step(*fader, 0));
        EXPECT_EQ(FirstDifference(ScreenPixels(), pattern), "");
        // The new frame lies under it texel for texel too.
        fader->Reset();
        fader->Update(0);
        Frame(Green, [&] {
            paintPattern();
            // The pattern is painted over the clear before Draw captures the frame. One second
            // after the start the progress is 1.0, so the captured new frame is what has to reach
            // the screen.
            fader->Update(1000);
            fader->Draw();
        });
        EXPECT_EQ(FirstDifference(ScreenPixels(), pattern), "");
    }
}

// The colour after darkening by the script fader at opacity a: its black target and then
// its black overlay, each at a.
DWORD Darkened(DWORD colour, double a)
{
    DWORD out = 0;
    // The black goes on twice, so what is left of a channel is (1 - a) squared. With a = 128 / 255
    // that is about 0.248, and 0x20C040 becomes 8, 48, 16, or 0x083010. Adding 0.5 rounds to the
    // nearest value.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= DWORD(double(colour >> shift & 0xFF) * (1.0 - a) * (1.0 - a) + 0.5) << shift;
    return out;
}

TEST_F(FaderTest, TheScriptFaderClearsFromBlackToTheFrameWhateverTheCallersBlending)
{
    struct Case {
        const char* what;
        std::uint32_t time;
        DWORD expected;
    };
    // The duration is 700, so 350 is halfway. At 700 the black has gone, but the fade has not
    // ended and Draw still returns false.
    const Case cases[] = {
        {"at the start", 0, 0},
        {"halfway", 350, Darkened(Green, 128.0 / 255.0)},
        {"at the end", 700, Green},
    };
    for (const bool callerBlends : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (callerBlends ? ", the caller blending" : ""));
            CScriptFader fader;
            fader.SetDuration(Duration(700));
            Start(fader);
            // This first Update starts the clock at 0, so the second one is measured from there.
            fader.Update(0);
            fader.Update(c.time);
            Frame(Green, [&] {
                // The settings of the caller are pushed and popped around the draw, so they do not
                // reach the next case. With either blending state the fader has to give the same
                // picture.
                CRenderState::Push(false);
                CRenderState::EnableBlending(callerBlends);
                CRenderState::SetBlendFunc(RenderStateValues::BlendSourceAlpha, RenderStateValues::BlendAdd,
                                           RenderStateValues::BlendInverseSourceAlpha);
                EXPECT_FALSE(fader.Draw());
                CRenderState::Pop();
            });
            EXPECT_TRUE(Near(Centre(), c.expected));
        }
    }
}

TEST_F(FaderTest, TheScriptFaderTellsItsScriptAtEveryDrawFromItsEndOn)
{
    struct Case {
        const char* what;
        std::uint32_t script;
        std::vector<std::uint32_t> times;
        std::vector<std::string> heard;
    };
    const std::uint32_t script = folder.InterfaceScript();
    const std::vector<std::string> once = {"Fader|Black"};
    const std::vector<std::string> twice = {"Fader|Black", "Fader|Black"};
    // The script hears from the fader as soon as the progress is 1.0, which can be a frame before
    // the fade ends. At 700 Draw still returns false but already tells it, and 720 tells it again,
    // so a script may hear the same message twice. Going from 350 to 750 skips the frame on the
    // end and gives one message.
    const Case cases[] = {
        {"past the end", script, {0, 350, 750}, once},
        {"a frame on the end", script, {0, 350, 700, 720}, twice},
        {"no script", CScriptFader::NoScript, {0, 700, 720}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptFader fader;
        fader.SetDuration(Duration(700, c.script));
        EXPECT_EQ(fader.GetScriptHandle(), c.script);
        Start(fader);
        // Messages left from before are thrown away, so that what is taken after the ticks comes
        // from this fade alone.
        folder.TakeActions();
        bool done = false;
        // The last tick's answer is the one that counts; the earlier ones may be false.
        for (std::uint32_t time : c.times)
            done = Step(fader, time);
        EXPECT_TRUE(done);
        EXPECT_EQ(folder.TakeActions(), c.heard);
    }
}

TEST_F(FaderTest, ARefusedCaptureIsLoggedAndEndsTheFadeUndrawn)
{
    struct Case {
        const char* what;
        bool source; // the refused copy: into the source at Reset, else into the target at Draw
        bool screenFader;
    };
    const Case cases[] = {
        {"source of a fader", true, false},
        {"target of a fader", false, false},
        {"target of a screen fader", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CFader> fader = c.screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        // A texture without its device object: the device refuses the copy.
        (c.source ? fader->GetSource() : fader->GetTarget())->Release();
        // The log is emptied before Start, because the copy into the source is refused there,
        // during Reset.
        folder.TakeLog();
        Start(*fader);
        // This is the fade's first tick, at which it would normally be far from over. A failed
        // capture ends it at once, and the frame stays plain green instead of being mixed with an
        // empty texture.
        EXPECT_TRUE(Step(*fader, 100));
        EXPECT_TRUE(fader->IsFinished());
        EXPECT_EQ(Centre(), Green);
        EXPECT_NE(folder.TakeLog().find("CDisplay::CopyFrameBuffer"), std::string::npos);
    }

    // The script fader reads no capture: a refused one leaves its fade as it was.
    CScriptFader fader;
    fader.SetDuration(Duration(700));
    // The source is released before Start, so the copy fails as in the first case above. This
    // fader draws plain black over the frame, which is why it keeps running.
    fader.GetSource()->Release();
    Start(fader);
    EXPECT_FALSE(Step(fader, 0));
    EXPECT_FALSE(Step(fader, 350));
    EXPECT_FALSE(fader.IsFinished());
    EXPECT_TRUE(Near(Centre(), Darkened(Green, 128.0 / 255.0)));
}

// The back buffer's pixel in the middle of the screen as 8-bit red, green and blue, whatever
// its format.
DWORD CentreRgb()
{
    IDirect3DSurface9* back = nullptr;
    // The value for a failure is white, which is outside the tolerance of every colour this test
    // expects.
    if (FAILED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return 0xFFFFFFFF;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // The size comes from the surface itself, since the back buffer of a window need not be 640 x
    // 480.
    const DWORD raw = ScreenPixels()[std::size_t(desc.Height / 2) * desc.Width + desc.Width / 2];
    back->Release();
    if (desc.Format != D3DFMT_R5G6B5)
        return raw;
    const DWORD r = raw >> 11 & 0x1F;
    const DWORD g = raw >> 5 & 0x3F;
    const DWORD b = raw & 0x1F;
    // The high bits are repeated in the low ones, so full strength becomes 255 and not 248. The
    // green 0x20C040 is stored as 4, 48, 8 and comes back as 33, 195, 66.
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Each channel within tolerance of the expected colour.
testing::AssertionResult Within(DWORD actual, DWORD expected, int tolerance)
{
    // The channels are made signed before the subtraction, which would otherwise wrap for a darker
    // pixel. The top byte is not compared.
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
            return testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    return testing::AssertionSuccess();
}

DWORD Mix(DWORD source, DWORD target, int a)
{
    DWORD out = 0;
    // Adding 127 before the division rounds to the nearest value. Mix(Red, Green, 128) has (192 *
    // 128 + 32 * 127 + 127) / 255 = 112 for red, and 0x707028 in all.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= DWORD((int(source >> shift & 0xFF) * a + int(target >> shift & 0xFF) * (255 - a) + 127) / 255) << shift;
    return out;
}

TEST(FaderScreens, EveryFaderFadesInAWindowAndFullScreenAtEitherDepthInBothDrawingRoads)
{
    struct Case {
        const char* what;
        Screen screen;
    };
    const Case cases[] = {
        {"16-bit window, software", {0, false, false, true}},
        {"16-bit window, Direct3D", {0, false, true, true}},
        {"32-bit window, software", {0, true, false, true}},
        {"32-bit window, Direct3D", {0, true, true, true}},
        {"16-bit full screen, software", {0, false, false, false}},
        {"16-bit full screen, Direct3D", {0, false, true, false}},
        {"32-bit full screen, software", {0, true, false, false}},
        {"32-bit full screen, Direct3D", {0, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created) << folder.Log();
        IDirect3DSurface9* back = nullptr;
        ASSERT_TRUE(SUCCEEDED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)));
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        // The surface is released before the drawing starts, as its description is all that is
        // needed.
        back->Release();
        // A 16-bit screen's colours are kept to 5 and 6 bits.
        const int tolerance = desc.Format == D3DFMT_R5G6B5 ? 9 : 2;
        for (const int kind : {0, 1, 2}) {
            SCOPED_TRACE(kind == 0 ? "CFader" : kind == 1 ? "CScreenFader" : "CScriptFader");
            std::unique_ptr<CFader> fader;
            if (kind == 0)
                fader = std::make_unique<CFader>();
            else if (kind == 1)
                fader = std::make_unique<CScreenFader>();
            else
                fader = std::make_unique<CScriptFader>();
            ASSERT_NE(fader->GetSource(), nullptr);
            // The captures have to be in the back buffer's format, because they are filled by
            // copying from it.
            EXPECT_EQ(D3DFormatFromFormat(fader->GetSource()->GetFormat()), desc.Format);
            EXPECT_EQ(D3DFormatFromFormat(fader->GetTarget()->GetFormat()), desc.Format);
            fader->SetDuration(Duration(1000));
            Frame(Red);
            fader->Reset();
            fader->Update(0);
            // The first drawn frame is green, as the later ones are, since the screen fader
            // captures its target here and keeps it.
            Frame(Green, [&] { EXPECT_FALSE(fader->Draw()); });
            fader->Update(500);
            Frame(Green, [&] { EXPECT_FALSE(fader->Draw()); });
            const DWORD halfway = kind == 2 ? Darkened(Green, 128.0 / 255.0) : Mix(Red, Green, 128);
            EXPECT_TRUE(Within(CentreRgb(), halfway, tolerance));
            fader->Update(1000);
            // This tick is exactly on the end: the new frame shows fully, yet Draw does not report
            // the fade as over.
            Frame(Green, [&] { EXPECT_FALSE(fader->Draw()); });
            EXPECT_TRUE(Within(CentreRgb(), Green, tolerance));
        }
        // A refused copy is logged under this name, so its absence shows that each capture worked
        // on this kind of screen.
        EXPECT_EQ(folder.Log().find("CopyFrameBuffer"), std::string::npos) << folder.Log();
    }
}

} // namespace
