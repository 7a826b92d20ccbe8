// The picture widget's main road, headless: built from C++ as the script function
// CreateJpegItem builds it, handed to the core, updated and painted each frame by its owner
// while the core steps frames, the mouse fed through SDL to the window, its notifications
// delivered to the interface's script by the frame, and a display reset served from the
// core's queue.

#include "ui/widgets/JpegItem.h"
#include "core/FrameInput.h"

#include "MouseFrames.h"
#include "WidgetCore.h"

#include "display/device/Texture.h"
#include "support/FontconfigLeak.h"
#include "support/JpegFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// What SDL is told before a frame: the mouse moved to (x, y) pixels, then a button pressed
// (positive SDL button) or released (negative), or nothing (0).
struct Frame {
    int x;
    int y;
    int button;
    std::vector<std::string> heard;
};

void Step(CCore& core, const Frame& frame) { StepWithMouse(core, frame.x, frame.y, frame.button); }

} // namespace

TEST(PictureMainRoad, APictureDrawnByItsOwnerTellsItsScriptAndComesBackAfterADisplayReset)
{
    for (const bool bits32 : {false, true}) {
        SCOPED_TRACE(bits32 ? "x8r8g8b8" : "r5g6b5");
        WidgetCore folder({1, bits32});
        ASSERT_TRUE(folder.created) << folder.Log();
        WidgetTestCore& core = *folder.widgetCore;
        ASSERT_EQ(core.GetScreenWidth(), 800u);
        ASSERT_EQ(core.GetDisplayPixelFormat(), bits32 ? unsigned(PF_X8R8G8B8) : unsigned(PF_R5G6B5));
        const int width = 800;

        // A frame without the picture: the screen the picture is drawn over.
        Step(core, {10, 10, 0, {}});
        const std::vector<DWORD> before = ScreenPixels();
        ASSERT_EQ(before.size(), 800u * 600u);
        ASSERT_EQ(CheckScreen(before, width, 0, 0, -1, -1, 0, before[0]), "");

        // As CreateJpegItem: width and height given, so the seven-argument form.
        folder.Store("Pic\\Still.jpg", FlatJpeg(512, 384, 255, 255, 255));
        auto* item = new CJpegItem;
        ASSERT_TRUE(item->Create("Still", "Pic\\Still.jpg", core.GetScreenSurface(), 0.5f, 0.5f, 0.64f, 0.64f));
        item->SetNotifyItem(true, 1);
        item->SetScriptItem(folder.InterfaceScript());
        ASSERT_TRUE(core.CreateItem(item));
        core.owned.push_back(item);
        folder.TakeActions();

        const DWORD white = bits32 ? 0xFFFFFF : 0xFFFF;
        const int L = SDL_BUTTON_LEFT;
        const Frame frames[] = {
            {100, 100, 0, {}},
            {600, 450, L, {"Still|Focus", "Still|Clic"}},
            {610, 460, 0, {"Still|Clic"}},
            {620, 470, 0, {"Still|Clic"}},
            {620, 470, -L, {}},
            {100, 100, L, {}},
            {600, 450, -L, {}},
        };
        for (std::size_t i = 0; i < std::size(frames); ++i) {
            SCOPED_TRACE(i);
            Step(core, frames[i]);
            EXPECT_EQ(folder.TakeActions(), frames[i].heard);
            EXPECT_EQ(CheckScreen(ScreenPixels(), width, 400, 300, 799, 599, white, before[0]), "");
        }

        // The reset record is served at the start of the next frame, which then draws again
        // with a texture made anew.
        C2DTexture* old = item->GetTexture();
        old->IncrementReferenceCount();
        core.PostResetDisplay();
        Step(core, {100, 100, 0, {}});
        EXPECT_TRUE(core.GetCommands().empty());
        EXPECT_EQ(old->GetReferenceCount(), 1u);
        old->DecrementReferenceCount();
        EXPECT_TRUE(item->IsCreated());
        EXPECT_NE(item->GetTexture(), nullptr);
        EXPECT_EQ(item->GetX(), 0.5f);
        EXPECT_EQ(CheckScreen(ScreenPixels(), width, 400, 300, 799, 599, white, before[0]), "");
        const std::string log = folder.Log();
        EXPECT_EQ(log.find("Erreur( CJpegItem"), std::string::npos) << log;
        core.owned.clear();
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }
}
