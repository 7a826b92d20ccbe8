#pragma once

// The item through which the engine shows a movie: it owns the ".qmv" movie, places its
// picture at its own pixel size on the screen surface (centred on an axis given as -1.0),
// and draws the subtitle text of a subtitle track in a band over the bottom of the screen.
// The core's frame video step updates and draws it in place of the scene.

#include "core/ui/VideoItemBase.h"
#include "display/surface/ClipRect.h"

#include <cstdint>
#include <memory>
#include <string>

class CMovie;
class CQmvMovie;
class CSubTitleTrack;
class CTxtItem;

class CVideoItem : public CVideoItemBase {
public:
    // The state before Create.
    static constexpr std::uint32_t NotCreated = 3;
    // The screen fraction that stands for a centred axis.
    static constexpr float Centred = -1.0f;
    static constexpr std::uint32_t SubTitleColour = 0xFFFFFFFFu;
    static constexpr int EndTransition = 35;
    static constexpr std::size_t MaxFileName = 260;

    CVideoItem();
    // Seeds the random numbers afresh: the movie took as long as it took.
    ~CVideoItem() override;

    void Reset() override;
    void OnPaint() override;
    void UpdateTime(std::int32_t now) override;

    // window: the core's, required; width and height must be above 0 and are otherwise not
    // used, the item takes the movie's size. subtitles and clearBorders are switches (0 off).
    // False, after its line, on a missing argument or a movie that cannot be found or opened.
    bool Create(const char* name, HWND window, const char* file, float x, float y, float width, float height,
                std::int32_t subtitles, std::int32_t clearBorders) override;
    std::uint32_t GetState() override { return m_state; }
    bool Play() override;
    void Stop() override;

    using CVideoItemBase::SetSubTitle;
    // The subtitles of the file in the track given, which stays the caller's, or in a
    // numbered-format track of the item's own when track is null.
    bool SetSubTitle(const char* file, std::uint8_t font, CSubTitleTrack* track);
    bool SetSubTitle(const char* file, std::uint8_t font) override { return SetSubTitle(file, font, nullptr); }

    // The pixels the picture covers on a screen of that size: top, bottom, right, left.
    CClipRect PictureRect(unsigned screenWidth, unsigned screenHeight);

    CQmvMovie* GetMovie() const { return m_movie.get(); }
    CSubTitleTrack* GetSubTitleTrack() const { return m_track; }
    CTxtItem* GetSubTitleText() const { return m_subTitle.get(); }
    const std::string& GetFileName() const { return m_fileName; }
    bool IsCreated() const { return m_created; }
    bool HasSubTitlesOn() const { return m_subtitlesOn; }
    bool ClearsBorders() const { return m_clearBorders; }

private:
    void ReleaseSubTitles();
    bool OpenMovie(const char* file);

    std::unique_ptr<CQmvMovie> m_movie;
    CSubTitleTrack* m_track = nullptr;
    std::unique_ptr<CSubTitleTrack> m_ownedTrack;
    std::unique_ptr<CTxtItem> m_subTitle;
    std::string m_fileName;
    HWND m_window = nullptr;
    std::uint32_t m_state = NotCreated;
    bool m_created = false;
    bool m_subtitlesOn = false;
    bool m_clearBorders = true;
};
