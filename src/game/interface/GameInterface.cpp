#include "game/interface/GameInterface.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/dialogue/DialogManager.h"
#include "core/save/SaveManager.h"
#include "core/ui/LayoutContainer.h"
#include "display/surface/ClipRect.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "game/interface/FadeHelpers.h"
#include "game/interface/InfoObjArea.h"
#include "game/inventory/Inventory.h"
#include "items/FixedView3DItem.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "platform/win32/Time.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The reference layout: x and widths over 1024, y and heights over 768 in the root and over
// the band's 138 pixels inside it.
constexpr float ReferenceWidth = 1024.0f;
constexpr float ReferenceHeight = 768.0f;
constexpr float BandHeight = 138.0f;
constexpr std::int32_t ReferenceWidthPixels = 1024;
constexpr std::int32_t ReferenceHeightPixels = 768;
constexpr float ItemSize = -1.0f;
constexpr std::uint32_t BandAnchor = 11;
constexpr std::uint8_t TextFont = 1;
constexpr std::uint32_t DefaultAlignment = 4;

constexpr float RootX(float pixels) { return pixels / ReferenceWidth; }
constexpr float RootY(float pixels) { return pixels / ReferenceHeight; }
constexpr float BandY(float pixels) { return pixels / BandHeight; }

constexpr std::int32_t BackToGameCaption = 40;
constexpr const char* QuitSprite = "Spr\\quitter.SPR";
constexpr const char* BackSoundFile = "wav\\clic_retour.wav";

struct ScrollButton {
    const char* area;
    float y;
    std::int32_t caption;
    const char* item;
    const char* file;
};
// In the order they are built, which the state record does not follow.
constexpr ScrollButton ScrollButtons[] = {
    {"TxtPgUp", -2.0f, 34, "SPR_TxtPgUp", "Spr\\i_texte_debut.SPR"},
    {"TxtUp", 35.0f, 33, "SPR_TxtUp", "Spr\\i_texte_up.SPR"},
    {"TxtDown", 70.0f, 32, "SPR_TxtDown", "Spr\\i_texte_down.SPR"},
    {"TxtPgDown", 105.0f, 35, "SPR_TxtPgDown", "Spr\\i_texte_fin.SPR"},
};
constexpr float ScrollX = 778.0f;
constexpr float ScrollSide = 30.0f;

struct Zone {
    float x;
    float y;
};
constexpr Zone BirdCallZones[] = {{403, 620}, {496, 624}, {579, 632}, {667, 637}, {768, 644}};
constexpr float BirdCallZoneWidth = 55.0f;
constexpr float BirdCallZoneHeight = 46.0f;

constexpr std::int32_t WaitCursor = 14;
constexpr const char* InventoryScreen = "Atelier";

std::unique_ptr<CSprItem> MakeStillSprite(const char* name, const char* file)
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(name, file, -1, 0.0f, 0.0f, ReferenceWidthPixels, ReferenceHeightPixels, false, 0);
    return sprite;
}

std::unique_ptr<CTxtItem> MakeText(const char* name, float y, float height)
{
    auto text = std::make_unique<CTxtItem>();
    const std::uint32_t colour = CGameInterface::White;
    text->Create(name, "", TextFont, &colour, 0.0f, y, DefaultAlignment, 0, 1.0f, height);
    return text;
}

std::unique_ptr<CButtonItem> MakeQuitButton(const char* name)
{
    auto button = std::make_unique<CButtonItem>();
    button->Create(name, QuitSprite, nullptr, TextFont, 0.0f, 0.0f, 0.0f, ReferenceWidthPixels, ReferenceHeightPixels,
                   0.0f, 3);
    return button;
}

bool Visible(const CLayoutArea* area) { return area && area->visible; }

void SetAreaVisible(CLayoutArea* area, bool visible)
{
    if (area)
        area->SetVisible(visible);
}

} // namespace

CGameInterface::CGameInterface(int width, int height) : CInterface(width, height) {}

CGameInterface::~CGameInterface() { CGameInterface::Destroy(); }

//-- Life

bool CGameInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    SetItemCapacity(ItemCapacity);
    m_dialogDisplayEnabled = false;
    m_backToGameShown = false;
    m_backToGameRunning = false;
    m_backToGameFrame = 0;
    BuildBand();
    BuildOverlays();
    CInventory::InitTools();
    return true;
}

CLayoutArea* CGameInterface::AddArea(CLayoutArea* area, CLayoutContainer* parent, CItem* item, bool notify)
{
    if (item) {
        if (notify) {
            item->SetScriptItem(GetScriptHandle());
            item->SetNotifyItem(true, 0);
        }
        area->SetItem(item);
    }
    parent->AddChild(area, false);
    return area;
}

void CGameInterface::BuildBand()
{
    CLayoutContainer* root = GetRoot();
    auto* band = new CLayoutContainer("BaseInterf", 0.0f, 0.0f, 1.0f, RootY(BandHeight), BandAnchor,
                                      CLayoutArea::NoText, false, false);
    m_band = band;

    m_textBackground =
        new CLayoutArea("FondDuTexte", RootX(102), BandY(5), ItemSize, ItemSize, 0, CLayoutArea::NoText, true, false);
    AddArea(m_textBackground, band, MakeStillSprite("SPR_FondText", "Spr\\I_zone_texte.SPR").release(), false);
    // The text's background is drawn where its sprite says, not placed by the area.
    m_textBackground->autoPlace = false;
    m_textBackground->SetVisible(false);
    m_textBackground->Enable(false);

    struct TextAreaPlace {
        const char* name;
        float x, y, width, height;
    };
    const TextAreaPlace places[] = {
        {"Dialogue1", 0, 0, 1024, 138},
        {"Dialogue2", 87, 18, 672, 84},
        {"Dialogue3", 0, 0, 1024, 138},
    };
    std::unique_ptr<CItem> items[] = {MakeText("DialogArea", 1.0f, RootY(160)), MakeText("DialogArea2", 0.0f, 1.0f),
                                      nullptr};
    auto choice = std::make_unique<CChoiceLinkText>();
    choice->Create("MultipleChoiceArea", "", TextFont, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::uint32_t rest = 0xFFE6E6E6u;
    const std::uint32_t hover = 0xFFFEFFABu;
    choice->SetColor(&rest, &rest, &hover, 0xFF969696u);
    items[2] = std::move(choice);
    for (std::size_t i = 0; i < m_textAreas.size(); ++i) {
        const TextAreaPlace& place = places[i];
        auto* area = new CDialogArea(place.name, RootX(place.x), BandY(place.y), RootX(place.width),
                                     BandY(place.height), 0, CLayoutArea::NoText, true, false);
        CItem* item = items[i].release();
        AddArea(area, band, item, true);
        area->Enable(false);
        item->SetEnabled(true);
        m_textAreas[i] = area;
    }
    SetDialogMode(LineMode);

    m_backToGame =
        new CLayoutArea("BackToGame", RootX(894), BandY(19), ItemSize, ItemSize, 0, BackToGameCaption, true, false);
    AddArea(m_backToGame, band, MakeQuitButton("ButtonBackToGame").release(), true);
    DisplayBackToGame(false);
    if (m_soundBank)
        m_soundBank->CreateSound(BackSound, BackSoundFile, Sfx, false, true);

    m_taken = new CInfoObjArea("Taken", RootX(874), 0.0f, RootX(149), RootY(145), 0, CLayoutArea::NoText, true, false);
    m_inHand = new CInfoObjArea("InHand", 0.0f, 0.0f, RootX(149), RootY(145), 0, CLayoutArea::NoText, true, false);
    for (CInfoObjArea* frame : {m_taken, m_inHand}) {
        AddArea(frame, root, nullptr, false);
        frame->Enable(false);
        frame->SetVisible(false);
    }

    for (std::size_t i = 0; i < m_scrollAreas.size(); ++i) {
        const ScrollButton& scroll = ScrollButtons[i];
        auto button = std::make_unique<CButtonItem2>();
        button->Create(scroll.item, 0.0f, 0.0f, scroll.file, nullptr, TextFont, -1.0f, 0, 0, 0.0f, false, false, true);
        auto* area = new CLayoutArea(scroll.area, RootX(ScrollX), BandY(scroll.y), RootX(ScrollSide), BandY(ScrollSide),
                                     0, scroll.caption, true, false);
        AddArea(area, band, button.release(), true);
        area->SetVisible(false);
        m_scrollAreas[i] = area;
    }
    root->AddChild(band, false);

    m_warpQuit = new CLayoutArea("BoutonWarpQuitter", RootX(877), RootY(632), RootX(117), RootY(117), 0,
                                 CLayoutArea::NoText, true, false);
    AddArea(m_warpQuit, root, MakeQuitButton("SPR_BoutonWarpQuitter").release(), true);
    m_warpQuit->SetVisible(false);
    m_warpQuit->Enable(false);

    for (std::size_t i = 0; i < m_birdCallZones.size(); ++i) {
        const std::string name = "W70_AppeauZ" + std::to_string(i + 1);
        auto* zone =
            new CLayoutArea(name.c_str(), RootX(BirdCallZones[i].x), RootY(BirdCallZones[i].y),
                            RootX(BirdCallZoneWidth), RootY(BirdCallZoneHeight), 0, CLayoutArea::NoText, true, false);
        AddArea(zone, root, nullptr, false);
        zone->Enable(false);
        zone->SetVisible(false);
        m_birdCallZones[i] = zone;
    }
}

void CGameInterface::BuildOverlays()
{
    auto birdCall = MakeStillSprite("SPR_W70_Appeau", "Spr\\D_Appeau_S.SPR");
    auto mask = MakeStillSprite("SPR_Masque", "Spr\\D_Masque_S.SPR");
    birdCall->SetVisible(false);
    mask->SetVisible(false);
    m_birdCall = birdCall.release();
    m_mask = mask.release();
    m_birdCallShown = false;
    m_maskShown = false;
}

void CGameInterface::Destroy()
{
    // The sprites', zones' and panorama's locks are class-wide: an interface that ends while
    // a dialogue holds the world gives its lock back, or the next game's world stays deaf.
    if (m_worldLocked)
        UnlockWorld();
    CInventory::Release();
    m_heldSource.clear();
    CCore* core = CCore::GetInstance();
    if (core && core->GetCursorItem()) {
        delete core->GetCursorItem();
        core->ClearCursorItem();
    }
    m_displayMode = NoMode;
    if (m_soundBank && m_soundBank->HasSound(BackSound))
        m_soundBank->DestroySound(BackSound);
    delete m_mask;
    m_mask = nullptr;
    delete m_birdCall;
    m_birdCall = nullptr;
    // The areas go with the root.
    m_band = nullptr;
    m_currentTextArea = nullptr;
    m_textAreas = {};
    m_backToGame = nullptr;
    m_inHand = nullptr;
    m_taken = nullptr;
    m_scrollAreas = {};
    m_textBackground = nullptr;
    m_birdCallZones = {};
    m_warpQuit = nullptr;
    m_lastAdded = nullptr;
    CInterface::Destroy();
    // The base's drag went with it.
    m_draggedObject = nullptr;
    m_heldObject.reset();
    m_heldRecord.Clear();
}

bool CGameInterface::Reload()
{
    const bool reloaded = CInterface::Reload();
    UnlockWorld();
    ClearItems();
    return reloaded;
}

//-- The frame

void CGameInterface::Update(std::uint32_t time)
{
    CInterface::Update(time);
    CallFadeUpdateHelper(time);
    UpdateTextTimeout(time);
    UpdateBackToGame(time);
    CInventory::Update(time, false);
    CheckVoiceSkip();
    m_previousSkipInput = SkipInputHeld();
    UpdateRightClick();
    if (m_birdCall)
        m_birdCall->UpdateTime(static_cast<std::int32_t>(time));
    const char* wearing = OnCommand("IsValdoWearing", "MasqueApiculteur");
    bool fendralRunning = false;
    ScriptGetGlobalBool("FLFendralRunning", fendralRunning);
    m_maskShown = wearing && std::strcmp(wearing, "1") == 0 && !fendralRunning;
    if (GetScriptManager())
        GetScriptManager()->ScriptUpdate(GetScriptHandle(), time);
}

void CGameInterface::UpdateRightClick()
{
    CCore& core = *CCore::GetInstance();
    const CMouseButtons& now = core.GetMouseButtons();
    const CMouseButtons& before = core.GetPreviousMouseButtons();
    if (!now.right || before.right || now.left || before.left)
        return;
    const CDialogManager* dialogs = core.GetDialogManager();
    const bool inDialogue = dialogs && !dialogs->GetScriptName().empty();
    if (!IsModal() && !m_multipleChoice && m_cursorVisible && !inDialogue) {
        CInterface* current = core.GetCurInterface();
        if (!current || current->GetDraggedItem() || m_heldObject)
            UndoDrag();
        else
            OpenInventory();
        return;
    }
    if (m_multipleChoice && m_cursorVisible && m_toldSubjectOffered) {
        EnableWorldItems();
        if (CDialogManager* manager = core.GetDialogManager()) {
            manager->ProposeSubjects(false);
            manager->StopDial();
        }
        core.ShowCursor(true);
    }
}

void CGameInterface::OpenInventory()
{
    CCore& core = *CCore::GetInstance();
    core.GetMouseButtons() = CMouseButtons{};
    if (CSaveManager* saves = core.GetSaveManager())
        saves->UpdateGameSav();
    DropHeldObject(nullptr, false);
    if (m_taken)
        m_taken->ShowObject(nullptr, false);
    ShowCurrentArea(false);
    core.CreateModule(InventoryScreen);
}

void CGameInterface::Draw()
{
    std::unique_ptr<CLayoutArea> drag = TakeDragArea();
    if (m_birdCall) {
        m_birdCall->SetVisible(m_birdCallShown);
        if (m_birdCallShown)
            m_birdCall->OnPaint();
    }
    DrawMask();
    CInterface::Draw();
    PutBackDragArea(std::move(drag));
}

void CGameInterface::DrawMask()
{
    if (!m_mask)
        return;
    m_mask->SetVisible(m_maskShown);
    if (m_maskShown)
        m_mask->OnPaint();
}

void CGameInterface::DrawDialogBand()
{
    if (m_currentTextArea && m_currentTextArea == m_textAreas[PanelMode])
        return;
    CCore& core = *CCore::GetInstance();
    const auto height = static_cast<LONG>(core.GetScreenHeight());
    const auto top = static_cast<LONG>(std::lround(BandTop * static_cast<float>(height)));
    core.DrawRect(core.GetScreenSurface(), CClipRect(0, top, static_cast<LONG>(core.GetScreenWidth()), height),
                  BandColour);
}

void CGameInterface::Release()
{
    CCore& core = *CCore::GetInstance();
    core.ShowCursor(true);
    core.SetCurCursor(WaitCursor);
    CInterface::Release();
}

void CGameInterface::Refresh()
{
    CInterface::Refresh();
    if (IsModal())
        EnableWorldItems();
    UnlockWorld();
}

void CGameInterface::ShowCursor(bool shown)
{
    CInterface::ShowCursor(shown);
    m_cursorVisible = shown;
}

void CGameInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    if (AreItemsEnabled())
        CInterface::OnItemNotify(area, event, parameter);
}

bool CGameInterface::AddItem(CItem* item)
{
    if (!item)
        return false;
    AppendItem(item);
    return true;
}

//-- The world's mouse

void CGameInterface::LockWorld()
{
    // The fixed views' clicks follow every lock and unlock, also a repeated one: they start
    // off until the interface first unlocks the world.
    CFixedView3DItem::EnableNotify(false);
    if (m_worldLocked)
        return;
    CWarpItem::LockWarp();
    CSpwItem::EnableNotify(false);
    CZoneItem::EnableNotify(false);
    m_worldLocked = true;
}

void CGameInterface::UnlockWorld()
{
    CFixedView3DItem::EnableNotify(true);
    if (!m_worldLocked)
        return;
    CWarpItem::UnlockWarp();
    CSpwItem::EnableNotify(true);
    CZoneItem::EnableNotify(true);
    m_worldLocked = false;
}

//-- Services of the screens

CButtonItem* CGameInterface::BackToGameButton() const
{
    return m_backToGame && m_backToGame->item && m_backToGame->item->GetKind() == ItemButton
               ? static_cast<CButtonItem*>(m_backToGame->item)
               : nullptr;
}

void CGameInterface::DisplayBackToGame(bool show)
{
    m_backToGameShown = show;
    SetAreaVisible(m_backToGame, show);
    if (!show)
        return;
    m_backToGameRunning = true;
    m_backToGameFrame = BackToGameFirstImage;
    m_backToGameStep = timeGetTime();
    CButtonItem* button = BackToGameButton();
    CSprItem* sprite = button ? button->GetSprite() : nullptr;
    if (sprite && BackToGameFirstImage < sprite->GetFrameCount())
        sprite->SetCurFrame(BackToGameFirstImage);
}

void CGameInterface::UpdateBackToGame(std::uint32_t time)
{
    (void)time;
    if (!m_backToGameRunning)
        return;
    CButtonItem* button = BackToGameButton();
    CSprItem* sprite = button ? button->GetSprite() : nullptr;
    const std::int32_t images = sprite ? sprite->GetFrameCount() : 0;
    const std::uint32_t now = timeGetTime();
    if (now - m_backToGameStep > BackToGameStep) {
        ++m_backToGameFrame;
        m_backToGameStep = now;
    }
    if (m_backToGameFrame >= images - 1)
        m_backToGameRunning = false;
    if (sprite && m_backToGameFrame < images)
        sprite->SetCurFrame(m_backToGameFrame);
}

void CGameInterface::UpdateTextTimeout(std::uint32_t time)
{
    (void)time;
    if (m_timeoutStart < 0)
        return;
    const std::uint32_t passed = timeGetTime() - static_cast<std::uint32_t>(m_timeoutStart);
    if (static_cast<std::int64_t>(passed) <= m_timeoutDuration)
        return;
    m_timeoutStart = -1;
    m_timeoutDuration = -1;
    DisplayString("", White, 2);
}

void CGameInterface::PlayBackSound()
{
    if (m_soundBank)
        m_soundBank->PlaySound(BackSound, 1, false);
}

void CGameInterface::SaveDisplayState(CLayoutContainer* moduleRoot, CGameDisplayState& state)
{
    if (moduleRoot && m_band)
        moduleRoot->AddChild(m_band, false);
    state.backToGameVisible = Visible(m_backToGame);
    state.txtUpVisible = Visible(m_scrollAreas[1]);
    state.txtDownVisible = Visible(m_scrollAreas[2]);
    state.txtPgUpVisible = Visible(m_scrollAreas[0]);
    state.txtPgDownVisible = Visible(m_scrollAreas[3]);
    state.lineAreaVisible = Visible(m_textAreas[LineMode]);
    state.panelAreaVisible = Visible(m_textAreas[PanelMode]);
    state.choiceAreaVisible = Visible(m_textAreas[ChoiceMode]);
    state.displayMode = m_displayMode;
    state.textBackgroundVisible = Visible(m_textBackground);
}

void CGameInterface::RestoreDisplayState(CLayoutContainer* moduleRoot, const CGameDisplayState& state, bool clear)
{
    SetDialogMode(state.displayMode);
    SetAreaVisible(m_textAreas[LineMode], state.lineAreaVisible);
    SetAreaVisible(m_textAreas[PanelMode], state.panelAreaVisible);
    SetAreaVisible(m_textAreas[ChoiceMode], state.choiceAreaVisible);
    SetAreaVisible(m_backToGame, state.backToGameVisible);
    SetAreaVisible(m_scrollAreas[1], state.txtUpVisible);
    SetAreaVisible(m_scrollAreas[2], state.txtDownVisible);
    SetAreaVisible(m_scrollAreas[0], state.txtPgUpVisible);
    SetAreaVisible(m_scrollAreas[3], state.txtPgDownVisible);
    SetAreaVisible(m_textBackground, state.textBackgroundVisible);
    if (clear)
        DisplayString("", White, 2);
    // The module's root hands the band back without deleting it.
    if (moduleRoot && m_band)
        moduleRoot->RemoveChild(m_band);
}

bool CGameInterface::NotifySave()
{
    CCore& core = *CCore::GetInstance();
    CSaveManager* saves = core.GetSaveManager();
    if (!saves)
        return true;
    saves->UpdateGameSav();
    const char* profile = core.OnCommand("GetProfile", "");
    saves->UpdateTextSav(profile ? profile : "");
    const auto count = static_cast<std::uint32_t>(saves->GetCatalogueSize());
    if (GetScriptManager())
        GetScriptManager()->ActionNotifyScript(GetScriptHandle(), "Interface", "Save", nullptr, count);
    return true;
}

bool CGameInterface::NotifyLoad()
{
    CCore& core = *CCore::GetInstance();
    CSaveManager* saves = core.GetSaveManager();
    if (!saves)
        return true;
    const char* profile = core.OnCommand("GetProfile", "");
    saves->UpdateTextSav(profile ? profile : "");
    const auto count = static_cast<std::int64_t>(saves->GetCatalogueSize()) - 1;
    if (count > 0 && GetScriptManager())
        GetScriptManager()->ActionNotifyScript(GetScriptHandle(), "Interface", "Load", nullptr,
                                               static_cast<std::uint32_t>(count));
    return true;
}
