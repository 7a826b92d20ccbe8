// One frame of the core over the headless display: the steps in their order, the frames that
// end early unpresented, the paused flag, the presentation and the overlay.

#include "FrameDoubles.h"
#include "core/FrameInput.h"

#include "display/input/KeyTable.h"
#include "platform/win32/Messages.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The steps Step itself calls, and the hook that closes the frame.
const std::vector<std::string> StepSlots = {"UpdateVideo", "MainLoop",     "UpdateViewSequence", "UpdateFrame",
                                            "DrawCursor",  "DrawFps",      "UpdateTransition",   "OnEndFrame",
                                            "Render",      "EndTransition"};

class CoreFrameTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFrameCore()) << Log(); }
    FrameCore& Core() { return *frameCore; }
};

TEST_F(CoreFrameTest, AFullFrameRunsEveryStepInOrderAndPresents)
{
    Frame();
    // The filter leaves out the calls made inside the steps, so the list compared is the order of
    // the steps alone. The 1 after OnEndFrame marks a complete frame.
    EXPECT_EQ(Only(TakeCalls(), StepSlots),
              (Strings{"UpdateVideo", "MainLoop", "UpdateViewSequence", "UpdateFrame", "DrawCursor", "DrawFps",
                       "UpdateTransition", "OnEndFrame 1", "Render", "EndTransition"}));
    // The device's scene is closed before the present.
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));
}

TEST_F(CoreFrameTest, EachStepThatAnswersOneEndsTheFrameUnpresented)
{
    const Strings steps = {"UpdateVideo", "MainLoop", "UpdateViewSequence", "UpdateFrame",
                           "DrawCursor",  "DrawFps",  "UpdateTransition"};
    // Each turn ends the frame one step later. With end = 2 the frame runs UpdateVideo, MainLoop
    // and UpdateViewSequence, then closes with OnEndFrame 0. The device's scene is still ended,
    // but nothing is presented.
    for (std::size_t end = 0; end < steps.size(); ++end) {
        SCOPED_TRACE(steps[end]);
        Core().endAt = steps[end];
        Frame();
        // The end of an iterator range is exclusive, so the + 1 keeps the step that ended the
        // frame: it was called too.
        Strings expected(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        expected.push_back("OnEndFrame 0");
        EXPECT_EQ(Only(TakeCalls(), StepSlots), expected);
        EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    }
    // A render that answers 1 has presented nothing and skips the transition's end.
    Core().endAt = "Render";
    // Render is tried apart from the loop because it comes after OnEndFrame, so the list built
    // there would not fit it.
    Frame();
    const Strings calls = Only(TakeCalls(), {"Render", "EndTransition"});
    EXPECT_EQ(calls, Strings{"Render"});
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
}

TEST_F(CoreFrameTest, NothingRunsWhileTheWindowIsInactive)
{
    // The message goes straight to the window procedure, so no message loop is needed. While
    // inactive, the frame does not even begin a scene on the device.
    CCore::WindowProc(Core().GetWindowHandle(), WM_ACTIVATEAPP, FALSE, 0);
    Frame();
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(FrameCalls(), Strings{});
    CCore::WindowProc(Core().GetWindowHandle(), WM_ACTIVATEAPP, TRUE, 0);
    Frame();
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));
}

TEST_F(CoreFrameTest, SkippedFlipsAreDrawnButNotPresented)
{
    Core().SkipFlips(3);
    const Strings unpresented = {"BeginScene", "EndScene"};
    const Strings presented = {"BeginScene", "EndScene", "Present"};
    // Three skips cover exactly three frames, and the last two show that presenting goes on
    // afterwards.
    for (const Strings& expected : {unpresented, unpresented, unpresented, presented, presented}) {
        Frame();
        // Render is called in a skipped frame as well, so only the device's log tells whether the
        // image was presented.
        EXPECT_EQ(Only(TakeCalls(), {"UpdateFrame", "Render"}), (Strings{"UpdateFrame", "Render"}));
        EXPECT_EQ(FrameCalls(), expected);
    }
}

TEST_F(CoreFrameTest, ForceRenderPresentsAtOnceUnlessFlipsAreSkipped)
{
    EXPECT_TRUE(Core().ForceRender());
    EXPECT_EQ(FrameCalls(), Strings{"Present"});
    Core().SkipFlips(1);
    // The answer is true whether or not anything was presented. The call uses up one skip, so the
    // count goes from 1 to 0.
    EXPECT_TRUE(Core().ForceRender());
    EXPECT_EQ(FrameCalls(), Strings{});
    EXPECT_EQ(Core().GetFramesToSkip(), 0u);
}

// What runs and what waits while a data volume is asked for.
TEST_F(CoreFrameTest, ThePausedFlagKeepsTheQueueTheVideoTheChangesAndTheWorldWaiting)
{
    // This command and the notification below give the frame something to hold back: without them
    // an empty result would prove nothing.
    Core().PostLoadLevel("Lvl\\absent.lvl");
    Core().SetPaused(true);
    Core().SetVolumeRequestRunning(true);
    Core().GetScriptManager().PostActionNotify(0, "Held", "Ping", 1, 2);
    Frame();
    // Taken once and kept, since taking the calls empties the record and every case below searches
    // the same frame.
    const Strings calls = TakeCalls();
    struct Case {
        const char* step;
        bool runs;
    };
    // The steps that run are those that draw and present, so the screen stays alive while the
    // world waits.
    const Case cases[] = {
        {"OnBeginFrame", false}, {"UpdateVideo", false},  {"MainLoop", false},     {"UpdateViewSequence", false},
        {"UpdateWorld", false},  {"UpdateModule", false}, {"UpdateScreen", false}, {"Action Held", false},
        {"UpdateFrame", true},   {"DrawCursor", true},    {"DrawFps", true},       {"UpdateTransition", true},
        {"Render", true},        {"EndTransition", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Only(calls, {c.step}).empty(), c.runs) << c.step;
    // The posted level is still queued, as the paused frame did not serve the queue.
    EXPECT_EQ(Core().GetCommands().size(), 1u);
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene", "Present"}));

    // The notifications wait for the volume request, not for the pause.
    Core().SetVolumeRequestRunning(false);
    // The core is still paused here, yet the held notification arrives with its parameters.
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"Action"}), Strings{"Action Held Ping 1 2"});
    Core().SetPaused(false);
    // Only the emptying of the queue is checked, not whether the level could be loaded.
    Frame();
    EXPECT_TRUE(Core().GetCommands().empty());
}

TEST_F(CoreFrameTest, AStepThatThrowsEndsTheSceneOnItsWayOut)
{
    Core().throwAt = "UpdateFrame";
    // The exception leaves Frame and reaches the test, but the device's scene is ended on the way.
    EXPECT_THROW(Frame(), std::runtime_error);
    EXPECT_EQ(FrameCalls(), (Strings{"BeginScene", "EndScene"}));
    // The scene was ended, so the next frame begins its own.
    Core().throwAt.clear();
    Frame();
    const std::vector<D3D9Call> calls = DeviceLog().CallsOf("BeginScene");
    ASSERT_EQ(calls.size(), 1u);
    // Direct3D 9 refuses BeginScene inside a scene that is still open, so D3D_OK shows that the
    // thrown frame left none behind.
    EXPECT_EQ(calls[0].result, D3D_OK);
}

TEST_F(CoreFrameTest, TheFrameRateIsMeasuredFromFrameToFrame)
{
    Frame();
    // A rate needs two frames. The test clock moves 0.02 s from one to the next, and 1 / 0.02 =
    // 50.
    Frame();
    EXPECT_NEAR(Core().GetFramesPerSecond(), 50.0f, 0.01f);
    // Added to the usual 0.02 s this makes 0.1 s between the frames, so 10 per second.
    g_frameClock += 0.08;
    Frame();
    EXPECT_NEAR(Core().GetFramesPerSecond(), 10.0f, 0.01f);
}

// The overlay's white text and its black shadow, over a screen the interface has made white.
TEST_F(CoreFrameTest, TheFrameRateIsWrittenOnlyInDeveloperModeWithSHeld)
{
    // This code is the index into the key states below, and 0 would mean that the key has none.
    const DWORD s = g_keyboard.deviceCode[GetKeyCode("s")];
    ASSERT_NE(s, 0u);
    struct Case {
        bool developer;
        bool held;
        bool written;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    // Runs after the interface and before the overlay, so the black pixels found later can only be
    // the text's shadow. The white text itself cannot be seen on white.
    Core().postDrawInterface = [] { CDisplay::Clear(D3DCLEAR_TARGET, CColor(0xFFFFFFFF), 1.0f, 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.developer) + " " + std::to_string(c.held));
        Core().developerMode = c.developer;
        g_keyboard.keyState[s] = c.held ? 1 : 0;
        // The frame reads the sampled keys, so a changed key state counts only after a new sample.
        CFrameInput::Get().Sample();
        Frame();
        int black = 0;
        // Both start beyond the scanned 160 by 40 pixels, so the first black pixel found replaces
        // them.
        int left = 1000;
        int top = 1000;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x)
                if ((BackBufferPixel(x, y) & 0xFFFFFF) == 0) {
                    ++black;
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        EXPECT_EQ(black > 0, c.written);
        if (c.written) {
            // The shadow at 640 x 10 / 1024 and 480 x 10 / 768 truncated: (6, 6).
            EXPECT_GE(left, 6);
            EXPECT_GE(top, 6);
            // Leaves a few pixels for the blank margin at the left of the first glyph.
            EXPECT_LT(left, 12);
        }
    }
    // The keyboard double is global and would outlive this test, so the key is released and
    // sampled again for the next one.
    g_keyboard.keyState[s] = 0;
    CFrameInput::Get().Sample();
    Core().postDrawInterface = nullptr;
}

} // namespace
