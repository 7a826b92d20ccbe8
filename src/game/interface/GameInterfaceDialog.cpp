// The in-game interface's lines: the three display modes of the band, texts and timed texts,
// voice lines with their subtitles, the subject list and skipping a line.

#include "game/interface/GameInterface.h"

#include "core/Core.h"
#include "core/dialogue/DialogManager.h"
#include "core/FrameInput.h"
#include "display/input/KeyTable.h"
#include "foundation/CaseFold.h"
#include "foundation/StringManager.h"
#include "game/GameDialogManager.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "items/FixedView3DItem.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/TxtItem.h"

#include <string>

namespace {

constexpr std::uint32_t Centred = 2;
constexpr std::uint32_t SubjectFlagHidden = 2;
constexpr std::uint32_t SubjectFlagTold = 4;
constexpr std::uint32_t LinkCentred = 2;
constexpr std::uint32_t LinkTop = 0;
constexpr std::uint32_t SubjectCursor = 8;
constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;
constexpr const char* PlaceholderVoice = "BLABLA.WAV";
constexpr const char* SkipKey = "space";

const char* Text(std::int32_t id)
{
    return CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(id));
}

void ShowArea(CLayoutArea* area, bool shown)
{
    if (!area)
        return;
    area->SetVisible(shown);
    if (area->item)
        area->item->SetVisible(shown);
}

// Appends one subject line: its id and text after the link's mark, ended by CR LF.
void AppendSubject(std::string& text, char mark, std::int32_t id)
{
    text += mark;
    text += std::to_string(id);
    text += '[';
    text += Text(id);
    text += "]\r\n";
}

// The skip key is looked at twice a frame: its code is found in the key table once.
bool SkipKeyDown()
{
    static const DWORD code = GetKeyCode(SkipKey);
    return CFrameInput::Get().IsEngineKeyDown(code);
}

} // namespace

CDialogArea* CGameInterface::GetTextArea(int mode) const
{
    return mode >= LineMode && mode <= ChoiceMode ? m_textAreas[static_cast<std::size_t>(mode)] : nullptr;
}

CTxtItemBase* CGameInterface::CurrentText() const
{
    CItem* item = m_currentTextArea ? m_currentTextArea->item : nullptr;
    return item && item->GetKind() == ItemText ? static_cast<CTxtItemBase*>(item) : nullptr;
}

void CGameInterface::ShowCurrentArea(bool shown) { ShowArea(m_currentTextArea, shown); }

void CGameInterface::SetDialogMode(int mode)
{
    if (mode == m_displayMode)
        return;
    CancelTimeout();
    int shownMode = LineMode;
    if (mode == PanelMode || mode == ChoiceMode)
        shownMode = mode;
    for (int each = LineMode; each <= ChoiceMode; ++each)
        ShowArea(GetTextArea(each), each == shownMode && m_dialogDisplayEnabled);
    m_currentTextArea = GetTextArea(shownMode);
    m_displayMode = mode;
}

void CGameInterface::DisplayString(const char* text, const std::uint32_t& colour, std::uint32_t verticalMode)
{
    if (m_displayMode == ChoiceMode)
        SetDialogMode(LineMode);
    const bool empty = !text || !*text;
    ShowCurrentArea(!empty);
    CancelTimeout();
    auto* item = static_cast<CTxtItem*>(CurrentText());
    if (!item)
        return;
    item->SetAlignment(Centred, verticalMode);
    item->SetColour(colour);
    item->SetText(text);
}

void CGameInterface::DisplayText(std::int32_t id, const std::uint32_t& colour, std::uint32_t verticalMode)
{
    DisplayString(Text(id), colour, verticalMode);
}

void CGameInterface::DisplayTimedText(const char* text, std::uint32_t duration, std::uint32_t colour)
{
    DisplayString(text, colour, Centred);
    m_timeoutStart = timeGetTime();
    m_timeoutDuration = duration;
}

void CGameInterface::DisplayTextId(std::int32_t id, std::uint32_t duration, std::uint32_t colour)
{
    DisplayTimedText(Text(id), duration, colour);
}

void CGameInterface::ShowSubtitle(std::int32_t id, std::uint32_t colour)
{
    CancelTimeout();
    if (auto* item = static_cast<CTxtItem*>(CurrentText())) {
        item->SetColour(colour);
        item->SetAlignment(Centred, Centred);
        item->SetText(Text(id));
    }
    ShowCurrentArea(true);
}

//-- Voice lines

bool CGameInterface::PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                                CSoundManagerEx* bank)
{
    const std::uint32_t lineColour = colour ? *colour : White;
    m_voiceBank = bank;
    m_savedMouseX = CFrameInput::Get().GetX();
    m_savedMouseY = CFrameInput::Get().GetY();
    LockWorld();
    if (number < -1) {
        const bool played = PlayRetortVoice(text, number, lineId, lineColour, bank);
        if (played)
            SetModal(true);
        return played;
    }
    if (number == -1) {
        const bool played = PlayRetortVoice(text, -1, lineId, lineColour, bank);
        if (played && HasSubtitles()) {
            ShowSubtitle(lineId, lineColour);
            SetModal(true);
        }
        return played;
    }
    return PlayRetortVoice(text, number, lineId, lineColour, bank);
}

bool CGameInterface::PlayRetortVoice(const char* speaker, int mode, std::int32_t id, std::uint32_t colour,
                                     CSoundManagerEx* bank)
{
    EnableItems(false);
    m_multipleChoice = false;
    if (m_displayMode == ChoiceMode)
        SetDialogMode(LineMode);
    const bool played = ResolveVoiceFile(speaker, mode, id, colour, bank);
    if (played && mode > -1 && HasSubtitles())
        ShowSubtitle(id, colour);
    return played;
}

bool CGameInterface::ResolveVoiceFile(const char* speaker, int mode, std::int32_t id, std::uint32_t colour,
                                      CSoundManagerEx* bank)
{
    (void)speaker;
    (void)mode;
    (void)colour;
    SetModal(true);
    std::string line;
    std::string voice;
    if (!CCore::GetInstance()->GetStringManager().CopyString(static_cast<std::uint32_t>(id), line, voice) || !bank)
        return false;
    const std::string name = std::to_string(id);
    SetDialogSoundName(name);
    std::string file = Placeholder;
    if (voice != PlaceholderVoice) {
        const bool quieter = CaseFold::Equal(voice, "Ba1915") || CaseFold::Equal(voice, "Ba1916");
        CSound::SetSilenceThresholds(4, 1000, quieter ? 700 : 800);
        // The name stays under the voices' folder: the file manager refuses one that leaves it.
        file = "OGG\\" + voice + ".ogg";
    }
    if (!bank->CreateSound(name.c_str(), file.c_str(), Voice, true, true) &&
        !bank->CreateSound(name.c_str(), Placeholder, Voice, true, true))
        return false;
    if (!bank->PlaySound(name.c_str(), 1, false))
        return false;
    m_voiceStopped = false;
    return true;
}

void CGameInterface::ShowRetort()
{
    EnableItems(false);
    m_multipleChoice = false;
    if (m_displayMode == ChoiceMode)
        SetDialogMode(LineMode);
    CCore& core = *CCore::GetInstance();
    const CDialogManager* dialogs = core.GetDialogManager();
    if (!dialogs || (!dialogs->IsRunning() && !dialogs->IsWaiting()))
        return;
    const CDialogRetort* retort = dialogs->GetCurRetort();
    if (!retort)
        return;
    // A speaker the dialogue never registered speaks in opaque white.
    const CDialogSpeaker* speaker = dialogs->FindSpeaker(retort->speaker);
    const std::uint32_t colour = speaker ? speaker->colour.value : OpaqueWhite;
    m_voiceBank = core.GetSoundBank();
    const std::int32_t id = retort->number;
    if (ResolveVoiceFile("", 0, id, colour, core.GetSoundBank()) && HasSubtitles())
        ShowSubtitle(id, colour);
}

//-- The subject list

std::string CGameInterface::BuildSubjectText(bool& toldOffered) const
{
    std::string text;
    toldOffered = false;
    const CDialogManager* dialogs = CCore::GetInstance()->GetDialogManager();
    if (!dialogs)
        return text;
    const auto* game = dynamic_cast<const CGameDialogManager*>(dialogs);
    for (const CDialogSubjectEntry& entry : dialogs->GetSubjects()) {
        const std::uint32_t flags = entry.subject.flags;
        if (flags & SubjectFlagHidden)
            continue;
        const bool told = (game && game->HasRetortBeenTold(entry.name)) || (flags & SubjectFlagTold);
        AppendSubject(text, told ? '_' : '@', entry.subject.number);
        toldOffered = toldOffered || told;
    }
    return text;
}

void CGameInterface::OpenChoiceList()
{
    EnableItems(false);
    m_subjectsShown = true;
    m_multipleChoice = true;
    SetDialogMode(ChoiceMode);
    if (GetScriptManager())
        GetScriptManager()->PostActionNotify(GetScriptHandle(), "", "SetCursor", 0, SubjectCursor);
    CCore::GetInstance()->CenterView(false);
    LockWorld();
}

void CGameInterface::ShowChoiceLinks(const std::string* links)
{
    CItem* item = m_currentTextArea ? m_currentTextArea->item : nullptr;
    if (links && item && item->GetKind() == ItemLinkText)
        static_cast<CLinkTextItem*>(item)->SetLinkTxt(links->c_str(), LinkCentred, LinkTop);
    ShowCurrentArea(true);
    SetModal(true);
}

void CGameInterface::ShowSubjects()
{
    m_toldSubjectOffered = false;
    OpenChoiceList();
    CSpwItem::EnableNotify(false);
    CZoneItem::EnableNotify(false);
    CFixedView3DItem::EnableNotify(false);
    CCore::GetInstance()->ShowCursor(true);
    const std::string text = BuildSubjectText(m_toldSubjectOffered);
    ShowChoiceLinks(&text);
}

bool CGameInterface::ShowChoices(std::int32_t v1, std::int32_t v2, std::int32_t v3, std::int32_t v4, std::int32_t v5,
                                 std::int32_t v6, std::int32_t v7, std::int32_t v8)
{
    (void)v1;
    (void)v2;
    (void)v7;
    (void)v8;
    OpenChoiceList();
    if (!CInterface::DisableWorldItems())
        return false;
    std::string text;
    for (const std::int32_t id : {v3, v4, v5, v6}) {
        if (id == -1)
            break;
        AppendSubject(text, '@', id);
    }
    ShowChoiceLinks(v3 != -1 ? &text : nullptr);
    return true;
}

//-- Skipping a line

void CGameInterface::SkipVoice()
{
    if (m_voiceStopped || m_cursorVisible)
        return;
    m_voiceStopped = true;
    CSound* sound = m_voiceBank ? m_voiceBank->GetNameSnd(GetDialogSoundName().c_str()) : nullptr;
    if (!sound)
        return;
    // The bank tells the scripts that the line ended, as at its natural end.
    if (!sound->IsPlaying() || !m_voiceBank->StopSound(GetDialogSoundName().c_str())) {
        m_voiceStopped = false;
        return;
    }
    if (HasSubtitles())
        if (auto* item = static_cast<CTxtItem*>(CurrentText()))
            item->SetText("");
}

void CGameInterface::SkipVoiceIfAllowed()
{
    if (IsModal() && !m_multipleChoice)
        SkipVoice();
}

bool CGameInterface::SkipInputHeld() const { return CCore::GetInstance()->GetMouseButtons().left || SkipKeyDown(); }

void CGameInterface::CheckVoiceSkip()
{
    const bool held = SkipInputHeld();
    if (!m_previousSkipInput && held)
        SkipVoiceIfAllowed();
    m_previousSkipInput = held;
}

//-- The end of a line

void CGameInterface::EnableWorldItems()
{
    CInterface::EnableWorldItems();
    CCore& core = *CCore::GetInstance();
    core.ShowCursor(false);
    ShowCurrentArea(false);
    UnlockWorld();
    CFrameInput::Get().MoveMouse(m_savedMouseX, m_savedMouseY);
    if (m_subjectsShown) {
        core.CenterMouse();
        core.CenterView(true);
    }
    m_multipleChoice = false;
    m_subjectsShown = false;
    SetModal(false);
    EnableItems(true);
    core.ReleaseCursor();
}
