/*
 * Turns a few fields (the view flag, the page, the current entry and the media list) into what the
 * screen shows. Clicks and script commands change the fields and set m_refreshPending; the next
 * Update then rebuilds the areas and buttons once, however many changes came before. A movie runs
 * beside this: while m_videoPlaying is set, Update advances it and Draw paints it in place of the
 * areas, and its end asks for the grid again. Create makes the areas that the rebuild relies on,
 * so it must come before the first Update.
 */
#include "game/screens/gallery/MediaViewerInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/CaseFold.h"
#include "game/Game.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/video/SubTitleTrack.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// The design screen, whose pixels the areas are given in.
constexpr float DesignWidth = 1024.0f;
constexpr float DesignHeight = 768.0f;
constexpr std::int32_t DesignWidthPixels = 1024;
constexpr std::int32_t DesignHeightPixels = 768;

constexpr const char* UsersBelowData = "..\\Users\\";
constexpr const char* MediaFile = "\\Media.ini";
constexpr const char* SubtitleKey = "bSubtitle";
constexpr const char* FrameName = "CadreSpr";
constexpr const char* FrameFile = "Spr\\I_BD_Cadre.SPR";
// The subtitles of a movie: this folder, the movie's own name and this extension.
constexpr const char* SubtitleFolder = "txt\\";
constexpr const char* SubtitleExtension = ".srt";
constexpr std::uint8_t SubtitleFont = 1;

struct Place {
    const char* area;
    float x, y, width, height;
    std::int32_t caption;
    const char* item;
    const char* file;
};
constexpr Place FullScreenPlace = {"WMediaFullScreen", 0, 0, 1024, 560, CLayoutArea::NoText, nullptr, nullptr};
// A grid of three by three: columns step by 318 pixels, leaving 66 between thumbnails 252 wide,
// and rows step by 223, leaving 33 between thumbnails 190 high. The last row ends at 660, above
// the button panel at 713.
constexpr float ThumbnailColumns[] = {69, 387, 705};
constexpr float ThumbnailRows[] = {24, 247, 470};
constexpr float ThumbnailWidth = 252;
constexpr float ThumbnailHeight = 190;
constexpr Place PanelPlace = {
    "FdBtnsZoom", 15, 713, 177, 45, CLayoutArea::NoText, "SPR_FdBtnsZoom", "spr\\A_cadre_boutons.SPR"};
// In the order of CMediaViewerInterface::NavButton.
constexpr Place NavPlaces[] = {
    {"Start", 26, 719, 31, 31, 52, "BStart", "Spr\\A_Bouton_zoom_retour_debut.SPR"},
    {"Previous", 64, 719, 31, 31, 51, "BPrev", "Spr\\A_Bouton_zoom_retour.SPR"},
    {"Next", 112, 719, 31, 31, 50, "BNext", "Spr\\A_Bouton_zoom_avance.SPR"},
    {"End", 150, 719, 31, 31, 53, "BEnd", "Spr\\A_Bouton_zoom_avance_fin.SPR"},
};
constexpr Place ExitPlace = {"Exit", 956, 699, 58, 59, CLayoutArea::NoText, "BExit", "Spr\\A_quitter.SPR"};

// Turns design pixels into fractions of the design screen: an x of 387 becomes 387 / 1024, about
// 0.378. The new area is the caller's until a container takes it.
CLayoutArea* MakeArea(const char* name, float x, float y, float width, float height, std::int32_t caption)
{
    return new CLayoutArea(name, x / DesignWidth, y / DesignHeight, width / DesignWidth, height / DesignHeight, 0,
                           caption, true, false);
}

CLayoutArea* MakeArea(const Place& place)
{
    return MakeArea(place.area, place.x, place.y, place.width, place.height, place.caption);
}

// The unique_ptr holds the button until Create has returned; the caller then owns it and passes it
// on to an area.
CButtonItem2* MakeButton(const Place& place)
{
    auto button = std::make_unique<CButtonItem2>();
    button->Create(place.item, 0.0f, 0.0f, place.file, nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true);
    return button.release();
}

// Sets drawing and mouse input together. ShowFullScreen sets them apart, where an area must be
// seen and yet take no clicks.
void Show(CLayoutArea* area, bool shown)
{
    area->SetVisible(shown);
    area->Enable(shown);
}

// Hidden, deaf to the mouse and empty.
void Clear(CLayoutArea* area)
{
    Show(area, false);
    area->DestroyItem();
}

// A picture of the data placed by its area; null when it cannot be loaded.
CJpegItem* MakePicture(const char* name, const std::string& file)
{
    // On failure the unique_ptr frees the half-made picture before null is returned.
    auto picture = std::make_unique<CJpegItem>();
    if (!picture->Create(name, file.c_str(), CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f))
        return nullptr;
    return picture.release();
}

// The movie's path without its extension.
std::string_view WithoutExtension(std::string_view movie)
{
    const std::size_t dot = movie.rfind('.');
    const std::size_t folder = movie.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "v1.2\\intro" is kept whole, while
    // "v1.2\\intro.avi" loses its ".avi".
    if (dot == std::string_view::npos || (folder != std::string_view::npos && dot < folder))
        return movie;
    return movie.substr(0, dot);
}

// "txt\\" and the movie's name without its folders and extension, then ".srt".
std::string SubtitleFileOf(const std::string& movie)
{
    // "video\\intro.avi" becomes "video\\intro", then "intro", and in the end "txt\\intro.srt".
    std::string_view name = WithoutExtension(movie);
    const std::size_t folder = name.find_last_of("\\/");
    if (folder != std::string_view::npos)
        name.remove_prefix(folder + 1);
    return std::string(SubtitleFolder) + std::string(name) + SubtitleExtension;
}

// The subtitles beside the movie, where the game's scripts keep them when they play it.
std::string SubtitleBesideMovie(const std::string& movie)
{
    return std::string(WithoutExtension(movie)) + SubtitleExtension;
}

bool AreSubtitlesOn()
{
    // A core that is not a CGame has no profile to ask, so the subtitles stay off.
    auto* game = dynamic_cast<CGame*>(CCore::GetInstance());
    std::string value;
    return game && game->GetProfileVar(game->GetProfileName(), SubtitleKey, value) && value.front() == '1';
}

} // namespace

CMediaViewerInterface::CMediaViewerInterface() : CInterface(Width, Height) {}

// Named with its class because a destructor does not reach the override of a derived class.
CMediaViewerInterface::~CMediaViewerInterface() { CMediaViewerInterface::Destroy(); }

std::string CMediaViewerInterface::MediaListPath()
{
    auto* game = dynamic_cast<CGame*>(CCore::GetInstance());
    // Without a name the path would point at a "Media.ini" in the users' folder itself, so it is
    // left empty, which LoadMediaIni takes as no list.
    if (!game || game->GetProfileName().empty())
        return {};
    return game->GetFileManager().GetDataPath() + UsersBelowData + game->GetProfileName() + MediaFile;
}

//-- Life

bool CMediaViewerInterface::Create(const char* script)
{
    if (!CInterface::Create(script))
        return false;
    // From here Destroy has something to undo; when the base's Create fails, the flag stays clear
    // and DestroyMediaItems is skipped.
    m_built = true;
    CCore& core = *CCore::GetInstance();
    m_fullScreen = MakeArea(FullScreenPlace);
    m_fullScreen->SetVisible(false);
    GetRoot()->AddChild(m_fullScreen, false);
    CreateThumbnails();
    CreateNavButtons();
    ReplaceSoundBank();
    LoadMediaIni();
    // The first update builds the view, an empty one too.
    m_refreshPending = true;
    m_frame = std::make_unique<CSprItem>();
    m_frame->Create(FrameName, FrameFile, 0, 0.0f, 0.0f, std::int32_t(core.GetScreenWidth()),
                    std::int32_t(core.GetScreenHeight()), true, 0);
    // Run last, so that commands sent from Initialize find the areas, the bank and the profile's
    // entries in place; an "AddMedia" sent there lands after the profile's own.
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

void CMediaViewerInterface::CreateThumbnails()
{
    m_thumbnailsPerPage = ThumbnailsPerPage;
    for (int i = 0; i < ThumbnailsPerPage; ++i) {
        const std::string name = "WMedia" + std::to_string(i + 1);
        // Index 5 makes "WMedia6" in column 5 % 3 = 2 and row 5 / 3 = 1, which is x 705 and y 247.
        m_thumbnails[std::size_t(i)] = MakeArea(name.c_str(), ThumbnailColumns[i % 3], ThumbnailRows[i / 3],
                                                ThumbnailWidth, ThumbnailHeight, CLayoutArea::NoText);
        GetRoot()->AddChild(m_thumbnails[std::size_t(i)], false);
    }
}

void CMediaViewerInterface::CreateNavButtons()
{
    CLayoutContainer* root = GetRoot();
    m_panel = MakeArea(PanelPlace);
    auto panel = std::make_unique<CSprItem>();
    panel->Create(PanelPlace.item, PanelPlace.file, -1, 0.0f, 0.0f, DesignWidthPixels, DesignHeightPixels, true, 0);
    m_panel->SetItem(panel.release());
    root->AddChild(m_panel, false);
    for (std::size_t i = 0; i < m_nav.size(); ++i) {
        m_nav[i] = MakeArea(NavPlaces[i]);
        m_nav[i]->SetItem(MakeButton(NavPlaces[i]));
        root->AddChild(m_nav[i], false);
    }
    m_exit = MakeArea(ExitPlace);
    CButtonItem2* exit = MakeButton(ExitPlace);
    exit->SetScriptItem(GetScriptHandle());
    exit->SetNotifyItem(true, 0);
    m_exit->SetItem(exit);
    root->AddChild(m_exit, false);
}

void CMediaViewerInterface::ReplaceSoundBank()
{
    // The gallery's bank tells no script of its sounds.
    CCore& core = *CCore::GetInstance();
    // The inherited pointer may already hold a bank. It is unregistered before it is deleted, or
    // the core would be left with a pointer to freed memory.
    if (m_soundBank) {
        core.UnRegisterSoundManager(m_soundBank);
        delete m_soundBank;
    }
    m_soundBank = new CSoundManagerEx;
    core.RegisterSoundManager(m_soundBank);
}

void CMediaViewerInterface::LoadMediaIni()
{
    const std::string path = MediaListPath();
    // No profile and no file both mean a gallery without entries, not a failure of Create.
    if (path.empty())
        return;
    std::FILE* file = OpenHostFile(MapPath(path), "r");
    if (!file)
        return;
    const std::vector<std::string> lines = ReadMediaLines(file);
    std::fclose(file);
    // Going through OnCommand gives the file's lines the same parsing and refusal as a script's
    // "AddMedia"; a refused line is skipped and the following ones still load.
    for (const std::string& line : lines)
        OnCommand("AddMedia", line.c_str());
}

void CMediaViewerInterface::Destroy()
{
    // The destructor calls Destroy again after an explicit one, and the flag keeps the second call
    // to the base's part. The media go before the base's closing because DestroyMediaItems still
    // asks for the sound bank.
    if (m_built) {
        m_built = false;
        DestroyMediaItems();
    }
    CInterface::Destroy();
}

void CMediaViewerInterface::DestroyMediaItems()
{
    CCore& core = *CCore::GetInstance();
    if (CSoundManagerEx* bank = GetSoundBank())
        bank->DestroyAllSounds();
    // Forgotten, not deleted: the root frees the areas.
    m_thumbnails = {};
    m_fullScreen = m_panel = m_exit = nullptr;
    m_nav = {};
    // A movie cut short by the end of the screen gives the cursor back as its own end would.
    if (m_videoPlaying)
        core.ShowCursor(true);
    // After the cursor test above, because this clears m_videoPlaying.
    StopVideo();
    m_frame.reset();
    if (m_background) {
        // Destroyed through the core, since a plain delete would leave a dead pointer in its item
        // list.
        core.DestroyItem(m_background);
        m_background = nullptr;
    }
}

//-- Frames

void CMediaViewerInterface::Update(std::uint32_t time)
{
    CCore& core = *CCore::GetInstance();
    if (m_videoPlaying) {
        // Asked before the state is read, so that a movie stopped by the skip is closed in this
        // same update.
        if (core.IsVideoSkipRequested(m_video.GetFileName().c_str(), true))
            m_video.Stop();
        if (m_video.GetState() == CVideoItemBase::Playing) {
            m_video.UpdateTime(static_cast<std::int32_t>(time));
        } else {
            // Reached by a movie that ended, was skipped or did not open. The grid it asks for is
            // built further down in this same update.
            StopVideo();
            m_thumbnailView = true;
            m_refreshPending = true;
            core.ShowCursor(true);
        }
    }
    CInterface::Update(time);
    core.SetCurCursor(m_cursor);
    if (m_refreshPending) {
        // Cleared before the rebuild, so that a request raised during it would be kept for the
        // next update.
        m_refreshPending = false;
        ShowMedia();
        UpdateNavButtons();
    }
    // Comes after the rebuild, so a refresh asked for by a command from this script is shown at
    // the next update.
    core.GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
}

void CMediaViewerInterface::Draw()
{
    if (m_background)
        m_background->OnPaint();
    if (m_videoPlaying) {
        // The flag can outlast the movie until the next Update; in between, the background alone
        // is painted.
        if (m_video.GetState() == CVideoItemBase::Playing)
            m_video.OnPaint();
        return;
    }
    CInterface::Draw();
    if (!m_thumbnailView || !m_frame)
        return;
    // One frame sprite serves the whole page, moved to a thumbnail, painted, then moved to the
    // next.
    for (CLayoutArea* area : m_thumbnails) {
        // ShowThumbnails fills the places from the first without a gap, so the first hidden area
        // ends the page: with four entries the loop paints four frames and stops at index 4.
        if (!area || !area->visible)
            break;
        // The sprite's own offsets put the frame around the thumbnail.
        m_frame->SetPosition(area->GetPlacedX() + area->GetWidth() * 0.5f,
                             area->GetPlacedY() + area->GetHeight() * 0.5f);
        m_frame->OnPaint();
    }
}

//-- The view

void CMediaViewerInterface::StopVideo()
{
    m_video.Reset();
    m_videoPlaying = false;
}

void CMediaViewerInterface::DestroySound()
{
    if (CSoundManagerEx* bank = GetSoundBank(); bank && bank->HasSound(SoundName))
        bank->DestroySound(SoundName);
}

void CMediaViewerInterface::PlaySound(const std::string& file)
{
    // The stream's name is fixed, so the old one must go before CreateStream can use the name
    // again. One sound therefore replaces another instead of playing over it.
    DestroySound();
    CSoundManagerEx* bank = GetSoundBank();
    if (bank && bank->CreateStream(SoundName, file.c_str(), Ambient, false))
        bank->PlaySound(SoundName, -1, false);
}

void CMediaViewerInterface::ShowMedia()
{
    // A rebuild ends what was playing: turning the page, for one, stops a sound started from the
    // grid.
    DestroySound();
    if (m_videoPlaying)
        StopVideo();
    if (m_thumbnailView)
        ShowThumbnails();
    else
        ShowFullScreen();
}

void CMediaViewerInterface::ShowThumbnails()
{
    // Emptied first, since the last page may fill fewer than nine places and the others must not
    // keep the pictures of the page before.
    for (CLayoutArea* area : m_thumbnails)
        Clear(area);
    Clear(m_fullScreen);
    Show(m_exit, true);
    for (std::int32_t i = 0; i < m_thumbnailsPerPage; ++i) {
        // On page 2, place 3 is entry 9 * 2 + 3 = 21. A list of 21 entries ends at index 20, so
        // the loop stops there with three thumbnails shown.
        const std::int32_t n = ThumbnailsPerPage * m_page + i;
        if (n >= MediaCount())
            break;
        const CMediaEntry& entry = m_media[std::size_t(n)];
        CLayoutArea* area = m_thumbnails[std::size_t(i)];
        const std::string name = "Item" + std::to_string(n);
        area->SetItem(MakePicture(name.c_str(), entry.thumbnailFile));
        area->SetTextId(entry.caption);
        Show(area, true);
    }
}

void CMediaViewerInterface::ShowFullScreen()
{
    for (CLayoutArea* area : m_thumbnails)
        Clear(area);
    m_fullScreen->SetVisible(true);
    // With the view fixed the picture is shown but deaf to the mouse, as a click on it may not
    // lead back to the grid.
    m_fullScreen->Enable(!m_viewFixed);
    m_fullScreen->DestroyItem();
    Show(m_exit, false);
    // An empty list, or an entry past it, shows nothing.
    if (m_currentEntry < 0 || m_currentEntry >= MediaCount())
        return;
    ShowEntry(m_media[std::size_t(m_currentEntry)]);
}

void CMediaViewerInterface::ShowEntry(const CMediaEntry& entry)
{
    switch (entry.kind) {
    case CMediaEntry::Picture:
        m_fullScreen->SetItem(MakePicture(FullScreenName, entry.mediaFile));
        break;
    case CMediaEntry::Video:
        PlayMovie(entry);
        break;
    // Reached by the full-screen buttons or by "SetScreenMode": a click on a sound in the grid
    // plays it there without changing the view. The thumbnail stands in for a picture while the
    // sound plays.
    case CMediaEntry::Sound:
        m_fullScreen->SetItem(MakePicture(FullScreenName, entry.thumbnailFile));
        PlaySound(entry.mediaFile);
        break;
    // A Bd entry has no case of its own and leaves the view empty.
    default:
        break;
    }
}

void CMediaViewerInterface::PlayMovie(const CMediaEntry& entry)
{
    CCore& core = *CCore::GetInstance();
    m_video.Reset();
    // A movie that cannot be opened does not play: the next update brings the grid back.
    m_video.Create(FullScreenName, core.GetWindowHandle(), entry.mediaFile.c_str(), CVideoItem::Centred,
                   CVideoItem::Centred, MovieWidth, MovieHeight, 1, 1);
    m_video.Play();
    if (AreSubtitlesOn())
        LoadSubtitles(entry.mediaFile);
    // Set whatever became of Create and Play, so that the closing branch of Update runs and undoes
    // the ShowCursor(false) below.
    m_videoPlaying = true;
    core.ShowCursor(false);
}

void CMediaViewerInterface::LoadSubtitles(const std::string& movie)
{
    // Timed as the game times a movie's subtitles.
    m_video.SetSubTitleBaseTime(CCore::GetInstance()->GetSubTitleBaseTime());
    m_video.SetSubTitle(SubtitleFileOf(movie).c_str(), SubtitleFont);
    const CSubTitleTrack* track = m_video.GetSubTitleTrack();
    // A track without entries means the text folder gave nothing, and the second file is tried:
    // for "video\\intro.avi", first "txt\\intro.srt", then "video\\intro.srt". Without a track
    // there is no second try.
    if (track && track->GetEntries().empty())
        m_video.SetSubTitle(SubtitleBesideMovie(movie).c_str(), SubtitleFont);
}

std::int32_t CMediaViewerInterface::LastPage() const
{
    // Pages count from 0, and the last is the one that holds the last entry: nine entries give 8 /
    // 9 = 0, a tenth gives 9 / 9 = 1. An empty list counts as page 0.
    return m_media.empty() ? 0 : (MediaCount() - 1) / ThumbnailsPerPage;
}

void CMediaViewerInterface::UpdateNavButtons()
{
    // With 20 entries the last page is 19 / 9 = 2: on page 1 both directions are open, on page 2
    // Next and End are disabled.
    const bool back = m_thumbnailView ? m_page != 0 : m_currentEntry != 0;
    const bool forward = m_thumbnailView ? m_page != LastPage() : m_currentEntry != LastEntry();
    m_nav[Start]->Enable(back);
    m_nav[Previous]->Enable(back);
    m_nav[Next]->Enable(forward);
    m_nav[End]->Enable(forward);
}

//-- Commands and clicks

const char* CMediaViewerInterface::OnCommand(const char* command, const char* argument)
{
    // A null command becomes an empty word, which matches none of the names.
    const std::string_view word = command ? command : "";
    if (CaseFold::Equal(word, "AddMedia")) {
        CMediaEntry entry;
        if (argument && ParseMediaEntry(argument, entry)) {
            m_media.push_back(std::move(entry));
            m_refreshPending = true;
        }
    } else if (CaseFold::Equal(word, "SetBackground")) {
        if (argument)
            SetBackgroundItem(argument);
    } else if (CaseFold::Equal(word, "FixScreenMode")) {
        // The text "0" frees the view; other text, or no argument, fixes it. No refresh is asked
        // for: clicks heed the flag at once, while the full-screen area takes it up when it is
        // next rebuilt.
        m_viewFixed = !argument || std::strcmp(argument, "0") != 0;
    } else if (CaseFold::Equal(word, "SetScreenMode")) {
        if (argument) {
            // The text "1" means the grid; other text opens the entry m_currentEntry stands on.
            m_thumbnailView = std::strcmp(argument, "1") == 0;
            m_refreshPending = true;
        }
    }
    return nullptr;
}

bool CMediaViewerInterface::SetBackgroundItem(const char* file)
{
    CCore& core = *CCore::GetInstance();
    if (m_background) {
        core.DestroyItem(m_background);
        m_background = nullptr;
    }
    auto background = std::make_unique<CJpegItem>();
    background->Create(BackgroundName, file, core.GetScreenSurface(), 0.0f, 0.0f);
    background->SetVisible(true);
    // The plain pointer for Draw is taken before release hands the picture to the core.
    m_background = background.get();
    core.CreateItem(background.release());
    return true;
}

int CMediaViewerInterface::ThumbnailOf(const CLayoutArea* area) const
{
    // The null test matters because the array holds nulls before Create and after Destroy, and a
    // null area would otherwise match place 0.
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i)
        if (area && m_thumbnails[i] == area)
            return static_cast<int>(i);
    return -1;
}

// The index found is also the NavButton value that the two Navigate methods switch on; -1 means
// another area.
int CMediaViewerInterface::NavButtonOf(const CLayoutArea* area) const
{
    for (std::size_t i = 0; i < m_nav.size(); ++i)
        if (area && m_nav[i] == area)
            return static_cast<int>(i);
    return -1;
}

void CMediaViewerInterface::OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter)
{
    CInterface::OnItemNotify(area, event, parameter);
    // Entering a button or the panel matches no branch and keeps the cursor as it was, while a
    // leave brings the default back whatever the area.
    if (event == EventEnter && (ThumbnailOf(area) >= 0 || (area && area == m_fullScreen)))
        m_cursor = PointCursor;
    else if (event == EventLeave)
        m_cursor = DefaultCursor;
    else if (event == EventClic && parameter == LeftButton)
        OnLeftClick(area);
}

void CMediaViewerInterface::OnLeftClick(CLayoutArea* area)
{
    const int thumbnail = ThumbnailOf(area);
    // Keeps the index inside the list: on page 1, place 4 is entry 13, which a list of 12 refuses.
    if (thumbnail >= 0 && ThumbnailsPerPage * m_page + thumbnail < MediaCount())
        OnThumbnailClick(ThumbnailsPerPage * m_page + thumbnail);
    if (area && area == m_exit)
        CCore::GetInstance()->GetScriptManager().PostActionNotify(GetScriptHandle(), "Exit", "Clic", 0, 0);
    const int button = NavButtonOf(area);
    // A thumbnail's click may have just turned the grid off above. It then goes on below without
    // effect, its area being no button, nor the full-screen area, nor the root.
    if (m_thumbnailView) {
        if (button >= 0)
            NavigateThumbnails(button);
        return;
    }
    if (button >= 0) {
        NavigateFullScreen(button);
        return;
    }
    // The root counts too, since the full-screen area covers 560 of the 768 design lines and a
    // click may fall below it.
    if (!m_viewFixed && area && (area == m_fullScreen || area == GetRoot())) {
        m_thumbnailView = true;
        m_refreshPending = true;
    }
}

void CMediaViewerInterface::OnThumbnailClick(std::int32_t entry)
{
    const CMediaEntry& medium = m_media[std::size_t(entry)];
    // Played at once, in a fixed view as well. No refresh is asked for, because ShowMedia starts
    // by destroying the sound and would cut it off.
    if (medium.kind == CMediaEntry::Sound) {
        PlaySound(medium.mediaFile);
        return;
    }
    if (m_viewFixed)
        return;
    // The page is left as it is, so that closing the picture returns to it unless the full-screen
    // buttons have moved on.
    m_thumbnailView = false;
    m_currentEntry = entry;
    m_refreshPending = true;
}

void CMediaViewerInterface::NavigateThumbnails(int button)
{
    switch (button) {
    case Start:
        m_page = 0;
        break;
    case Previous:
        if (m_page > 0)
            --m_page;
        break;
    case Next:
        if (m_page < LastPage())
            ++m_page;
        break;
    default:
        m_page = LastPage();
        break;
    }
    m_refreshPending = true;
}

void CMediaViewerInterface::NavigateFullScreen(int button)
{
    std::int32_t entry = m_currentEntry;
    switch (button) {
    case Start:
        entry = 0;
        break;
    case Previous:
        if (entry > 0)
            --entry;
        break;
    case Next:
        if (entry < LastEntry())
            ++entry;
        break;
    default:
        // LastEntry is -1 for an empty list, and the lower bound keeps the index at 0.
        entry = std::max<std::int32_t>(0, LastEntry());
        break;
    }
    // A button that moves nothing must not rebuild the view, which would start the movie or sound
    // again. Start is the exception and replays the first entry.
    if (button != Start && entry == m_currentEntry)
        return;
    m_currentEntry = entry;
    // The page follows the entry, so closing entry 20 returns to page 20 / 9 = 2, where its
    // thumbnail is.
    m_page = entry / ThumbnailsPerPage;
    m_refreshPending = true;
}
