// The inventory screen's life: its areas, the band it borrows, its per-frame work and drawing,
// a display reset, and the return from a module opened over it.

#include "game/screens/atelier/AtelierInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/world/Scene.h"
#include "display/surface/DirectDrawSurface.h"
#include "foundation/CaseFold.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/ScreenModule.h"
#include "items/WarpItem.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"

#include <iterator>
#include <memory>

// One row of the layout: the place and size as fractions of the screen, the number of the caption,
// and what to build in the area. The row's position in the table is its AreaIndex.
struct CAtelierInterface::AreaRow {
    const char* area;
    float x, y, width, height;
    std::int32_t text;
    Kind kind;
    const char* item;
    const char* file;
};

namespace {

// A size taken from the item's own.
constexpr float Own = -1.0f;
// One design pixel below zero. Like Own it is negative, so it too means the item's own size.
constexpr float OwnX = -1.0f / 1024.0f;
constexpr float OwnY = -1.0f / 768.0f;
constexpr std::int32_t NoText = -1;
constexpr float QuietVolume = 0.0f;
constexpr float FullVolume = 100.0f;
// How many of this screen's updates pass between leaving for a module and borrowing the band
// again.
constexpr int ReturnFrames = 2;
constexpr const char* PdaModule = "Pda2";
constexpr std::uint32_t ButtonBlack = 0xFF000000u;
constexpr std::uint32_t ButtonDarkGrey = 0xFF202020u;
constexpr std::uint32_t ButtonGrey = 0xFF808080u;

// A design pixel of the 1024 by 768 layout on a screen of that size.
LONG Scaled(int design, unsigned screen, int designSize)
{
    // Multiplied before dividing, and in 64 bits, so neither the fraction nor a large product is
    // lost: 512 of 1024 on a screen 1280 wide gives 640.
    return LONG(static_cast<long long>(design) * static_cast<long long>(screen) / designSize);
}

void SetFrame(CSprItemBase* sprite, std::int32_t frame)
{
    // A frame the sprite does not have leaves the current one showing, and a null sprite is
    // ignored, so callers can pass the result of a cast directly.
    if (sprite && frame >= 0 && frame < sprite->GetFrameCount())
        sprite->SetCurFrame(frame);
}

} // namespace

// The rows must stand in the order of AreaIndex, since MakeArea looks them up by it. The five tabs
// have to stay together, because a tab's number is its distance from the first, and Create's loop
// takes what comes before CarnetArea.
const CAtelierInterface::AreaRow CAtelierInterface::AreaRows[] = {
    {"Valdo", 0.800781f, 0.145833f, Own, Own, NoText, Kind::Sprite, "SPR_Valdo", "Spr\\Valdo.spr"},
    {"BabouNeutre", 0.78418f, 0.164062f, OwnX, OwnY, NoText, Kind::CompanionSprite, "SPR_Babou_Neutre",
     "Spr\\Babou_Neutre.spr"},
    {"BabouGarde", 0.78418f, 0.164062f, OwnX, OwnY, NoText, Kind::CompanionSprite, "SPR_Babou_Garde",
     "Spr\\Babou_Garde.spr"},
    {"BabouPourpoint", 0.78418f, 0.164062f, OwnX, OwnY, NoText, Kind::CompanionSprite, "SPR_Babou",
     "Spr\\Babou_Pourpoint.spr"},
    {"ValdoTuba", 0.836914f, 0.136719f, Own, OwnY, NoText, Kind::WornSprite, "SPR_ValdoTuba", "Spr\\Tuba.spr"},
    {"ValdoCagoule", 0.831055f, 0.13151f, OwnX, OwnY, NoText, Kind::WornSprite, "SPR_ValdoCagoule",
     "Spr\\apiculteur.SPR"},
    {"ValdoGants", 0.805664f, 0.239583f, Own, Own, NoText, Kind::WornSprite, "SPR_ValdoGants", "Spr\\Gant.spr"},
    {"AngeDemonJauge", 0.0878906f, 0.140625f, Own, Own, NoText, Kind::Sprite, "SPR_AngeDemonJauge", "Spr\\I_jauge.SPR"},
    {"BonusAnge", 0.147461f, 0.326823f, Own, Own, NoText, Kind::Button, "SPR_BonusAnge", "Spr\\I_jauge_ange.SPR"},
    {"BonusDemon", 0.09375f, 0.326823f, Own, Own, NoText, Kind::Button, "SPR_BonusDemon", "Spr\\I_jauge_demon.SPR"},
    {"SPR_BonusCent", 0.106445f, 0.371094f, 0.0185547f, 0.0351562f, NoText, Kind::NotifySprite, "SPR_BonusCent",
     "Spr\\I_jauge_chiffre1.SPR"},
    {"SPR_BonusDiz", 0.124023f, 0.371094f, 0.0185547f, 0.0351562f, NoText, Kind::NotifySprite, "SPR_BonusDiz",
     "Spr\\I_jauge_chiffre2.SPR"},
    {"SPR_BonusUnit", 0.141602f, 0.371094f, 0.0185547f, 0.0351562f, NoText, Kind::NotifySprite, "SPR_BonusUnit",
     "Spr\\I_jauge_chiffre3.SPR"},
    {"Or", 0.841797f, 0.585938f, Own, Own, NoText, Kind::Sprite, "SPR_Or", "Spr\\i_argent_pieces.SPR"},
    {"OrPlus", 0.883789f, 0.567708f, Own, Own, NoText, Kind::Button, "BOrPlus", "Spr\\I_argent_plus.SPR"},
    {"OrMinus", 0.883789f, 0.635417f, Own, Own, NoText, Kind::Button, "BOrMinus", "Spr\\I_argent_moins.SPR"},
    // The money digits bear the names of the bonus digits.
    {"SPR_OrDiz", 0.904297f, 0.602865f, 0.0126953f, 0.0260417f, 67, Kind::NotifySprite, "SPR_BonusDiz",
     "Spr\\I_argent_chiffre1.SPR"},
    {"SPR_OrUnit", 0.917969f, 0.602865f, 0.0126953f, 0.0260417f, 67, Kind::NotifySprite, "SPR_BonusUnit",
     "Spr\\I_argent_chiffre2.SPR"},
    {"Menu", 0.84375f, 0.710938f, 0.0839844f, 0.110677f, 39, Kind::MenuButton, "MenuButton", "spr\\retourmenu.spr"},
    {"Journal", 0.827148f, 0.398438f, 0.151367f, 0.16276f, 4, Kind::MenuButton, "JournalButton", "SPR\\journal.SPR"},
    // All five tabs bear one name; the screen tells them apart by area.
    {"Inv0", 0.0449219f, 0.451823f, 0.0595703f, 0.0677083f, NoText, Kind::TabButton, "Inv0", "SPR\\i_onglet1.SPR"},
    {"Inv0", 0.0449219f, 0.519531f, 0.0595703f, 0.0677083f, NoText, Kind::TabButton, "Inv0", "SPR\\i_onglet2.SPR"},
    {"Inv0", 0.0449219f, 0.585938f, 0.0595703f, 0.0677083f, NoText, Kind::TabButton, "Inv0", "SPR\\i_onglet3.SPR"},
    {"Inv0", 0.0449219f, 0.653646f, 0.0595703f, 0.0677083f, NoText, Kind::TabButton, "Inv0", "SPR\\i_onglet4.SPR"},
    {"Inv0", 0.0449219f, 0.720052f, 0.0595703f, 0.0677083f, NoText, Kind::TabButton, "Inv0", "SPR\\i_onglet5.SPR"},
    {"Carnet", 0.268555f, 0.0494792f, 0.412109f, 0.38151f, NoText, Kind::Empty, nullptr, nullptr},
};

CAtelierInterface::CAtelierInterface(int width, int height) : CInterface(width, height)
{
    // This catches a row too many or too few, but not two rows in the wrong order.
    static_assert(std::size(AreaRows) == AreaCount);
    CInventory::SetOpenScreen(this);
    // The caption of the area under the mouse shows even where its item is missing or hidden,
    // placed the second way.
    SetHintForHiddenItems(true);
    SetHintAbove(true);
}

CAtelierInterface::~CAtelierInterface()
{
    CAtelierInterface::Destroy();
    // Another screen may have registered itself in the meantime, and its entry must stay.
    if (CInventory::GetOpenScreen() == this)
        CInventory::SetOpenScreen(nullptr);
}

//-- Life

bool CAtelierInterface::Create(const char* script)
{
    CCore& core = *CCore::GetInstance();
    // A screen that could not be made leaves the world as it was: Destroy undoes only a built one.
    if (!CInterface::Create(script))
        return false;
    // From here on the world outside the screen is changed, and m_built tells Destroy to change it
    // back. A step added here that needs undoing belongs in Destroy too.
    core.SetVolumeSfx3d(QuietVolume);
    CWarpItem::LockWarp();
    m_built = true;
    // Null when the main interface is of another type; the uses below test for that and leave out
    // what concerns the band.
    m_gameInterface = dynamic_cast<CGameInterface*>(core.GetMainInterface());
    BorrowBand();
    if (!m_backgroundCreated)
        CreateBackground();
    const std::uint32_t now = core.GetGameTime();
    // The notebook's area waits until the snapshot has been asked for. The gauge and the digits
    // are set as soon as the last area of their group exists, BonusDemonArea for the gauge and the
    // two unit digits for theirs, since those methods read m_areas.
    for (std::size_t index = 0; index < CarnetArea; ++index) {
        m_areas[index] = MakeArea(AreaIndex(index));
        if (index == BonusDemonArea)
            UpdateGauge(now);
        else if (index == BonusUnitArea)
            UpdateBonusDigits();
        else if (index == OrUnitArea)
            UpdateMoneyDigits();
    }
    SetTabButtons(CInventory::GetCurrentTab());
    OpenSnapshot();
    m_areas[CarnetArea] = MakeArea(CarnetArea);
    CreateSounds();
    BuildSlotAreas(CInventory::GetCurrentTab());
    // Emptied first, so a screen opened with nothing in hand does not keep the name from an
    // earlier opening. Close compares the hand with it.
    CInventory::GetNameAtOpening().clear();
    if (CInventory::GetCursorSprite()) {
        CInventory::GetNameAtOpening() = CInventory::GetObjectInHand().text;
        PlayPickUp();
    }
    m_firstTextLine = 0;
    CInventory::GetPointedObject().clear();
    // Run after the areas, the sounds and the slots have been made, so the script starts with a
    // finished screen.
    core.GetScriptManager().InitializeScript(GetScriptHandle());
    UpdateTextScrollButtons();
    ClearText();
    core.CenterMouse();
    return true;
}

// Takes over the in-game interface's text band: the scroll buttons, the text area and the way back
// to the game are shown. It runs at opening and again in UpdateCountdown after a module has been
// opened over the screen.
void CAtelierInterface::BorrowBand()
{
    if (!m_gameInterface)
        return;
    // The state is saved before anything is changed, because RestoreDisplayState puts back what is
    // stored here. Each call therefore needs a restore before the next one, which LeaveForModule
    // and Destroy provide.
    m_gameInterface->SaveDisplayState(GetRoot(), m_displayState);
    for (const char* name : {TxtUp, TxtDown, TxtPgUp, TxtPgDown})
        if (CLayoutArea* area = BandArea(name))
            area->SetVisible(true);
    if (CDialogArea* text = m_gameInterface->GetCurrentTextArea())
        text->SetVisible(true);
    m_gameInterface->DisplayBackToGame(true);
    m_gameInterface->SetDialogMode(CGameInterface::PanelMode);
}

void CAtelierInterface::CreateBackground()
{
    CCore& core = *CCore::GetInstance();
    auto background = std::make_unique<CJpegItem>();
    // A missing picture leaves an item that paints nothing; the screen goes on.
    background->Create(BackgroundName, BackgroundFile, core.GetBackBuffer(), 0.0f, 0.0f);
    background->SetVisible(true);
    // The core gets the item and the screen keeps a plain pointer for drawing. If the core refuses
    // it, the pointer is cleared so that Draw does not use it.
    m_background = background.get();
    if (!core.CreateItem(background.release()))
        m_background = nullptr;
    auto mood = std::make_unique<CSprItem>();
    mood->Create(MoodName, MoodFile, -1, 0.0f, 0.0f, DesignWidth, DesignHeight, true, 0);
    SetFrame(mood.get(), CompanionLevel());
    m_mood = mood.get();
    if (!core.CreateItem(mood.release()))
        m_mood = nullptr;
    // Set even when one of the two items was refused, so the background is not attempted again
    // until Destroy clears the flag.
    m_backgroundCreated = true;
}

CItem* CAtelierInterface::MakeItem(const AreaRow& row) const
{
    // The notebook's area has no item of its own; Draw copies the thumbnail to the screen instead.
    if (row.kind == Kind::Empty)
        return nullptr;
    if (row.kind == Kind::Button || row.kind == Kind::MenuButton || row.kind == Kind::TabButton) {
        auto button = std::make_unique<CButtonItem2>();
        const bool large = row.kind != Kind::Button;
        // The tabs are toggles because SetTabButtons keeps the current one latched.
        if (row.kind == Kind::TabButton)
            button->SetToggle(CButtonItem2::Toggle);
        button->Create(row.item, 0.0f, 0.0f, row.file, nullptr, large ? 8 : 1, -1.0f, large ? 4 : 0, 0, 0.0f,
                       row.kind == Kind::TabButton, false, true);
        button->SetColor(&ButtonBlack, &ButtonDarkGrey, &ButtonGrey);
        // The screen's buttons carry their places in their files, laid out as its sprites are.
        if (CSprItem* sprite = button->GetSprite())
            sprite->UseDesignSize();
        // Events on the button go to this screen's script. The call picks the overload that takes
        // an item, not the one that reports changes of money.
        Notify(*button);
        return button.release();
    }
    auto sprite = std::make_unique<CSprItem>();
    // Frame sizes and places are given in design units, so the sprite does not depend on the real
    // screen size.
    sprite->Create(row.item, row.file, -1, 0.0f, 0.0f, DesignWidth, DesignHeight, true, 0);
    if (row.kind == Kind::WornSprite) {
        sprite->SetPixelPrecise(true);
        sprite->SetEnabled(true);
    }
    if (row.kind == Kind::NotifySprite)
        Notify(*sprite);
    return sprite.release();
}

void CAtelierInterface::Notify(CItem& item) const
{
    item.SetScriptItem(GetScriptHandle());
    item.SetNotifyItem(true, GetScriptHandle());
}

// Builds the area of one table row, hangs it in the root and sets its first state. The caller
// stores the pointer in m_areas; the root owns the area, so the array must not delete it.
CLayoutArea* CAtelierInterface::MakeArea(AreaIndex index)
{
    const AreaRow& row = AreaRows[index];
    CItem* item = MakeItem(row);
    // A size below 0 is the item's own, which the root gives the area as it takes it.
    auto* area = new CLayoutArea(row.area, row.x, row.y, row.width, row.height, 0, row.text, true, false);
    if (item) {
        // The item has to be in the area before AddChild, where the root reads the size for rows
        // that leave theirs open.
        area->SetItem(item);
        // The item keeps the place its file gives it.
        area->autoPlace = false;
    }
    GetRoot()->AddChild(area, false);
    // A row without an item gives a null sprite here, which SetFrame accepts.
    auto* sprite = dynamic_cast<CSprItemBase*>(item);
    if (index == ValdoArea)
        SetFrame(sprite, GarmentFrame(Global("nPortraitValdo")));
    if (row.kind == Kind::CompanionSprite) {
        SetFrame(sprite, CompanionLevel());
        // The companion is just a picture, so its area is disabled and takes no clicks.
        area->Enable(false);
        area->SetVisible(IsCompanionShown());
    }
    // The purse's buttons wait for coins in hand.
    if (index == OrPlusArea || index == OrMinusArea)
        area->Enable(false);
    return area;
}

void CAtelierInterface::CreateSounds()
{
    CSoundManagerEx* bank = GetSoundBank();
    // Without a sound bank the screen works in silence; PlayScreenSound makes the same test.
    if (!bank)
        return;
    bank->CreateSound(PickUpSound, PickUpFile, Sfx, false, true);
    bank->CreateSound(MenuSound, MenuFile, Sfx, false, true);
}

void CAtelierInterface::OpenSnapshot()
{
    CCore& core = *CCore::GetInstance();
    // The notebook draws itself once into the thumbnail and closes.
    if (auto* notebook = dynamic_cast<CCarnet*>(core.CreateModule(CCarnet::Name)))
        notebook->SetSnapshot(true);
    // Set even if the module could not be made, so Draw does not ask for it again on each frame.
    // Refresh clears it when a new picture is needed.
    CInventory::IsSnapshotPending() = true;
}

void CAtelierInterface::Destroy()
{
    // Reached when Create failed, and again from the destructor after a normal end. The base class
    // is still told, but nothing outside the screen is touched.
    if (!m_built) {
        CInterface::Destroy();
        return;
    }
    m_built = false;
    CCore& core = *CCore::GetInstance();
    if (m_keptInterface && m_keptInterface->IsModal())
        m_keptInterface->EnableWorldItems();
    // The band is restored while the root still exists, since the call is given the root;
    // CInterface::Destroy comes later.
    if (m_gameInterface)
        m_gameInterface->RestoreDisplayState(GetRoot(), m_displayState, true);
    if (CSoundManagerEx* bank = GetSoundBank()) {
        bank->DestroySound(PickUpSound);
        bank->DestroySound(MenuSound);
    }
    if (m_mood)
        core.DestroyItem(m_mood);
    if (m_background)
        core.DestroyItem(m_background);
    m_mood = nullptr;
    m_background = nullptr;
    // Lets a later Create build the picture and the mood sprite again.
    m_backgroundCreated = false;
    // The areas go with the root; a later opening must find none of them.
    CInventory::GetSlotAreaMap().clear();
    CInterface::Destroy();
    // The areas were deleted with the root, so the pointers are dropped before anything can
    // compare or use them.
    m_areas = {};
    core.CenterMouse();
    // This and the volume below reverse what Create did right after its script was made.
    CWarpItem::UnlockWarp();
    core.SetVolumeSfx3d(FullVolume);
    // The scene says what it had under the mouse, which the screen kept from it.
    core.SetFocusReset(true);
}

//-- Frames

void CAtelierInterface::Update(std::uint32_t time)
{
    CCore& core = *CCore::GetInstance();
    UpdateWorldClocks();
    // Adding and putting back make sense only with coins in hand, so both buttons follow the
    // count; MakeArea created them disabled.
    const bool coins = CInventory::GetCoinsInHand() > 0;
    for (AreaIndex index : {OrPlusArea, OrMinusArea})
        if (CLayoutArea* area = m_areas[index])
            area->Enable(coins);
    // Repeated on each update, so a tab button whose latch was changed by a click falls back in
    // line with the stored tab.
    SetTabButtons(CInventory::GetCurrentTab());
    if (m_gameInterface) {
        m_gameInterface->UpdateTextTimeout(time);
        m_gameInterface->CheckVoiceSkip();
    }
    UpdatePortrait();
    CInventory::Update(time, false);
    RefreshSlots(time);
    UpdateGauge(time);
    UpdateMoneyDigits();
    CInterface::Update(time);
    // With an object in hand the cursor is its sprite, so the portrait is tested for an empty hand
    // alone.
    if (!CInventory::GetCursorSprite())
        UpdateWornCursor();
    if (m_gameInterface)
        m_gameInterface->UpdateBackToGame(time);
    UpdateBonusDigits();
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
    // A start of 0 or more means that a timed text is running, and the object's name must not
    // overwrite it.
    if (!m_gameInterface || m_gameInterface->GetTextTimeoutStart() < 0)
        ShowObjectText(time);
    UpdateCountdown();
    ShowCursorMode();
}

void CAtelierInterface::UpdateCountdown()
{
    // Zero means that nothing is awaited. LeaveForModule sets 2: the first update makes it 1 and
    // returns, the second makes it 0 and carries on with the return.
    if (m_returnCountdown == 0)
        return;
    if (--m_returnCountdown != 0)
        return;
    // After this module input stays off, which also makes ShowCursorMode hide the cursor.
    if (m_pendingModule == PdaModule) {
        m_cursorMode = NormalCursor;
        m_inputEnabled = false;
    }
    m_pendingModule.clear();
    // LeaveForModule gave the band back and deleted the cursor item, so the band is borrowed again
    // and a held object is tied to the mouse once more.
    BorrowBand();
    if (CSprItem* held = CInventory::GetCursorSprite())
        CInventory::MouseLink(held);
}

void CAtelierInterface::ShowCursorMode()
{
    CCore& core = *CCore::GetInstance();
    core.GetCursorState().SetShown(m_inputEnabled);
    // A cursor item belongs to the sprite mode; in the other modes one left over would be drawn
    // along with the normal cursor.
    if (m_cursorMode != SpriteCursor)
        DeleteCursorItem();
    if (!core.GetCurInterface())
        return;
    // What the script function ChangeCursor does: the main interface's script hears of it.
    const CInterface* main = core.GetMainInterface();
    const std::uint32_t handle = main ? main->GetScriptHandle() : CItem::NoScript;
    // Posted on each update and not just on a change, so the last mode set during the update is
    // the one that counts.
    core.GetScriptManager().PostActionNotify(handle, "dummy", "SetCursor", 0, std::uint32_t(m_cursorMode));
}

// Paints from back to front: the background, the areas and their items, the notebook's thumbnail,
// and the mood sprite on top.
void CAtelierInterface::Draw()
{
    if (m_background)
        m_background->OnPaint();
    CInterface::Draw();
    // After a display reset the flag is down, so the first frame drawn asks the notebook for a new
    // picture.
    if (!CInventory::IsSnapshotPending())
        OpenSnapshot();
    Tarnwel::CDirectDrawSurface** thumbnail = CInventory::GetCarnetThumbnail();
    Tarnwel::CDirectDrawSurface* back = CCore::GetInstance()->GetBackBuffer();
    if (thumbnail && *thumbnail && back) {
        // Both rectangles are kept on their surfaces.
        const CClipResult source = ClipToArea(CClipRect(0, 0, ThumbnailSourceRight, ThumbnailSourceBottom),
                                              LONG((*thumbnail)->width), LONG((*thumbnail)->height));
        const CClipResult target = ClipToArea(ThumbnailRect(), LONG(back->width), LONG(back->height));
        // Copied only if something is left of both rectangles after clipping.
        if (source.valid && target.valid)
            Tarnwel::CDirectDrawSurface::Blt(back, target.rect, *thumbnail, source.rect, 0);
    }
    if (m_mood) {
        // The frame is set again before each painting, so a change of the companion's level shows
        // at once.
        SetFrame(m_mood, CompanionLevel());
        m_mood->OnPaint();
    }
}

CClipRect CAtelierInterface::ThumbnailRect() const
{
    const CCore& core = *CCore::GetInstance();
    const unsigned width = core.GetScreenWidth();
    const unsigned height = core.GetScreenHeight();
    // The right and bottom edges are the last pixels inside, so the edge after them is scaled and
    // one is taken off. On a screen 2048 wide an edge at 99 becomes 100 * 2 - 1 = 199; scaling 99
    // itself would give 198 and lose a column.
    return CClipRect(Scaled(ThumbnailLeft, width, DesignWidth), Scaled(ThumbnailTop, height, DesignHeight),
                     Scaled(ThumbnailRight + 1, width, DesignWidth) - 1,
                     Scaled(ThumbnailBottom + 1, height, DesignHeight) - 1);
}

void CAtelierInterface::Release()
{
    if (Tarnwel::CDirectDrawSurface** thumbnail = CInventory::GetCarnetThumbnail()) {
        // The surface is deleted through the inventory's own pointer, which is then cleared, so
        // Draw skips the copy until Refresh has made a new one.
        delete *thumbnail;
        *thumbnail = nullptr;
    }
    // CAtelier does not pass a display reset to the kept interface, so the in-game one gets it
    // from here and from Refresh.
    if (m_gameInterface)
        m_gameInterface->Release();
    CInterface::Release();
}

void CAtelierInterface::Refresh()
{
    // The new thumbnail has to exist before the flag is lowered, because the next Draw then opens
    // the notebook to paint into it.
    CInventory::MakeThumbnail();
    CInventory::IsSnapshotPending() = false;
    CCore::GetInstance()->SkipFlips(2);
    if (m_gameInterface)
        m_gameInterface->Refresh();
    CInterface::Refresh();
}

//-- What goes to the kept interface

bool CAtelierInterface::PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                                   CSoundManagerEx* bank)
{
    // Without a kept interface no line is played and the answer is false.
    return m_keptInterface && m_keptInterface->PlayDialog(text, number, lineId, colour, bank);
}

void CAtelierInterface::EnableWorldItems()
{
    if (m_keptInterface)
        m_keptInterface->EnableWorldItems();
}

const char* CAtelierInterface::OnCommand(const char* command, const char* argument)
{
    // The in-game interface hears the command first, even a null one, and its answer is dropped:
    // this method returns null on all its paths.
    if (m_gameInterface)
        m_gameInterface->OnCommand(command, argument);
    if (!command)
        return nullptr;
    CCore& core = *CCore::GetInstance();
    // Commands are compared without regard to case. This one is passed on to the current scene's
    // script, if there is a scene.
    if (CaseFold::Equal(command, "ExitPuzzleAtelier")) {
        if (CScene* scene = core.GetCurScenePtr())
            core.GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), "ExitPuzzleAtelier",
                                                       "ExitPuzzleAtelier", nullptr, 0);
    } else if (CaseFold::Equal(command, "EndVoixOff")) {
        EnableWorldItems();
    }
    return nullptr;
}

//-- Modules over the screen

void CAtelierInterface::LeaveForModule(const char* name)
{
    // Gives the band back before another module takes the screen and starts the countdown that
    // borrows it again.
    CCore::GetInstance()->SkipFlips(1);
    if (m_gameInterface)
        m_gameInterface->RestoreDisplayState(GetRoot(), m_displayState, true);
    m_returnCountdown = ReturnFrames;
    // Kept for UpdateCountdown, which treats one module differently on the return; a null name is
    // stored as empty.
    m_pendingModule = name ? name : "";
    // The cursor's item goes, but the held object remains in CInventory and is linked to the mouse
    // again on the return.
    DeleteCursorItem();
}

void CAtelierInterface::OpenModule(const char* name)
{
    // The band is back in its own state before the new module starts and can look at it.
    LeaveForModule(name);
    CCore::GetInstance()->CreateModule(name);
}

//-- Helpers

CLayoutArea* CAtelierInterface::GetTab(int tab) const
{
    if (tab < 0 || tab >= TabCount)
        return nullptr;
    return m_areas[FirstTabArea + std::size_t(tab)];
}

CAtelierInterface::AreaIndex CAtelierInterface::IndexOf(const CLayoutArea* area) const
{
    // Entries of m_areas can be null, so a null area would otherwise match the first empty one.
    if (!area)
        return AreaCount;
    for (std::size_t index = 0; index < AreaCount; ++index)
        if (m_areas[index] == area)
            return AreaIndex(index);
    // AreaCount stands for an area that is not in the table. It equals none of the named indices,
    // so the comparisons in OnItemNotify all fail for it.
    return AreaCount;
}

int CAtelierInterface::Global(const char* name) const
{
    // Stays 0 unless the call writes a number. The cast drops the fraction, so 2.9 becomes 2;
    // IsCompanionShown needs the fraction and reads its global itself.
    float value = 0.0f;
    ScriptGetGlobalNumber(name, value);
    return static_cast<int>(value);
}

int CAtelierInterface::CompanionLevel() const { return m_gameInterface ? m_gameInterface->GetBabouLevel() : 0; }

bool CAtelierInterface::IsCompanionShown() const
{
    // Compared as a number: 1.5 has met the companion, 1 has not.
    float met = 0.0f;
    ScriptGetGlobalNumber("eRencontreBabouB", met);
    return met > 1.0f;
}

void CAtelierInterface::DeleteCursorItem() const
{
    CCore& core = *CCore::GetInstance();
    CItem* item = core.GetCursorItem();
    // Calling this with no cursor item does nothing, so ShowCursorMode can do it on each update.
    if (!item)
        return;
    item->Reset();
    delete item;
    // The core still holds the pointer to the deleted item, so it is cleared straight away.
    core.ClearCursorItem();
}

// Changes the picture of the sprite cursor and leaves m_cursorMode as it is.
void CAtelierInterface::SetHandCursor(const char* file) const { CCore::GetInstance()->Cursor(SpriteCursor, file); }

void CAtelierInterface::PlayScreenSound(const char* name) const
{
    if (CSoundManagerEx* bank = GetSoundBank())
        bank->PlaySound(name, 1, false);
}

void CAtelierInterface::Notify(const char* add, const char* sub, int n) const
{
    // The number is signed: TakeCoin passes -1, putting a coin back passes 1. Without the in-game
    // interface nothing is reported.
    if (m_gameInterface)
        m_gameInterface->NotifyChange(add, sub, n);
}

void CAtelierInterface::ClearText()
{
    if (m_gameInterface)
        m_gameInterface->DisplayString("", White, CentredMode);
}

CLayoutArea* CAtelierInterface::BandArea(const char* name) const
{
    CLayoutContainer* band = m_gameInterface ? m_gameInterface->GetBand() : nullptr;
    // Null when there is no in-game interface, no band, or no area of that name, so callers test
    // the result once.
    return band ? band->FindByName(name) : nullptr;
}

CTxtItem* CAtelierInterface::BandText() const
{
    CDialogArea* area = m_gameInterface ? m_gameInterface->GetCurrentTextArea() : nullptr;
    // Null as well when the area holds an item of another type.
    return area ? dynamic_cast<CTxtItem*>(area->item) : nullptr;
}
