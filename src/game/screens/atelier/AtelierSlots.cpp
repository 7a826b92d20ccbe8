// The inventory screen's slots and the object in hand: the 21 slot areas of the current tab,
// taking an object into the hand and putting it back, the object following the mouse, and the
// name and description of the object pointed at in the band.
//
// A slot's name tells its content and place ("objinv(Lanterne 2 1)", "voidinv(2 1)"). Areas
// keep their name for life, so a slot whose name changes is replaced by a new area at the same
// place; the old one is retired, since a click on it may be what renamed it.

#include "game/screens/atelier/AtelierInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/StringManager.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/ScreenModule.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Frames of an object's slot sprite: this one at rest, PointedFrame while the mouse is over it.
// Sprites may have fewer frames, so each use checks the frame count first.
constexpr std::int32_t SlotFrame = 1;
constexpr std::int32_t PointedFrame = 2;
constexpr int ShownLines = 7;
// One less than ShownLines, so an unclamped step keeps one line of the previous view on screen.
constexpr int ScrollStep = 6;

std::string ObjectSlotName(const std::string& object, int column, int row)
{
    return "objinv(" + object + " " + std::to_string(column) + " " + std::to_string(row) + ")";
}

std::string FreeSlotName(int column, int row)
{
    return "voidinv(" + std::to_string(column) + " " + std::to_string(row) + ")";
}

// "objinv(%s %d %d)" read back.
bool ReadObjectSlotName(const std::string& name, std::string& object, int& column, int& row)
{
    char text[256] = {};
    // %255s stops at white space, so an object's name must hold none: with "objinv(A B 2 1)" only
    // "A" is read, the first number fails and the name is refused. The size test keeps the read
    // within the buffer.
    if (name.size() >= sizeof text || std::sscanf(name.c_str(), "objinv(%255s %d %d)", text, &column, &row) != 3)
        return false;
    object = text;
    // Callers use the pair directly as a key into the tab, so a place outside the grid is refused
    // here.
    return column >= 0 && column < CInventory::ColumnCount && row >= 0 && row < CInventory::RowCount;
}

// "voidinv(%d %d)" read back.
bool ReadFreeSlotName(const std::string& name, int& column, int& row)
{
    // An "objinv(" name fails on its first letter and gives 0 matches, so an occupied slot is
    // never taken for a free one.
    return std::sscanf(name.c_str(), "voidinv(%d %d)", &column, &row) == 2 && column >= 0 &&
           column < CInventory::ColumnCount && row >= 0 && row < CInventory::RowCount;
}

CSprItem* CoreSprite(const std::string& name)
{
    CItem* item = CCore::GetInstance()->FindCoreItem(name.c_str());
    return item && item->GetKind() == ItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

const char* TextOf(std::int32_t id)
{
    // Negative ids stand for no text. The result is never null, so callers can build a std::string
    // from it directly.
    if (id < 0)
        return "";
    const char* text = CCore::GetInstance()->GetStringManager().GetString(std::uint32_t(id));
    return text ? text : "";
}

bool HandEmpty() { return !CInventory::GetCursorSprite() && CInventory::GetObjectInHand().IsEmpty(); }

} // namespace

//-- The slot areas

CLayoutArea* CAtelierInterface::SlotArea(int column, int row, const std::string& name, std::int32_t caption)
{
    // A reference into the map, so the assignment below also updates the stored pointer. It is
    // null until the slot's first area is made, and again after RemoveSlotAreas.
    CLayoutArea*& slot = CInventory::GetSlotAreaMap()[{column, row, 0}];
    if (!slot || slot->GetName() != name) {
        // Column 2, row 1 gives x = 0.1504 + 2 * 0.0928 = 0.3359 and y = 0.4609 + 0.1237 = 0.5846,
        // which is pixel (344, 449) of the 1024 by 768 design, for a slot 64 pixels square.
        auto* area = new CLayoutArea(name.c_str(), SlotX + float(column) * SlotStepX, SlotY + float(row) * SlotStepY,
                                     SlotWidth, SlotHeight, 0, caption, true, false);
        // The old area must be retired before the map's pointer is overwritten, as this is the
        // last use of that pointer here.
        RetireArea(*this, slot);
        slot = area;
        GetRoot()->AddChild(area, false);
    }
    // Set on a kept area as well as on a new one, so that caption, visibility and enabling don't
    // depend on what happened to it before.
    slot->SetTextId(caption);
    slot->SetVisible(true);
    slot->Enable(true);
    return slot;
}

void CAtelierInterface::FillObjectSlot(CLayoutArea& area, const CSlotEntry& entry, std::int32_t frame) const
{
    // The previous picture goes first, so filling the same slot again replaces it, and an object
    // without a sprite doesn't show the last one's.
    area.DestroyItem();
    // An object the scripts made no sprite for keeps its slot, shown by its caption alone.
    CSprItem* source = CoreSprite(entry.text);
    // The slot shows its own copy, named after the area; the object's core sprite is only read and
    // stays where it is.
    std::unique_ptr<CSprItem> copy =
        source ? source->Clone(area.GetName().c_str(), source->GetX(), source->GetY()) : nullptr;
    if (!copy)
        return;
    // A sprite too short for the wanted frame keeps the one it was cloned with: one with a single
    // frame ignores SlotFrame.
    if (frame >= 0 && frame < copy->GetFrameCount())
        copy->SetCurFrame(frame);
    copy->SetScriptItem(GetScriptHandle());
    copy->SetNotifyItem(true, GetScriptHandle());
    copy->SetVisible(true);
    copy->SetEnabled(true);
    // The area owns the copy from here on, and DestroyItem gets rid of it.
    area.SetItem(copy.release());
}

void CAtelierInterface::BuildSlotAreas(int tab)
{
    if (tab < 0 || tab >= CInventory::TabCount)
        return;
    CInventory::Tab& slots = CInventory::GetTab(tab);
    for (int column = 0; column < CInventory::ColumnCount; ++column)
        for (int row = 0; row < CInventory::RowCount; ++row) {
            // Looked up with find, so that drawing a tab adds no entries to it. An entry that is
            // present but empty also counts as free: TakeFromSlot leaves such entries behind.
            const auto found = slots.find({column, row});
            if (found == slots.end() || found->second.IsEmpty()) {
                SlotArea(column, row, FreeSlotName(column, row), CLayoutArea::NoText);
                continue;
            }
            const CSlotEntry& entry = found->second;
            CLayoutArea* area = SlotArea(column, row, ObjectSlotName(entry.text, column, row),
                                         CInventory::FindSlotChild(entry.text.c_str()));
            FillObjectSlot(*area, entry, SlotFrame);
        }
}

// Clears the map's pointers as well as retiring the areas, so the next SlotArea call for a place
// makes a new area instead of touching a retired one.
void CAtelierInterface::RemoveSlotAreas()
{
    CInventory::SlotAreaMap& map = CInventory::GetSlotAreaMap();
    for (int column = 0; column < CInventory::ColumnCount; ++column)
        for (int row = 0; row < CInventory::RowCount; ++row) {
            CLayoutArea*& slot = map[{column, row, 0}];
            RetireArea(*this, slot);
            slot = nullptr;
        }
}

// Brings the current tab's areas in line with the inventory. An area whose content is unchanged is
// kept, but its sprite is cloned again, so changes to the core sprite show up.
void CAtelierInterface::RefreshSlots(std::uint32_t time)
{
    (void)time;
    const int tab = CInventory::GetCurrentTab();
    if (tab < 0 || tab >= CInventory::TabCount)
        return;
    CInventory::Tab& slots = CInventory::GetTab(tab);
    CInventory::SlotAreaMap& map = CInventory::GetSlotAreaMap();
    for (int column = 0; column < CInventory::ColumnCount; ++column)
        for (int row = 0; row < CInventory::RowCount; ++row) {
            const auto found = slots.find({column, row});
            if (found == slots.end() || found->second.IsEmpty()) {
                SlotArea(column, row, FreeSlotName(column, row), CLayoutArea::NoText)->DestroyItem();
                continue;
            }
            // The pointed frame survives the refresh.
            std::int32_t frame = SlotFrame;
            // The frame has to be read before SlotArea may replace the area and before
            // FillObjectSlot destroys its sprite. Without it, the slot under the mouse would drop
            // back to SlotFrame at each refresh.
            if (const CLayoutArea* old = map[{column, row, 0}]; old && old->item)
                if (const auto* shown = dynamic_cast<const CSprItem*>(old->item))
                    frame = shown->GetCurFrame();
            const CSlotEntry& entry = found->second;
            CLayoutArea* area = SlotArea(column, row, ObjectSlotName(entry.text, column, row),
                                         CInventory::FindSlotChild(entry.text.c_str()));
            FillObjectSlot(*area, entry, frame);
        }
}

//-- Taking and putting

void CAtelierInterface::TakeFromSlot(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)event;
    (void)button;
    std::string object;
    int column = 0;
    int row = 0;
    // Only an "objinv" area gives something, and only to a hand with neither a sprite nor an
    // object in it.
    if (!area || !HandEmpty() || !ReadObjectSlotName(area->GetName(), object, column, row))
        return;
    const int tab = CInventory::GetCurrentTab();
    // The area's name can lag behind the inventory, so the entry itself is tested before anything
    // is taken.
    CSlotEntry& entry = CInventory::GetTab(tab)[{column, row}];
    if (entry.IsEmpty())
        return;
    // Copied now because the entry is cleared further down; until then it still supplies the
    // sprite's name.
    CInventory::GetObjectInHand() = entry;
    const auto* shown = dynamic_cast<const CSprItem*>(area->item);
    // Copied out as a string, since the slot's sprite that holds the name is destroyed below.
    const std::string file = shown ? shown->GetFileName() : std::string();
    auto sprite = std::make_unique<CSprItem>();
    // Without a picture the object is held all the same, by a sprite without one.
    if (file.empty() || !sprite->Create(entry.text.c_str(), file.c_str(), -1, 0.0f, 0.0f, 800, 600, false, 0))
        sprite->Init(entry.text.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
    CInventory::SetCursorSprite(std::move(sprite));
    // The free name differs from the area's, so this retires the clicked area and puts an empty
    // one in its place.
    SlotArea(column, row, FreeSlotName(column, row), CLayoutArea::NoText)->DestroyItem();
    entry.Clear();
    // Remembers the place and the tab the object came from, as the entry no longer tells.
    CInventory::GetReturnSlot() = CInventory::Place{column, row, tab};
    // Comes after SetCursorSprite, because it links whatever sprite the hand holds at that moment
    // to the mouse.
    PlayPickUp();
}

void CAtelierInterface::PutIntoSlot(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)event;
    (void)button;
    // The coin test below compares only the first two letters, so any object whose name starts
    // with "Or" is kept out of the slots.
    const CSlotEntry held = CInventory::GetObjectInHand();
    int column = 0;
    int row = 0;
    // Coins go back to the purse, never into a slot.
    if (!area || held.IsEmpty() || held.text.compare(0, 2, "Or") == 0 ||
        !ReadFreeSlotName(area->GetName(), column, row))
        return;
    // No swapping: if the entry turns out to be filled, the object stays in the hand.
    CSlotEntry& entry = CInventory::GetTab(CInventory::GetCurrentTab())[{column, row}];
    if (!entry.IsEmpty())
        return;
    entry = held;
    CLayoutArea* slot =
        SlotArea(column, row, ObjectSlotName(held.text, column, row), CInventory::FindSlotChild(held.text.c_str()));
    FillObjectSlot(*slot, held, SlotFrame);
    // The slot is filled before the hand is emptied, and the hand is emptied before ShowHintText,
    // which does nothing while a cursor sprite exists.
    ReleaseHeldObject();
    DeleteCursorItem();
    ShowHintText(" ", White);
}

void CAtelierInterface::HoverSlotObject(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering)
{
    (void)event;
    (void)button;
    std::string object;
    int column = 0;
    int row = 0;
    if (!area || !ReadObjectSlotName(area->GetName(), object, column, row))
        return;
    auto* shown = dynamic_cast<CSprItem*>(area->item);
    // With a sprite in hand, hovering changes only the slot's frame; the pointed object, the
    // cursor mode and the text stay with the held object.
    const bool emptyHand = !CInventory::GetCursorSprite();
    if (entering) {
        if (emptyHand) {
            // Only the name is recorded here; ShowObjectText turns it into the band's text.
            CInventory::GetPointedObject() = object;
            m_cursorMode = ActionCursor;
        }
        if (shown && shown->GetFrameCount() > PointedFrame)
            shown->SetCurFrame(PointedFrame);
        return;
    }
    if (emptyHand) {
        ClearText();
        CInventory::GetPointedObject().clear();
        m_cursorMode = NormalCursor;
    }
    if (shown && shown->GetFrameCount() > SlotFrame)
        shown->SetCurFrame(SlotFrame);
}

//-- The hand

void CAtelierInterface::PlayPickUp()
{
    CInventory::MouseLink(CInventory::GetCursorSprite());
    PlayScreenSound(PickUpSound);
}

void CAtelierInterface::ReleaseHeldObject()
{
    CSprItem* sprite = CInventory::GetCursorSprite();
    // The band must not keep carrying a sprite that goes with the hand.
    if (sprite && m_gameInterface && m_gameInterface->GetDraggedObject() == sprite)
        m_gameInterface->DropHeldObject(nullptr, true);
    // Done after the band has dropped the sprite, and before UpdateTextScrollButtons, which takes
    // the missing sprite as its cue to rewind the text and disable the buttons.
    CInventory::SetCursorSprite(nullptr);
    CInventory::GetObjectInHand().Clear();
    m_cursorMode = NormalCursor;
    UpdateTextScrollButtons();
    PlayScreenSound(PickUpSound);
}

//-- The object's text in the band

void CAtelierInterface::ShowObjectText(std::uint32_t time)
{
    (void)time;
    // A reference, so a held object also replaces the stored pointed name, and its text wins over
    // that of the slot under the mouse.
    std::string& pointed = CInventory::GetPointedObject();
    if (CInventory::GetCursorSprite())
        pointed = CInventory::GetObjectInHand().text;
    // With nothing pointed at, the band is left alone, so a hint shown there stays.
    if (pointed.empty())
        return;
    std::string& text = CInventory::GetObjectText();
    text = TextOf(CInventory::FindSlotChild(pointed.c_str()));
    const std::int32_t description = CInventory::GetDescriptionTextId(pointed.c_str());
    // A description that begins with "~" is not for the player's eyes.
    if (description != -1) {
        const std::string more = TextOf(description);
        if (more.compare(0, 1, "~") != 0)
            text += "\r\n" + more;
    }
    if (CTxtItem* item = BandText()) {
        // The text goes into the band's item first because the line count decides the mode: 6
        // lines are centred, 7 start from the top.
        item->SetTextBuffer(text.c_str());
        m_textLineCount = item->CountLines();
    }
    if (m_gameInterface)
        m_gameInterface->DisplayString(text.c_str(), White, m_textLineCount > ShortTextLines ? TopMode : CentredMode);
    UpdateTextScrollButtons();
}

void CAtelierInterface::ShowHintText(const char* text, std::uint32_t colour)
{
    // The band belongs to the held object's description for as long as the hand has a sprite.
    if (CInventory::GetCursorSprite() || !m_gameInterface)
        return;
    m_gameInterface->DisplayString(text, colour, CentredMode);
}

void CAtelierInterface::UpdateTextScrollButtons()
{
    bool up = false;
    bool down = false;
    // Scrolling is possible only with an object in hand. With 10 lines, down stays enabled while
    // the first line is below 3; with 7 or fewer it is off from the start.
    if (CInventory::GetCursorSprite()) {
        up = m_firstTextLine > 0;
        down = m_firstTextLine < m_textLineCount - ShownLines;
    } else {
        m_firstTextLine = 0;
        if (CTxtItem* item = BandText())
            item->SetFirstLine(0);
    }
    for (const char* name : {TxtUp, TxtPgUp})
        if (CLayoutArea* area = BandArea(name))
            area->Enable(up);
    for (const char* name : {TxtDown, TxtPgDown})
        if (CLayoutArea* area = BandArea(name))
            area->Enable(down);
}

void CAtelierInterface::ScrollText(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)event;
    (void)button;
    if (!area)
        return;
    const std::string& name = area->GetName();
    if (name == TxtUp)
        m_firstTextLine = std::max(m_firstTextLine - ScrollStep, 0);
    else if (name == TxtDown)
        m_firstTextLine = std::min(m_firstTextLine + ScrollStep, m_textLineCount - 2);
    else if (name == TxtPgUp)
        m_firstTextLine = 0;
    else if (name == TxtPgDown)
        m_firstTextLine = m_textLineCount - ShownLines;
    else
        return;
    // m_firstTextLine is this screen's own count, so the band's item has to be told of each
    // change.
    if (CTxtItem* item = BandText())
        item->SetFirstLine(m_firstTextLine);
}
