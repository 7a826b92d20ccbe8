// Videos: the play and stop records of the queue and the frame's video step.

#include "core/Core.h"
#include "core/save/SaveManager.h"

#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/ui/VideoItemBase.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "foundation/DebugLog.h"
#include "foundation/Path.h"

#include <cstdlib>
#include <new>
#include <string>

namespace {

// A width or height of the record that stands for the screen's.
constexpr int ScreenSize = -1;
constexpr const char* MenuMusic = "Music";
// The font of the subtitles in the core's font table.
constexpr std::uint8_t SubTitleFont = 1;

} // namespace

// Only queues the record. PlayVideo reads it back by position: name 0, x 1, y 2, width 3, height
// 4, subtitle 5, so both sides must change together.
bool CCore::StartVideo(const char* name, int x, int y, int width, int height, const char* subtitle)
{
    // The number texts must live until the record is built, since the list below holds pointers
    // into them.
    const std::string numbers[] = {std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(height)};
    m_commands.emplace_back(CCoreCommand::PlayVideo,
                            std::initializer_list<const char*>{name ? name : "", numbers[0].c_str(), numbers[1].c_str(),
                                                               numbers[2].c_str(), numbers[3].c_str(),
                                                               subtitle ? subtitle : ""});
    return true;
}

void CCore::PostStopVideo() { m_commands.emplace_back(CCoreCommand::StopVideo); }

// Returns false once Play has been called, whatever Play answered, and true on each path that
// gives up earlier.
bool CCore::PlayVideo(std::size_t index)
{
    // Runs before the check for a video already playing, so a refused request triggers it too.
    OnPlayVideo();
    // Copies: the record may move while the video is made.
    std::string name = Argument(index, 0);
    // atoi gives 0 for a text that is not a number.
    const int x = std::atoi(Argument(index, 1));
    const int y = std::atoi(Argument(index, 2));
    int width = std::atoi(Argument(index, 3));
    int height = std::atoi(Argument(index, 4));
    const std::string subtitle = Argument(index, 5);
    if (m_videoPlaying) {
        DebugLog("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n");
        return true;
    }
    if (m_curInterface)
        m_curInterface->EnableWorldItems();
    // With a level current and no module, the world is put away for the video. The warp state is
    // saved before UpdateGameSav runs and before the world is marked as unloaded.
    if (IsLevelCurrent() && !m_curModule) {
        SaveWarpState();
        if (m_saveManager)
            m_saveManager->UpdateGameSav();
        m_levelToDelete.clear();
        m_worldUnloaded = true;
    }
    m_videoPlaying = true;
    // A request left over from an earlier video would make UpdateVideo stop this one on its first
    // frame.
    m_videoStopRequested = false;
    ToUpperInPlace(name);
    // Kept in upper case for the skip test in UpdateVideo.
    m_videoName = name;
    // On a screen 800 wide, a width of -1 becomes 800. Only the sizes are replaced: x and y go on
    // as given.
    if (width == ScreenSize)
        width = static_cast<int>(m_screenWidth);
    if (height == ScreenSize)
        height = static_cast<int>(m_screenHeight);

    const auto newVideoItem = CCoreServices::Get().newVideoItem;
    try {
        m_videoItem.reset(newVideoItem ? newVideoItem() : nullptr);
    } catch (const std::bad_alloc&) {
        // When the factory throws, the reset above was never reached, so an item held from before
        // must be dropped here for the null test to work.
        m_videoItem.reset();
    }
    if (!m_videoItem) {
        DebugLog("Erreur( CCore \\ PlayVideo ) : Erreur allocation objet video. !\n");
        m_videoPlaying = false;
        return true;
    }
    // This script gets the "End" notification from DeleteVideoItem: the scene's if the world is
    // put away, else the current interface's, else none.
    std::uint32_t script = CItem::NoScript;
    if (m_worldUnloaded) {
        if (const CScene* scene = GetCurScenePtr())
            script = scene->GetScriptHandle();
    } else if (m_curInterface) {
        script = m_curInterface->GetScriptHandle();
    }
    m_videoItem->SetScriptItem(script);
    EndTransitionNow();
    if (!m_videoItem->Create(name.c_str(), m_window, name.c_str(), static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(width), static_cast<float>(height), 1, 1)) {
        DebugLog("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n");
        m_videoPlaying = false;
        // A video that could not be made is not kept; a world put away for it stays so, and
        // the next frame rebuilds it.
        m_videoItem.reset();
        return true;
    }
    if (!subtitle.empty() && m_mainInterface && m_mainInterface->HasSubtitles()) {
        // The base time is set before the subtitle text is handed over.
        m_videoItem->SetSubTitleBaseTime(m_subTitleBaseTime);
        m_videoItem->SetSubTitle(subtitle.c_str(), SubTitleFont);
    }
    // Remembered so that StopVideo resumes the music only if a menu was there when the video
    // began.
    m_menuMusicPaused = m_menuScreen != nullptr;
    if (m_menuScreen)
        m_menuScreen->PauseSound(MenuMusic);
    // If Play answers false the flag falls, but UpdateVideo raises it again once the item reports
    // Playing.
    m_videoPlaying = m_videoItem->Play();
    return false;
}

void CCore::StopVideo()
{
    // Without a playing video nothing below happens, neither the music's return nor OnStopVideo.
    if (!m_videoPlaying)
        return;
    m_videoPlaying = false;
    if (m_videoItem) {
        DeleteVideoItem();
        CenterMouse();
    }
    m_worldUnloaded = false;
    if (m_menuScreen && m_menuMusicPaused) {
        m_menuMusicPaused = false;
        m_menuScreen->ResumeSound(MenuMusic);
    }
    OnStopVideo();
}

// Needs an existing item: the caller checks m_videoItem first.
void CCore::DeleteVideoItem()
{
    m_videoItem->Stop();
    // Must come before the item is deleted, since the script handle and the name are read from it.
    m_scripts.PostActionNotify(m_videoItem->GetScriptItem(), m_videoItem->GetName().c_str(), "End", 0, 0);
    m_videoItem.reset();
}

// Answers 0 when no video plays, so that the frame goes on, and EndFrame when the video takes the
// frame.
std::uint32_t CCore::UpdateVideo()
{
    // The item's state comes first: it can raise the playing flag or, with no movie left, ask for
    // the stop handled below.
    if (m_videoItem) {
        const std::uint32_t state = m_videoItem->GetState();
        if (state == CVideoItemBase::Playing)
            m_videoPlaying = true;
        else if (state == CVideoItemBase::NoMovie)
            m_videoStopRequested = true;
    }
    if (!m_videoPlaying)
        return 0;
    if (IsVideoSkipRequested(m_videoName.c_str(), true))
        m_videoStopRequested = true;
    if (m_videoStopRequested) {
        // The stop goes through the command queue; the item is not deleted in the middle of this
        // step.
        PostStopVideo();
        return EndFrame;
    }
    if (!m_videoItem) {
        // Playing without an item cannot go on: the flag is lowered and the next call answers 0.
        m_videoPlaying = false;
        return EndFrame;
    }
    const std::uint32_t time = ReadFrameTime();
    if (m_ambianceDuringVideo)
        if (CDecor* decor = GetCurDecorPtr())
            decor->UpdateClock();
    m_videoItem->UpdateTime(static_cast<std::int32_t>(time));
    CDisplay::BeginScene();
    m_videoItem->OnPaint();
    // Tested again after painting: the picture is shown only if the item and the playing flag are
    // both still there.
    if (m_videoItem && m_videoPlaying) {
        CDisplay::EndScene();
        Render();
    }
    // While a video plays the frame is the queue and the video's own picture.
    return EndFrame;
}
