// The action words scripts send the in-game interface (SendCommandInterface), the camera's
// look-at, and the player's state that the scripts keep in their globals.

#include "game/interface/GameInterface.h"

#include "core/ArgumentScanner.h"
#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"
#include "core/world/WarpItemBase.h"
#include "core/FrameInput.h"
#include "foundation/Transform.h"
#include "game/GameDialogManager.h"
#include "game/interface/DialogArea.h"
#include "game/interface/InfoObjArea.h"
#include "game/inventory/Inventory.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/SprItem.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

namespace {

enum class Action {
    DisplayTakenObject,
    LookAt,
    ImmediateLookAt,
    IsInQCM,
    SetProgressBarRange,
    UpdateProgressBar,
    IsVoiceSilent,
    GetVoiceLevel,
    CloseProgressBar,
    DisplayDialog,
    DisplayBackToGame,
    DisplayText,
    DisplayTextLua,
    ClearText,
    AddItemToInventoryNoDisplay,
    AddItemToInventory,
    LeaveDraggedItem,
    RemItemFromInventory,
    SetObjInvInHand,
    SetObjInHand,
    CountInventoryItem,
    LinkItemToCursor,
    SetRetortTold,
    HasRetortBeenTold,
    IsValdoWearing,
    DisplayAppeau,
    WarpQuitButton,
    IsCursorVisible,
    IsSoundPlaying,
    SubtitleOn,
    GetMouseVelocity,
    Unknown
};

constexpr CCommandWord<Action> Actions[] = {
    {"DisplayTakenObject", Action::DisplayTakenObject},
    {"LookAt", Action::LookAt},
    {"ImmediateLookAt", Action::ImmediateLookAt},
    {"IsInQCM", Action::IsInQCM},
    {"SetProgressBarRange", Action::SetProgressBarRange},
    {"UpdateProgressBar", Action::UpdateProgressBar},
    {"IsVoiceSilent", Action::IsVoiceSilent},
    {"GetVoiceLevel", Action::GetVoiceLevel},
    {"CloseProgressBar", Action::CloseProgressBar},
    {"DisplayDialog", Action::DisplayDialog},
    {"DisplayBackToGame", Action::DisplayBackToGame},
    {"DisplayText", Action::DisplayText},
    {"DisplayTextLua", Action::DisplayTextLua},
    {"ClearText", Action::ClearText},
    {"AddItemToInventoryNoDisplay", Action::AddItemToInventoryNoDisplay},
    {"AddItemToInventory", Action::AddItemToInventory},
    {"LeaveDraggedItem", Action::LeaveDraggedItem},
    {"RemItemFromInventory", Action::RemItemFromInventory},
    {"SetObjInvInHand", Action::SetObjInvInHand},
    {"SetObjInHand", Action::SetObjInHand},
    {"CountInventoryItem", Action::CountInventoryItem},
    {"LinkItemToCursor", Action::LinkItemToCursor},
    {"SetRetortTold", Action::SetRetortTold},
    {"HasRetortBeenTold", Action::HasRetortBeenTold},
    {"IsValdoWearing", Action::IsValdoWearing},
    {"DisplayAppeau", Action::DisplayAppeau},
    {"WarpQuitButton", Action::WarpQuitButton},
    {"IsCursorVisible", Action::IsCursorVisible},
    {"IsSoundPlaying", Action::IsSoundPlaying},
    {"SubtitleOn", Action::SubtitleOn},
    {"GetMouseVelocity", Action::GetMouseVelocity},
};

constexpr const char* Yes = "1";
constexpr const char* No = "0";
constexpr const char* ProgressSprite = "SprSablier";
constexpr int ProgressCursor = 9;
constexpr std::uint32_t LineColour = CGameInterface::White;
constexpr std::uint32_t CentredLine = 2;
constexpr float MinimumDistance = 1e-4f;
constexpr float LookAtFieldOfView = std::numbers::pi_v<float> * 76.0f / 180.0f;

// Outfit bits of nPortraitValdo.
constexpr int OutfitMask = 3;
constexpr int ReedsWorn = 4;
constexpr int MaskWorn = 8;
constexpr int GlovesWorn = 16;

const char* Answer(bool yes) { return yes ? Yes : No; }

// A field that the text does not hold reads as 0.
std::int32_t Integer(std::string_view text)
{
    std::int32_t value = 0;
    CArgumentScanner(text).Number(value);
    return value;
}

int GlobalInteger(const char* name)
{
    float value = 0.0f;
    ScriptGetGlobalNumber(name, value);
    return static_cast<int>(value);
}

std::uint32_t Component(std::int32_t value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }

CGameDialogManager* DialogManager()
{
    return dynamic_cast<CGameDialogManager*>(CCore::GetInstance()->GetDialogManager());
}

} // namespace

const char* CGameInterface::OnCommand(const char* command, const char* argument)
{
    const Action action = FindCommandWord(Actions, command ? command : "", Action::Unknown);
    const std::string_view text = argument ? argument : "";
    CArgumentScanner scan(text);
    CCore& core = *CCore::GetInstance();
    switch (action) {
    case Action::DisplayTakenObject:
        if (m_taken) {
            m_taken->ShowObject(m_lastAdded, false);
            m_taken->SetVisible(true);
        }
        return nullptr;
    case Action::LookAt:
    case Action::ImmediateLookAt:
        LookAt(std::string(text).c_str(), action == Action::LookAt);
        return nullptr;
    case Action::IsInQCM:
        return Answer(m_multipleChoice);
    case Action::SetProgressBarRange:
        return nullptr;
    case Action::UpdateProgressBar:
        UpdateProgressBar();
        return nullptr;
    case Action::IsVoiceSilent:
        return VoiceAnswer(false);
    case Action::GetVoiceLevel:
        return VoiceAnswer(true);
    case Action::CloseProgressBar:
        core.ReleaseCursor();
        core.SetCurCursor(ProgressCursor);
        return nullptr;
    case Action::DisplayDialog:
        ShowCurrentArea(text.substr(0, 1) == "1");
        m_dialogDisplayEnabled = true;
        return nullptr;
    case Action::DisplayBackToGame:
        DisplayBackToGame(text.substr(0, 1) == "1");
        return nullptr;
    case Action::DisplayText: {
        std::int32_t values[5] = {0, 0, 0, 0, 0};
        for (std::int32_t& value : values)
            if (!scan.Number(value))
                break;
        const std::uint32_t colour =
            Component(values[4]) << 24 | Component(values[1]) << 16 | Component(values[2]) << 8 | Component(values[3]);
        DisplayText(values[0], colour, CentredLine);
        return Yes;
    }
    case Action::DisplayTextLua:
        DisplayString(std::string(text).c_str(), LineColour, CentredLine);
        return Yes;
    case Action::ClearText:
        DisplayString("", LineColour, CentredLine);
        return Yes;
    case Action::AddItemToInventoryNoDisplay:
    case Action::AddItemToInventory:
        AddItemToInventory(scan.Word().c_str(), action == Action::AddItemToInventory);
        return Yes;
    case Action::LeaveDraggedItem:
        LeaveDraggedItem();
        return Yes;
    case Action::RemItemFromInventory:
        RemItemFromInventory(scan.Word().c_str());
        return Yes;
    case Action::SetObjInvInHand:
        SetObjInvInHand(scan.Word().c_str());
        return Yes;
    case Action::SetObjInHand:
        SetObjInHand(scan.Word().c_str());
        return Yes;
    case Action::CountInventoryItem:
        return Number(CountInventoryItem(std::string(text).c_str()));
    case Action::LinkItemToCursor: {
        const std::string source = scan.Word();
        scan.Word();
        const std::string sprite = scan.Word();
        LinkItemToCursor(sprite.c_str(), source.c_str(), false);
        return Yes;
    }
    case Action::SetRetortTold:
        if (CGameDialogManager* dialogs = DialogManager()) {
            dialogs->SetRetortTold(std::string(text));
            return Yes;
        }
        return No;
    case Action::HasRetortBeenTold: {
        const CGameDialogManager* dialogs = DialogManager();
        return Answer(dialogs && dialogs->HasRetortBeenTold(std::string(text)));
    }
    case Action::IsValdoWearing:
        return IsValdoWearing(scan.Word());
    case Action::DisplayAppeau:
        DisplayAppeau(Integer(text) != 0);
        return nullptr;
    case Action::WarpQuitButton:
        WarpQuitButton(Integer(text));
        return nullptr;
    case Action::IsCursorVisible:
        return Answer(m_cursorVisible);
    case Action::IsSoundPlaying: {
        const CSoundManagerEx* bank = core.GetSoundBank();
        return Answer(bank && bank->IsSndPlaying(std::string(text).c_str()));
    }
    case Action::SubtitleOn: {
        const bool before = HasSubtitles();
        SetSubtitles(Integer(text) == 1);
        return Answer(before);
    }
    case Action::GetMouseVelocity: {
        const long long dx = CFrameInput::Get().GetDx();
        const long long dy = CFrameInput::Get().GetDy();
        return Number(dx * dx + dy * dy);
    }
    case Action::Unknown:
        break;
    }
    return nullptr;
}

const char* CGameInterface::Number(long long value)
{
    m_result = std::to_string(value);
    return m_result.c_str();
}

const char* CGameInterface::VoiceAnswer(bool level)
{
    if (!IsModal() || !m_voiceBank || !m_voiceBank->HasSound(GetDialogSoundName().c_str()))
        return No;
    const CSound* voice = m_voiceBank->GetNameSnd(GetDialogSoundName().c_str());
    if (!voice)
        return No;
    if (!level)
        return Answer(voice->IsSegmentSilent());
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%f", static_cast<double>(voice->GetVoiceLevel()));
    m_result = formatted;
    return m_result.c_str();
}

const char* CGameInterface::IsValdoWearing(const std::string& garment) const
{
    const int portrait = GetPortraitValdo();
    const int outfit = portrait & OutfitMask;
    struct Garment {
        const char* name;
        bool worn;
    };
    const Garment garments[] = {
        {"Roseaux", (portrait & ReedsWorn) != 0},
        {"MasqueApiculteur", (portrait & MaskWorn) != 0},
        {"Gants", (portrait & GlovesWorn) != 0},
        {"Pourpoint", outfit == 1},
        {"VesteCuir", outfit == 0},
        {"HabitGarde", outfit == 2},
    };
    for (const Garment& each : garments)
        if (garment == each.name)
            return Answer(each.worn);
    return nullptr;
}

void CGameInterface::DisplayAppeau(bool shown)
{
    if (m_birdCall)
        m_birdCall->SetVisible(shown);
    for (CLayoutArea* zone : m_birdCallZones)
        if (zone) {
            zone->Enable(shown);
            zone->SetVisible(shown);
        }
    m_birdCallShown = shown;
}

void CGameInterface::WarpQuitButton(std::int32_t value)
{
    if (!m_warpQuit || (value != 0 && value != 1))
        return;
    m_warpQuit->SetVisible(value == 1);
    m_warpQuit->Enable(value == 1);
}

void CGameInterface::UpdateProgressBar()
{
    CItem* item = CCore::GetInstance()->FindCoreItem(ProgressSprite);
    if (!item || item->GetKind() != ItemSprite)
        return;
    auto* sprite = static_cast<CSprItem*>(item);
    const std::int32_t count = sprite->GetFrameCount();
    const std::int32_t next = sprite->GetCurFrame() + 1 < count ? sprite->GetCurFrame() + 1 : 0;
    if (next < count)
        sprite->SetCurFrame(next);
    sprite->OnPaint();
}

//-- The camera

void CGameInterface::LookAt(const char* name, bool smooth)
{
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    CItem* item = scene ? scene->FindItem(name) : nullptr;
    if (!item || item->GetKind() != ItemSpw)
        return;
    CItem* view = scene->GetViewItem();
    if (!view || view->GetKind() != ItemWarp || !scene->GetDecor())
        return;
    CTransform camera = scene->GetDecor()->SetWarpView();
    // A copy: the character itself does not turn.
    CTransform frame(static_cast<CSpwItemBase*>(item)->GetTransform());
    const C3DVector direction = frame.GetPosition(CTransform::Root) - camera.GetPosition(CTransform::Root);
    // A character where the camera stands gives no direction to turn to.
    if (direction.LengthSquared() < MinimumDistance * MinimumDistance)
        return;
    frame.SetRotation(CTransform::Root, CQuaternion(direction, C3DVector(0.0f, -1.0f, 0.0f)));
    m_cameraTarget.rotation = frame.GetRotation(CTransform::Root);
    m_cameraTarget.position = camera.GetPosition(CTransform::Root);
    m_cameraTarget.fieldOfView = LookAtFieldOfView;
    static_cast<CWarpItemBase*>(view)->CenterCameraOn(m_cameraTarget, smooth);
}

//-- The inventory's calls

bool CGameInterface::AddItemToInventory(const char* name, bool display)
{
    // Both words behave alike.
    (void)display;
    m_lastAdded = CInventory::AddItem(name, -1);
    return m_lastAdded != nullptr;
}

bool CGameInterface::RemItemFromInventory(const char* name) { return CInventory::RemoveItem(name); }
void CGameInterface::SetObjInvInHand(const char* name) { CInventory::SetObjInvInHand(name); }
void CGameInterface::SetObjInHand(const char* name) { CInventory::SetObjInHand(name); }
int CGameInterface::CountInventoryItem(const char* name) { return CInventory::Count(name); }

void CGameInterface::SoundEvent(const char* name, std::uint32_t value)
{
    if (GetScriptManager())
        GetScriptManager()->ActionNotifyScript(GetScriptHandle(), name, "SoundEvent", nullptr, value);
}

//-- The player's state

void CGameInterface::SetPortraitValdo(int n) { ScriptSetGlobalNumber("nPortraitValdo", static_cast<float>(n)); }
int CGameInterface::GetPortraitValdo() const { return GlobalInteger("nPortraitValdo"); }

int CGameInterface::GetValdoOutfit() const
{
    const int outfit = GetPortraitValdo() & OutfitMask;
    return outfit == OutfitMask ? 0 : outfit;
}

int CGameInterface::GetBabouLevel() const
{
    const int level = GlobalInteger("nBabouLevel");
    constexpr int Thresholds[] = {2, 5, 9, 14, 20};
    int stage = 0;
    for (const int threshold : Thresholds) {
        if (level < threshold)
            return stage;
        ++stage;
    }
    return stage;
}

bool CGameInterface::HasMetBabouB() const { return GlobalInteger("eRencontreBabouB") > 1; }
int CGameInterface::GetMoney() const { return GlobalInteger("nOr"); }
void CGameInterface::ChangeMoney(int delta) { NotifyChange("AddOr", "SubOr", delta); }
int CGameInterface::GetAngeLevel() const { return GlobalInteger("nAngeLevel"); }
void CGameInterface::ChangeAngeLevel(int delta) { NotifyChange("AddAngeLevel", "SubAngeLevel", delta); }
void CGameInterface::ChangeAngeLevelReversed(int delta) { NotifyChange("SubAngeLevel", "AddAngeLevel", delta); }

int CGameInterface::GetAngeStage() const
{
    const int level = GetAngeLevel();
    if (level == 10)
        return 0;
    if (level > 2)
        return 1;
    if (level > -2)
        return 2;
    return level <= -10 ? 4 : 3;
}

void CGameInterface::NotifyChange(const char* add, const char* sub, int n)
{
    if (!GetScriptManager())
        return;
    const bool adding = n > 0;
    GetScriptManager()->ActionNotifyScript(GetScriptHandle(), "Interface", adding ? add : sub, nullptr,
                                           static_cast<std::uint32_t>(adding ? n : -n));
}
