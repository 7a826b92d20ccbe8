#pragma once

// The page viewer's interface over a started core on a 1024 x 768 screen, made current with
// an interface script "Scp\\Viewer.scp" that keeps every ActionNotify as
// "name|action|number" in its global Actions and every WidgetNotify as "area|event" in
// Events. The core records the transitions it is asked for. Sprites for the items are
// written by the project's sprite writer.

#include "game/screens/viewer/MediaViewer2Interface.h"
#include "core/FrameInput.h"

#include "ui/SprFixture.h"

#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "display/input/Input.h"

#include <memory>
#include <string>
#include <vector>

inline const char* const ViewerScript = R"lua(
VIEWER = {}
Actions = {}
Events = {}
function VIEWER.Initialize() end
function VIEWER.UnInitialize() end
function VIEWER.ActionNotify(name, action, object, number)
  table.insert(Actions, name .. '|' .. action .. '|' .. number)
end
function VIEWER.WidgetNotify(area, event, item, parameter)
  table.insert(Events, area .. '|' .. event)
end
)lua";

// A core that notes the transitions it is asked to make.
class TransitionNotingCore : public WidgetTestCore {
public:
    using WidgetTestCore::WidgetTestCore;
    IFader* CreateTransition(int number) override
    {
        transitions.push_back(number);
        return nullptr;
    }
    std::vector<int> transitions;
};

inline WidgetTestCore* MakeTransitionNotingCore(const std::string& programFolder)
{
    return new TransitionNotingCore(programFolder);
}

class ViewerFixture {
public:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;

    ViewerFixture()
    {
        g_mouse = MouseBlock{};
        g_keyboard.keyState = {};
        CFrameInput::Get().Sample();
        // A button's three looks, and a knob, each drawn from its top-left corner.
        StoreSprite(folder, "spr\\Button.spr",
                    {FlatImage(40, 20, SprRed), FlatImage(40, 20, SprGreen), FlatImage(40, 20, SprBlue)});
        StoreSprite(folder, "spr\\Knob.spr", {FlatImage(20, 10, SprGreen)});
        folder.Store("Scp\\Viewer.scp", ViewerScript);
        viewer = std::make_unique<CMediaViewer2Interface>();
        Core().SetCurInterface(viewer.get());
        created = viewer->Create("Scp\\Viewer.scp");
    }
    ~ViewerFixture()
    {
        Core().SetCurInterface(folder.ui);
        viewer.reset();
        g_mouse = MouseBlock{};
        g_keyboard.keyState = {};
        CFrameInput::Get().Sample();
    }
    ViewerFixture(const ViewerFixture&) = delete;
    ViewerFixture& operator=(const ViewerFixture&) = delete;

    TransitionNotingCore& Core() { return *static_cast<TransitionNotingCore*>(folder.core); }
    const char* Send(const char* command, const char* argument) { return viewer->OnCommand(command, argument); }
    std::vector<std::string> TakeActions() { return TakeScriptList(Core().GetScriptManager(), "Actions"); }
    std::vector<std::string> TakeEvents() { return TakeScriptList(Core().GetScriptManager(), "Events"); }

    // One update of the viewer at the time, the mouse at (x, y) with the left button as told;
    // the buttons of the update before are the previous ones.
    void Update(std::uint32_t time, int x, int y, bool left)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
        Core().GetPreviousMouseButtons() = m_buttons;
        m_buttons = CMouseButtons{left, false, false};
        Core().GetMouseButtons() = m_buttons;
        viewer->Update(time);
    }
    // A click at (x, y): pressed in one update, let go in the next.
    void Click(std::uint32_t& time, int x, int y)
    {
        Update(time += 20, x, y, true);
        Update(time += 20, x, y, false);
    }

    // The area of that name among the root's children, or null.
    CLayoutArea* Area(const char* name) const
    {
        CLayoutContainer* root = viewer->GetRoot();
        for (std::size_t i = 0; root && i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetName() == name)
                return root->GetChild(i);
        return nullptr;
    }
    // The names of the root's children, in order.
    std::vector<std::string> AreaNames() const
    {
        std::vector<std::string> names;
        CLayoutContainer* root = viewer->GetRoot();
        for (std::size_t i = 0; root && i < root->GetChildCount(); ++i)
            names.push_back(root->GetChild(i)->GetName());
        return names;
    }

    WidgetCore folder{{2, true}, MakeTransitionNotingCore};
    std::unique_ptr<CMediaViewer2Interface> viewer;
    bool created = false;

private:
    CMouseButtons m_buttons;
};
