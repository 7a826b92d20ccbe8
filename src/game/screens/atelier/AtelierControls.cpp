// The inventory screen's events and the controls that are not slots: the tabs, the purse and
// its coins, the gauge and the bonus points, the journal, menu and notebook buttons, the found
// notebook sheets dropped on the notebook, the hints, and closing the screen.

#include "game/screens/atelier/AtelierInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/world/Scene.h"
#include "foundation/StringManager.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "script/ScriptManager.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// The count also forms the name of the held object: Or1, Or2 or Or3.
constexpr int MaxCoinsInHand = 3;
// The price of one step on the gauge, in bonus points.
constexpr int BonusCost = 10;
// The level at which the angel button is switched off; the demon button stops at the same number
// below zero.
constexpr int AngeLimit = 10;
// Added to the level to get the gauge's frame: -10 is frame 0, 0 is frame 10 and 10 is frame 20.
constexpr std::int32_t GaugeMiddle = 10;
// The notebook sheet states (both sides, recto, verso) and the side of the rolled map.
constexpr std::int32_t BothSides = 3;
constexpr std::int32_t RectoSide = 2;
constexpr std::int32_t VersoSide = 1;
// A side that a held object can have, not a state: OnNotebookRelease turns it into changes to two
// sheets and does not store it.
constexpr std::int32_t RolledMap = 4;

// A search limited to position 0 tests the start of the name without looking through the rest.
bool Begins(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

bool IsScrollArea(const std::string& name)
{
    return name == CAtelierInterface::TxtUp || name == CAtelierInterface::TxtDown ||
           name == CAtelierInterface::TxtPgUp || name == CAtelierInterface::TxtPgDown;
}

// The digits of text on the sprites, each only on a frame it has.
void ShowDigits(const std::string& text, std::initializer_list<CLayoutArea*> areas)
{
    std::size_t index = 0;
    for (CLayoutArea* area : areas) {
        if (index >= text.size())
            return;
        // The digit is used up even when its area is missing, so the ones after it keep their
        // places: "07" puts 0 on the first sprite and 7 on the second, whether or not the first is
        // there.
        const int digit = text[index++] - '0';
        auto* sprite = area ? dynamic_cast<CSprItemBase*>(area->item) : nullptr;
        if (sprite && digit >= 0 && digit < sprite->GetFrameCount())
            sprite->SetCurFrame(digit);
    }
}

std::string Formatted(const char* format, int value)
{
    char text[16];
    // Negative values become 0, so no minus sign can take the place of a digit. The format pads
    // with zeros: 7 under "%03d" gives "007", one character for each of three sprites.
    std::snprintf(text, sizeof text, format, std::max(value, 0));
    return text;
}

} // namespace

//-- The events

void CAtelierInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    // The base class handles the event first, even for a null area, which the code below cannot
    // use.
    CInterface::OnItemNotify(area, event, parameter);
    if (!area)
        return;
    const std::string& name = area->GetName();
    // Slot areas and the band's areas are not in m_areas, so they come out as AreaCount and are
    // told apart below by name or by pointer.
    const AreaIndex index = IndexOf(area);
    const bool portrait =
        index == ValdoArea || index == ValdoGantsArea || index == ValdoTubaArea || index == ValdoCagouleArea;
    const bool tab = index >= FirstTabArea && index < FirstTabArea + TabCount;
    const bool bonusDigit = index == BonusCentArea || index == BonusDizArea || index == BonusUnitArea;
    const bool bonusButton = index == BonusAngeArea || index == BonusDemonArea;
    const bool purseButton = index == OrPlusArea || index == OrMinusArea;
    CLayoutArea* backToGame = m_gameInterface ? m_gameInterface->GetBackToGameArea() : nullptr;
    // While the kept interface is modal the screen cannot be closed, neither by the right button
    // nor by the way back to the game.
    const bool keptModal = m_keptInterface && m_keptInterface->IsModal();
    const auto hint = [&](std::int32_t id) {
        if (event == EventEnter)
            ShowHint(id, White);
        else
            ShowHintText(" ", White);
    };
    // Slots act on the press, while the other controls act on the release; for the journal, the
    // menu and the way back the press gives just the sound. Hovering works even with input
    // switched off, whereas presses and releases are then ignored.
    switch (event) {
    case EventEnter:
    case EventLeave:
        if (Begins(name, "objinv"))
            HoverSlotObject(area, event, parameter, event == EventEnter);
        else if (Begins(name, "voidinv") || IsScrollArea(name))
            return;
        else if (index == JournalArea)
            hint(JournalHint);
        else if (portrait)
            HoverValdo(area, event, parameter, event == EventEnter);
        else if (index == GaugeArea)
            hint(GaugeHint);
        else if (index == OrArea)
            HoverPurse(event == EventEnter);
        else if (index == CarnetArea)
            HoverNotebook(event == EventEnter);
        else if (bonusDigit)
            hint(BonusHint);
        return;
    case EventClic:
        if (!m_inputEnabled)
            return;
        if (parameter == RightButton) {
            if (!keptModal)
                Close();
            return;
        }
        if (parameter != LeftButton)
            return;
        if (Begins(name, "objinv"))
            TakeFromSlot(area, event, parameter);
        else if (Begins(name, "voidinv"))
            PutIntoSlot(area, event, parameter);
        else if (area == backToGame && m_gameInterface)
            m_gameInterface->PlayBackSound();
        else if (index == JournalArea || index == MenuArea)
            PlayScreenSound(MenuSound);
        return;
    case EventRelease:
        if (!m_inputEnabled || parameter != LeftButton)
            return;
        // A missing way back is null and cannot match here, since a null area has already
        // returned.
        if (area == backToGame) {
            if (!keptModal)
                Close();
        } else if (IsScrollArea(name)) {
            ScrollText(area, event, parameter);
        } else if (index == JournalArea) {
            OpenJournal();
        } else if (index == MenuArea) {
            OpenMenus();
        } else if (tab) {
            SwitchTab(area);
        } else if (portrait) {
            DressValdo(area, event, parameter);
        } else if (bonusButton) {
            SpendBonus(area);
        } else if (index == OrArea) {
            TakeCoin();
        } else if (purseButton) {
            ChangeCoinsInHand(area);
        } else if (index == CarnetArea) {
            OnNotebookRelease();
        }
        return;
    default:
        return;
    }
}

//-- Hints

void CAtelierInterface::ShowHint(std::int32_t id, std::uint32_t colour)
{
    // A negative id is caught before the cast to unsigned, which would turn it into a huge string
    // number. It shows an empty text, as does a string that is not found.
    const char* text = id < 0 ? nullptr : CCore::GetInstance()->GetStringManager().GetString(std::uint32_t(id));
    ShowHintText(text ? text : "", colour);
}

void CAtelierInterface::HoverClearText(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering)
{
    (void)area;
    (void)event;
    (void)button;
    // Entering leaves the text alone; leaving overwrites it with a blank.
    if (!entering)
        ShowHintText(" ", White);
}

//-- Tabs

void CAtelierInterface::SetTabButtons(int tab)
{
    // Latching one button and unlatching the others in the same pass keeps the tabs exclusive. A
    // number outside the tabs leaves them all unlatched.
    for (int index = 0; index < TabCount; ++index) {
        CLayoutArea* area = GetTab(index);
        if (auto* button = area ? dynamic_cast<CButtonItem2*>(area->item) : nullptr)
            button->SetLatched(index == tab);
    }
}

void CAtelierInterface::SwitchTab(CLayoutArea* area)
{
    const AreaIndex index = IndexOf(area);
    if (index < FirstTabArea || index >= FirstTabArea + TabCount)
        return;
    // The tab is stored in CInventory and not in the screen, so Create opens on the tab left
    // there. The number is the distance from the first tab area: FirstTabArea + 2 is tab 2.
    CInventory::GetCurrentTab() = int(index - FirstTabArea);
    SetTabButtons(CInventory::GetCurrentTab());
    // The old tab's areas go before the new ones are built, so the two sets do not mix.
    RemoveSlotAreas();
    BuildSlotAreas(CInventory::GetCurrentTab());
}

//-- The purse

void CAtelierInterface::HoverPurse(bool entering)
{
    // With something in hand the cursor is that object's sprite, so the mode is left as it is.
    if (CInventory::GetCursorSprite())
        return;
    m_cursorMode = entering ? ActionCursor : NormalCursor;
}

void CAtelierInterface::ShowInHand(const std::string& name)
{
    // The entry is written before the picture is looked for, so the hand holds the object whatever
    // comes of the search.
    CInventory::GetObjectInHand() = CSlotEntry{name, -1, 0xFFFFFFFFu, true};
    CItem* item = CCore::GetInstance()->FindCoreItem(name.c_str());
    // The kind is checked before the static cast, so an item of another kind under the same name
    // falls through to the sprite without a picture. The core keeps its item, and the hand gets a
    // clone.
    auto* source = item && item->GetKind() == ItemSprite ? static_cast<CSprItem*>(item) : nullptr;
    std::unique_ptr<CSprItem> sprite = source ? source->Clone(name.c_str(), source->GetX(), source->GetY()) : nullptr;
    if (!sprite) {
        // The coins are held all the same, by a sprite without a picture.
        sprite = std::make_unique<CSprItem>();
        sprite->Init(name.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    CInventory::SetCursorSprite(std::move(sprite));
    PlayPickUp();
}

void CAtelierInterface::TakeCoin()
{
    // The first coin needs an empty hand, both the sprite and the entry, and at least one coin in
    // the purse. Further coins come through ChangeCoinsInHand.
    if (CInventory::GetCursorSprite() || !CInventory::GetObjectInHand().IsEmpty() || m_gameInterface == nullptr ||
        m_gameInterface->GetMoney() <= 0)
        return;
    CInventory::GetCoinsInHand() = 1;
    // The sign is seen from the purse: -1 for a coin that moves to the hand, 1 for one that goes
    // back.
    Notify("AddOr", "SubOr", -1);
    ShowInHand("Or1");
}

void CAtelierInterface::ChangeCoinsInHand(CLayoutArea* area)
{
    const AreaIndex index = IndexOf(area);
    int& coins = CInventory::GetCoinsInHand();
    const int money = m_gameInterface ? m_gameInterface->GetMoney() : 0;
    if (index == OrPlusArea) {
        // A coin can be added with 1 or 2 in hand and money left. From 2 it makes 3 and the object
        // Or3; the next click is refused.
        if (coins < 1 || coins >= MaxCoinsInHand || money <= 0)
            return;
        ++coins;
        // Coins in hand are a single object whose name holds the count, so a new count means
        // letting the old object go and showing another.
        ReleaseHeldObject();
        DeleteCursorItem();
        Notify("AddOr", "SubOr", -1);
        ShowInHand("Or" + std::to_string(coins));
        return;
    }
    if (index != OrMinusArea || coins <= 0)
        return;
    // From 2 the hand goes on with Or1. From 1 the count reaches 0, nothing new is shown and the
    // hand stays empty, but the coin still goes back to the purse.
    --coins;
    ReleaseHeldObject();
    DeleteCursorItem();
    if (coins > 0)
        ShowInHand("Or" + std::to_string(coins));
    Notify("AddOr", "SubOr", 1);
}

//-- Digits and the gauge

void CAtelierInterface::UpdateMoneyDigits()
{
    ShowDigits(Formatted("%02d", m_gameInterface ? m_gameInterface->GetMoney() : 0),
               {m_areas[OrDizArea], m_areas[OrUnitArea]});
}

void CAtelierInterface::UpdateBonusDigits()
{
    ShowDigits(Formatted("%03d", CInventory::GetBonus()),
               {m_areas[BonusCentArea], m_areas[BonusDizArea], m_areas[BonusUnitArea]});
}

void CAtelierInterface::UpdateGauge(std::uint32_t time)
{
    (void)time;
    const int level = m_gameInterface ? m_gameInterface->GetAngeLevel() : 0;
    CLayoutArea* gauge = m_areas[GaugeArea];
    auto* sprite = gauge ? dynamic_cast<CSprItemBase*>(gauge->item) : nullptr;
    // Level -3 gives frame 7. A level that leads outside the sprite's frames leaves the picture
    // unchanged.
    const std::int32_t frame = level + GaugeMiddle;
    if (sprite && frame >= 0 && frame < sprite->GetFrameCount())
        sprite->SetCurFrame(frame);
    // Each button needs the price of a step and room on its own side: at level 10 with 10 points
    // the angel button is off and the demon button on. Update calls this on each pass, so the
    // buttons follow the points as they are spent.
    const bool bonus = CInventory::GetBonus() >= BonusCost;
    if (CLayoutArea* angel = m_areas[BonusAngeArea])
        angel->Enable(bonus && level < AngeLimit);
    if (CLayoutArea* demon = m_areas[BonusDemonArea])
        demon->Enable(bonus && level > -AngeLimit);
}

void CAtelierInterface::SpendBonus(CLayoutArea* area)
{
    const AreaIndex index = IndexOf(area);
    if (index != BonusAngeArea && index != BonusDemonArea)
        return;
    // The points and the limit are not tested here: UpdateGauge enables the two buttons only when
    // a step can be paid for and the gauge has room.
    CInventory::ChangeBonus(-BonusCost);
    if (m_gameInterface)
        m_gameInterface->ChangeAngeLevel(index == BonusAngeArea ? 1 : -1);
}

//-- The journal, the menus and the notebook

void CAtelierInterface::OpenJournal() { OpenModule("Journal"); }

void CAtelierInterface::OpenMenus() { OpenModule("Menus"); }

void CAtelierInterface::HoverNotebook(bool entering)
{
    // A held object shows its answer through the sprite cursor's file, an empty hand through
    // m_cursorMode, so entering and leaving each have two branches.
    const bool holding = CInventory::GetCursorSprite() != nullptr;
    if (!entering) {
        if (holding)
            SetHandCursor(HandCursorFile);
        else
            m_cursorMode = NormalCursor;
        ShowHintText(" ", White);
        return;
    }
    if (holding) {
        // The refusing cursor is the default, replaced when the held object belongs to a notebook
        // sheet, which is told by a sheet number above 0.
        SetHandCursor(NoActionCursorFile);
        if (CInventory::GetSheetOfObject(CInventory::GetObjectInHand()).first > 0)
            SetHandCursor(ActionCursorFile);
    } else {
        m_cursorMode = NotebookCursor;
    }
    ShowHint(NotebookHint, White);
}

// With an empty hand this opens the notebook. With a sheet in hand it marks the side as found,
// sets the spread the notebook will open at, uses the object up and then opens the notebook. An
// object that is no sheet stays in the hand and nothing opens.
void CAtelierInterface::OnNotebookRelease()
{
    if (!CInventory::GetCursorSprite()) {
        OpenModule("Carnet");
        return;
    }
    const auto [sheet, side] = CInventory::GetSheetOfObject(CInventory::GetObjectInHand());
    std::int32_t* state = CInventory::GetSheetState(sheet);
    std::int32_t* spread = CInventory::GetCurrentSheet();
    if (!state || !spread || side == 0)
        return;
    // A rolled map covers two facing pages, the recto of its own sheet and the verso of the sheet
    // before. For sheet 5, with the verso of 5 and the recto of 4 already found, both sheets go to
    // BothSides and the spread becomes 5.
    if (side == RolledMap) {
        std::int32_t* before = CInventory::GetSheetState(sheet - 1);
        *state = *state == VersoSide ? BothSides : RectoSide;
        // The sheet before may not exist, in which case the map's own sheet is all that changes.
        if (before)
            *before = *before == RectoSide ? BothSides : VersoSide;
        *spread = sheet;
    } else if (side == RectoSide && *state == VersoSide) {
        *state = BothSides;
        *spread = sheet;
    } else if (side == VersoSide && *state == RectoSide) {
        *state = BothSides;
        *spread = sheet + 1;
    } else {
        *state = side;
        *spread = side == VersoSide ? sheet + 1 : sheet;
    }
    // The text, the pointed object and the drag are cleared before the object is released, so
    // nothing still refers to it when the notebook opens.
    ClearText();
    CInventory::GetPointedObject().clear();
    CInventory::LeaveDraggedItem();
    ReleaseHeldObject();
    DeleteCursorItem();
    OpenModule("Carnet");
}

//-- Closing

void CAtelierInterface::Close()
{
    CCore& core = *CCore::GetInstance();
    // The in-game interface is given the held sprite before the cursor item is deleted.
    if (CSprItem* held = CInventory::GetCursorSprite()) {
        // The object stays in the hand, carried by the in-game interface again.
        if (m_gameInterface)
            m_gameInterface->DropHeldObject(held, false);
        DeleteCursorItem();
    }
    const std::string& name = CInventory::GetObjectInHand().text;
    // Compared with the name Create noted, so the scene hears of a change and not of each closing.
    // Opened with an empty hand and closed holding "Gants", the screen posts "Gants"; closed with
    // the same object in hand it posts nothing.
    if (name != CInventory::GetNameAtOpening())
        if (CScene* scene = core.GetCurScenePtr())
            core.GetScriptManager().PostActionNotify(scene->GetScriptHandle(), name.c_str(), "ObjectInHandChanged", 0,
                                                     0);
    // The end is posted and not carried out here, since Close is called from inside this screen's
    // own event handler.
    core.PostEndModule();
}
