/*
 * Runs the notebook screen, which shows one spread of sheets at a time with the tool strip, the
 * arrows and the text band borrowed from the game interface. The spread index belongs to the
 * notebook state in CInventory: Navigate changes it, then updates the arrows and rebuilds the
 * pages, while Draw reads it afresh. Mouse events are offered to the current page through the
 * Dispatch methods or handled here as tool, arrow, band and closing actions. Create saves the game
 * interface's display state, and Destroy restores it after drawing the screen once more for the
 * thumbnail.
 */
#include "game/screens/notebook/CarnetInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "display/surface/DirectDrawSurface.h"
#include "game/interface/DialogArea.h"
#include "game/interface/FadeHelpers.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/atelier/AtelierInterface.h"
#include "game/screens/notebook/CarnetEntry.h"
#include "game/screens/notebook/CarnetPages.h"
#include "game/screens/ScreenModule.h"
#include "items/WarpItem.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// An arrow's area and its button. The place is in fractions of the screen: on the 1024 by 768
// layout, 0.0292969 by 0.0390625 is 30 by 30 pixels. The order of the table matters because
// m_navAreas is filled by the same index.
struct NavPlace {
    const char* area;
    float x, y, width, height;
    std::int32_t textId;
    const char* button;
    const char* file;
};
// In the order of CCarnetInterface::NavButton.
constexpr NavPlace NavPlaces[] = {
    {"Start", 0.8740234f, 0.6458333f, 0.0292969f, 0.0390625f, 34, "BStart", "Spr\\I_carnet_debut.SPR"},
    {"Previous", 0.8740234f, 0.7005208f, 0.0292969f, 0.0390625f, 33, "BPrev", "Spr\\I_carnet_precedent.SPR"},
    {"Next", 0.9179688f, 0.7005208f, 0.0292969f, 0.0390625f, 32, "BNext", "Spr\\I_carnet_suivant.SPR"},
    {"End", 0.9179688f, 0.6458333f, 0.0292969f, 0.0390625f, 35, "BEnd", "Spr\\I_carnet_fin.SPR"},
};

constexpr const char* VoiceOverGlobal = "bStartDialVoixOff";
constexpr float NoVoiceOver = -1.0f;
constexpr int SheetReferenceWidth = 1024;
constexpr int SheetReferenceHeight = 768;

// A design pixel of the 1024 by 768 layout on a screen of that size.
LONG Scaled(int design, unsigned screen, int designSize)
{
    // The product is taken in 64 bits before the division, so only the final fraction is lost: 101
    // on a screen 1280 wide gives 129280 / 1024, which is 126.
    return LONG((long long)design * (long long)screen / designSize);
}

} // namespace

CCarnetInterface::CCarnetInterface(int width, int height) : CInterface(width, height) {}

CCarnetInterface::~CCarnetInterface() { CCarnetInterface::Destroy(); }

//-- Life

bool CCarnetInterface::Create(const char* script)
{
    CWarpItem::LockWarp();
    if (!CInterface::Create(script))
        return false;
    // From here on Destroy does the full clean-up; before this it runs the base's alone.
    m_built = true;
    CCore& core = *CCore::GetInstance();
    // Null when the main interface is of another class; the band and the display state are then
    // left out.
    m_gameInterface = dynamic_cast<CGameInterface*>(core.GetMainInterface());
    CreateSheetPictures();
    ClearPages();
    // A snapshot builds the background and the pages but no arrows, tool strip or pick-up sound.
    // It draws once and asks for the module's end; the copy into the thumbnail is made by Destroy.
    if (m_snapshot) {
        CreateBackground();
        RebuildPages();
        if (m_gameInterface)
            m_gameInterface->SaveDisplayState(GetRoot(), m_displayState);
        ScriptSetGlobalNumber(VoiceOverGlobal, NoVoiceOver);
        Draw();
        core.PostEndModule();
        m_snapshot = false;
        return false;
    }
    core.CenterMouse();
    BuildLayout();
    // The tool hand's sound is played from this screen's own bank, so it lives there.
    if (CSoundManagerEx* bank = GetSoundBank())
        bank->CreateSound(CAtelierInterface::PickUpSound, CAtelierInterface::PickUpFile, Sfx, false, true);
    if (m_gameInterface) {
        m_gameInterface->SaveDisplayState(GetRoot(), m_displayState);
        for (const char* name : {TxtUp, TxtDown, TxtPgUp, TxtPgDown})
            ShowBandArea(name, true);
        m_gameInterface->DisplayBackToGame(true);
        if (CDialogArea* text = m_gameInterface->GetCurrentTextArea())
            text->SetVisible(true);
        m_gameInterface->SetDialogMode(CGameInterface::PanelMode);
        if (CDialogArea* text = m_gameInterface->GetCurrentTextArea())
            text->SetVisible(true);
    }
    m_firstTextLine = 0;
    m_textLineCount = 0;
    UpdateTextScrollButtons();
    m_sequence = false;
    m_sequenceStart = -1;
    // The script's Initialize comes last, when the layout, the band and the text counters are set
    // up.
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CCarnetInterface::CreateSheetPictures()
{
    // Sheets count from 1 in the file names and from 0 in the states and m_sheets. A state of 2 or
    // 3 gives a sheet its own front, 1 or 3 its own back: sheet 1 in state 2 loads
    // Feuillet_1_S.spr and the blank verso.
    for (int sheet = 1; sheet <= CInventory::SheetCount; ++sheet) {
        const std::int32_t* state = CInventory::GetSheetState(sheet - 1);
        const std::int32_t value = state ? *state : 0;
        char recto[64];
        char verso[64];
        if (value == 2 || value == 3)
            std::snprintf(recto, sizeof recto, "SPR\\Feuillet_%d_S.spr", sheet);
        else
            std::snprintf(recto, sizeof recto, "SPR\\Feuillet_vide_S.spr");
        if (value == 1 || value == 3)
            std::snprintf(verso, sizeof verso, "SPR\\Feuillet_%d_verso_S.spr", sheet);
        else
            std::snprintf(verso, sizeof verso, "SPR\\Feuillet_vide_verso_S.spr");
        SheetPictures& pictures = m_sheets[std::size_t(sheet - 1)];
        // A picture that fails to load stays an empty item, which paints nothing.
        pictures.recto = std::make_unique<CSprItem>();
        pictures.recto->Create(recto, recto, -1, 0.0f, 0.0f, SheetReferenceWidth, SheetReferenceHeight, true, 0);
        pictures.verso = std::make_unique<CSprItem>();
        pictures.verso->Create(verso, verso, -1, 0.0f, 0.0f, SheetReferenceWidth, SheetReferenceHeight, true, 0);
    }
}

void CCarnetInterface::DeleteSheetPictures()
{
    for (SheetPictures& pictures : m_sheets) {
        pictures.recto.reset();
        pictures.verso.reset();
    }
}

void CCarnetInterface::Destroy()
{
    // The destructor calls Destroy too, so a second run finds m_built false and does not repeat
    // the clean-up below.
    if (!m_built) {
        CInterface::Destroy();
        return;
    }
    m_built = false;
    CCore& core = *CCore::GetInstance();
    // The band is part of the game interface and not of this screen, so its text and scroll
    // buttons are cleared before it is handed back.
    if (CTxtItem* text = BandText()) {
        text->SetText("");
        text->SetFirstLine(0);
    }
    m_firstTextLine = 0;
    for (const char* name : {TxtUp, TxtPgUp, TxtDown, TxtPgDown})
        EnableBandArea(name, false);
    // The thumbnail is copied from the back buffer, so the screen is drawn once without the
    // cursor, while the pages and the sheet pictures still exist.
    core.GetCursorState().SetShown(false);
    Draw();
    CaptureThumbnail(0);
    core.GetCursorState().SetShown(true);
    ClearPages();
    DeleteSheetPictures();
    if (m_gameInterface)
        m_gameInterface->RestoreDisplayState(GetRoot(), m_displayState, false);
    DeleteBackground();
    // The tool hand goes with the screen; a page's object in it was given back by the pages.
    ReturnHeldTool();
    // The hand may point to the picture toolSprite owns, so the pointer is cleared before that
    // picture is freed.
    m_held.sprite = nullptr;
    m_held.toolSprite.reset();
    // A copy whose object went back in this frame waits for an update that will not come.
    DeleteCursorItem();
    if (CSoundManagerEx* bank = GetSoundBank())
        bank->DestroySound(CAtelierInterface::PickUpSound);
    // The map outlives the interface: a later opening must find none of these areas.
    if (CInventory::CarnetMap* map = CInventory::GetCarnetMap())
        map->clear();
    CInterface::Destroy();
    // These point to areas of the base's layout and must not be used after its Destroy.
    m_cover = nullptr;
    m_navAreas = {};
    m_entryColumns = {};
    core.CenterMouse();
    CWarpItem::UnlockWarp();
}

void CCarnetInterface::DeleteBackground()
{
    if (!m_background)
        return;
    m_background->Reset();
    m_background.reset();
}

//-- Frames

void CCarnetInterface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    CCore& core = *CCore::GetInstance();
    UpdateWorldClocks();
    RefreshToolSlots();
    CallFadeUpdateHelper(time);
    if (m_gameInterface) {
        m_gameInterface->UpdateBackToGame(time);
        m_gameInterface->UpdateTextTimeout(time);
    }
    DispatchUpdate(time);
    core.GetCursorState().SetShown(m_inputEnabled);
    // Here the cursor's copy is freed once its object has been given back: it goes at the first
    // update whose mode is no longer ToolCursor.
    if (m_cursorMode != ToolCursor)
        DeleteCursorItem();
    PostCursorMode();
}

void CCarnetInterface::Draw()
{
    if (m_background)
        m_background->OnPaint();
    const std::int32_t* spread = CInventory::GetCurrentSheet();
    // Spread p shows the front of sheet p and the back of the nearest filled sheet before it. When
    // p equals SheetCount there is no front left to draw.
    const int p = spread ? *spread : 0;
    if (p >= 0 && p < CInventory::SheetCount)
        if (CSprItem* recto = m_sheets[std::size_t(p)].recto.get())
            recto->OnPaint();
    // Empty sheets are passed over: with p at 3 and sheet 2 empty, the back of sheet 1 is drawn.
    // The search ends at the first filled sheet even when its state is 2, and the back drawn is
    // then the blank one.
    for (int i = std::min(p, CInventory::SheetCount) - 1; i >= 0; --i) {
        const std::int32_t* state = CInventory::GetSheetState(i);
        if (!state || *state == 0)
            continue;
        if (CSprItem* verso = m_sheets[std::size_t(i)].verso.get())
            verso->OnPaint();
        break;
    }
    // The layout goes over the sheets, and the page's own drawing over the layout.
    CInterface::Draw();
    DispatchDraw();
}

void CCarnetInterface::Release()
{
    CInterface::Release();
    RemoveToolSlots();
    DeleteBackground();
}

void CCarnetInterface::Refresh()
{
    CInterface::Refresh();
    CreateBackground();
}

//-- Layout

void CCarnetInterface::BuildLayout()
{
    m_cover = new CLayoutContainer("", 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    m_cover->Enable(false);
    CreateBackground();
    const std::int32_t* page = CInventory::GetCarnetToolPage();
    BuildToolSlots(page ? *page : 0);
    CreateNavButtons();
    // The older entry layout opens on its last page.
    CarnetEntryPageNumber() = CarnetEntryPageCount();
    UpdateNavButtons();
    GetRoot()->AddChild(m_cover, false);
    RebuildPages();
}

void CCarnetInterface::CreateBackground()
{
    // BuildLayout and Refresh both come here, so a background still held is let go before the new
    // one is made.
    DeleteBackground();
    m_background = std::make_unique<CJpegItem>();
    CCore& core = *CCore::GetInstance();
    m_background->Create(BackgroundName, BackgroundFile, core.GetBackBuffer(), 0.0f, 0.0f);
    m_background->SetVisible(true);
}

void CCarnetInterface::CreateNavButtons()
{
    for (std::size_t i = 0; i < m_navAreas.size(); ++i) {
        const NavPlace& place = NavPlaces[i];
        auto button = std::make_unique<CButtonItem2>();
        button->Create(place.button, 0.0f, 0.0f, place.file, nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true);
        auto* area =
            new CLayoutArea(place.area, place.x, place.y, place.width, place.height, 0, place.textId, true, false);
        // The area takes the button over; m_navAreas keeps a plain pointer to the area, for
        // enabling it and for recognising clicks.
        area->SetItem(button.release());
        area->Enable(true);
        GetRoot()->AddChild(area, false);
        m_navAreas[i] = area;
    }
}

void CCarnetInterface::UpdateNavButtons()
{
    const std::int32_t* spread = CInventory::GetCurrentSheet();
    const int p = spread ? *spread : 0;
    // p goes up to n, one past the last sheet's index, because the last spread shows just a back.
    // At 0 Start and Previous are off; at n Next and End are.
    const int n = CInventory::SheetCount;
    const bool enabled[] = {p != 0, p > 0, p < n, p != n};
    for (std::size_t i = 0; i < m_navAreas.size(); ++i)
        if (CLayoutArea* area = m_navAreas[i])
            area->Enable(enabled[i]);
}

namespace {

std::int32_t StateAt(int index)
{
    // A sheet without a state counts as empty.
    const std::int32_t* state = CInventory::GetSheetState(index);
    return state ? *state : 0;
}

} // namespace

void CCarnetInterface::Navigate(CLayoutArea* area)
{
    std::int32_t* spread = CInventory::GetCurrentSheet();
    if (!spread || !area)
        return;
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    const int n = CInventory::SheetCount;
    int p = *spread;
    if (area == m_navAreas[StartButton]) {
        scripts.ExecuteString(PageSound);
        // Looks for the first filled sheet from the front; when none is filled, p stays as it was.
        int i = 0;
        while (i <= n && StateAt(i) == 0)
            ++i;
        if (i <= n)
            p = i;
    } else if (area == m_navAreas[PreviousButton]) {
        if (p > 0) {
            scripts.ExecuteString(PageSound);
            // Goes back to the nearest filled sheet, or to 0 even when that one is empty: from 5,
            // with 4 and 3 empty and 2 filled, it lands on 2. The clamp keeps the start of the
            // search in range when p is too large.
            int i = std::min(p, n + 1) - 1;
            while (i > 0 && StateAt(i) == 0)
                --i;
            p = i;
        }
    } else if (area == m_navAreas[NextButton]) {
        if (p < n) {
            scripts.ExecuteString(PageSound);
            // The same search forwards; it stops at n when no filled sheet follows.
            int i = std::max(p, -1) + 1;
            while (i < n && StateAt(i) == 0)
                ++i;
            p = i;
        }
    } else if (area == m_navAreas[EndButton]) {
        scripts.ExecuteString(PageSound);
        // Finds the last filled sheet, then goes on past it. With sheet 2 the last one filled, i
        // stops at 2, steps to 3 and runs over the empty sheets to n, the spread that shows the
        // last back.
        int i = n;
        while (i > 0 && StateAt(i) == 0)
            --i;
        ++i;
        while (i < n && StateAt(i) == 0)
            ++i;
        p = i;
    }
    // The page's Lua may have ended the screen; the spread is the notebook state's.
    if (std::int32_t* now = CInventory::GetCurrentSheet())
        *now = p;
    ShowPageText(-1);
    // The arrows read the stored spread, so they are updated after it has changed.
    UpdateNavButtons();
    RebuildPages();
}

void CCarnetInterface::Close()
{
    // A tool in the hand goes back to its slot before the screen ends.
    if (m_held.HoldsTool()) {
        ReturnHeldTool();
        DeleteCursorItem();
    }
    CCore::GetInstance()->PostEndModule();
}

//-- The mouse

void CCarnetInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    if (!area)
        return;
    const std::string& name = area->GetName();
    // Tool slots are told apart by how their area's name begins: objinv for a slot with a tool,
    // voidinv for an empty one. A shorter name simply compares unequal.
    const bool objectSlot = name.compare(0, 6, "objinv") == 0;
    const bool emptySlot = name.compare(0, 7, "voidinv") == 0;
    CLayoutArea* backToGame = m_gameInterface ? m_gameInterface->GetBackToGameArea() : nullptr;
    // While the interface below is modal, neither a right click nor the way back to the game
    // closes the notebook.
    const bool keptModal = m_keptInterface && m_keptInterface->IsModal();
    const bool scroll = name == TxtUp || name == TxtDown || name == TxtPgUp || name == TxtPgDown;
    switch (event) {
    case EventEnter:
    case EventLeave:
        // The page hears the move first; when it answers true, the tool slot does not react.
        if (DispatchMouseMove(area, parameter, event == EventEnter))
            return;
        if (objectSlot)
            HoverToolSlot(area, event, event == EventEnter);
        return;
    case EventClic:
        if (!m_inputEnabled)
            return;
        if (parameter == RightButton) {
            if (keptModal || DispatchRightClick(area, event, RightButton))
                return;
            // A right click the page did not take closes the notebook, unless a tool is in the
            // hand: then it puts the tool back and the notebook stays open.
            if (!m_held.HoldsTool()) {
                Close();
                return;
            }
            ReturnHeldTool();
            ReleaseHeldTool();
            DeleteCursorItem();
            return;
        }
        if (parameter != LeftButton)
            return;
        // Slots and arrows act at the press, while the page, the way back and the text scrolling
        // act at the release. Pressing the way back just plays its sound.
        if (objectSlot)
            PickUpTool(area, event, parameter);
        else if (emptySlot)
            PutBackTool(area, event, parameter);
        else if (area == backToGame && m_gameInterface)
            m_gameInterface->PlayBackSound();
        else if (std::find(m_navAreas.begin(), m_navAreas.end(), area) != m_navAreas.end())
            Navigate(area);
        return;
    case EventRelease:
        if (!m_inputEnabled || parameter != LeftButton || DispatchClick(area, event, LeftButton))
            return;
        if (area == backToGame && !keptModal) {
            DispatchLeave();
            Close();
        } else if (scroll) {
            DispatchLeave();
            ScrollText(area);
        }
        return;
    default:
        return;
    }
}

void CCarnetInterface::OnAnimationNotify(CItem* item, const std::string& name, std::int32_t value)
{
    (void)value;
    // An animation's end is passed on only while the next filled sheet is the animated one, and is
    // dropped when no handler is set.
    if (NextFilledSheet() != CarnetPages::AnimatedSheet)
        return;
    if (CarnetAnimationHandler handler = CarnetPages::AnimationHandler())
        handler(*this, item, name);
}

//-- The thumbnail

void CCarnetInterface::CaptureThumbnail(int index)
{
    // Thumbnail 0 is the one made here; another index is ignored.
    if (index != 0)
        return;
    Tarnwel::CDirectDrawSurface** thumbnail = CInventory::GetCarnetThumbnail();
    if (!thumbnail || !*thumbnail)
        return;
    CCore& core = *CCore::GetInstance();
    Tarnwel::CDirectDrawSurface* back = core.GetBackBuffer();
    // The rectangle's edges are inclusive, so right and bottom are scaled from one past the edge
    // and then reduced by 1. On a screen 2048 wide, an edge at 511 gives 512 * 2 - 1 = 1023;
    // scaling 511 itself would give 1022 and lose a column.
    const unsigned width = core.GetScreenWidth();
    const unsigned height = core.GetScreenHeight();
    // The layout's rectangle on this screen, and both rectangles kept on their surfaces.
    const CClipRect design(Scaled(CaptureLeft, width, DesignWidth), Scaled(CaptureTop, height, DesignHeight),
                           Scaled(CaptureRight + 1, width, DesignWidth) - 1,
                           Scaled(CaptureBottom + 1, height, DesignHeight) - 1);
    // If either rectangle comes out invalid, nothing is copied and the thumbnail keeps its old
    // picture.
    const CClipResult source = ClipToArea(design, LONG(back->width), LONG(back->height));
    const CClipResult target =
        ClipToArea(CClipRect(0, 0, LONG((*thumbnail)->width) - 1, LONG((*thumbnail)->height) - 1),
                   LONG((*thumbnail)->width), LONG((*thumbnail)->height));
    if (!source.valid || !target.valid)
        return;
    Tarnwel::CDirectDrawSurface::Blt(*thumbnail, target.rect, back, source.rect, 0);
}

//-- The band

CLayoutArea* CCarnetInterface::BandArea(const char* name) const
{
    // Null without a game interface or its root; EnableBandArea and ShowBandArea then do nothing.
    return m_gameInterface && m_gameInterface->GetRoot() ? m_gameInterface->GetRoot()->FindByName(name) : nullptr;
}

CTxtItem* CCarnetInterface::BandText() const
{
    // Null when there is no current text area or its item is not a text widget, so callers must
    // test the result.
    CDialogArea* area = m_gameInterface ? m_gameInterface->GetCurrentTextArea() : nullptr;
    return area ? dynamic_cast<CTxtItem*>(area->item) : nullptr;
}

void CCarnetInterface::EnableBandArea(const char* name, bool enabled) const
{
    if (CLayoutArea* area = BandArea(name))
        area->Enable(enabled);
}

void CCarnetInterface::ShowBandArea(const char* name, bool shown) const
{
    if (CLayoutArea* area = BandArea(name))
        area->SetVisible(shown);
}

void CCarnetInterface::PlayInterfaceSound(const char* name) const
{
    // Without a sound bank the call is silent.
    if (CSoundManagerEx* bank = GetSoundBank())
        bank->PlaySound(name, 1, false);
}
