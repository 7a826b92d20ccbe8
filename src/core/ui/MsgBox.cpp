/*
 * Builds and runs one message box at a time, kept in a single static state: a background sprite, a
 * message and up to three labelled buttons, all held by one layout container. A Show call checks
 * the type, stores the caller's values and then has Init retire the old box and build the new one.
 * The per-frame and display calls go to the container while there is one. A released button is
 * looked up among the stored ones and reported to the callback by its number. Background and
 * button settings take effect at the next Show call.
 */
#include "core/ui/MsgBox.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/ui/ButtonItemBase.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/SprItemBase.h"
#include "core/ui/TxtItemBase.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <memory>

namespace {

// The background sprite: no animation, sized against an 800 by 600 screen.
constexpr std::int32_t BackgroundPeriod = -1;
constexpr std::int32_t ReferenceWidth = 800;
constexpr std::int32_t ReferenceHeight = 600;
// The buttons: a sprite without text, placed by code 4.
constexpr std::uint8_t ButtonFont = 1;
constexpr std::int32_t ButtonPlacement = 4;
// Anchors within the box.
constexpr std::uint32_t RelativeAnchor = 0;
constexpr std::uint32_t CentredAnchor = 1;
constexpr std::uint32_t BottomCentre = 3;
constexpr std::uint32_t BottomLeft = 12;
constexpr std::uint32_t BottomRight = 13;
// The texts: font 0, centred both ways.
constexpr std::uint8_t TextFont = 0;
constexpr std::uint32_t Centred = 2;
constexpr float MeasuredSize = -1.0f;
constexpr const char* const ButtonNames[3] = {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3"};

struct State {
    std::string background;
    std::array<CMsgBox::ButtonSetting, CMsgBox::SettingCount> settings{};
    std::int32_t boxId = -1;
    std::uint32_t scriptHandle = CItem::NoScript;
    CMsgBox::Callback callback = nullptr;
    std::intptr_t userValue = 0;
    std::unique_ptr<CLayoutContainer> area;
    std::array<CButtonItemBase*, 3> buttons{};
    // Every area of the built box, the box first.
    std::vector<const CLayoutArea*> areas;
    CInterface* host = nullptr;
};

State& Box()
{
    // Built on the first call, so the state does not depend on the order in which static objects
    // of different files are initialised.
    static State state;
    return state;
}

// A named object, because the text widget's Create is given the colour by address.
const std::uint32_t Black = CMsgBox::TextColour;

// A text item of the box, black on a grey shadow; null when the widget cannot be made.
CTxtItemBase* MakeText(const char* name, const char* text, float width, float height)
{
    // The factory may be missing as well as its result; either way the caller gets null and its
    // area stays empty.
    const auto newTxtItem = CCoreServices::Get().newTxtItem;
    CTxtItemBase* item = newTxtItem ? newTxtItem() : nullptr;
    if (!item)
        return nullptr;
    item->Create(name, text, TextFont, &Black, 0.0f, 0.0f, Centred, Centred, width, height);
    item->SetShadow(true, CMsgBox::ShadowColour);
    return item;
}

// Adds a disabled area, which takes no mouse event, to the box.
void AddDisabled(CLayoutContainer& box, CLayoutArea* area)
{
    // A label lies over its button and is the later child, so it would be hit first and keep
    // clicks from the button if it were enabled. The area must hold its item already, as Enable
    // passes the change on to it.
    area->Enable(false);
    box.AddChild(area, false);
    Box().areas.push_back(area);
}

} // namespace

//-- Settings

void CMsgBox::SetBackground(const char* spriteFile) { Box().background = spriteFile ? spriteFile : ""; }

const std::string& CMsgBox::GetBackground() { return Box().background; }

void CMsgBox::SetButton(Setting setting, const char* spriteFile, std::int32_t labelId)
{
    if (setting >= SettingCount)
        return;
    Box().settings[setting] = {spriteFile ? spriteFile : "", labelId};
}

const CMsgBox::ButtonSetting& CMsgBox::GetButton(Setting setting)
{
    // Static because a reference to it is returned for a setting out of range.
    static const ButtonSetting none;
    return setting < SettingCount ? Box().settings[setting] : none;
}

//-- Showing

bool CMsgBox::CheckType(std::uint32_t type, const char* operation)
{
    if (type <= LastType)
        return true;
    DebugLog("Erreur ( CMsgBox \\ %s ) : Type de boite invalide (%u) !\n", operation, type);
    return false;
}

std::array<CMsgBox::ButtonSetting, 3> CMsgBox::ButtonsOf(std::uint32_t type, bool textBox)
{
    const auto& s = Box().settings;
    const ButtonSetting none;
    // The order of the entries is the order from left to right and gives the callback's numbers:
    // for type 1, SettingD is button 1 and SettingC is button 2.
    switch (type) {
    case 0:
        // Only a box shown by text id has a button setting for type 0; a box shown with its own
        // text gets none.
        if (textBox)
            return {none, none, none};
        return {s[SettingD], none, none};
    case 1:
        return {s[SettingD], s[SettingC], none};
    case 2:
        return {s[SettingA], s[SettingB], none};
    default:
        // The Show calls have checked the type already, so this stands for the remaining types up
        // to LastType.
        return {s[SettingA], s[SettingB], s[SettingC]};
    }
}

void CMsgBox::Store(std::int32_t boxId, Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle)
{
    State& box = Box();
    box.boxId = boxId;
    box.callback = callback;
    box.userValue = userValue;
    box.scriptHandle = scriptHandle;
}

bool CMsgBox::ShowHBox(std::int32_t boxId, std::uint32_t type, std::int32_t textId, float width, float height,
                       Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle)
{
    (void)width;
    (void)height;
    // A wrong type returns before anything is stored, so a box already on screen keeps its id and
    // callback.
    if (!CheckType(type, "ShowHBox"))
        return false;
    // Must come before the box is built, because its buttons take their script handle from the
    // state.
    Store(boxId, callback, userValue, scriptHandle);
    InitFromId(textId, Box().background, ButtonsOf(type, false));
    return true;
}

bool CMsgBox::ShowTBox(std::int32_t boxId, std::uint32_t type, const char* text, float width, float height,
                       Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle)
{
    (void)width;
    (void)height;
    if (!CheckType(type, "ShowTBox"))
        return false;
    Store(boxId, callback, userValue, scriptHandle);
    Init(text ? text : "", Box().background, ButtonsOf(type, true));
    return true;
}

void CMsgBox::InitFromId(std::int32_t textId, const std::string& background,
                         const std::array<ButtonSetting, 3>& buttons)
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    Init(core->GetStringManager().GetString(static_cast<std::uint32_t>(textId)), background, buttons);
}

void CMsgBox::Init(const char* text, const std::string& background, const std::array<ButtonSetting, 3>& buttons)
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    State& state = Box();
    // A handle of 0 stands for the current interface's script, or for no script when there is no
    // current interface. Another handle is used as given.
    if (state.scriptHandle == 0) {
        const CInterface* current = core->GetCurInterface();
        state.scriptHandle = current ? current->GetScriptHandle() : CItem::NoScript;
    }
    // The state has room for one box, so the old one leaves first; if the sprite cannot be made,
    // no box remains. The background argument may refer to the state's own string, which Destroy
    // leaves alone.
    Destroy();

    const auto newSprItem = CCoreServices::Get().newSprItem;
    CSprItemBase* sprite = newSprItem ? newSprItem() : nullptr;
    if (!sprite)
        return;
    sprite->Create("MsgBox_Bg", background.c_str(), BackgroundPeriod, 0.0f, 0.0f, ReferenceWidth, ReferenceHeight, true,
                   0);
    // Read after Create: the sprite's size becomes the size of the whole box.
    const float width = sprite->GetWidth();
    const float height = sprite->GetHeight();
    state.area = std::make_unique<CLayoutContainer>("MessageBox", 0.0f, 0.0f, width, height, CentredAnchor,
                                                    CLayoutArea::NoText, true, false);
    CLayoutContainer& box = *state.area;
    // The box has no parent to place it by its anchor, so it is centred by hand: a sprite of 0.5
    // by 0.4 puts the corner at (0.25, 0.3).
    box.SetPos((1.0f - width) * 0.5f, (1.0f - height) * 0.5f);
    // The box owns the sprite from here on and deletes it with itself.
    box.SetItem(sprite);
    state.areas.push_back(&box);

    // The message's size is the background's, as a screen size: its area is not resizable.
    auto* message = new CLayoutArea("MsgBox_Txt", 0.05f, 0.0f, 0.9f * width, 0.7f * height, RelativeAnchor,
                                    CLayoutArea::NoText, false, false);
    // The offset of 0.05 is relative to the box while the size is not: in a box 0.5 wide the text
    // starts 0.025 in and is 0.45 wide, which leaves 0.025 on the right as well.
    message->SetItem(MakeText("MsgBox_Txt", text ? text : "", 0.9f * width, 0.7f * height));
    AddDisabled(box, message);

    // The first label id of -1 ends the row, so an entry behind such a gap is not built.
    for (std::size_t i = 0; i < buttons.size() && buttons[i].labelId != -1; ++i) {
        // Three buttons stand left, centre and right, two stand left and right, and a single one
        // stands left.
        std::uint32_t anchor = BottomRight;
        if (i == 0)
            anchor = BottomLeft;
        else if (i == 1 && buttons[2].labelId != -1)
            anchor = BottomCentre;
        AddButton(box, i, anchor, buttons[i]);
    }
}

void CMsgBox::AddButton(CLayoutContainer& box, std::size_t index, std::uint32_t anchor, const ButtonSetting& setting)
{
    State& state = Box();
    const char* name = ButtonNames[index];
    // Sized from its button, relative to the box.
    auto* area =
        new CLayoutArea(name, 0.0f, 0.0f, MeasuredSize, MeasuredSize, anchor, CLayoutArea::NoText, true, false);
    const char* label = CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(setting.labelId));
    const auto newButtonItem = CCoreServices::Get().newButtonItem;
    CButtonItemBase* button = newButtonItem ? newButtonItem() : nullptr;
    if (button) {
        button->Create(name, setting.spriteFile.c_str(), nullptr, ButtonFont, 0.0f, 0.0f, 0.0f, ReferenceWidth,
                       ReferenceHeight, 0.0f, ButtonPlacement);
        button->SetScriptItem(state.scriptHandle);
        button->SetNotifyItem(true, 0);
        // The button must be in its area before AddChild, which replaces the negative sizes with
        // the held item's.
        area->SetItem(button);
    }
    box.AddChild(area, false);
    state.areas.push_back(area);
    // Null when the widget could not be made; OnItemNotify passes over such a slot.
    state.buttons[index] = button;

    // Made only after AddChild has measured the button's area, so that the label takes the real
    // size. With the same size and anchor it covers the button, and as the later child it is
    // painted over it.
    auto* labelArea = new CLayoutArea("MsgBox_Txt1", 0.0f, 0.0f, area->GetWidth(), area->GetHeight(), anchor,
                                      CLayoutArea::NoText, true, false);
    labelArea->SetItem(MakeText("MsgBox_Txt1", label, MeasuredSize, MeasuredSize));
    AddDisabled(box, labelArea);
}

void CMsgBox::Destroy()
{
    State& state = Box();
    // The host is told while the area still exists, so the pointer it receives is valid during the
    // call.
    if (state.host && state.area)
        state.host->OnMessageBoxDestroyed(state.area.get());
    state.host = nullptr;
    // These lists only point into the box. They are emptied before it is retired, so that Holds
    // denies its areas and a late event from one of its buttons finds no match.
    state.areas.clear();
    state.buttons = {};
    // A box rebuilt from one of its own events, or from its buttons' update, is still held up
    // the stack: its areas are retired until that call is over.
    CCore::Retire(state.area);
}

//-- Every frame

void CMsgBox::Update(std::uint32_t time)
{
    // A button's script may rebuild or close the box under its own update.
    const CRetiredObjects::CScope scope(CCore::GetInstance()->GetRetiredObjects());
    if (Box().area)
        Box().area->Update(time);
}

void CMsgBox::Draw()
{
    if (Box().area)
        Box().area->Draw();
}

void CMsgBox::Release()
{
    if (Box().area)
        Box().area->Release();
}

void CMsgBox::Refresh()
{
    if (Box().area)
        Box().area->Refresh();
}

void CMsgBox::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    (void)parameter;
    State& state = Box();
    // Only a release counts, and the item is compared rather than the name, so events on the
    // message or a label reach no callback.
    if (!state.callback || event != CInterface::EventRelease || !area || !area->item)
        return;
    for (std::size_t i = 0; i < state.buttons.size(); ++i)
        if (state.buttons[i] && area->item == state.buttons[i]) {
            // The first button is reported as 1. The callback may show another box and so replace
            // the buttons, which is why the loop must not go on after it.
            state.callback(state.boxId, static_cast<std::int32_t>(i + 1), state.userValue);
            return;
        }
}

//-- State

CLayoutContainer* CMsgBox::GetArea() { return Box().area.get(); }

bool CMsgBox::Holds(const CLayoutArea* area)
{
    const auto& areas = Box().areas;
    // Only addresses are compared; the area itself is not read. Once the box is destroyed, the
    // answer is false until another is built.
    return area && std::find(areas.begin(), areas.end(), area) != areas.end();
}

// Also null for a button that the present box does not have.
CButtonItemBase* CMsgBox::GetButtonItem(std::size_t index) { return index < 3 ? Box().buttons[index] : nullptr; }
// The id outlives the box, as do the script handle, callback and user value: Destroy leaves them
// until the next Show call stores others.
std::int32_t CMsgBox::GetBoxId() { return Box().boxId; }
std::uint32_t CMsgBox::GetScriptHandle() { return Box().scriptHandle; }
CMsgBox::Callback CMsgBox::GetCallback() { return Box().callback; }
std::intptr_t CMsgBox::GetUserValue() { return Box().userValue; }
// Building a box begins with Destroy, which clears the host, so the host has to be set after the
// Show call and again for each new box.
void CMsgBox::SetHost(CInterface* host) { Box().host = host; }
CInterface* CMsgBox::GetHost() { return Box().host; }
