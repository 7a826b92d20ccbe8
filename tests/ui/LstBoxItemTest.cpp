// The list box over a started core at 800 x 600: its lines, the keys taken from the keyboard
// queue, SetLstPos, the mouse's selection, the scroll bar's range, the colours of its lines
// on the software device, and the set-up of the script function CreateLstBoxItem.

#include "ui/widgets/LstBoxItem.h"
#include "core/FrameInput.h"

#include "ListBoxFixtures.h"
#include "TextPixels.h"
#include "WidgetCore.h"

#include "display/device/Display.h"
#include "ui/widgets/KeyboardBuffer.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr float ListX = 0.1f;
constexpr float ListY = 0.1f;
constexpr float ListWidth = 0.4f;
constexpr float ListHeight = 0.26f; // five lines of 0.05 and a little
constexpr float LineHeight = 0.05f;
constexpr LONG LinePixels = 30; // of 600
constexpr LONG TextTop = 60;
constexpr DWORD Selected = 0xFFFF0000;
constexpr DWORD Normal = 0xFF00FF00;
constexpr DWORD Disabled = 0xFFFFFF00;
constexpr DWORD Hover = 0xFF0000FF;
constexpr std::uint32_t Target = 7;

using Texts = std::vector<std::string>;

class LstBoxItemTest : public ::testing::Test {
protected:
    LstBoxItemTest() : folder({1, true})
    {
        ScrollSprites::Store(folder);
        if (folder.created)
            HearActionValues(folder);
    }
    ~LstBoxItemTest() override
    {
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        CKeyboardBuffer::DestroyInstance();
    }

    // A list of lines "Line 0", "Line 1", ... that tells the interface's script.
    std::unique_ptr<CLstBoxItem> Make(int lines, std::int32_t maxLines = CLstBoxItem::NoLimit)
    {
        auto list = std::make_unique<CLstBoxItem>();
        if (!list->Create("List", ListX, ListY, ListWidth, ListHeight, 0, LineHeight, Selected, Normal, Disabled,
                          maxLines, Hover))
            return nullptr;
        list->SetScriptItem(folder.InterfaceScript());
        list->SetNotifyItem(true, Target);
        for (int i = 0; i < lines; ++i)
            list->AddString(("Line " + std::to_string(i)).c_str());
        return list;
    }
    // A new click (or none) at (x, y) pixels, then one update of the list.
    void Click(CLstBoxItem& list, LONG x, LONG y, bool newClick = true)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
        folder.core->GetPreviousMouseButtons() = CMouseButtons{};
        folder.core->GetMouseButtons() = CMouseButtons{newClick, false, false};
        list.UpdateTime(0);
    }
    static LONG RowOfLine(int visibleIndex) { return TextTop + visibleIndex * LinePixels + LinePixels / 2; }

    static Texts LinesOf(CLstBoxItem& list)
    {
        Texts lines;
        for (int i = 0; i < list.GetCount(); ++i)
            lines.push_back(list.GetString(i));
        return lines;
    }

    WidgetCore folder;
};

std::string Clic(int index) { return "List|Clic|" + std::to_string(index); }

} // namespace

TEST_F(LstBoxItemTest, LinesAreAddedWhereAskedUpToTheMaximum)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto list = Make(0, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetKind(), std::uint32_t(ItemKeyboardReceiver));
    EXPECT_TRUE(list->HasFocus());
    EXPECT_EQ(list->GetVisibleLines(), 5);
    EXPECT_EQ(list->AddString("b"), 1);
    EXPECT_EQ(list->AddStringFirst("a"), 2);
    EXPECT_EQ(list->InsertString(1, "ab"), 3);
    EXPECT_EQ(list->AddString("c"), 3);
    EXPECT_EQ(list->InsertString(0, "c"), 3);
    EXPECT_EQ(LinesOf(*list), (Texts{"a", "ab", "b"}));

    auto open = Make(0);
    open->AddString("x");
    open->InsertString(99, "end");
    open->InsertString(-4, "front");
    const char* const texts[] = {"one", "two", "three"};
    EXPECT_EQ(open->AddStrings(3, texts), 6);
    EXPECT_EQ(LinesOf(*open), (Texts{"front", "x", "end", "one", "two", "three"}));
    EXPECT_EQ(open->FindString("two"), 4);
    EXPECT_EQ(open->FindString("tw"), -1);
    EXPECT_EQ(open->GetString(6), "");
    EXPECT_EQ(open->GetString(-1), "");

    // AddStrings stops at the maximum.
    auto small = Make(2, 4);
    EXPECT_EQ(small->AddStrings(3, texts), 4);
    EXPECT_EQ(LinesOf(*small), (Texts{"Line 0", "Line 1", "one", "two"}));

    open->SetLstPos(3);
    open->Clear();
    EXPECT_EQ(open->GetCount(), 0);
    EXPECT_EQ(open->GetSelection(), 0);
    EXPECT_EQ(open->GetFirstVisible(), 0);
    EXPECT_EQ(open->GetSelectedString(), "");
}

TEST_F(LstBoxItemTest, TheScrollBarRunsFromZeroToTheLinesBelowTheView)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto list = Make(10);
    auto bar = std::make_unique<CSliderItem>();
    ASSERT_TRUE(bar->Create("Bar", 0.6f, 0.1f, 0.03f, 0.5f, "Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr",
                            "Spr\\Test_Slider.spr"));
    CSliderItem* slider = bar.get();
    list->SetScrollBar(std::move(bar));
    EXPECT_EQ(slider->GetMaximum(), 5);
    list->Clear();
    EXPECT_EQ(slider->GetMaximum(), 0);
    const char* const texts[] = {"1", "2", "3", "4", "5", "6", "7"};
    list->AddStrings(7, texts);
    EXPECT_EQ(slider->GetMaximum(), 2);
    list->ScrollTo(2);
    EXPECT_EQ(slider->GetValue(), 2);
    // The view may go one line further than the bar; the bar's value rules at the next update.
    list->ScrollTo(99);
    EXPECT_EQ(list->GetFirstVisible(), 3);
    list->UpdateTime(0);
    EXPECT_EQ(list->GetFirstVisible(), 2);
    // The margins take the space of a line, and the range follows.
    list->SetMargins(0, 0.02f, 0, 0.02f);
    EXPECT_EQ(list->GetVisibleLines(), 4);
    EXPECT_EQ(slider->GetMaximum(), 3);

    // Moving the list moves its scroll bar and its text area with it.
    list->SetPosition(ListX + 0.1f, ListY);
    EXPECT_FLOAT_EQ(slider->GetX(), 0.7f);
    EXPECT_FLOAT_EQ(list->GetTextLeft(), ListX + 0.1f);
    EXPECT_FLOAT_EQ(list->GetTextTop(), ListY + 0.02f);
}

TEST_F(LstBoxItemTest, KeysMoveTheSelectionAndScrollItIntoView)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    struct Case {
        const char* what;
        std::vector<std::int32_t> positions; // SetLstPos before the keys
        std::vector<std::uint32_t> keys;
        std::int32_t selection;
        std::int32_t firstVisible;
        std::vector<std::string> heard;
        std::uint32_t left; // codes still queued
    };
    using K = CKeyboardBuffer;
    const Case cases[] = {
        {"end", {}, {K::End}, 9, 5, {Clic(9)}, 0},
        {"end again", {9}, {K::End}, 9, 5, {}, 0},
        {"home", {9}, {K::Home}, 0, 0, {Clic(0)}, 0},
        {"home again", {}, {K::Home}, 0, 0, {}, 0},
        {"down in view", {}, {K::Down, K::Down}, 2, 0, {Clic(1), Clic(2)}, 0},
        {"down on the last visible line", {4}, {K::Down}, 5, 1, {Clic(5)}, 0},
        {"down on the last line", {9}, {K::Down}, 9, 5, {}, 0},
        {"up above the view", {9, 5}, {K::Up}, 4, 4, {Clic(4)}, 0},
        {"up on the first line", {}, {K::Up}, 0, 0, {}, 0},
        {"page down from 0", {}, {K::PageDown}, 4, 4, {Clic(4)}, 0},
        // Without a scroll bar the view may end a line past the last one.
        {"page down on the last line", {9}, {K::PageDown}, 9, 6, {}, 0},
        {"page up from 9", {9}, {K::PageUp}, 5, 1, {Clic(5)}, 0},
        {"page up on the first line", {}, {K::PageUp}, 0, 0, {}, 0},
        {"other codes are dropped", {}, {'a', K::Left, K::Tab, K::Escape}, 0, 0, {}, 0},
        {"enter picks and leaves the rest", {3}, {K::Enter, K::Down, K::Down}, 3, 0, {Clic(3)}, 2},
        {"numpad enter", {3}, {K::NumpadEnter}, 3, 0, {Clic(3)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = Make(10);
        for (std::int32_t position : c.positions)
            list->SetLstPos(position);
        CKeyboardBuffer& buffer = *CKeyboardBuffer::FindInstance();
        for (std::uint32_t key : c.keys)
            buffer.PushKey(key);
        list->UpdateKeyboard(0);
        EXPECT_EQ(list->GetSelection(), c.selection);
        EXPECT_EQ(list->GetFirstVisible(), c.firstVisible);
        EXPECT_EQ(folder.TakeActions(), c.heard);
        EXPECT_EQ(buffer.GetCount() - buffer.GetReadPosition(), c.left);
    }
}

TEST_F(LstBoxItemTest, EnterHandsTheSelectedLineToTheSelectCallback)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    static std::vector<std::string> picked;
    picked.clear();
    auto list = Make(3);
    list->SetSelectCallback(
        [](std::int32_t index, const char* text) { picked.push_back(std::to_string(index) + " " + text); });
    CKeyboardBuffer& buffer = *CKeyboardBuffer::FindInstance();
    list->SetLstPos(2);
    buffer.PushKey(CKeyboardBuffer::Enter);
    list->UpdateKeyboard(0);
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{Clic(2)});
    // Nothing selected: the callback still runs, with the empty text, and the script hears
    // the index -1 as the unsigned value it travels in.
    Click(*list, 200, RowOfLine(4));
    buffer.PushKey(CKeyboardBuffer::NumpadEnter);
    list->UpdateKeyboard(0);
    EXPECT_EQ(picked, (std::vector<std::string>{"2 Line 2", "-1 "}));
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{"List|Clic|4294967295"});
}

TEST_F(LstBoxItemTest, SetLstPosSelectsWithinTheLinesAndScrollsOnlyWhenOutOfView)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t index;
        std::int32_t selection;
        std::int32_t firstVisible;
    };
    const Case cases[] = {
        {{}, 2, 2, 0},   // in view
        {{9}, 7, 7, 5},  // in view, scrolled
        {{9}, 2, 2, 2},  // above the view: the top line
        {{}, 7, 7, 3},   // below the view: the bottom line
        {{}, 100, 9, 5}, // past the lines: the last
        {{9}, -4, 0, 0}, // before the lines: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto list = Make(10);
        for (std::int32_t position : c.before)
            list->SetLstPos(position);
        list->SetLstPos(c.index);
        EXPECT_EQ(list->GetSelection(), c.selection);
        EXPECT_EQ(list->GetFirstVisible(), c.firstVisible);
        EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{});
    }
    auto empty = Make(0);
    empty->SetLstPos(3);
    EXPECT_EQ(empty->GetSelection(), -1);
}

TEST_F(LstBoxItemTest, AClickSelectsTheLineUnderItWithoutTakingTheClick)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto list = Make(10);
    list->SetLstPos(9); // lines 5 to 9 shown
    Click(*list, 200, RowOfLine(2));
    EXPECT_EQ(list->GetSelection(), 7);
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{Clic(7)});
    EXPECT_TRUE(folder.core->GetMouseButtons().left);
    // Near the top and bottom pixel rows of a line's band.
    Click(*list, 200, TextTop + LinePixels + 1);
    EXPECT_EQ(list->GetSelection(), 6);
    Click(*list, 200, TextTop + 2 * LinePixels - 1);
    EXPECT_EQ(list->GetSelection(), 6);
    // A held button is no new click; outside the text area nothing happens.
    Click(*list, 200, RowOfLine(4), false);
    Click(*list, 10, RowOfLine(4));
    EXPECT_EQ(list->GetSelection(), 6);
    folder.TakeActions();

    // Below the last line of a short list: no selection, nothing told.
    auto shortList = Make(3);
    Click(*shortList, 200, RowOfLine(4));
    EXPECT_EQ(shortList->GetSelection(), -1);
    EXPECT_EQ(shortList->GetSelectedString(), "");
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{});

    // The newest list has the focus; a click on the other takes it and empties the queue.
    EXPECT_FALSE(list->HasFocus());
    CKeyboardBuffer::FindInstance()->PushKey(CKeyboardBuffer::Down);
    Click(*list, 200, RowOfLine(0));
    EXPECT_TRUE(list->HasFocus());
    EXPECT_FALSE(shortList->HasFocus());
    EXPECT_EQ(list->GetSelection(), 5);
    EXPECT_EQ(CKeyboardBuffer::FindInstance()->PopKey(), 0u);

    // Not while the cursor is hidden.
    folder.core->ShowCursor(false);
    Click(*list, 200, RowOfLine(3));
    EXPECT_EQ(list->GetSelection(), 5);
    folder.core->ShowCursor(true);
}

TEST_F(LstBoxItemTest, LinesAreDrawnInTheColoursOfTheirState)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto list = Make(10);
    list->SetLstPos(1);
    const auto paint = [&] { return PaintAlone({list.get()}); };
    // The colours found in each visible line's band of the text area.
    const auto bands = [](const std::vector<DWORD>& pixels) {
        std::vector<std::set<DWORD>> found(6);
        for (LONG y = TextTop; y < TextTop + 6 * LinePixels; ++y)
            for (LONG x = 80; x < 400; ++x)
                found[std::size_t((y - TextTop) / LinePixels)].insert(pixels[std::size_t(y) * 800 + x]);
        return found;
    };
    const auto has = [](const std::set<DWORD>& colours, DWORD colour) { return colours.count(colour & 0xFFFFFF) != 0; };
    g_mouse.x = 200;
    g_mouse.y = RowOfLine(3);
    CFrameInput::Get().Sample();
    std::vector<std::set<DWORD>> found = bands(paint());
    const DWORD expected[] = {Normal, Selected, Normal, Hover, Normal};
    for (std::size_t line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        for (DWORD colour : {Normal, Selected, Hover})
            EXPECT_EQ(has(found[line], colour), colour == expected[line]);
        EXPECT_FALSE(has(found[line], CLstBoxItem::ShadowColour));
    }
    EXPECT_EQ(found[5], std::set<DWORD>{0}); // below the five visible lines

    // Disabled, every line takes the disabled colour; the shadow lies under each.
    list->SetEnabled(false);
    list->SetShadow(true);
    found = bands(paint());
    for (std::size_t line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(has(found[line], Disabled));
        EXPECT_TRUE(has(found[line], CLstBoxItem::ShadowColour));
        EXPECT_FALSE(has(found[line], Selected));
        EXPECT_FALSE(has(found[line], Hover));
    }
    list->SetVisible(false);
    EXPECT_EQ(bands(paint())[0], std::set<DWORD>{0});
}

TEST_F(LstBoxItemTest, TheScriptSetUpFitsTheBoxToItsBackgroundAndAddsTheScrollBar)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto list = CLstBoxItem::CreateForScript("Saves", "Spr\\Test_LstBox.spr", 0, 0.2f, 0.3f, 0.1f, 0.1f);
    ASSERT_NE(list, nullptr);
    CSprItem* background = list->GetBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetName(), "lstspr");
    EXPECT_FLOAT_EQ(background->GetX(), 0.2f);
    EXPECT_FLOAT_EQ(background->GetY(), 0.3f);
    EXPECT_FLOAT_EQ(list->GetWidth(), 300.0f / 800.0f);
    EXPECT_FLOAT_EQ(list->GetHeight(), 150.0f / 600.0f);
    EXPECT_FLOAT_EQ(list->GetTextLeft(), 0.2f + 0.03754693f);
    EXPECT_FLOAT_EQ(list->GetTextRight(), 0.2f + 0.375f - 0.06883605f);
    // 55 of 799 pixels, to the float.
    EXPECT_EQ(list->GetMarginRight(), 0.06883605f);
    EXPECT_FLOAT_EQ(list->GetTextTop(), 0.3f + 0.03338898f);
    EXPECT_EQ(list->GetVisibleLines(), 5);
    EXPECT_EQ(list->GetMaxLines(), CLstBoxItem::NoLimit);
    CSliderItem* bar = list->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "ScrollBar");
    EXPECT_FLOAT_EQ(bar->GetX(), 0.1f);
    EXPECT_FLOAT_EQ(bar->GetY(), 0.15826377f);
    EXPECT_FLOAT_EQ(bar->GetHeight(), 0.5843072f);
    ASSERT_NE(bar->GetThumb(), nullptr);
    for (int i = 0; i < 10; ++i)
        list->AddString("Partie");
    EXPECT_EQ(bar->GetMaximum(), 5);
    EXPECT_EQ(folder.Log().find("Erreur"), std::string::npos) << folder.Log();
}

TEST_F(LstBoxItemTest, TheScriptSetUpWithoutItsSpritesStillMakesAWorkingList)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    for (const char* file : {"Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr", "Spr\\Test_Slider.spr"})
        folder.Store(file, std::string("not a sprite"));
    auto list = CLstBoxItem::CreateForScript("Saves", "Spr\\Missing.spr", 0, 0.2f, 0.3f, 0.4f, 0.26f);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetBackground(), nullptr);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    EXPECT_EQ(list->GetScrollBar()->GetUpArrow(), nullptr);
    EXPECT_NE(folder.Log().find("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"), std::string::npos);
    // The box keeps its own size.
    EXPECT_FLOAT_EQ(list->GetHeight(), 0.26f);
    for (int i = 0; i < 10; ++i)
        list->AddString("Partie");
    list->SetScriptItem(folder.InterfaceScript());
    list->SetNotifyItem(true, 0);
    CKeyboardBuffer::FindInstance()->PushKey(CKeyboardBuffer::End);
    list->UpdateTime(0);
    EXPECT_EQ(list->GetSelection(), 9);
    EXPECT_EQ(list->GetFirstVisible(), 10 - list->GetVisibleLines());
    CDisplay::BeginScene();
    list->OnPaint();
    CDisplay::EndScene();
    EXPECT_EQ(folder.TakeActions(), std::vector<std::string>{"Saves|Clic|9"});
}
