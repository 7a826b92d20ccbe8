// The main road of the mouse: SDL events read by the window into the mouse block, the
// buttons copied into the core's flags as the game's begin-frame hook does, and one update
// and draw of the main interface a frame, over the real core, display and script host.

#include "InterfaceDoubles.h"

#include "display/device/Direct3DWindow.h"
#include "platform/win32/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// What SDL is told before a frame: the mouse moved to (x, y) pixels, then buttons pressed
// (positive SDL button) or released (negative), in order.
struct Frame {
    int x;
    int y;
    std::vector<int> buttons;
    Strings events;
};

class InterfaceMainRoadTest : public testing::Test {
protected:
    InterfaceMainRoadTest()
    {
        FillServiceSlots();
        folder.root.Write("Datas/CMN/CMN/Scp/Interface.scp", RecordingScript("INTERFACE"));
        core = &folder.MakeCore();
        ui = new CInterface(640, 480);
        CCoreCreateInfo info = folder.MakeInfo(ui);
        created = core->Create(&info);
    }

    void Push(SDL_Event event)
    {
        event.window.windowID = SDL_GetWindowID(GetSDLWindow(core->GetWindowHandle()));
        SDL_PushEvent(&event);
    }

    void Step(const Frame& frame)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = frame.x - g_mouse.x;
        motion.motion.yrel = frame.y - g_mouse.y;
        Push(motion);
        for (int button : frame.buttons) {
            SDL_Event event{};
            event.type = button > 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = static_cast<Uint8>(button > 0 ? button : -button);
            Push(event);
        }
        GetDirect3DWindow().Update();
        CFrameInput::Get().Sample();
        // The game's begin-frame hook.
        core->GetPreviousMouseButtons() = core->GetMouseButtons();
        core->GetMouseButtons() =
            CMouseButtons{(g_mouse.buttons & MouseButtonLeft) != 0, (g_mouse.buttons & MouseButtonRight) != 0,
                          (g_mouse.buttons & MouseButtonMiddle) != 0};
        ui->Update(core->GetGameTime());
        ui->Draw();
    }

    Strings Events() { return TakeScriptEvents(core->GetScriptManager()); }

    CoreFolder folder;
    TestCore* core = nullptr;
    CInterface* ui = nullptr;
    bool created = false;
};

TEST_F(InterfaceMainRoadTest, MouseEventsBecomeTheScriptsWidgetNotifySequence)
{
    ASSERT_TRUE(created) << folder.Log();
    ASSERT_EQ(core->GetScreenWidth(), 640u);
    // A at the upper left quarter, B at the upper right one, the draggable C below A.
    const struct {
        const char* name;
        float x;
        float y;
    } areas[] = {{"A", 0.0f, 0.0f}, {"B", 0.5f, 0.0f}, {"C", 0.0f, 0.5f}};
    for (const auto& a : areas) {
        auto* area = new CLayoutArea(a.name, a.x, a.y, 0.25f, 0.25f, 0, CLayoutArea::NoText, true, false);
        auto* item = new CItem(ItemText);
        item->Init((std::string("Item") + a.name).c_str(), 0.0f, 0.0f, 0.1f, 0.1f);
        area->SetItem(item);
        area->dragSource = a.name[0] == 'C';
        ui->GetRoot()->AddChild(area, false);
    }
    Events();
    const int L = SDL_BUTTON_LEFT;
    const int R = SDL_BUTTON_RIGHT;
    const Frame frames[] = {
        {320, 400, {}, {"Root|Enter||0"}},
        // A press and release between two reads give nothing.
        {320, 400, {L, -L}, {}},
        {80, 60, {L}, {"Root|Leave||0", "A|Enter|ItemA|0", "A|Clic|ItemA|1"}},
        {400, 60, {-L}, {"A|Leave|ItemA|0", "B|Enter|ItemB|0", "B|Release|ItemB|1"}},
        {80, 300, {L}, {"B|Leave|ItemB|0", "C|Enter|ItemC|0", "C|Clic|ItemC|1"}},
        {80, 300, {-L}, {"C|Release||1"}},
        {400, 60, {R}, {"C|Leave||0", "B|Enter|ItemB|0", "B|Clic|ItemB|2"}},
        {400, 60, {-R, L}, {"B|Drop|ItemC|ItemB", "B|Release|ItemB|2"}},
        {400, 60, {-L}, {"B|Release|ItemB|1"}},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        Step(frames[i]);
        Strings expected;
        for (const std::string& event : frames[i].events)
            expected.push_back("INTERFACE " + event);
        EXPECT_EQ(Events(), expected);
    }
    EXPECT_EQ(ui->GetDragArea()->GetX(), 400.0f / 640.0f);
    ui->UndoDrag();
    EXPECT_NE(ui->GetRoot()->GetChild(2)->item, nullptr);
    EXPECT_EQ(ui->GetDraggedItem(), nullptr);
    const std::string log = folder.Log();
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

} // namespace
