/*
 * Shows a movie as a screen item, with optional subtitles over it. Create opens the movie and
 * sizes the item from it, SetSubTitle attaches a track, and Play starts both from the beginning.
 * From then on UpdateTime fetches the next frame and OnPaint draws it, with the subtitle on top.
 * Once the movie has stopped, OnPaint starts the closing transition instead. Create resets the
 * item first, so subtitles have to be set after it.
 */
#include "ui/video/VideoItem.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/win32/Random.h"
#include "platform/win32/Time.h"
#include "ui/video/QmvMovie.h"
#include "ui/video/SubTitleTrack.h"
#include "ui/widgets/TxtItem.h"

#include <exception>

namespace {

// The subtitle band: the bottom eighth of the screen, text centred both ways.
constexpr float SubTitleY = 0.875f;
constexpr float SubTitleWidth = 1.0f;
constexpr float SubTitleHeight = 0.125f;
constexpr std::uint32_t CentredText = 2;
// Screens larger than this present through the movie's scaling image.
constexpr unsigned PlainWidth = 640;
constexpr unsigned PlainHeight = 480;

LONG Truncated(double value) { return static_cast<LONG>(value); }

} // namespace

CVideoItem::CVideoItem() = default;

CVideoItem::~CVideoItem()
{
    Reset();
    Crt::srand(static_cast<unsigned>(timeGetTime()));
}

void CVideoItem::Reset()
{
    m_movie.reset();
    ReleaseSubTitles();
    CItem::Reset();
}

void CVideoItem::ReleaseSubTitles()
{
    // m_track may point at the owned track, so both are dropped together. A caller's track is only
    // forgotten, not deleted.
    m_ownedTrack.reset();
    m_track = nullptr;
    m_subTitle.reset();
}

bool CVideoItem::Create(const char* name, HWND window, const char* file, float x, float y, float width, float height,
                        std::int32_t subtitles, std::int32_t clearBorders)
{
    if (!window || !file || width <= 0.0f || height <= 0.0f)
        return false;
    m_created = false;
    m_clearBorders = clearBorders != 0;
    Reset();
    m_fileName.assign(file, std::min(std::char_traits<char>::length(file), MaxFileName));
    m_window = window;
    if (!OpenMovie(file))
        return false;
    const CCore& core = *CCore::GetInstance();
    // The item's size is a fraction of the screen: a 640-pixel movie on an 800-pixel screen gives
    // width 0.8, and centring puts x at 0.1.
    width = static_cast<float>(m_movie->GetWidth()) / static_cast<float>(core.GetScreenWidth());
    height = static_cast<float>(m_movie->GetHeight()) / static_cast<float>(core.GetScreenHeight());
    if (x == Centred)
        x = (1.0f - width) * 0.5f;
    if (y == Centred)
        y = (1.0f - height) * 0.5f;
    if (!Init(name, x, y, width, height))
        return false;
    // Set only after the movie is open and the item initialised; every earlier return leaves it
    // false.
    m_created = true;
    m_subtitlesOn = subtitles != 0;
    m_state = Stopped;
    return true;
}

// Both failure paths drop the movie again, so a non-null m_movie means an opened one, which the
// other methods rely on.
bool CVideoItem::OpenMovie(const char* file)
{
    m_movie = std::make_unique<CQmvMovie>();
    std::string path;
    if (!CCore::GetInstance()->GetFileManager().LocateFile(path, file)) {
        DebugLog("Erreur( CVideoItem \\ Create ) : Erreur fichier video %s introuvable !\n", file);
        m_movie.reset();
        return false;
    }
    // A damaged movie must not end the program through the core's video command.
    try {
        m_movie->Open(path.c_str());
    } catch (const std::exception& failure) {
        DebugLog("%s\n", failure.what());
        m_movie.reset();
        return false;
    }
    return true;
}

bool CVideoItem::Play()
{
    if (!m_movie) {
        m_state = NoMovie;
        return false;
    }
    // The track's cursor does not go back by itself; without this a second showing would miss its
    // earlier subtitles.
    if (m_track)
        m_track->Reset();
    m_movie->Play();
    m_state = Playing;
    return true;
}

void CVideoItem::Stop()
{
    if (!m_movie) {
        m_state = NoMovie;
        return;
    }
    m_movie->Stop();
    m_state = Stopped;
    const CCore& core = *CCore::GetInstance();
    // Frees the work image of an enlarged picture. The movie recreates it whenever it draws
    // through it, so playing again still works.
    if (core.GetScreenWidth() > PlainWidth || core.GetScreenHeight() > PlainHeight)
        m_movie->GetScalingImage().Release();
}

void CVideoItem::UpdateTime(std::int32_t now)
{
    CItem::UpdateTime(now);
    // Blocks until the player delivers a frame or the movie ends, so the movie sets the pace of
    // the caller.
    if (m_movie)
        m_movie->Update();
}

CClipRect CVideoItem::PictureRect(unsigned screenWidth, unsigned screenHeight)
{
    // In double: the centred fractions of float sizes must land on whole pixels.
    const double x = GetX();
    const double y = GetY();
    const double w = screenWidth;
    const double h = screenHeight;
    // Left and top round to the nearest pixel; right and bottom are the last pixels covered, hence
    // the -1. With x 0.1 and width 0.8 on 800 pixels, the picture runs from 80 to 719, which is
    // 640 columns.
    const LONG top = Truncated(y * h + 0.5);
    const LONG bottom = Truncated((y + static_cast<double>(GetHeight())) * h) - 1;
    const LONG right = Truncated((x + static_cast<double>(GetWidth())) * w) - 1;
    const LONG left = Truncated(x * w + 0.5);
    return CClipRect(left, top, right, bottom);
}

void CVideoItem::OnPaint()
{
    CCore& core = *CCore::GetInstance();
    // Covers both a movie that ran out in Update and one halted by Stop. The state becomes NoMovie
    // although the movie object stays owned until Reset.
    if (!m_movie || m_movie->GetState() == CMovie::Stopped) {
        core.StartTransition(EndTransition);
        m_state = NoMovie;
        return;
    }
    // The picture goes first, as it would otherwise cover the subtitle.
    m_movie->PresentFrame(GetTargetSurface(), PictureRect(core.GetScreenWidth(), core.GetScreenHeight()),
                          m_clearBorders);
    m_state = Playing;
    if (!m_subtitlesOn || !m_track || !m_subTitle)
        return;
    // The time comes from the movie's current frame, not from a system clock, so the texts stay
    // with the pictures through pauses and delays.
    const std::string& text = m_track->GetText(m_movie->GetCurrentTime());
    if (text.empty())
        return;
    m_subTitle->SetText(text.c_str());
    m_subTitle->OnPaint();
}

// A track passed in must outlive its use here, until Reset or the next SetSubTitle.
bool CVideoItem::SetSubTitle(const char* file, std::uint8_t font, CSubTitleTrack* track)
{
    ReleaseSubTitles();
    if (!track) {
        m_ownedTrack = std::make_unique<CLocalizedSubTitleTrack>();
        track = m_ownedTrack.get();
    }
    m_track = track;
    m_subTitle = std::make_unique<CTxtItem>();
    if (!m_subTitle->Create("SubTitle", "", font, &SubTitleColour, 0.0f, SubTitleY, CentredText, CentredText,
                            SubTitleWidth, SubTitleHeight))
        return false;
    // Must come before Load, because the numbered format turns its timings into seconds while
    // parsing.
    track->SetTimeBase(GetSubTitleBaseTime());
    // The result is not passed on: with an unreadable file the track is empty and the movie plays
    // without text.
    track->Load(file);
    return true;
}
