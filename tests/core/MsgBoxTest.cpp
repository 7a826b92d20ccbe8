/*
 * Checks the message box that the interfaces share: there is one box, reached through static
 * functions of CMsgBox, and a CInterface shows it, closes it and makes it modal. ShowMessageTBox
 * takes the text itself and ShowMessageHBox the number of a text. The tests show a box, move and
 * press a simulated mouse frame by frame, and compare the recorded creations, script events and
 * callback calls. As the box is shared, they also check what becomes of it when it is replaced,
 * closed from its own events, or destroyed through another interface.
 */
#include "InterfaceDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

// The four zeros are recorded when a box is shown and the 0 1 0 1 when it is closed, so these two
// lines tell whether the 3D view is hidden or whole.
const char* const HiddenCamera = "CameraScreen 0.000000 0.000000 0.000000 0.000000";
const char* const WholeCamera = "CameraScreen 0.000000 1.000000 0.000000 1.000000";

// The calls that begin with prefix, in order.
Strings CallsOf(const char* prefix)
{
    // A search from the end limited to position 0 can match only at the start of the call. A
    // prefix may end in a space to be exact: "Txt::Create MsgBox_Txt " leaves out the labels,
    // which are named MsgBox_Txt1.
    Strings found;
    for (const std::string& call : g_calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

// The background is 0.5 by 0.4, centred at (0.25, 0.3); buttons are 0.2 by 0.1 along its
// bottom, from y 0.6: bottom left from x 0.25, centre from 0.4, right from 0.55.
class MsgBoxTest : public testing::Test, public InterfaceFolder {
protected:
    // SetButton is a static call, so settings made by one test could outlast it; the box settings
    // are therefore made anew here. The interface must be the current one, because a script handle
    // of 0 and the core's shortcuts are resolved through it.
    MsgBoxTest()
    {
        SetGameBoxSettings();
        EXPECT_TRUE(ui.Create("Scp\\Interface.scp"));
        itemCore->SetCurInterface(&ui);
        g_calls.clear();
        TakeLog();
    }
    // The core holds a plain pointer to ui, which ceases to exist with the fixture.
    ~MsgBoxTest() { itemCore->SetCurInterface(nullptr); }

    // The name of the area of the open box under the pixel.
    std::string AreaAt(int x, int y)
    {
        // Turns pixels into fractions of the 640 by 480 screen: (192, 312) becomes (0.3, 0.65). A
        // box must be open, since the modal area is used without a check.
        CLayoutArea* area = ui.GetModalArea()->HitTest(x / 640.0f, y / 480.0f);
        return area ? area->GetName() : "none";
    }

    CInterface ui{640, 480};
};

TEST_F(MsgBoxTest, EachTypeBuildsItsButtonsWithTheirSpritesLabelsAndPlaces)
{
    // Distinct settings, so that each button tells which one it came from.
    CMsgBox::SetButton(CMsgBox::SettingA, "A.SPR", 185);
    // The texts of 185, 186, 7 and 40 are Oui, Non, Message and Astuce. A label in the table thus
    // names its setting as surely as the sprite does.
    CMsgBox::SetButton(CMsgBox::SettingB, "B.SPR", 186);
    CMsgBox::SetButton(CMsgBox::SettingC, "C.SPR", 7);
    CMsgBox::SetButton(CMsgBox::SettingD, "D.SPR", 40);
    struct Case {
        bool textBox;
        std::uint32_t type;
        Strings sprites; // of buttons 1, 2, 3
        Strings labels;
        // Under (192, 312), (320, 312), (416, 312), (448, 312).
        Strings areas;
    };
    // The type picks the settings: 1 takes D and C, 2 takes A and B, 3 takes A, B and C. Only type
    // 0 depends on the call, with one D button for ShowMessageHBox and none for ShowMessageTBox.
    // The pixels lie at x 0.3, 0.5, 0.65 and 0.7 and y 0.65. The second is over the centre button,
    // which only type 3 has; elsewhere it falls on the box itself.
    const Case cases[] = {
        {false, 0, {"D.SPR"}, {"Astuce"}, {"MsgBox_Button1", "MessageBox", "MessageBox", "MessageBox"}},
        {true, 0, {}, {}, {"MessageBox", "MessageBox", "MessageBox", "MessageBox"}},
        {false,
         1,
         {"D.SPR", "C.SPR"},
         {"Astuce", "Message"},
         {"MsgBox_Button1", "MessageBox", "MsgBox_Button2", "MsgBox_Button2"}},
        {true,
         1,
         {"D.SPR", "C.SPR"},
         {"Astuce", "Message"},
         {"MsgBox_Button1", "MessageBox", "MsgBox_Button2", "MsgBox_Button2"}},
        {false,
         2,
         {"A.SPR", "B.SPR"},
         {"Oui", "Non"},
         {"MsgBox_Button1", "MessageBox", "MsgBox_Button2", "MsgBox_Button2"}},
        {true,
         3,
         {"A.SPR", "B.SPR", "C.SPR"},
         {"Oui", "Non", "Message"},
         {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3", "MsgBox_Button3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.textBox ? "ShowTBox " : "ShowHBox ") + std::to_string(c.type));
        g_calls.clear();
        // Text 7 is "Message", the same words that the other call passes directly, so one expected
        // text line serves both.
        if (c.textBox)
            ui.ShowMessageTBox(3, c.type, "Message", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
        else
            ui.ShowMessageHBox(3, c.type, 7, 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
        ASSERT_TRUE(ui.IsMessageBoxOpen());
        EXPECT_EQ(CallsOf("Spr::Create"), Strings{"Spr::Create MsgBox_Bg spr\\I_popup_H.SPR -1 0 0 800 600 1 0"});
        EXPECT_EQ(CallsOf("Txt::Create MsgBox_Txt "),
                  Strings{"Txt::Create MsgBox_Txt [Message] 0 FF000000 0 0 2 2 0.45 0.28"});
        Strings buttons;
        Strings labels;
        // The buttons are numbered from 1, but each label has the same name, MsgBox_Txt1. The
        // labels are therefore told apart by their text and order.
        for (std::size_t i = 0; i < c.sprites.size(); ++i) {
            buttons.push_back("Button::Create MsgBox_Button" + std::to_string(i + 1) + " " + c.sprites[i] +
                              " null 1 0 0 0 800 600 0 4");
            labels.push_back("Txt::Create MsgBox_Txt1 [" + c.labels[i] + "] 0 FF000000 0 0 2 2 -1 -1");
        }
        EXPECT_EQ(CallsOf("Button::Create"), buttons);
        EXPECT_EQ(CallsOf("Txt::Create MsgBox_Txt1"), labels);
        EXPECT_EQ((Strings{AreaAt(192, 312), AreaAt(320, 312), AreaAt(416, 312), AreaAt(448, 312)}), c.areas);
        // The text and the labels take no mouse event; outside the box is nobody's.
        EXPECT_EQ(AreaAt(320, 192), "MessageBox");
        // This pixel is at (0.1, 0.1), to the left of the box and above it.
        EXPECT_EQ(AreaAt(64, 48), "none");

        // Every text black on grey; each button reports to its script with notification on.
        const CLayoutContainer& box = *CMsgBox::GetArea();
        // The cast picks out the text and the labels, whose areas must be disabled: a label lies
        // on its button and would otherwise take the mouse from it.
        for (std::size_t i = 0; i < box.GetChildCount(); ++i) {
            const CLayoutArea& area = *box.GetChild(i);
            if (auto* text = dynamic_cast<CTxtItemBase*>(area.item)) {
                EXPECT_FALSE(area.enabled) << area.GetName();
                EXPECT_TRUE(text->HasShadow());
                EXPECT_EQ(text->GetShadowColour(), 0xFF808080u);
            }
        }
        // Asks for three buttons whatever the type, since a number beyond those built has to give
        // null. In the type 1 cases the answers are two buttons and then null.
        for (std::size_t i = 0; i < 3; ++i) {
            CButtonItemBase* button = CMsgBox::GetButtonItem(i);
            ASSERT_EQ(button != nullptr, i < c.sprites.size());
            if (button) {
                EXPECT_TRUE(button->IsNotifying());
                EXPECT_EQ(button->GetNotifyTarget(), 0u);
            }
        }
    }
}

TEST_F(MsgBoxTest, WhileOpenOnlyTheBoxIsHitAndUpdated)
{
    // Covers the whole screen, so it would be hit at (64, 48) if the open box did not keep the
    // mouse to itself.
    auto* area = new CLayoutArea("Behind", 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    auto* item = new CItem(ItemText);
    item->Init("ItemBehind", 0.0f, 0.0f, 0.1f, 0.1f);
    area->SetItem(item);
    ui.GetRoot()->AddChild(area, true);
    ui.ShowMessageTBox(3, 2, "Devant", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    Events();
    // The arguments after the position are the left button, the right button and the time. A right
    // press and release outside the box must give no event, neither to the box nor to the area
    // behind it.
    Frame(ui, 64, 48, false, true, 100);
    Frame(ui, 64, 48, false, false, 150);
    Frame(ui, 192, 312, false, false, 200);
    EXPECT_EQ(Events(), Strings{"INTERFACE MsgBox_Button1|Enter|MsgBox_Button1|0"});
    // An item that was not updated keeps the time -1, while the box's button has the time of the
    // last frame.
    EXPECT_EQ(item->GetLastUpdateTime(), -1);
    EXPECT_EQ(CMsgBox::GetButtonItem(0)->GetLastUpdateTime(), 200);

    ui.CloseMessageBox();
    // The first frame after closing settles the hover: the old button gets its Leave, though its
    // box is already detached, and then the area behind gets its Enter.
    Frame(ui, 64, 48, false, false, 300);
    EXPECT_EQ(Events(),
              (Strings{"INTERFACE MsgBox_Button1|Leave|MsgBox_Button1|0", "INTERFACE Behind|Enter|ItemBehind|0"}));
    EXPECT_EQ(item->GetLastUpdateTime(), 300);
}

TEST_F(MsgBoxTest, MissingTextsShowEmpty)
{
    // Neither 999 nor 998 has a text. The box must open all the same, with an empty label and an
    // empty message.
    CMsgBox::SetButton(CMsgBox::SettingD, "D.SPR", 999);
    ui.ShowMessageHBox(3, 0, 998, 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    // Without a space at its end the prefix matches the message and the label.
    EXPECT_EQ(CallsOf("Txt::Create MsgBox_Txt"), (Strings{"Txt::Create MsgBox_Txt [] 0 FF000000 0 0 2 2 0.45 0.28",
                                                          "Txt::Create MsgBox_Txt1 [] 0 FF000000 0 0 2 2 -1 -1"}));
    ASSERT_TRUE(ui.IsMessageBoxOpen());
    g_calls.clear();
    // A null text counts as an empty one, like a number without a text.
    ui.ShowMessageTBox(3, 0, nullptr, 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    EXPECT_EQ(CallsOf("Txt::Create MsgBox_Txt "), Strings{"Txt::Create MsgBox_Txt [] 0 FF000000 0 0 2 2 0.45 0.28"});
}

TEST_F(MsgBoxTest, AReleaseOverAButtonCallsTheCallbackWithItsNumber)
{
    // The callback gets the box number, the button number counted from 1 and the user value, so
    // button 2 is recorded as "5 2 77". The box is shown once for the whole table and has to stay
    // open after each callback.
    ui.ShowMessageTBox(5, 3, "Choix", 0.65f, 0.2f, RecordBoxButton, 77, CItem::NoScript);
    struct Case {
        const char* name;
        int x;
        int y;
        bool left;
        Strings calls;
    };
    // Either mouse button counts. The last three places lie on the text, on the bare background
    // and outside the box, and a release there calls nothing.
    const Case cases[] = {
        {"button 1 left", 192, 312, true, {"5 1 77"}},
        {"button 2 left", 320, 312, true, {"5 2 77"}},
        {"button 2 right", 320, 312, false, {"5 2 77"}},
        {"button 3 right", 448, 312, false, {"5 3 77"}},
        {"the text", 320, 192, true, {}},
        {"the background", 300, 160, false, {}},
        {"outside the box", 64, 48, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame without buttons brings the mouse to the place first, so that the next frame is a
        // fresh press there and the third its release.
        Frame(ui, c.x, c.y, false, false, 100);
        Frame(ui, c.x, c.y, c.left, !c.left, 200);
        // A press alone calls nothing.
        EXPECT_EQ(g_boxCalls, Strings{});
        Frame(ui, c.x, c.y, false, false, 300);
        EXPECT_EQ(g_boxCalls, c.calls);
        g_boxCalls.clear();
    }
}

// What the callback and the Lua function ShowBox do to the box of the interface they are given.
CInterface* g_boxHost = nullptr;

// Box 6 is of type 2, like the box it replaces, so its first button appears at the same place,
// under the mouse.
void ShowAnotherBox() { g_boxHost->ShowMessageTBox(6, 2, "Suivante", 0.65f, 0.2f, nullptr, 0, CItem::NoScript); }

void ShowAnotherBoxOnRelease(std::int32_t, std::int32_t, std::intptr_t) { ShowAnotherBox(); }

void CloseBoxOnRelease(std::int32_t, std::int32_t, std::intptr_t) { g_boxHost->CloseMessageBox(); }

// Returning 0 tells Lua that the function leaves no results.
int ShowBoxFromScript(lua_State*)
{
    ShowAnotherBox();
    return 0;
}

// A box can be torn down while one of its buttons is still handling the mouse. Whatever would have
// followed for that button, the callback or the event of the other mouse button, must then not
// happen, as the button may no longer exist.
TEST_F(MsgBoxTest, ABoxRebuiltOrClosedFromItsOwnEventIsNotTouchedAfterwards)
{
    // The interface's script shows another box at the first event of the kind ActOn.
    Store("Scp\\Boxing.scp", ActingScript("BOXING", "ShowBox"));
    // Makes the function a Lua global, so that the script stored above can call it by name.
    lua_register(Scripts().GetLuaState(), "ShowBox", ShowBoxFromScript);
    struct Case {
        const char* name;
        CMsgBox::Callback callback;
        const char* showOn;
        // Over button 1: the left button pressed, then released while the right one is pressed.
        Strings pressEvents;
        Strings releaseEvents;
        // The box open afterwards, none when it was closed.
        std::int32_t boxId;
    };
    // In the first three cases the box goes at the Release, so the right button's press in the
    // same frame brings no Clic|2. In the last it goes at the first Clic. The new button then
    // starts from nothing in the next frame: Enter, Release|1 for the left button going up, and
    // Clic|2 for the right one going down.
    const Case cases[] = {
        {"a callback that shows a box",
         ShowAnotherBoxOnRelease,
         "",
         {"MsgBox_Button1|Enter|0", "MsgBox_Button1|Clic|1"},
         {"MsgBox_Button1|Release|1"},
         6},
        {"a callback that closes it",
         CloseBoxOnRelease,
         "",
         {"MsgBox_Button1|Enter|0", "MsgBox_Button1|Clic|1"},
         {"MsgBox_Button1|Release|1"},
         -1},
        {"a handler of Release that shows a box",
         RecordBoxButton,
         "Release",
         {"MsgBox_Button1|Enter|0", "MsgBox_Button1|Clic|1"},
         {"MsgBox_Button1|Release|1"},
         6},
        {"a handler of Clic that shows a box",
         RecordBoxButton,
         "Clic",
         {"MsgBox_Button1|Enter|0", "MsgBox_Button1|Clic|1"},
         // The new box's button, under the mouse now, has its own events.
         {"MsgBox_Button1|Enter|0", "MsgBox_Button1|Release|1", "MsgBox_Button1|Clic|2"},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing Acted lets the script act once more in this case. An empty ActOn matches no
        // event, which leaves the box to the callback.
        Scripts().ExecuteString((std::string("Acted = nil ActOn = '") + c.showOn + "'").c_str());
        CInterface boxing(640, 480);
        ASSERT_TRUE(boxing.Create("Scp\\Boxing.scp"));
        itemCore->SetCurInterface(&boxing);
        g_boxHost = &boxing;
        boxing.ShowMessageTBox(5, 2, "Premiere", 0.65f, 0.2f, c.callback, 0, CItem::NoScript);
        // The case before ended with the right button down. Clean button states make the press
        // below a new one, whatever was held.
        itemCore->GetMouseButtons() = CMouseButtons{};
        Events();
        Frame(boxing, 192, 312, true, false, 100);
        // Even where the handler of Clic has replaced the box, the events of this frame end with
        // that Clic; the new button waits for the next frame.
        EXPECT_EQ(Events(), c.pressEvents);
        Frame(boxing, 192, 312, false, true, 200);
        EXPECT_EQ(Events(), c.releaseEvents);
        // The old box's button got no callback once its box was rebuilt, closed or replaced.
        EXPECT_EQ(g_boxCalls, Strings{});
        // A box number of -1 in the table stands for no open box, so nothing more is asked of it.
        EXPECT_EQ(boxing.IsMessageBoxOpen(), c.boxId != -1);
        if (c.boxId != -1) {
            EXPECT_EQ(CMsgBox::GetBoxId(), c.boxId);
            EXPECT_EQ(boxing.GetModalArea(), CMsgBox::GetArea());
        }
        g_boxCalls.clear();
        // Boxing is destroyed at the end of this turn of the loop, so the core must point back to
        // ui before that.
        itemCore->SetCurInterface(&ui);
    }
    // The last interface it pointed to no longer exists.
    g_boxHost = nullptr;
}

TEST_F(MsgBoxTest, TheButtonsReportToTheStoredScriptOrTheCurrentInterfaces)
{
    struct Case {
        std::uint32_t given;
        std::uint32_t expected;
    };
    // Only 0 is replaced, by the script of the current interface. NoScript and any other handle,
    // such as 42, are stored as given and passed on to the buttons.
    const Case cases[] = {{0, ui.GetScriptHandle()}, {CItem::NoScript, CItem::NoScript}, {42, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ui.ShowMessageTBox(3, 2, "Choix", 0.65f, 0.2f, nullptr, 0, c.given);
        EXPECT_EQ(CMsgBox::GetScriptHandle(), c.expected);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(CMsgBox::GetButtonItem(i)->GetScriptItem(), c.expected);
    }
}

TEST_F(MsgBoxTest, ASecondShowReplacesTheOpenBox)
{
    ui.ShowMessageTBox(3, 2, "Premier", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    CLayoutContainer* first = CMsgBox::GetArea();
    // The first box is still open here. The new one must take its place with its own number,
    // callback and user value, without a call to close in between.
    ui.ShowMessageHBox(4, 1, 7, 0.65f, 0.2f, RecordBoxButton, 9, CItem::NoScript);
    CLayoutContainer* second = CMsgBox::GetArea();
    // The destroyed background sprite shows that the old box's items are gone, and the single
    // child below shows that its area was taken out of the root.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "~Spr MsgBox_Bg"), g_calls.end());
    ASSERT_EQ(ui.GetRoot()->GetChildCount(), 1u);
    EXPECT_EQ(ui.GetRoot()->GetChild(0), second);
    EXPECT_EQ(ui.GetModalArea(), second);
    EXPECT_TRUE(second->visible);
    EXPECT_TRUE(second->enabled);
    // Each show hides the view. There is no line for the whole view between the two, so the scene
    // does not appear while one box replaces the other.
    EXPECT_EQ(CallsOf("CameraScreen"), (Strings{HiddenCamera, HiddenCamera}));
    EXPECT_EQ(CMsgBox::GetBoxId(), 4);
    EXPECT_EQ(CMsgBox::GetUserValue(), 9);
    (void)first;
}

TEST_F(MsgBoxTest, ATypeAboveThreeIsRefusedAndTheOpenBoxStays)
{
    // The values 3, RecordBoxButton, 5 and 42 differ from those of the refused calls, so a value
    // stored before the refusal would show up in the checks below.
    ui.ShowMessageTBox(3, 2, "Ouverte", 0.65f, 0.2f, RecordBoxButton, 5, 42);
    CLayoutContainer* open = CMsgBox::GetArea();
    g_calls.clear();
    TakeLog();
    ui.ShowMessageTBox(8, 4, "Refusee", 0.65f, 0.2f, nullptr, 6, 7);
    // The largest 32-bit number has to be refused as well. The log shows it as 4294967295, so it
    // is treated as unsigned and not as -1, which would pass a test for being above 3.
    ui.ShowMessageHBox(8, 0xFFFFFFFFu, 7, 0.65f, 0.2f, nullptr, 6, 7);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Erreur ( CMsgBox \\ ShowTBox ) : Type de boite invalide (4) !"), std::string::npos) << log;
    EXPECT_NE(log.find("Erreur ( CMsgBox \\ ShowHBox ) : Type de boite invalide (4294967295) !"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    // No creation and no destruction is recorded: the type must be checked before the open box is
    // touched.
    EXPECT_EQ(g_calls, Strings{});
    EXPECT_EQ(CMsgBox::GetArea(), open);
    EXPECT_EQ(ui.GetModalArea(), open);
    EXPECT_TRUE(ui.IsMessageBoxOpen());
    EXPECT_EQ(CMsgBox::GetBoxId(), 3);
    EXPECT_EQ(CMsgBox::GetCallback(), RecordBoxButton);
    EXPECT_EQ(CMsgBox::GetUserValue(), 5);
    EXPECT_EQ(CMsgBox::GetScriptHandle(), 42u);
}

TEST_F(MsgBoxTest, CloseHidesAndDetachesTheBoxAndKeepsItsAreas)
{
    // Closing with no box open does nothing, not even to the camera.
    ui.CloseMessageBox();
    EXPECT_EQ(g_calls, Strings{});
    ui.ShowMessageTBox(3, 2, "Fermee", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    CLayoutContainer* box = CMsgBox::GetArea();
    g_calls.clear();
    ui.CloseMessageBox();
    EXPECT_FALSE(ui.IsMessageBoxOpen());
    EXPECT_EQ(ui.GetModalArea(), nullptr);
    EXPECT_EQ(ui.GetRoot()->GetChildCount(), 0u);
    // The area outlives the closing, hidden and disabled, so CMsgBox::GetArea alone does not tell
    // whether a box is open; IsMessageBoxOpen does.
    EXPECT_EQ(CMsgBox::GetArea(), box);
    EXPECT_FALSE(box->visible);
    EXPECT_FALSE(box->enabled);
    EXPECT_EQ(g_calls, Strings{WholeCamera});
    g_calls.clear();
    // A second close finds the box already detached and must not set the camera again.
    ui.CloseMessageBox();
    EXPECT_EQ(g_calls, Strings{});
}

TEST_F(MsgBoxTest, DestroyingAnotherInterfaceTakesTheBoxOutOfTheOneShowingIt)
{
    CInterface other(640, 480);
    ASSERT_TRUE(other.Create("Scp\\Other.scp"));
    ui.ShowMessageTBox(3, 2, "Partagee", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    // The mouse rests on a button of the box.
    Frame(ui, 192, 312, false, false, 100);
    // The interface now remembers an area that belongs to the box. That pointer has to be cleared
    // with the box, or the next frame would use an area that no longer exists.
    ASSERT_EQ(ui.GetHoveredArea()->GetName(), "MsgBox_Button1");
    Events();
    g_calls.clear();
    // This interface did not show the box, yet its Destroy destroys the shared one. The box must
    // first leave ui, which shows it: its root, its modal area and its hovered area, and the view
    // becomes whole again.
    other.Destroy();
    EXPECT_EQ(CMsgBox::GetArea(), nullptr);
    EXPECT_FALSE(ui.IsMessageBoxOpen());
    EXPECT_EQ(ui.GetModalArea(), nullptr);
    EXPECT_EQ(ui.GetHoveredArea(), nullptr);
    EXPECT_EQ(ui.GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(CallsOf("CameraScreen"), Strings{WholeCamera});

    // The interface goes on without the old box, and a later show builds a new one.
    Frame(ui, 192, 312, true, false, 200);
    ui.Draw();
    // The root gets its Enter and Clic as if nothing had been hovered. There is no Leave for the
    // old button, unlike after a plain close, since its area is gone.
    EXPECT_EQ(Events(), (Strings{"INTERFACE Root|Enter||0", "INTERFACE Root|Clic||1"}));
    ui.ShowMessageTBox(3, 0, "Nouvelle", 0.65f, 0.2f, nullptr, 0, CItem::NoScript);
    ASSERT_NE(CMsgBox::GetArea(), nullptr);
    EXPECT_EQ(ui.GetModalArea(), CMsgBox::GetArea());

    // Its own Destroy takes the box too.
    ui.Destroy();
    // Here the interface showing the box is destroyed itself, and no host may remain that a later
    // call could reach.
    EXPECT_EQ(CMsgBox::GetArea(), nullptr);
    EXPECT_EQ(CMsgBox::GetHost(), nullptr);
}

TEST_F(MsgBoxTest, TheCoreShortcutsShowOnTheCurrentInterface)
{
    struct Case {
        bool textBox;
        const char* picture;
        bool flagA;
        bool flagB;
        std::size_t buttons;
        const char* background;
    };
    // The order of the cases matters: a null picture keeps the background set before, so the
    // second case expects the first one's picture and the fourth the third one's. The number of
    // buttons follows from the call and its flags: two when both are set, and with only one set,
    // one button for the text number but none for the text.
    const Case cases[] = {
        {false, "spr\\Autre.SPR", true, true, 2, "spr\\Autre.SPR"},
        {false, nullptr, true, false, 1, "spr\\Autre.SPR"},
        {true, "spr\\Texte.SPR", false, true, 0, "spr\\Texte.SPR"},
        {true, nullptr, true, true, 2, "spr\\Texte.SPR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture ? c.picture : "null") + (c.textBox ? " text" : " id"));
        g_calls.clear();
        // The shortcuts take no box number or user value; the box gets 1 and 0 for them, while the
        // script handle 42 is passed through.
        const bool shown = c.textBox ? itemCore->ShowMessageTBox(c.picture, "Texte", c.flagA, c.flagB, 42)
                                     : itemCore->ShowMessageHBox(c.picture, 7, c.flagA, c.flagB, 42);
        EXPECT_TRUE(shown);
        EXPECT_EQ(CMsgBox::GetBackground(), c.background);
        EXPECT_TRUE(ui.IsMessageBoxOpen());
        EXPECT_EQ(CMsgBox::GetBoxId(), 1);
        EXPECT_EQ(CMsgBox::GetUserValue(), 0);
        EXPECT_EQ(CMsgBox::GetScriptHandle(), 42u);
        ASSERT_NE(CMsgBox::GetCallback(), nullptr);
        // Calls the shortcut's own callback directly with box 1, button 1 and user value 0. It has
        // to be callable with the box open, and the count below shows that it builds no further
        // buttons.
        CMsgBox::GetCallback()(1, 1, 0);
        EXPECT_EQ(CallsOf("Button::Create").size(), c.buttons);
        EXPECT_EQ(CallsOf(c.textBox ? "Txt::Create MsgBox_Txt [Texte]" : "Txt::Create MsgBox_Txt [Message]").size(),
                  1u);
    }
}

} // namespace
