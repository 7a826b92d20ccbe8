// The list box and the vertical slider on their main road, headless: a started core with the
// real fonts and the program's widget registration, the list built by the set-up of the
// script function CreateLstBoxItem from sprites that sprconv wrote, handed to the core and
// updated and painted by its owner each frame, the keys and the mouse fed through SDL to the
// window, the game time stepped by a fake clock, and the notifications heard by the
// interface's script. Alt+F4 still ends the program while the list exists.

#include "ui/LstBoxItem.h"

#include "ListBoxFixtures.h"
#include "MouseFrames.h"
#include "WidgetCore.h"

#include "ui/KeyboardBuffer.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/VerticalSliderItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace {

double g_now = 0;
double FakeClock() { return g_now; }

SDL_Event Key(Uint32 type, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}
SDL_Event Press(SDL_Scancode scancode) { return Key(SDL_KEYDOWN, scancode); }
SDL_Event Release(SDL_Scancode scancode) { return Key(SDL_KEYUP, scancode); }
SDL_Event MouseTo(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = x - g_mouse.x;
    event.motion.yrel = y - g_mouse.y;
    return event;
}
SDL_Event Button(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    return event;
}

// One frame: the keys and the mouse as SDL is told them (a motion is worked out from the
// mouse as it stands before the frame), then the window task and the core's frame, at a game
// time of ms milliseconds.
void Step(CCore& core, std::uint32_t ms, const std::vector<SDL_Event>& events = {})
{
    for (const SDL_Event& event : events)
        PushToWindow(core, event);
    GetDirect3DWindow().Update();
    g_now = (ms + 0.5) / 1000.0;
    core.Step();
}

// The colours drawn in the five line bands of the list's text area.
std::vector<std::set<DWORD>> LineColours(CLstBoxItem& list)
{
    const std::vector<DWORD> pixels = ScreenPixels();
    const LONG top = static_cast<LONG>(600 * list.GetTextTop());
    const LONG left = static_cast<LONG>(800 * list.GetTextLeft());
    const LONG right = static_cast<LONG>(800 * list.GetTextRight());
    const LONG line = static_cast<LONG>(600 * CLstBoxItem::ScriptLineHeight);
    std::vector<std::set<DWORD>> found(5);
    for (LONG y = top; y < top + 5 * line; ++y)
        for (LONG x = left; x < right; ++x)
            found[std::size_t((y - top) / line)].insert(pixels[std::size_t(y) * 800 + x]);
    return found;
}

constexpr DWORD White = 0xFFFFFF;
constexpr DWORD Black = 0x000000;

class ListBoxMainRoad : public ::testing::Test {
protected:
    ListBoxMainRoad() : m_previousClock((g_now = 0, CCore::SetClockFunction(FakeClock))), folder({1, true})
    {
        ScrollSprites::Store(folder);
        folder.Store("Spr\\Thumb.spr", ScrollSprites::Solid(20, 10, {0xFFFFFFFF}));
        if (folder.created)
            HearActionValues(folder);
    }
    ~ListBoxMainRoad() override
    {
        folder.widgetCore->owned.clear();
        g_mouse = MouseBlock{};
        CCore::SetClockFunction(m_previousClock);
    }

    // The list of the script function, ten lines, handed to the core.
    CLstBoxItem* MakeList()
    {
        std::unique_ptr<CLstBoxItem> made =
            CLstBoxItem::CreateForScript("Saves", "Spr\\Test_LstBox.spr", 0, 0.2f, 0.1f, 0.1f, 0.1f);
        if (!made)
            return nullptr;
        for (int i = 0; i < 10; ++i)
            made->AddString(("Partie " + std::to_string(i)).c_str());
        made->SetScriptItem(folder.InterfaceScript());
        made->SetNotifyItem(true, 0);
        CLstBoxItem* list = made.release();
        if (!folder.core->CreateItem(list))
            return nullptr;
        folder.widgetCore->owned.push_back(list);
        return list;
    }

    CCore::ClockFunction m_previousClock;
    WidgetCore folder;
};

std::vector<std::string> Clics(std::initializer_list<int> indexes)
{
    std::vector<std::string> heard;
    for (int index : indexes)
        heard.push_back("Saves|Clic|" + std::to_string(index));
    return heard;
}

} // namespace

TEST_F(ListBoxMainRoad, KeysClicksAndTheScrollBarDriveTheListOfTheScriptSetUp)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CCore& core = *folder.core;
    CLstBoxItem* list = MakeList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetVisibleLines(), 5);
    std::uint32_t ms = 1000;
    Step(core, ms, {MouseTo(700, 550)});
    EXPECT_EQ(core.GetGameTime(), ms);
    folder.TakeActions();

    struct Keyed {
        SDL_Scancode key;
        std::int32_t selection;
        std::int32_t firstVisible;
        std::vector<std::string> heard;
    };
    const Keyed keys[] = {
        {SDL_SCANCODE_DOWN, 1, 0, Clics({1})},   {SDL_SCANCODE_DOWN, 2, 0, Clics({2})},
        {SDL_SCANCODE_DOWN, 3, 0, Clics({3})},   {SDL_SCANCODE_DOWN, 4, 0, Clics({4})},
        {SDL_SCANCODE_DOWN, 5, 1, Clics({5})}, // past the last visible line: one line scrolled
        {SDL_SCANCODE_END, 9, 5, Clics({9})},    {SDL_SCANCODE_END, 9, 5, {}},
        {SDL_SCANCODE_HOME, 0, 0, Clics({0})},
    };
    for (const Keyed& k : keys) {
        SCOPED_TRACE(k.selection);
        Step(core, ms += 40, {Press(k.key), Release(k.key)});
        EXPECT_EQ(list->GetSelection(), k.selection);
        EXPECT_EQ(list->GetFirstVisible(), k.firstVisible);
        EXPECT_EQ(folder.TakeActions(), k.heard);
    }

    // Held down: a step on the press, the next one when more than 200 ms have gathered since
    // the frame before it, and none after the release.
    struct Held {
        std::uint32_t after;
        std::vector<SDL_Event> events;
        std::int32_t selection;
    };
    const Held held[] = {
        {50, {Press(SDL_SCANCODE_DOWN)}, 1},
        {50, {}, 1},
        {50, {}, 1},
        {50, {}, 1}, // 200 ms gathered
        {1, {}, 2},
        {199, {}, 2},
        {2, {}, 3},
        {10, {Release(SDL_SCANCODE_DOWN)}, 3},
        {500, {}, 3},
    };
    for (const Held& h : held) {
        Step(core, ms += h.after, h.events);
        EXPECT_EQ(list->GetSelection(), h.selection) << ms;
    }
    EXPECT_EQ(folder.TakeActions(), Clics({1, 2, 3}));

    // The selected line in white, the others in black, the mouse away.
    std::vector<std::set<DWORD>> colours = LineColours(*list);
    for (std::size_t line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(colours[line].count(White), line == 3 ? 1u : 0u);
        EXPECT_EQ(colours[line].count(Black), line == 3 ? 0u : 1u);
    }
    // Under the mouse, a line turns white too.
    const LONG column = static_cast<LONG>(800 * list->GetTextLeft()) + 30;
    const LONG linePixels = static_cast<LONG>(600 * CLstBoxItem::ScriptLineHeight);
    const LONG top = static_cast<LONG>(600 * list->GetTextTop());
    Step(core, ms += 20, {MouseTo(column, top + linePixels + linePixels / 2)});
    colours = LineColours(*list);
    EXPECT_EQ(colours[1].count(White), 1u);
    EXPECT_EQ(colours[1].count(Black), 0u);

    // A click on the line under the mouse.
    Step(core, ms += 20, {Button(true)});
    Step(core, ms += 20, {Button(false)});
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(folder.TakeActions(), Clics({1}));

    // The scroll bar's thumb grabbed at the top of the track and dragged past its bottom.
    CSliderItem& bar = *list->GetScrollBar();
    ASSERT_NE(bar.GetThumb(), nullptr);
    EXPECT_EQ(bar.GetMaximum(), 5);
    const LONG barColumn = static_cast<LONG>(800 * bar.GetX()) + 10;
    const LONG thumbRow = static_cast<LONG>(600 * bar.GetThumb()->GetY()) + 10;
    Step(core, ms += 20, {MouseTo(barColumn, thumbRow)});
    Step(core, ms += 20, {Button(true)});
    EXPECT_TRUE(bar.IsDragging());
    Step(core, ms += 20, {MouseTo(barColumn, 300)});
    Step(core, ms += 20, {MouseTo(barColumn, 590)});
    Step(core, ms += 20, {Button(false)});
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(bar.GetValue(), 5);
    EXPECT_EQ(list->GetFirstVisible(), 5);
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{});
    EXPECT_EQ(folder.Log().find("Erreur"), std::string::npos) << folder.Log();
}

TEST_F(ListBoxMainRoad, TheVerticalSliderFollowsADragWithTheCursorHidden)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CCore& core = *folder.core;
    auto* slider = new CVerticalSliderItem;
    ASSERT_TRUE(slider->Create("Volume", "Spr\\Thumb.spr", 0.8f, 0.2f, 0.05f, 0.5f));
    slider->SetScriptItem(folder.InterfaceScript());
    slider->SetNotifyItem(true, 0);
    slider->SetLevel(40.0f);
    ASSERT_TRUE(core.CreateItem(slider));
    folder.widgetCore->owned.push_back(slider);
    std::uint32_t ms = 1000;
    Step(core, ms);
    const LONG x = static_cast<LONG>(800 * slider->GetThumb().GetX()) + 10;
    const LONG y = static_cast<LONG>(600 * slider->GetThumb().GetY()) + 5;
    Step(core, ms += 20, {MouseTo(x, y)});
    folder.TakeActions();

    Step(core, ms += 20, {Button(true)});
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_FALSE(core.GetCursorState().IsShown());
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{});
    for (int i = 1; i <= 3; ++i) {
        Step(core, ms += 20, {MouseTo(x, y + 10 * i)});
        EXPECT_NEAR(slider->GetLevel(), 40.0f + 10.0f * i, 0.001f);
        EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{"Volume|Scroll|0"});
        EXPECT_FALSE(core.GetCursorState().IsShown());
    }
    Step(core, ms += 20, {Button(false)});
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(core.GetCursorState().IsShown());
    EXPECT_NEAR(slider->GetLevel(), 70.0f, 0.001f);
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{});
}

TEST(ListBoxMainRoadDeath, AltF4StillEndsTheProgramWithZeroWhileAListExists)
{
    // Everything is made in the child, which alone runs the core.
    EXPECT_EXIT(
        {
            WidgetCore folder({1, true});
            ScrollSprites::Store(folder);
            if (!folder.created)
                std::exit(2);
            CCore& core = *folder.core;
            std::unique_ptr<CLstBoxItem> made =
                CLstBoxItem::CreateForScript("Saves", "Spr\\Test_LstBox.spr", 0, 0.2f, 0.1f, 0.1f, 0.1f);
            if (!made || !CKeyboardBuffer::FindInstance())
                std::exit(3);
            made->AddString("Partie 0");
            made->AddString("Partie 1");
            CLstBoxItem* list = made.get();
            core.CreateItem(made.release());
            folder.widgetCore->owned.push_back(list);
            Step(core, 0, {Press(SDL_SCANCODE_DOWN), Release(SDL_SCANCODE_DOWN)});
            if (list->GetSelection() != 1)
                std::exit(4);
            std::fputs("the list took its key\n", stderr);
            for (const SDL_Event& event : {Press(SDL_SCANCODE_LALT), Press(SDL_SCANCODE_F4)})
                PushToWindow(core, event);
            GetDirect3DWindow().Update();
            std::fputs("F4 down went by\n", stderr);
            PushToWindow(core, Release(SDL_SCANCODE_F4));
            GetDirect3DWindow().Update();
            std::exit(5);
        },
        ::testing::ExitedWithCode(0), "the list took its key\nF4 down went by");
}
