// The notebook's double page: which sheets are shown, the dispatch to their page handlers, the
// page texts in the in-game band, and the cursor the pages ask for.

#include "game/screens/notebook/CarnetInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetPages.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <algorithm>

namespace {

constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;
constexpr std::uint32_t LineAlignment = 0;
constexpr std::uint32_t CentredAlignment = 2;
constexpr int NoSheet = 0;
// One past the last sheet, so 11 with ten sheets. Together with 0 it lets the two searches below
// report an empty side as a sheet number that no real sheet has.
constexpr int PastLastSheet = CInventory::SheetCount + 1;

// The index counts from 0 while sheet numbers count from 1. A null pointer reads as 0, the same as
// a sheet with neither side found; 1 means verso only, 2 recto only and 3 both.
std::int32_t StateOf(int index)
{
    const std::int32_t* state = CInventory::GetSheetState(index);
    return state ? *state : 0;
}

// The position counts the sheets turned to the left: at 4, sheets 4 and below are searched for the
// left page, sheets 5 and above for the right one.
int SpreadPosition()
{
    const std::int32_t* spread = CInventory::GetCurrentSheet();
    return spread ? *spread : 0;
}

// The handlers of the side when the page is on show, else null.
CCarnetPage* ShownPage(int sheet, bool recto)
{
    const bool shown = recto ? CCarnetInterface::HasRecto(sheet) : CCarnetInterface::HasVerso(sheet);
    return shown ? CarnetPages::Find(sheet, recto) : nullptr;
}

const char* TextOf(std::int32_t id) { return CCore::GetInstance()->GetStringManager().GetString(std::uint32_t(id)); }

} // namespace

//-- Which sheets are shown

int CCarnetInterface::LastFilledSheet()
{
    // Any nonzero state stops the search, even a sheet with only its recto. With position 4, sheet
    // 4 empty and sheet 3 in state 2, the result is 3 and HasVerso(3) then leaves the left page
    // without handlers. The min keeps the first index inside the ten sheets.
    for (int i = std::min(SpreadPosition(), CInventory::SheetCount) - 1; i >= 0; --i)
        if (StateOf(i) != 0)
            return i + 1;
    return NoSheet;
}

int CCarnetInterface::NextFilledSheet()
{
    // The index equal to the position is the first sheet on the right: position 4 starts at index
    // 4, which is sheet 5. The max keeps a negative position from giving a negative index.
    for (int i = std::max(SpreadPosition(), 0); i < CInventory::SheetCount; ++i)
        if (StateOf(i) != 0)
            return i + 1;
    return PastLastSheet;
}

bool CCarnetInterface::HasVerso(int sheet)
{
    if (sheet < 1)
        return false;
    const std::int32_t state = StateOf(sheet - 1);
    return state == 1 || state == 3;
}

bool CCarnetInterface::HasRecto(int sheet)
{
    if (sheet < 1)
        return false;
    const std::int32_t state = StateOf(sheet - 1);
    return state == 2 || state == 3;
}

// This takes the sheet directly at the position without skipping empty ones, so it can differ from
// NextFilledSheet: at position 4 with sheet 5 empty and sheet 6 found, it gives the picture of
// sheet 5.
CSprItem* CCarnetInterface::GetCurrentRectoPicture() const
{
    const int p = SpreadPosition();
    if (p < 0 || p >= CInventory::SheetCount)
        return nullptr;
    return m_sheets[std::size_t(p)].recto.get();
}

const CCarnetInterface::SheetPictures& CCarnetInterface::GetSheetPictures(int sheet) const
{
    // A static empty pair, so that the returned reference stays valid for a sheet number out of
    // range; both of its pictures are null.
    static const SheetPictures none;
    if (sheet < 1 || sheet > CInventory::SheetCount)
        return none;
    return m_sheets[std::size_t(sheet - 1)];
}

//-- The pages' handlers

bool CCarnetInterface::InitPages(int sheet, bool recto)
{
    CCarnetPage* page = CarnetPages::Find(sheet, recto);
    if (!page)
        return false;
    // A page without an init handler still counts as built, so RebuildPages records it and its
    // leave handler runs later.
    if (page->init)
        page->init(*this);
    return true;
}

// Works from the recorded sheets, not from the spread position, which may already have moved on to
// other pages. Both leave handlers run whatever the first returns, unlike in DispatchLeave.
void CCarnetInterface::LeaveBuiltPages()
{
    // A gear or a fountain piece in the hand is the page's sprite: it goes back before the
    // page deletes it.
    if (CCarnetPage* verso = CarnetPages::Find(m_builtVerso, false); verso && verso->leave)
        verso->leave(*this);
    if (CCarnetPage* recto = CarnetPages::Find(m_builtRecto, true); recto && recto->leave)
        recto->leave(*this);
    // Zeroed so that a second clearing does not run the same leave handlers again.
    m_builtVerso = 0;
    m_builtRecto = 0;
}

bool CCarnetInterface::ClearPages()
{
    LeaveBuiltPages();
    // Clears each sheet, not just the two that were built; leaving had to come first because clear
    // may delete a sprite still in the hand.
    for (bool recto : {true, false})
        for (int sheet = CarnetPages::FirstSheet; sheet <= CarnetPages::LastSheet; ++sheet)
            if (CCarnetPage* page = CarnetPages::Find(sheet, recto); page && page->clear)
                page->clear(*this);
    return true;
}

void CCarnetInterface::RebuildPages()
{
    // Must come before the two records are set, since clearing resets them to 0.
    ClearPages();
    const int left = LastFilledSheet();
    const int right = NextFilledSheet();
    if (HasVerso(left) && InitPages(left, false))
        m_builtVerso = left;
    if (HasRecto(right) && InitPages(right, true))
        m_builtRecto = right;
}

namespace {

// The verso of the left page first, then the recto of the right page when the verso did not
// handle it; true when one did.
template <typename... Args, typename... Values>
bool DispatchUntilHandled(CCarnetInterface& notebook, bool (*CCarnetPage::*handler)(CCarnetInterface&, Args...),
                          Values... values)
{
    // The page is looked up again on each call, from the current sheet states. The recto is looked
    // up only after the verso's handler has returned, so it follows any change that handler made
    // to the spread.
    if (CCarnetPage* verso = ShownPage(CCarnetInterface::LastFilledSheet(), false); verso && verso->*handler)
        if ((verso->*handler)(notebook, values...))
            return true;
    if (CCarnetPage* recto = ShownPage(CCarnetInterface::NextFilledSheet(), true); recto && recto->*handler)
        return (recto->*handler)(notebook, values...);
    return false;
}

// Both pages, the verso first.
template <typename... Args, typename... Values>
void DispatchToBoth(CCarnetInterface& notebook, void (*CCarnetPage::*handler)(CCarnetInterface&, Args...),
                    Values... values)
{
    if (CCarnetPage* verso = ShownPage(CCarnetInterface::LastFilledSheet(), false); verso && verso->*handler)
        (verso->*handler)(notebook, values...);
    if (CCarnetPage* recto = ShownPage(CCarnetInterface::NextFilledSheet(), true); recto && recto->*handler)
        (recto->*handler)(notebook, values...);
}

} // namespace

bool CCarnetInterface::DispatchMouseMove(CLayoutArea* area, std::uintptr_t parameter, bool entering)
{
    return DispatchUntilHandled(*this, &CCarnetPage::mouseMove, area, parameter, entering);
}

bool CCarnetInterface::DispatchClick(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    return DispatchUntilHandled(*this, &CCarnetPage::click, area, event, button);
}

bool CCarnetInterface::DispatchRightClick(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    return DispatchUntilHandled(*this, &CCarnetPage::rightClick, area, event, button);
}

bool CCarnetInterface::DispatchLeave() { return DispatchUntilHandled(*this, &CCarnetPage::leave); }

void CCarnetInterface::DispatchUpdate(std::uint32_t time) { DispatchToBoth(*this, &CCarnetPage::update, time); }

void CCarnetInterface::DispatchDraw() { DispatchToBoth(*this, &CCarnetPage::draw); }

//-- Page texts

void CCarnetInterface::SetBandFirstLine(int line) const
{
    if (CTxtItem* text = BandText())
        text->SetFirstLine(line);
}

void CCarnetInterface::ShowPageText(std::int32_t id)
{
    m_firstTextLine = 0;
    if (id < 1) {
        m_textLineCount = 0;
        if (m_gameInterface) {
            m_gameInterface->DisplayString(" ", OpaqueWhite, LineAlignment);
            if (CDialogArea* area = m_gameInterface->GetCurrentTextArea())
                area->SetVisible(false);
        }
        SetBandFirstLine(0);
        // With first line and line count both 0, neither direction passes its test and all four
        // scroll areas are disabled.
        UpdateTextScrollButtons();
        return;
    }
    // The text goes into the band's item first because its line count decides the alignment below:
    // five lines are centred, six use the line alignment.
    if (CTxtItem* text = BandText()) {
        text->SetText(TextOf(id));
        text->SetFirstLine(0);
        m_textLineCount = text->CountLines();
    }
    if (m_gameInterface)
        m_gameInterface->DisplayText(id, OpaqueWhite,
                                     m_textLineCount > ShortTextLines ? LineAlignment : CentredAlignment);
    UpdateTextScrollButtons();
}

void CCarnetInterface::ShowText(std::int32_t id) { ShowTextString(TextOf(id), -1); }

void CCarnetInterface::ShowTextTimed(std::int32_t id, std::int32_t time) { ShowTextString(TextOf(id), time); }

void CCarnetInterface::ShowTextString(const std::string& text, std::int32_t time)
{
    if (m_gameInterface) {
        // A display time shows the text until it runs out; without one the text stays.
        if (time >= 0)
            m_gameInterface->DisplayTimedText(text.c_str(), std::uint32_t(time), OpaqueWhite);
        else
            m_gameInterface->DisplayString(text.c_str(), OpaqueWhite, CentredAlignment);
    }
    UpdateTextScrollButtons();
}

void CCarnetInterface::ScrollText(CLayoutArea* area)
{
    if (!area)
        return;
    const std::string& name = area->GetName();
    if (name == TxtUp)
        m_firstTextLine = std::max(m_firstTextLine - 1, 0);
    else if (name == TxtDown)
        m_firstTextLine = std::min(m_firstTextLine + 1, m_textLineCount - 2);
    else if (name == TxtPgUp)
        m_firstTextLine = 0;
    else if (name == TxtPgDown)
        m_firstTextLine = m_textLineCount - 4;
    else
        return;
    SetBandFirstLine(m_firstTextLine);
    UpdateTextScrollButtons();
}

void CCarnetInterface::UpdateTextScrollButtons()
{
    const bool up = m_firstTextLine >= 1;
    const bool down = m_firstTextLine < m_textLineCount - 4;
    EnableBandArea(TxtUp, up);
    EnableBandArea(TxtPgUp, up);
    EnableBandArea(TxtDown, down);
    EnableBandArea(TxtPgDown, down);
}

//-- The cursor

void CCarnetInterface::SetPageCursor(CSprItem* held, int mode)
{
    // Stays null for TakeCursor, which is a valid mode but loads no cursor file when a sprite is
    // held.
    const char* file = nullptr;
    switch (mode) {
    case ZoomCursor:
        file = "spr\\c_zoom.spr";
        break;
    case NormalCursor:
        file = "spr\\c_normal.spr";
        break;
    case TakeCursor:
        break;
    case NoActionCursor:
        file = "spr\\c_noaction.spr";
        break;
    case ActionCursor:
        file = "spr\\c_action.spr";
        break;
    default:
        // Any other mode, ToolCursor included, leaves both the mode and the cursor item as they
        // were.
        return;
    }
    if (!held) {
        m_cursorMode = mode;
        return;
    }
    CCore& core = *CCore::GetInstance();
    // The requested mode's picture is loaded under cursor 15, and 15 becomes the current mode. A
    // held sprite with mode 12 therefore shows c_action.spr, while GetCursorMode returns 15, not
    // 12.
    if (file)
        core.Cursor(ToolCursor, file);
    m_cursorMode = ToolCursor;
    LinkCursor(*held, 0.0f, 0.0f);
}

void CCarnetInterface::LinkCursor(CSprItem& sprite, float x, float y) const
{
    // The cursor gets its own copy, so the caller keeps its sprite. Cloning comes before the old
    // cursor item is deleted: a failed clone leaves that item in place, and the source may even be
    // that item.
    std::unique_ptr<CSprItem> link = sprite.Clone(MouseLinkName, 0.0f, 0.0f);
    if (!link)
        return;
    // ToolFrame is index 1, which exists only from two frames up; a single-frame sprite keeps its
    // frame.
    if (link->GetFrameCount() > 1)
        link->SetCurFrame(ToolFrame);
    link->AnimSprite(false);
    DeleteCursorItem();
    // Ownership passes to the cursor here, and DeleteCursorItem later deletes the copy.
    CCore::GetInstance()->SetCursorItem(link.release(), x, y);
}

void CCarnetInterface::DeleteCursorItem() const
{
    CCore& core = *CCore::GetInstance();
    CItem* item = core.GetCursorItem();
    if (!item)
        return;
    item->Reset();
    delete item;
    // Without this the core would keep a pointer to the deleted item.
    core.ClearCursorItem();
}

void CCarnetInterface::PostCursorMode() const
{
    CCore& core = *CCore::GetInstance();
    if (!core.GetCurInterface())
        return;
    // What the script function ChangeCursor does: the main interface's script hears of it.
    const CInterface* main = core.GetMainInterface();
    // Without a main interface the notification still goes out, with NoScript as its handle.
    const std::uint32_t handle = main ? main->GetScriptHandle() : CItem::NoScript;
    core.GetScriptManager().PostActionNotify(handle, "dummy", "SetCursor", 0, std::uint32_t(m_cursorMode));
}

void CCarnetInterface::BeginTimedSequence()
{
    m_sequence = true;
    m_inputEnabled = false;
    // Back to its initial value, so a start time left by an earlier sequence is not taken for this
    // one's.
    m_sequenceStart = -1;
}
