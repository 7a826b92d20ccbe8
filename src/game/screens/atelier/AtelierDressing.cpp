// Dressing the character on the inventory screen: clothing dropped from the hand onto the
// portrait is worn, and a worn accessory clicked with an empty hand comes off. What is worn is
// the script global nPortraitValdo, read and written through the in-game interface.

#include "game/screens/atelier/AtelierInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/WidgetMouse.h"

#include <cstring>
#include <string>

namespace {

// The three garment numbers are values of the garment bits in nPortraitValdo and also frame
// numbers of the portrait, so changing one changes both.
constexpr int LeatherJacket = 0;
constexpr int Doublet = 1;
constexpr int GuardCoat = 2;

// The mouse moved by design pixels, in screen fractions.
struct Offset {
    int x, y;
};
// UpdateWornCursor subtracts these from the mouse position before it tests the matching sprite.
constexpr Offset GlovesOffset{42, 20};
constexpr Offset ReedsOffset{10, 20};
constexpr Offset MaskOffset{32, 29};

// An accessory has its own bit, apart from the garment's, so it can be worn with any garment. The
// excluded object and its bit are a pair: the bit is cleared and the object goes back to the
// inventory.
struct Accessory {
    const char* object;
    int bit;
    // Worn with the other one off.
    const char* excludes;
    int excludedBit;
    const char* sound;
};
// The reeds and the mask exclude each other, so both rows have to name the other one. The gloves
// exclude nothing and go with either.
constexpr Accessory Accessories[] = {
    {"Roseaux", CAtelierInterface::ReedsBit, "MasqueApiculteur", CAtelierInterface::MaskBit,
     "FLSoundEvent(nil,\"I_MettreTuba\",0)"},
    {"MasqueApiculteur", CAtelierInterface::MaskBit, "Roseaux", CAtelierInterface::ReedsBit,
     "FLSoundEvent(nil,\"I_MettreMasqueApiculteur\",0)"},
    {"Gants", CAtelierInterface::GlovesBit, nullptr, 0, "FLSoundEvent(nil,\"I_MettreGant\",0)"},
};

struct Garment {
    const char* object;
    int bits;
};
// One row for each garment value; Wear searches it both by name, for what is put on, and by bits,
// for what comes off.
constexpr Garment Garments[] = {{"VesteCuir", LeatherJacket}, {"Pourpoint", Doublet}, {"HabitGarde", GuardCoat}};

bool Inside(const CLayoutArea* area, float x, float y)
{
    // The left and top edges count as inside, the right and bottom ones do not, so a point on the
    // border of two adjoining areas belongs to one of them. A null area contains nothing.
    return area && x >= area->GetX() && y >= area->GetY() && x < area->GetX() + area->GetWidth() &&
           y < area->GetY() + area->GetHeight();
}

} // namespace

int CAtelierInterface::GarmentFrame(int worn)
{
    const int garment = worn & GarmentBits;
    // The value with all the garment bits set names no garment and is drawn as the leather jacket,
    // which keeps the result within the three frames.
    return garment == GarmentBits ? LeatherJacket : garment;
}

//-- Wearing and taking off

void CAtelierInterface::DressValdo(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)area;
    (void)event;
    (void)button;
    if (!CInventory::GetCursorSprite()) {
        TakeOff();
        return;
    }
    // The entry in the hand itself is passed on, not a copy.
    Wear(CInventory::GetObjectInHand());
}

void CAtelierInterface::Wear(const CSlotEntry& held)
{
    // Copied because the argument is the hand's own entry, which is let go further down while the
    // name is still needed.
    const CSlotEntry object = held;
    const Accessory* accessory = nullptr;
    for (const Accessory& candidate : Accessories)
        if (object.text == candidate.object)
            accessory = &candidate;
    const bool garment = CInventory::IsGarment(object);
    // Anything else stays in the hand.
    if (!garment && !accessory)
        return;
    // From here on the object leaves the hand, so the text and the drag that belong to it go
    // first.
    ClearText();
    CInventory::GetPointedObject().clear();
    CInventory::LeaveDraggedItem();
    ReleaseHeldObject();
    if (!m_gameInterface)
        return;
    int worn = m_gameInterface->GetPortraitValdo();
    if (garment) {
        // Garments replace one another. With the jacket worn (0) and "Pourpoint" dropped (1), the
        // jacket goes back to the inventory and the bits become 1, while the accessory bits stay
        // as they were.
        const int current = worn & GarmentBits;
        int bits = LeatherJacket;
        for (const Garment& candidate : Garments)
            if (object.text == candidate.object)
                bits = candidate.bits;
        // What was worn comes back, unless it is the same garment or the bits name none.
        for (const Garment& candidate : Garments)
            if (candidate.bits == current && current != bits)
                GiveBack(candidate.object);
        m_gameInterface->SetPortraitValdo((worn & ~GarmentBits) | bits);
        return;
    }
    // If one of the same kind is already worn, one goes back to the inventory and the bit stays
    // set, so the number of objects comes out even.
    if (worn & accessory->bit)
        GiveBack(accessory->object);
    m_gameInterface->SetPortraitValdo(worn | accessory->bit);
    if (accessory->excludes) {
        // Read again because the value has just been written, so clearing the excluded bit does
        // not undo the new one. With the reeds worn, putting on the mask sets the mask's bit,
        // clears the reeds' and returns "Roseaux".
        worn = m_gameInterface->GetPortraitValdo();
        if (worn & accessory->excludedBit) {
            m_gameInterface->SetPortraitValdo(worn & ~accessory->excludedBit);
            GiveBack(accessory->excludes);
        }
    }
    CCore::GetInstance()->GetScriptManager().ExecuteString(accessory->sound);
}

void CAtelierInterface::TakeOff()
{
    if (!m_gameInterface)
        return;
    const CWidgetMouse mouse = CWidgetMouse::Read(*CCore::GetInstance());
    struct Worn {
        AreaIndex area;
        const char* object;
        int bit;
    };
    // Tried in this order, so the gloves win where sprites overlap. Garments are not listed: they
    // are changed by dropping another one on the portrait, not taken off by a click.
    static constexpr Worn Order[] = {
        {ValdoGantsArea, "Gants", GlovesBit},
        {ValdoTubaArea, "Roseaux", ReedsBit},
        {ValdoCagouleArea, "MasqueApiculteur", MaskBit},
    };
    for (const Worn& worn : Order) {
        CLayoutArea* area = m_areas[worn.area];
        // The item's own test is used and not the area's rectangle, so a click beside the sprite
        // moves on to the next accessory.
        if (!area || !area->item || !area->item->IsInside(mouse.x, mouse.y))
            continue;
        // The first sprite hit decides, worn or not.
        if (!IsWearing(worn.object))
            return;
        m_gameInterface->SetPortraitValdo(m_gameInterface->GetPortraitValdo() & ~worn.bit);
        GiveBack(worn.object);
        return;
    }
}

bool CAtelierInterface::IsWearing(const char* object) const
{
    if (!m_gameInterface)
        return false;
    // The in-game interface answers in text: "1" means worn, while another answer or null means
    // not worn.
    const char* answer = m_gameInterface->OnCommand("IsValdoWearing", object);
    return answer && std::strcmp(answer, "1") == 0;
}

void CAtelierInterface::GiveBack(const char* object) const { CInventory::AddItem(object, -1); }

bool CAtelierInterface::HitsWorn(AreaIndex index, const char* object, float x, float y) const
{
    const CLayoutArea* area = m_areas[index];
    // The sprite must be under the point and the object worn as well, so a place for an accessory
    // that is off does not count.
    return area && area->item && area->item->IsInside(x, y) && IsWearing(object);
}

//-- Every frame

void CAtelierInterface::UpdatePortrait()
{
    // Read from the script global on each call, so a change made by a script shows as well as one
    // made by a click.
    const int worn = Global("nPortraitValdo");
    const int frame = GarmentFrame(worn);
    if (CLayoutArea* valdo = m_areas[ValdoArea])
        if (auto* sprite = dynamic_cast<CSprItemBase*>(valdo->item); sprite && frame < sprite->GetFrameCount())
            sprite->SetCurFrame(frame);
    const struct {
        AreaIndex area;
        int bit;
    } accessories[] = {{ValdoGantsArea, GlovesBit}, {ValdoTubaArea, ReedsBit}, {ValdoCagouleArea, MaskBit}};
    for (const auto& accessory : accessories)
        if (CLayoutArea* area = m_areas[accessory.area])
            area->SetVisible((worn & accessory.bit) != 0);
    // The companion's three pictures are hidden first and then one is chosen by the garment frame,
    // so two of them cannot show at once.
    const AreaIndex companions[] = {BabouNeutreArea, BabouGardeArea, BabouPourpointArea};
    for (AreaIndex companion : companions)
        if (CLayoutArea* area = m_areas[companion])
            area->SetVisible(false);
    CLayoutArea* shown = m_areas[companions[frame]];
    if (!shown)
        return;
    const int level = CompanionLevel();
    if (auto* sprite = dynamic_cast<CSprItemBase*>(shown->item); sprite && level < sprite->GetFrameCount())
        sprite->SetCurFrame(level);
    shown->SetVisible(IsCompanionShown());
}

void CAtelierInterface::UpdateWornCursor()
{
    const CWidgetMouse mouse = CWidgetMouse::Read(*CCore::GetInstance());
    bool over = false;
    for (AreaIndex index : {ValdoArea, ValdoGantsArea, ValdoTubaArea, ValdoCagouleArea})
        over = over || Inside(m_areas[index], mouse.x, mouse.y);
    // Away from the portrait the cursor mode is left to whatever else set it.
    if (!over)
        return;
    // Moves the mouse up and to the left before the test. For the gloves that is 42 / 1024, about
    // 0.041 of the width, and 20 / 768, about 0.026 of the height. TakeOff tests the mouse where
    // it is.
    const auto moved = [&](AreaIndex index, const char* object, Offset offset) {
        return HitsWorn(index, object, mouse.x - float(offset.x) / float(DesignWidth),
                        mouse.y - float(offset.y) / float(DesignHeight));
    };
    const bool action = moved(ValdoGantsArea, "Gants", GlovesOffset) || moved(ValdoTubaArea, "Roseaux", ReedsOffset) ||
                        moved(ValdoCagouleArea, "MasqueApiculteur", MaskOffset);
    m_cursorMode = action ? ActionCursor : NormalCursor;
}

void CAtelierInterface::HoverValdo(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering)
{
    (void)area;
    (void)event;
    (void)button;
    const bool holding = CInventory::GetCursorSprite() != nullptr;
    // On leaving, the held object's cursor returns to the plain hand, undoing the refusing or
    // accepting one set on entering.
    if (!entering) {
        if (holding)
            SetHandCursor(HandCursorFile);
        ShowHintText(" ", White);
        return;
    }
    if (holding) {
        const CSlotEntry& held = CInventory::GetObjectInHand();
        SetHandCursor(NoActionCursorFile);
        if (CInventory::IsGarment(held) || CInventory::IsAccessory(held) ||
            CInventory::GetSheetOfObject(held).first > 0)
            SetHandCursor(ActionCursorFile);
    }
    ShowHint(PortraitHint, White);
}
