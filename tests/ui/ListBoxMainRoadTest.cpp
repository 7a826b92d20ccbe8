// The list box and the vertical slider on their main road, headless: a started core with the
// real fonts and the program's widget registration, the list built by the set-up of the
// script function CreateLstBoxItem from sprites that sprconv wrote, handed to the core and
// updated and painted by its owner each frame, the keys and the mouse fed through SDL to the
// window while the game clock steps, and the notifications heard by the interface's script.
// Alt+F4 still ends the program while the list exists.

#include "ui/widgets/LstBoxItem.h"

#include "ListBoxFixtures.h"
#include "MainRoad.h"

#include "ui/widgets/KeyboardBuffer.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace {

constexpr int L = SDL_BUTTON_LEFT;

SDL_Event Key(Uint32 type, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}
SDL_Event Press(SDL_Scancode scancode) { return Key(SDL_KEYDOWN, scancode); }
SDL_Event Release(SDL_Scancode scancode) { return Key(SDL_KEYUP, scancode); }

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

class ListBoxMainRoad : public MainRoad {
protected:
    ListBoxMainRoad() : MainRoad({1, true}) {}

    void SetUp() override
    {
        MainRoad::SetUp();
        ScrollSprites::Store(*folder);
        folder->Store("Spr\\Thumb.spr", ScrollSprites::Solid(20, 10, {0xFFFFFFFF}));
    }

    CCore& Core() { return *folder->core; }
    // Hands a widget to the core, which then owns it, and has the frame update and paint it.
    bool Own(CItem* item)
    {
        if (!Core().CreateItem(item))
            return false;
        folder->widgetCore->owned.push_back(item);
        return true;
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
        made->SetScriptItem(folder->InterfaceScript());
        made->SetNotifyItem(true, 0);
        CLstBoxItem* list = made.release();
        return Own(list) ? list : nullptr;
    }
    // One frame with the mouse at (x, y), the keys told to the window first.
    void StepKeys(int x, int y, const std::vector<SDL_Event>& keys, double seconds = 0.02)
    {
        for (const SDL_Event& key : keys)
            PushToWindow(Core(), key);
        Step(x, y, 0, seconds);
    }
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
    CLstBoxItem* list = MakeList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetVisibleLines(), 5);
    const int awayX = 700;
    const int awayY = 550;
    Step(awayX, awayY, 0);
    folder->TakeActions();

    struct Keyed {
        SDL_Scancode key;
        std::int32_t selection;
        std::int32_t firstVisible;
        std::vector<std::string> heard;
    };
    const Keyed keys[] = {
        {SDL_SCANCODE_DOWN, 1, 0, Clics({1})}, {SDL_SCANCODE_DOWN, 2, 0, Clics({2})},
        {SDL_SCANCODE_DOWN, 3, 0, Clics({3})}, {SDL_SCANCODE_DOWN, 4, 0, Clics({4})},
        {SDL_SCANCODE_DOWN, 5, 1, Clics({5})}, // past the last visible line: one line scrolled
        {SDL_SCANCODE_END, 9, 5, Clics({9})},  {SDL_SCANCODE_END, 9, 5, {}},
        {SDL_SCANCODE_HOME, 0, 0, Clics({0})},
    };
    for (const Keyed& k : keys) {
        SCOPED_TRACE(k.selection);
        StepKeys(awayX, awayY, {Press(k.key), Release(k.key)}, 0.04);
        EXPECT_EQ(list->GetSelection(), k.selection);
        EXPECT_EQ(list->GetFirstVisible(), k.firstVisible);
        EXPECT_EQ(folder->TakeActions(), k.heard);
    }

    // Held down: a step on the press, the next one once more than 200 ms have gathered (the
    // press's own frame counting), and none after the release.
    struct Held {
        double seconds;
        std::vector<SDL_Event> keys;
        std::int32_t selection;
    };
    const Held held[] = {
        {0.05, {Press(SDL_SCANCODE_DOWN)}, 1},
        {0.06, {}, 1},
        {0.06, {}, 1},
        {0.02, {}, 1}, // 190 ms gathered
        {0.03, {}, 2},
        {0.15, {}, 2},
        {0.07, {}, 3},
        {0.01, {Release(SDL_SCANCODE_DOWN)}, 3},
        {0.5, {}, 3},
    };
    for (const Held& h : held) {
        SCOPED_TRACE(h.selection);
        StepKeys(awayX, awayY, h.keys, h.seconds);
        EXPECT_EQ(list->GetSelection(), h.selection);
    }
    EXPECT_EQ(folder->TakeActions(), Clics({1, 2, 3}));

    // The selected line in white, the others in black, the mouse away.
    std::vector<std::set<DWORD>> colours = LineColours(*list);
    for (std::size_t line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(colours[line].count(White), line == 3 ? 1u : 0u);
        EXPECT_EQ(colours[line].count(Black), line == 3 ? 0u : 1u);
    }
    // Under the mouse, a line turns white too.
    const int column = static_cast<int>(800 * list->GetTextLeft()) + 30;
    const int linePixels = static_cast<int>(600 * CLstBoxItem::ScriptLineHeight);
    const int top = static_cast<int>(600 * list->GetTextTop());
    const int secondLine = top + linePixels + linePixels / 2;
    Step(column, secondLine, 0);
    colours = LineColours(*list);
    EXPECT_EQ(colours[1].count(White), 1u);
    EXPECT_EQ(colours[1].count(Black), 0u);

    // A click on the line under the mouse.
    Step(column, secondLine, L);
    Step(column, secondLine, -L);
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(folder->TakeActions(), Clics({1}));

    // The scroll bar's thumb grabbed at the top of the track and dragged past its bottom.
    CSliderItem& bar = *list->GetScrollBar();
    ASSERT_NE(bar.GetThumb(), nullptr);
    EXPECT_EQ(bar.GetMaximum(), 5);
    const int barColumn = static_cast<int>(800 * bar.GetX()) + 10;
    const int thumbRow = static_cast<int>(600 * bar.GetThumb()->GetY()) + 10;
    Step(barColumn, thumbRow, 0);
    Step(barColumn, thumbRow, L);
    EXPECT_TRUE(bar.IsDragging());
    Step(barColumn, 300, 0);
    Step(barColumn, 590, 0);
    Step(barColumn, 590, -L);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(bar.GetValue(), 5);
    EXPECT_EQ(list->GetFirstVisible(), 5);
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(folder->TakeActions(), std::vector<std::string>{});
    EXPECT_EQ(folder->Log().find("Erreur"), std::string::npos) << folder->Log();
}

TEST_F(ListBoxMainRoad, TheVerticalSliderFollowsADragWithTheCursorHidden)
{
    auto* slider = new CVerticalSliderItem;
    ASSERT_TRUE(slider->Create("Volume", "Spr\\Thumb.spr", 0.8f, 0.2f, 0.05f, 0.5f));
    slider->SetScriptItem(folder->InterfaceScript());
    slider->SetNotifyItem(true, 0);
    slider->SetLevel(40.0f);
    ASSERT_TRUE(Own(slider));
    Step(0, 0, 0);
    const int x = static_cast<int>(800 * slider->GetThumb().GetX()) + 10;
    const int y = static_cast<int>(600 * slider->GetThumb().GetY()) + 5;
    Step(x, y, 0);
    folder->TakeActions();

    Step(x, y, L);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_FALSE(Core().GetCursorState().IsShown());
    EXPECT_EQ(folder->TakeActions(), std::vector<std::string>{});
    for (int i = 1; i <= 3; ++i) {
        Step(x, y + 10 * i, 0);
        EXPECT_NEAR(slider->GetLevel(), 40.0f + 10.0f * i, 0.001f);
        EXPECT_EQ(folder->TakeActions(), std::vector<std::string>{"Volume|Scroll|0"});
        EXPECT_FALSE(Core().GetCursorState().IsShown());
    }
    Step(x, y + 30, -L);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(Core().GetCursorState().IsShown());
    EXPECT_NEAR(slider->GetLevel(), 70.0f, 0.001f);
    EXPECT_EQ(folder->TakeActions(), std::vector<std::string>{});
}

TEST(ListBoxMainRoadDeath, AltF4StillEndsTheProgramWithZeroWhileAListExists)
{
    // The core's sound device has a mixing thread that a forked child would not have: the
    // child runs the test anew and makes everything itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
            PushToWindow(core, Press(SDL_SCANCODE_DOWN));
            PushToWindow(core, Release(SDL_SCANCODE_DOWN));
            StepWithMouse(core, 0, 0, 0);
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
