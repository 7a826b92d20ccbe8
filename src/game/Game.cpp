#include "game/Game.h"

#include "core/ui/MsgBox.h"
#include "core/ui/SprItemBase.h"
#include "core/world/Level.h"
#include "game/GameDialogManager.h"
#include "game/GameSaveManager.h"
#include "game/MusicManager.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetEntry.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "platform/win32/Window.h"
#include "ui/widgets/KeyboardBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// The in-game interface's screen, which its layout is designed for.
constexpr int InterfaceWidth = 1024;
constexpr int InterfaceHeight = 768;
constexpr const char* TextDatabase = "Txt\\Fendral.bin";
// Saved-game thumbnails, in pixels.
constexpr std::uint32_t ThumbnailWidth = 200;
constexpr std::uint32_t ThumbnailHeight = 150;
constexpr const char* DevelopmentData = "..\\..\\Datas";

// Every text the game creates names its font by its index here.
constexpr const char* FontFace = "Times New Roman";
constexpr std::array<FontDescriptor, CGame::FontCount> Fonts = {{
    {FontFace, 16, 700, 0, 0, 0},
    {FontFace, 20, 700, 0, 0, 0},
    {FontFace, 30, 700, 0, 0, 0},
    {FontFace, 12, 700, 0, 0, 0},
    {FontFace, 14, 700, 0, 0, 0},
    {FontFace, 25, 700, 0, 0, 0},
    {FontFace, 37, 700, 0, 0, 0},
    {FontFace, 15, 700, 0, 1, 0},
    {FontFace, 20, 700, 0, 0, 0},
    {FontFace, 20, 700, 0, 0, 0},
    {FontFace, 16, 400, 1, 0, 0},
    {FontFace, 16, 400, 1, 0, 1},
    {FontFace, 16, 400, 1, 1, 0},
}};

// The engine message box: its background, and the sprite and caption of each button setting.
constexpr const char* PopupBackground = "spr\\I_popup_H.SPR";
constexpr const char* PopupLeftButton = "spr\\I_popup_H_boutonG.SPR";
constexpr const char* PopupRightButton = "spr\\I_popup_H_boutonD.SPR";
constexpr std::int32_t PopupLeftCaption = 185;
constexpr std::int32_t PopupRightCaption = 186;

constexpr const char* StartMenu = "Menus";
// Made when missing and selected at every start.
constexpr const char* FirstProfile = "Profile1";

// The cursor entries whose animation loops; entries from the wait cursor's on keep their own.
constexpr std::uint32_t LoopingCursors[] = {6, 9, 10, 12, 13};
constexpr std::uint32_t MarkedCursorCount = CCore::WaitCursor + 1;

constexpr float NearlyEqualTolerance = 0.000001f;

} // namespace

CGame* CGame::s_whole = nullptr;

CGame::CGame() { s_whole = this; }

CGame::CGame(const std::string& programFolder) : CCore(programFolder) { s_whole = this; }

CGame::~CGame()
{
    if (s_whole == this)
        s_whole = nullptr;
    CGame::Destroy();
    CCore::Destroy();
}

CGame& CGame::GetGame()
{
    CCore* installed = CCore::GetInstalled();
    if (installed && installed == s_whole)
        return *s_whole;
    if (auto* game = dynamic_cast<CGame*>(installed))
        return *game;
    auto* game = new CGame;
    CCore::SetInstance(game);
    return *game;
}

bool CGame::Init()
{
    CGame* game = new (std::nothrow) CGame;
    if (!game)
        return false;
    CCore::SetInstance(game);
    return game->Start();
}

bool CGame::Start()
{
    std::unique_ptr<CGameInterface> mainInterface(new (std::nothrow) CGameInterface(InterfaceWidth, InterfaceHeight));
    if (!mainInterface)
        return false;
    std::unique_ptr<CSaveManager> saveManager(new (std::nothrow) CGameSaveManager);
    if (!saveManager)
        return false;
    const std::string dataPath = DevelopmentDataPath();

    // The core owns both from here, whatever Create answers.
    CCoreCreateInfo info;
    info.developmentDataPath = dataPath.c_str();
    info.mainInterface = mainInterface.release();
    info.saveManager = saveManager.release();
    info.textDatabase = TextDatabase;
    info.fontCount = FontCount;
    info.fonts = Fonts.data();
    info.thumbnailWidth = ThumbnailWidth;
    info.thumbnailHeight = ThumbnailHeight;
    if (!Create(&info))
        return false;

    // Nothing from here stops the game, but for the start menu, which is the way into it: what
    // cannot be made is left out.
    CreateProfile(FirstProfile);
    CreateFilters();
    BuildMenuScreen();
    SetMessageBoxLook();
    SetWaitCursorIndex(WaitCursor);
    MarkCursorLoops();
    SetWindowTextA(GetWindowHandle(), GetVolumeRequestTitle().c_str());
    std::string loadAndSet;
    GetMemoVar("sLoadAndSet", loadAndSet);
    OnCommand("SetProfile", FirstProfile);
    if (loadAndSet.empty()) {
        if (auto* menu = dynamic_cast<CMediaViewer2*>(CreateModule(StartMenu)))
            menu->SetEndsGameOnFailure();
    }
    if (CInterface* main = GetMainInterface())
        main->SetScreenSize(static_cast<int>(GetScreenWidth()), static_cast<int>(GetScreenHeight()));
    SetSpriteItemCursor(true);
    SetClampCursor(false);
    SetCursorAboveItem(true);
    CreateMusicManager();
    SetDialogManager(new (std::nothrow) CGameDialogManager);
    return true;
}

CGameDialogManager* CGame::GetDialogManager() const
{
    return dynamic_cast<CGameDialogManager*>(CCore::GetDialogManager());
}

std::string CGame::DevelopmentDataPath() const { return GetProgramFolder() + DevelopmentData; }

void CGame::SetMessageBoxLook()
{
    CMsgBox::SetBackground(PopupBackground);
    CMsgBox::SetButton(CMsgBox::SettingA, PopupLeftButton, PopupLeftCaption);
    CMsgBox::SetButton(CMsgBox::SettingB, PopupRightButton, PopupRightCaption);
    CMsgBox::SetButton(CMsgBox::SettingC, PopupRightButton, PopupRightCaption);
    CMsgBox::SetButton(CMsgBox::SettingD, PopupLeftButton, PopupLeftCaption);
}

void CGame::Destroy()
{
    SetDialogManager(nullptr);
    // The queue gives the window's key slots back while the window still exists.
    CKeyboardBuffer::DestroyInstance();
    DeleteTransition();
    m_colorFilter.Release();
    m_fadeFilter.Release();
    m_musicManager.reset();
    CloseProfileListing();
    DestroyCarnetEntries();
}

void CGame::CreateFilters()
{
    m_colorFilter.Create(&m_colorFilterColour);
    m_fadeFilter.Create(&m_fadeFilterColour);
}

void CGame::SetColorFilterColor(const CColor& colour)
{
    m_colorFilterColour = colour;
    m_colorFilter.SetColor(&m_colorFilterColour);
}

void CGame::SetFadeFilterColor(const CColor& colour)
{
    m_fadeFilterColour = colour;
    m_fadeFilter.SetColor(&m_fadeFilterColour);
}

void CGame::CreateMusicManager() { m_musicManager.reset(new (std::nothrow) CMusicManager(GetSoundBank())); }

void CGame::MarkCursorLoops()
{
    for (std::uint32_t index = 0; index < MarkedCursorCount; ++index) {
        const CCursorEntry* entry = GetCursorEntry(index);
        if (!entry || !entry->item)
            continue;
        entry->item->SetLooping(std::find(std::begin(LoopingCursors), std::end(LoopingCursors), index) !=
                                std::end(LoopingCursors));
    }
}

void CGame::OnResetGame()
{
    if (CLevel* level = GetCurLevel())
        level->DeactivateCurDecor();
    MarkCursorLoops();
    // A new game starts from the state of the program's start, not only with an empty journal:
    // the notebook's puzzles, the told retorts and every value the inventory keeps go back too.
    m_state = CGameState{};
    CInventory::InitTools();
}

void CGame::ReleaseItems()
{
    m_colorFilter.Release();
    m_fadeFilter.Release();
    if (m_transition)
        m_transition->Release();
    CCore::ReleaseItems();
}

void CGame::RefreshItems()
{
    CreateFilters();
    if (m_transition)
        m_transition->Refresh();
    CCore::RefreshItems();
    MarkCursorLoops();
}

void CGame::ReplaceDollarSigns(char* text)
{
    if (!text)
        return;
    std::replace(text, text + std::strlen(text), '$', ' ');
}

bool IsNearlyEqual(float a, float b) { return a >= b - NearlyEqualTolerance && a <= b + NearlyEqualTolerance; }
