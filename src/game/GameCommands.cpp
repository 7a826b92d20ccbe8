// The game's command words: what scripts send with SendCommand (profiles, speed and volume,
// the two filters, the comics and journal screens, the message box, the media list, the
// music, the version line). Most words go on to the core's handler once they acted.

#include "game/Game.h"

#include "core/ArgumentScanner.h"
#include "core/ui/Interface.h"
#include "game/MusicManager.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/older/JournalInterface.h"
#include "game/state/JournalEntry.h"
#include "items/ZoneItem.h"
#include "platform/win32/Confine.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"

#include <string>
#include <string_view>

namespace {

enum class Word {
    Include,
    SetProfile,
    CreateProfile,
    GetProfile,
    SetProfileVar,
    GetProfileVar,
    SetSpeed,
    ShowSubtitles,
    SetVolume,
    IsColorFilterEnabled,
    EnableColorFilter,
    DisableColorFilter,
    SetColorFilter,
    RestaureCam,
    SetHandleIsolatedZone,
    SetComicsName,
    SetComicsFrameTime,
    SetComicsFrameText,
    SetComicsSnd,
    PlayComics,
    SetComicsClear,
    SetComicsColorTxt,
    AddNewsText,
    AddNewsVideo,
    AddNewsComics,
    JournalPrev,
    JournalNext,
    JournalEnd,
    JournalStart,
    FillJournal,
    MsgBox,
    MediaView,
    PlayAmbientMusic,
    PlayOverrideMusic,
    StopAmbientMusic,
    SetMusicFadeOut,
    SetMusicFadeIn,
    ChangeMusicVolume,
    SetMusicLoopDelay,
    PauseMusic,
    ResumeMusic,
    IsMusicPlaying,
    IsFadeFilterEnabled,
    EnableFadeFilter,
    DisableFadeFilter,
    SetFadeFilter,
    DisplayVersion,
    Unknown
};

constexpr CCommandWord<Word> Words[] = {
    {"include", Word::Include},
    {"SetProfile", Word::SetProfile},
    {"CreateProfile", Word::CreateProfile},
    {"GetProfile", Word::GetProfile},
    {"SetProfileVar", Word::SetProfileVar},
    {"GetProfileVar", Word::GetProfileVar},
    {"SetSpeed", Word::SetSpeed},
    {"ShowSubtitles", Word::ShowSubtitles},
    {"SetVolume", Word::SetVolume},
    {"IsColorFilterEnabled", Word::IsColorFilterEnabled},
    {"EnableColorFilter", Word::EnableColorFilter},
    {"DisableColorFilter", Word::DisableColorFilter},
    {"SetColorFilter", Word::SetColorFilter},
    {"RestaureCam", Word::RestaureCam},
    {"SetHandleIsolatedZone", Word::SetHandleIsolatedZone},
    {"SetComicsName", Word::SetComicsName},
    {"SetComicsFrameTime", Word::SetComicsFrameTime},
    {"SetComicsFrameText", Word::SetComicsFrameText},
    {"SetComicsSnd", Word::SetComicsSnd},
    {"PlayComics", Word::PlayComics},
    {"SetComicsClear", Word::SetComicsClear},
    {"SetComicsColorTxt", Word::SetComicsColorTxt},
    {"AddNewsText", Word::AddNewsText},
    {"AddNewsVideo", Word::AddNewsVideo},
    {"AddNewsComics", Word::AddNewsComics},
    {"JournalPrev", Word::JournalPrev},
    {"JournalNext", Word::JournalNext},
    {"JournalEnd", Word::JournalEnd},
    {"JournalStart", Word::JournalStart},
    {"FillJournal", Word::FillJournal},
    {"MsgBox", Word::MsgBox},
    {"MediaView", Word::MediaView},
    {"PlayAmbientMusic", Word::PlayAmbientMusic},
    {"PlayOverrideMusic", Word::PlayOverrideMusic},
    {"StopAmbientMusic", Word::StopAmbientMusic},
    {"SetMusicFadeOut", Word::SetMusicFadeOut},
    {"SetMusicFadeIn", Word::SetMusicFadeIn},
    {"ChangeMusicVolume", Word::ChangeMusicVolume},
    {"SetMusicLoopDelay", Word::SetMusicLoopDelay},
    {"PauseMusic", Word::PauseMusic},
    {"ResumeMusic", Word::ResumeMusic},
    {"IsMusicPlaying", Word::IsMusicPlaying},
    {"IsFadeFilterEnabled", Word::IsFadeFilterEnabled},
    {"EnableFadeFilter", Word::EnableFadeFilter},
    {"DisableFadeFilter", Word::DisableFadeFilter},
    {"SetFadeFilter", Word::SetFadeFilter},
    {"DisplayVersion", Word::DisplayVersion},
};

constexpr const char* Yes = "1";
constexpr const char* No = "0";
// The longest key and value that SetProfileVar writes; a longer one is refused, not cut,
// since a cut key is another key.
constexpr std::size_t MaxProfileKey = 47;
constexpr std::size_t MaxProfileValue = 39;

// A number the text does not give reads as 0, and so does every one after it, as a formatted
// scan stops at the first field it cannot read.
class CTemplateReader {
public:
    explicit CTemplateReader(std::string_view text) : m_scan(text) {}

    std::int32_t Number()
    {
        std::int32_t value = 0;
        m_failed = m_failed || !m_scan.Number(value);
        return m_failed ? 0 : value;
    }
    // A component of a colour: above 255 as an unsigned number, a negative one too, is 255.
    std::uint32_t Component()
    {
        const auto value = static_cast<std::uint32_t>(Number());
        return value > 255u ? 255u : value;
    }
    std::uint32_t LabelledComponent(std::string_view label)
    {
        m_failed = m_failed || !m_scan.Literal(label);
        return Component();
    }
    std::string Word() { return m_failed ? std::string() : m_scan.Word(); }
    bool Failed() const { return m_failed; }

private:
    CArgumentScanner m_scan;
    bool m_failed = false;
};

// "R=%d G=%d B=%d A=%d" as the colour A R G B.
CColor FilterColour(std::string_view text)
{
    CTemplateReader read(text);
    const std::uint32_t red = read.LabelledComponent("R=");
    const std::uint32_t green = read.LabelledComponent("G=");
    const std::uint32_t blue = read.LabelledComponent("B=");
    const std::uint32_t alpha = read.LabelledComponent("A=");
    return CColor(alpha << 24 | red << 16 | green << 8 | blue);
}

char FirstOf(std::string_view text) { return text.empty() ? '\0' : text[0]; }

// "%d %s %s": the text id, then the picture and the media; nothing without a text id.
void AddNews(std::int32_t kind, std::string_view text, bool withFiles)
{
    CTemplateReader read(text);
    CJournalEntry entry;
    entry.kind = kind;
    entry.textId = read.Number();
    if (read.Failed())
        return;
    if (withFiles) {
        entry.picture = read.Word();
        entry.media = read.Word();
    }
    AppendJournalEntry(std::move(entry));
}

// The journal's page words turn the pages of the journal screen while it is the current
// interface; with any other interface they only go on.
void TurnJournalPage(Word word)
{
    auto* journal = dynamic_cast<CJournalInterface*>(CCore::GetInstance()->GetCurInterface());
    if (!journal)
        return;
    if (word == Word::JournalPrev)
        journal->PrevPage();
    else if (word == Word::JournalNext)
        journal->NextPage();
    else if (word == Word::JournalEnd)
        journal->LastPage();
    else
        journal->FirstPage();
}

// "key value": the text before the first blank, then the first word after it.
bool SplitProfileVar(std::string_view text, std::string& key, std::string& value)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || blank == 0)
        return false;
    key = std::string(text.substr(0, blank));
    value = CArgumentScanner(text.substr(blank)).Word();
    return !value.empty() && key.size() <= MaxProfileKey && value.size() <= MaxProfileValue;
}

// One of the words that describe a comic, on the comic being started.
void DescribeComic(CComics& comic, Word word, std::string_view text)
{
    CTemplateReader read(text);
    switch (word) {
    case Word::SetComicsName:
        comic.SetSpriteName(read.Word());
        break;
    case Word::SetComicsSnd:
        comic.SetSoundName(read.Word());
        break;
    case Word::SetComicsFrameTime: {
        const std::int32_t frame = read.Number();
        comic.SetFrameTime(frame, read.Number());
        break;
    }
    case Word::SetComicsFrameText: {
        const std::int32_t frame = read.Number();
        const std::int32_t textId = read.Number();
        comic.SetFrameDialog(frame, textId, CComics::KindOfWord(read.Word()));
        break;
    }
    case Word::SetComicsClear:
        comic.SetClear(read.Number() == 1);
        break;
    case Word::SetComicsColorTxt: {
        const std::uint32_t red = read.Component();
        const std::uint32_t green = read.Component();
        comic.SetTextColour(0xFF000000u | red << 16 | green << 8 | read.Component());
        break;
    }
    default:
        break;
    }
}

} // namespace

const char* CGame::OnCommand(const char* command, const char* arguments)
{
    const std::string_view text = arguments ? arguments : "";
    const Word found = FindCommandWord(Words, command ? command : "", Word::Unknown);
    CMusicManager* music = m_musicManager.get();
    switch (found) {
    case Word::Include:
        return RunInclude(command, arguments);
    case Word::SetProfile:
        SetProfile(std::string(text));
        return nullptr;
    case Word::CreateProfile:
        // The profile screen's lines make their profile the first time they are chosen.
        return CreateProfile(std::string(text)) ? Yes : No;
    case Word::GetProfile:
        return m_profileName.c_str();
    case Word::SetProfileVar: {
        std::string key;
        std::string value;
        if (SplitProfileVar(text, key, value))
            SetProfileVar(m_profileName, key.c_str(), value.c_str());
        return nullptr;
    }
    case Word::GetProfileVar:
        m_profileVarAnswer.clear();
        GetProfileVar(m_profileName, std::string(text).c_str(), m_profileVarAnswer);
        return m_profileVarAnswer.c_str();
    case Word::SetSpeed:
        SetWarpSpeed(FirstOf(text));
        break;
    case Word::ShowSubtitles:
        if (CInterface* main = GetMainInterface())
            main->SetSubtitles(FirstOf(text) == '1');
        break;
    case Word::SetVolume:
        CSoundManager::SetWaveVolume(static_cast<float>(CTemplateReader(text).Number()) * 0.01f);
        break;
    case Word::IsColorFilterEnabled:
        return m_colorFilterOn ? Yes : No;
    case Word::EnableColorFilter:
        m_colorFilterOn = true;
        break;
    case Word::DisableColorFilter:
        m_colorFilterOn = false;
        break;
    case Word::SetColorFilter:
        SetColorFilterColor(FilterColour(text));
        break;
    case Word::RestaureCam:
        SetRestoreOrientation(true);
        break;
    case Word::SetHandleIsolatedZone:
        CZoneItem::SetHandleIsolatedZone(FirstOf(text) == '1');
        break;
    case Word::AddNewsText:
        AddNews(CJournalEntry::Text, text, false);
        break;
    case Word::AddNewsVideo:
        AddNews(CJournalEntry::Movie, text, true);
        break;
    case Word::AddNewsComics:
        AddNews(CJournalEntry::Comics, text, true);
        break;
    case Word::FillJournal:
        ResetJournalEntries();
        break;
    case Word::JournalPrev:
    case Word::JournalNext:
    case Word::JournalEnd:
    case Word::JournalStart:
        TurnJournalPage(found);
        break;
    case Word::MsgBox: {
        CTemplateReader read(text);
        const std::int32_t message = read.Number();
        const std::int32_t button1 = read.Number();
        const std::int32_t button2 = read.Number();
        ShowMsgBox(message, button1, button2, read.Number());
        return Yes;
    }
    case Word::MediaView:
        AddMediaToProfile(std::string(text));
        return Yes;
    case Word::PlayAmbientMusic:
    case Word::PlayOverrideMusic: {
        CTemplateReader read(text);
        const std::int32_t volume = read.Number();
        const std::string file = read.Word();
        if (music && found == Word::PlayAmbientMusic)
            music->Playmusic(file.c_str(), volume);
        else if (music)
            music->PlayOverride(file.c_str(), volume);
        break;
    }
    case Word::StopAmbientMusic:
        if (music)
            music->Playmusic("", 0);
        break;
    case Word::SetMusicFadeOut:
        if (music)
            music->SetFadeOutTime(CTemplateReader(text).Number());
        break;
    case Word::SetMusicFadeIn:
        if (music)
            music->SetFadeInTime(CTemplateReader(text).Number());
        break;
    case Word::ChangeMusicVolume:
        if (music)
            music->ChangeMusicVolume(CTemplateReader(text).Number());
        break;
    case Word::SetMusicLoopDelay:
        if (music)
            music->SetLoopDelay(CTemplateReader(text).Number());
        break;
    case Word::PauseMusic:
        if (music)
            music->PauseMusic();
        break;
    case Word::ResumeMusic:
        if (music)
            music->ResumeMusic();
        break;
    case Word::IsMusicPlaying:
        return music && music->IsMusicPlaying() ? Yes : No;
    case Word::IsFadeFilterEnabled:
        return m_fadeFilterOn ? Yes : No;
    case Word::EnableFadeFilter:
        m_fadeFilterOn = true;
        break;
    case Word::DisableFadeFilter:
        m_fadeFilterOn = false;
        break;
    case Word::SetFadeFilter:
        SetFadeFilterColor(FilterColour(text));
        break;
    case Word::DisplayVersion:
        // An empty text switches it on: only a '0' says off.
        m_versionDisplay = FirstOf(text) != '0';
        break;
    case Word::PlayComics:
        PlayComics(std::string(text));
        break;
    // The comics screen takes these while it is the current module; otherwise they only go on.
    case Word::SetComicsName:
    case Word::SetComicsFrameTime:
    case Word::SetComicsFrameText:
    case Word::SetComicsSnd:
    case Word::SetComicsClear:
    case Word::SetComicsColorTxt:
        if (auto* comic = dynamic_cast<CComics*>(GetCurModule()))
            DescribeComic(*comic, found, text);
        break;
    case Word::Unknown:
        break;
    }
    return CCore::OnCommand(command, arguments);
}

// In developer mode the loose file below "CMN\\CMN\\" of the data folder, else the file
// manager's; a file that is missing, refused or cut answers nothing and goes no further.
const char* CGame::RunInclude(const char* command, const char* arguments)
{
    const std::string name = arguments ? arguments : "";
    // The loose road is only confined to the data folder: a root, a drive or a ".." would still
    // reach other files of it.
    if (IsDeveloperMode() && !NormaliseDataName(name))
        return nullptr;
    std::string shownPath;
    const int status = GetScriptManager().RunScriptFile(name, shownPath);
    if (status == CScriptManager::NotOpened || (IsDeveloperMode() && status == CScriptManager::FileMissing))
        return nullptr;
    return CCore::OnCommand(command, arguments);
}
