// The screen faders over the real core and the software device: how their progress follows
// the clock and when they end, what they draw over a frame, what the script fader tells its
// script, and a capture the device refuses.

#include "ui/Fader.h"
#include "ui/ScreenFader.h"
#include "ui/ScriptFader.h"

#include "PixelMix.h"
#include "WidgetCore.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"

#include <gtest/gtest.h>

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
    if (actual.size() != expected.size())
        return "the screens differ in size";
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return "pixel (" + std::to_string(i % Width) + ", " + std::to_string(i / Width) + ") is " +
                   std::to_string(actual[i]) + ", not " + std::to_string(expected[i]);
    return "";
}

CFaderDuration Duration(std::int32_t milliseconds, std::uint32_t script = CScriptFader::NoScript)
{
    return CFaderDuration{milliseconds, script};
}

class FaderTest : public testing::Test {
protected:
    FaderTest() : folder(TestScreen) {}
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        ASSERT_EQ(CDisplay::GetMode().width, DWORD(Width));
    }

    // The screen was red when the transition started.
    static void Start(IFader& fader)
    {
        Frame(Red);
        fader.Reset();
    }
    // A green frame with the fade over it, the clock at time; whether the fade ended.
    static bool Step(IFader& fader, std::uint32_t time, DWORD colour = Green)
    {
        bool done = false;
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
        EXPECT_FALSE(fader.IsEnabled());
        EXPECT_EQ(fader.GetStartTime(), CFader::NotStarted);
        for (const Tick& tick : c.ticks) {
            SCOPED_TRACE(tick.time);
            EXPECT_EQ(Step(fader, tick.time), tick.done);
            EXPECT_FLOAT_EQ(fader.GetProgress(), tick.progress);
            EXPECT_EQ(fader.IsFinished(), tick.done);
            EXPECT_TRUE(IsMix(Centre(), Red, Green, tick.opacity));
        }
        EXPECT_EQ(fader.GetStartTime(), 5000);
    }
}

TEST_F(FaderTest, AFaderThatIsNotEnabledDrawsNothing)
{
    for (const bool screenFader : {false, true}) {
        SCOPED_TRACE(screenFader ? "CScreenFader" : "CFader");
        std::unique_ptr<CFader> fader = screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        Start(*fader);
        // Before its first update.
        Frame(Green, [&] { EXPECT_FALSE(fader->Draw()); });
        EXPECT_EQ(Centre(), Green);
        // Switched off: the progress stays 0 while the clock runs.
        fader->Update(1000);
        fader->SetEnabled(0);
        EXPECT_FALSE(Step(*fader, 1500));
        EXPECT_EQ(fader->GetProgress(), 0.0f);
        EXPECT_EQ(Centre(), Green);
        // Switched on again, it takes up the time since its start.
        fader->SetEnabled(1);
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
    fader.Finish();
    EXPECT_TRUE(fader.IsFinished());
    EXPECT_EQ(fader.GetProgress(), 1.0f);
    fader.Update(300);
    fader.Finish();
    EXPECT_FLOAT_EQ(fader.GetProgress(), 0.2f);
}

TEST_F(FaderTest, ResetStartsOverTheScreenFaderFromNoProgress)
{
    CFader fader;
    CScreenFader screenFader;
    for (CFader* each : {&fader, static_cast<CFader*>(&screenFader)}) {
        Start(*each);
        Step(*each, 0);
        EXPECT_TRUE(Step(*each, 2000));
        Start(*each);
        EXPECT_FALSE(each->IsFinished());
        EXPECT_EQ(each->GetStartTime(), CFader::NotStarted);
    }
    EXPECT_EQ(fader.GetProgress(), 1.0f);
    EXPECT_EQ(screenFader.GetProgress(), 0.0f);
    EXPECT_EQ(screenFader.GetFrameCount(), 0);
}

TEST_F(FaderTest, TheFaderLaysTheOldScreenOverTheLiveFramesTheScreenFaderOverTheFirst)
{
    for (const bool screenFader : {false, true}) {
        SCOPED_TRACE(screenFader ? "CScreenFader" : "CFader");
        std::unique_ptr<CFader> fader = screenFader ? std::make_unique<CScreenFader>() : std::make_unique<CFader>();
        Start(*fader);
        EXPECT_FALSE(Step(*fader, 1000, Green));
        EXPECT_EQ(Centre(), Red);
        EXPECT_FALSE(Step(*fader, 1500, Blue));
        EXPECT_TRUE(IsMix(Centre(), Red, screenFader ? Green : Blue, 128));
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
        ASSERT_TRUE(SUCCEEDED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)));
        D3DLOCKED_RECT locked{};
        ASSERT_TRUE(SUCCEEDED(back->LockRect(&locked, nullptr, 0)));
        for (std::uint32_t y = 0; y < std::uint32_t(Height); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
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
        EXPECT_FALSE(Step(*fader, 0));
        EXPECT_EQ(FirstDifference(ScreenPixels(), pattern), "");
        // The new frame lies under it texel for texel too.
        fader->Reset();
        fader->Update(0);
        Frame(Green, [&] {
            paintPattern();
            fader->Update(1000);
            fader->Draw();
        });
        EXPECT_EQ(FirstDifference(ScreenPixels(), pattern), "");
    }
}

TEST_F(FaderTest, TheScriptFaderKeepsItsBlackTargetUnderABlackOverlay)
{
    // The caller's blending decides how its never-captured target, made black, lies over the
    // frame: opaque with blending off, at the fade's opacity with it on. The overlay's stage
    // has no texture, and the display then gives stage 0 the vertex colour whatever its
    // operations: the overlay darkens by the fade's opacity again.
    struct Case {
        const char* what;
        bool callerBlends;
        std::uint32_t time;
        DWORD expected;
    };
    auto darkened = [](DWORD colour, double a) {
        DWORD out = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= DWORD(double(colour >> shift & 0xFF) * (1.0 - a) * (1.0 - a) + 0.5) << shift;
        return out;
    };
    const Case cases[] = {
        {"blending off, at the start", false, 0, 0},
        {"blending off, halfway", false, 350, 0},
        {"blending off, at the end", false, 700, 0},
        {"blending on, at the start", true, 0, 0},
        {"blending on, halfway", true, 350, darkened(Green, 128.0 / 255.0)},
        {"blending on, at the end", true, 700, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptFader fader;
        fader.SetDuration(Duration(700));
        Start(fader);
        fader.Update(0);
        fader.Update(c.time);
        Frame(Green, [&] {
            CRenderState::Push(false);
            CRenderState::EnableBlending(c.callerBlends);
            CRenderState::SetBlendFunc(RenderStateValues::BlendSourceAlpha, RenderStateValues::BlendAdd,
                                       RenderStateValues::BlendInverseSourceAlpha);
            EXPECT_FALSE(fader.Draw());
            CRenderState::Pop();
        });
        EXPECT_TRUE(Near(Centre(), c.expected));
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
        folder.TakeActions();
        bool done = false;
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
        folder.TakeLog();
        Start(*fader);
        EXPECT_TRUE(Step(*fader, 100));
        EXPECT_TRUE(fader->IsFinished());
        EXPECT_EQ(Centre(), Green);
        EXPECT_NE(folder.TakeLog().find("CDisplay::CopyFrameBuffer"), std::string::npos);
    }
}

} // namespace
