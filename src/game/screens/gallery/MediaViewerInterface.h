#pragma once

// The bonus gallery: the media the story unlocked in the current profile, read from its
// "Media.ini", shown as pages of nine framed thumbnails or one at a time full screen: a
// picture, a movie with its subtitles, or a sound streamed while the grid stays. Four
// navigation buttons move through the pages (or the entries, full screen), and the Exit click
// goes to the screen's script, which ends the module.

#include "core/ui/Interface.h"
#include "game/screens/gallery/MediaEntry.h"
#include "ui/video/VideoItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CJpegItem;
class CLayoutArea;
class CSprItem;

class CMediaViewerInterface : public CInterface {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;
    static constexpr int ThumbnailsPerPage = 9;
    // The cursors over a thumbnail or the full-screen view, and elsewhere.
    static constexpr std::int32_t PointCursor = 9;
    static constexpr std::int32_t DefaultCursor = 14;
    static constexpr const char* SoundName = "Musique";
    static constexpr const char* BackgroundName = "JPG_CanonFOND";
    static constexpr const char* FullScreenName = "FullScreen";
    static constexpr float MovieWidth = 800.0f;
    static constexpr float MovieHeight = 600.0f;
    // The navigation buttons, in the order of GetNavArea.
    enum NavButton : int { Start, Previous, Next, End, NavButtonCount };

    CMediaViewerInterface();
    // Runs Destroy.
    ~CMediaViewerInterface() override;

    // The base's, the full-screen area, the thumbnails, the buttons, the gallery's own bank,
    // the profile's media list and the frame sprite, then the script's Initialize, whose result
    // is returned; false when the base's Create fails.
    bool Create(const char* script) override;
    // The sounds, the bank, the video, the frame and the background gone, then the base's.
    void Destroy() override;
    // A full-screen movie skipped, advanced or ended; the base's; the cursor; the view rebuilt
    // when asked; the script's Update.
    void Update(std::uint32_t time) override;
    // The background, then the movie alone while one plays, else the areas and the frames of
    // the visible thumbnails.
    void Draw() override;
    // "AddMedia", "SetBackground", "FixScreenMode" and "SetScreenMode"; always null.
    const char* OnCommand(const char* command, const char* argument) override;
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    // The background picture in place of the one before; true.
    virtual bool SetBackgroundItem(const char* file);
    virtual void CreateNavButtons();
    virtual void CreateThumbnails();
    // Every line of the current profile's "Media.ini" as an "AddMedia"; nothing without one.
    virtual void LoadMediaIni();
    // Rebuilds the view the fields describe.
    virtual void ShowMedia();
    virtual void UpdateNavButtons();

    // The current profile's media list: the data folder, "..\\Users\\", the profile's name and
    // "\\Media.ini"; empty without a current profile.
    static std::string MediaListPath();

    const std::vector<CMediaEntry>& GetMedia() const { return m_media; }
    bool IsRefreshPending() const { return m_refreshPending; }
    bool IsThumbnailView() const { return m_thumbnailView; }
    bool IsViewFixed() const { return m_viewFixed; }
    std::int32_t GetPage() const { return m_page; }
    std::int32_t GetCurrentEntry() const { return m_currentEntry; }
    std::int32_t GetCursor() const { return m_cursor; }
    bool IsVideoPlaying() const { return m_videoPlaying; }
    CLayoutArea* GetThumbnailArea(int index) const { return m_thumbnails[std::size_t(index)]; }
    CLayoutArea* GetFullScreenArea() const { return m_fullScreen; }
    CLayoutArea* GetPanelArea() const { return m_panel; }
    CLayoutArea* GetNavArea(NavButton button) const { return m_nav[std::size_t(button)]; }
    CLayoutArea* GetExitArea() const { return m_exit; }
    CVideoItem& GetVideoItem() { return m_video; }
    CSprItem* GetFrameSprite() const { return m_frame.get(); }
    CJpegItem* GetBackground() const { return m_background; }

private:
    std::int32_t MediaCount() const { return static_cast<std::int32_t>(m_media.size()); }
    std::int32_t LastPage() const;
    std::int32_t LastEntry() const { return MediaCount() - 1; }
    void ReplaceSoundBank();
    void ShowThumbnails();
    void ShowFullScreen();
    void ShowEntry(const CMediaEntry& entry);
    void PlayMovie(const CMediaEntry& entry);
    // The movie's subtitles from the text folder, or else from beside the movie.
    void LoadSubtitles(const std::string& movie);
    // Stops "Musique" and streams the file under that name.
    void PlaySound(const std::string& file);
    void DestroySound();
    void StopVideo();
    void OnLeftClick(CLayoutArea* area);
    void OnThumbnailClick(std::int32_t entry);
    void NavigateThumbnails(int button);
    void NavigateFullScreen(int button);
    int NavButtonOf(const CLayoutArea* area) const;
    int ThumbnailOf(const CLayoutArea* area) const;
    void DestroyMediaItems();

    std::vector<CMediaEntry> m_media;
    bool m_refreshPending = false;
    bool m_thumbnailView = true;
    bool m_viewFixed = false;
    std::int32_t m_page = 0;
    std::int32_t m_currentEntry = 0;
    std::int32_t m_thumbnailsPerPage = 0;
    // The areas belong to the root.
    std::array<CLayoutArea*, ThumbnailsPerPage> m_thumbnails{};
    CLayoutArea* m_fullScreen = nullptr;
    CLayoutArea* m_panel = nullptr;
    std::array<CLayoutArea*, NavButtonCount> m_nav{};
    CLayoutArea* m_exit = nullptr;
    bool m_videoPlaying = false;
    CVideoItem m_video;
    std::unique_ptr<CSprItem> m_frame;
    // Owned by the core's item list.
    CJpegItem* m_background = nullptr;
    std::int32_t m_cursor = DefaultCursor;
    // Set by Create, so that the closing steps run once.
    bool m_built = false;
};
