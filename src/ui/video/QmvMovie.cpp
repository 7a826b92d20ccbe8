/*
 * Plays a movie through QmvPlayer and draws its frames on a surface. Open creates the player and
 * an image that stays locked, and Play hands the image's memory to the player. Update then waits
 * for a frame and raises m_newFrame, which PresentFrame takes down again, so the two are called in
 * turn. PresentFrame draws either the player's YV12 planes through xvidcore or the 3-byte pixels
 * in the image. When the player ends or falls silent, Update stops the movie, and callers learn of
 * it from the state.
 */
#include "ui/video/QmvMovie.h"

#include "core/Core.h"
#include "display/surface/FrameScalers.h"
#include "display/surface/PixelFormat.h"
#include "platform/win32/Time.h"
#include "sound/SoundLibrary.h"
#include "ui/video/MoviePicture.h"

#include <xvid.h>

#include <algorithm>

CQmvMovie::CQmvMovie(CSoundLibrary* library) : m_library(library ? library : &g_soundLibrary) {}

// Members are destroyed in reverse order, m_image before m_player. Close ends the player first,
// while the image it writes into still exists.
CQmvMovie::~CQmvMovie() { Close(); }

int CQmvMovie::SoundTrack(int track)
{
    m_soundTrack = track;
    m_flags &= 4;
    throw Tarnwel::CQmvMovieException("CQmvMovie::SoundTrack : not supported");
}

void CQmvMovie::SetVolume(float volume)
{
    m_volume = volume;
    if (m_player)
        m_player->SetVolume(static_cast<int>(volume));
}

float CQmvMovie::GetCurrentTime() const
{
    // The rate is 0 after Close, which the test keeps out of the division. Frame 75 at 25 frames
    // per second gives 3 seconds; the time moves only when Update takes a frame.
    return m_frameRate == 0.0f ? 0.0f : static_cast<float>(m_currentFrame) / m_frameRate;
}

float CQmvMovie::GetDuration() const
{
    return m_frameRate == 0.0f ? 0.0f : static_cast<float>(m_frameCount) / m_frameRate;
}

void CQmvMovie::SetSource(int kind, CBigFile* archive)
{
    // Only remembered here: Open passes both to the player, and Close leaves them in place for the
    // next Open.
    m_sourceKind = kind;
    m_archive = archive;
}

void CQmvMovie::Open(const char* path)
{
    Close();
    // The player stays local until all steps have succeeded. A throw destroys it and leaves m_open
    // false, so a later Close does nothing.
    auto player = std::make_unique<QmvPlayer>();
    if (player->Initialize(QmvPlayer::InterfaceVersion, 0, m_library, nullptr) != QmvPlayer::Ok ||
        !player->SetSource(m_sourceKind, m_archive) || player->Open(path, 0) != QmvPlayer::Ok)
        throw Tarnwel::CQmvMovieException("CQmvMovie::Open : error opening Qmv file");
    m_height = player->GetHeight();
    m_width = player->GetWidth();
    m_frameCount = player->GetFrameCount();
    m_frameRate = player->GetFramesPerSecond();
    m_image = std::make_unique<CImageBuffer>(DWORD(m_width), DWORD(m_height), PF_A8R8G8B8, 0, 1);
    if (m_image->IsEmpty()) {
        m_image.reset();
        throw Tarnwel::CQmvMovieException("CQmvMovie::Open : error opening Qmv file");
    }
    // Left locked while open: the player writes into it.
    m_image->flags |= Tarnwel::SurfaceLockWrite;
    m_image->VirtualLock(0);
    m_player = std::move(player);
    m_newFrame = false;
    m_open = true;
}

void CQmvMovie::Close()
{
    if (!m_open)
        return;
    // The player must be gone before the image is unlocked and freed, because its threads write
    // there.
    m_player->Close();
    m_player.reset();
    m_image->flags &= Tarnwel::SurfaceUnlockMask;
    m_image->VirtualUnlock();
    m_image.reset();
    m_flags = 0;
    m_frameRate = 0.0f;
    m_volume = 1.0f;
    m_open = false;
    m_frameCount = 0;
    m_currentFrame = 0;
    m_state = Stopped;
    // The scale setting does not outlive the movie and has to be chosen again after each Open.
    m_scaleSetting = 0;
}

void CQmvMovie::Play()
{
    if (!m_player)
        return;
    m_texRect = TextureRectangle(m_width, m_height);
    m_frameEvent = m_player->GetFrameEvent();
    // The player keeps writing to this address, which is why Open leaves the image locked.
    m_player->Play(m_image->bits, QmvPlayer::BufferMode, 0, 16);
    m_waited = 0;
    m_state = Playing;
}

void CQmvMovie::Pause(bool pause)
{
    if (!m_player)
        return;
    // Update returns at once unless the state is Playing, so paused time does not count towards
    // SilentLimit.
    if (pause) {
        m_player->Pause();
        m_state = Paused;
        return;
    }
    m_player->Resume();
    m_state = Playing;
}

void CQmvMovie::Stop()
{
    if (m_state == Stopped)
        return;
    m_state = Stopped;
    // The player object, the image and the sizes remain until Close, so the getters still answer
    // after a stop.
    if (m_player)
        m_player->Close();
}

void CQmvMovie::Update()
{
    if (m_state != Playing || !m_player)
        return;
    // In slices, so that a player that stalls without ending cannot hold the main thread. The
    // player also sets the event once at its end, with no new frame.
    for (;;) {
        // Read before the wait: a player that has already ended gets one last look with no
        // timeout, which still picks up a final frame it signalled. Read after the wait, a frame
        // arriving just before the end could be lost.
        const bool running = m_player->IsRunning();
        if (WaitForSingleObject(m_frameEvent, running ? UpdateSlice : 0) == WAIT_OBJECT_0 &&
            m_player->GetCurrentFrame() != m_currentFrame) {
            m_newFrame = true;
            m_currentFrame = m_player->GetCurrentFrame();
            m_waited = 0;
            Sleep(0);
            return;
        }
        if (!running)
            break;
        // A pass without a new frame counts as a full slice, so 50 passes of 100 reach the limit
        // of 5000.
        m_waited += UpdateSlice;
        if (m_waited >= SilentLimit)
            break;
    }
    // Reached when the player has ended or has been silent too long; a new frame returns from
    // inside the loop.
    Stop();
    Sleep(0);
}

void CQmvMovie::PresentFrame(Tarnwel::CSurface* target, const CClipRect& rectangle, bool clearBorders)
{
    CCore* core = CCore::GetInstance();
    // m_image and m_player are set and dropped together by Open and Close, so testing the image
    // also covers the use of the player below.
    if (!target || !core || !m_image || m_currentFrame == 0 || !m_newFrame)
        return;
    const LONG width = LONG(core->GetScreenWidth());
    const LONG height = LONG(core->GetScreenHeight());
    // One lock for the borders and the picture.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(target, Tarnwel::SurfaceLockWrite);
    if (clearBorders)
        FillBorders(*target, rectangle, width - 1, height - 1, height - 1, width - 1);
    // Taken down before the bits are tested: a frame whose target could not be locked is dropped,
    // not tried again.
    m_newFrame = false;
    if (!target->bits)
        return;
    const QmvPlayer::VideoImage& planes = m_player->GetVideoImage();
    if (planes.plane[0]) {
        PresentPlanes(*target, rectangle, planes);
        return;
    }
    // JPEG pictures: 3-byte pixels, rows without gaps.
    const MoviePicture picture{static_cast<const std::uint8_t*>(m_image->bits), m_width, m_height, 3, m_width};
    // Setting 0 keeps the picture's own size, 1024 asks for the 1024-pixel enlargement, and any
    // other value for the 800-pixel one.
    if (m_scaleSetting == 0)
        picture.Present(*target, rectangle);
    else
        picture.PresentScaled(*target, m_scalingImage, m_scaleSetting == 1024);
}

namespace {

// xvidcore's public colour-space conversion of the player's YV12 planes into pixels of a green
// width.
bool ConvertPlanes(const QmvPlayer::VideoImage& planes, void* destination, int strideBytes, unsigned greenBits,
                   int width, int height)
{
    // Without this test, the choice of colour space below would treat any other width as 32-bit.
    if (greenBits != 5 && greenBits != 6 && greenBits != 8)
        return false;
    xvid_gbl_convert_t convert{};
    convert.version = XVID_VERSION;
    convert.input.csp = XVID_CSP_YV12;
    convert.input.plane[0] = planes.plane[0];
    convert.input.stride[0] = planes.stride[0];
    convert.output.csp = greenBits == 5 ? XVID_CSP_RGB555 : greenBits == 6 ? XVID_CSP_RGB565 : XVID_CSP_BGRA;
    convert.output.plane[0] = destination;
    // xvidcore counts strides in bytes while surfaces count pitches in pixels, so callers multiply
    // before passing it.
    convert.output.stride[0] = strideBytes;
    convert.width = width;
    convert.height = height;
    convert.interlacing = 0;
    return xvid_global(nullptr, XVID_GBL_CONVERT, &convert, nullptr) >= 0;
}

} // namespace

// Takes one of three ways: straight into the target when the whole picture fits at its own size,
// through a 32-bit work image when it is clipped, or through one in the target's format when it is
// enlarged.
void CQmvMovie::PresentPlanes(Tarnwel::CSurface& target, const CClipRect& rectangle,
                              const QmvPlayer::VideoImage& planes)
{
    const unsigned green = GreenBitsOf(target);
    const int bytes = int(BytesPerPixelOf(target));
    const MovieCopy copy = MovieCopy::Clamp(target, rectangle, m_width, m_height);
    // ConvertPlanes writes the whole picture and cannot cut it, so one clipped column or row is
    // enough to need the work image.
    if (m_scaleSetting == 0 && copy.width == m_width && copy.height == m_height) {
        auto* destination =
            static_cast<std::uint8_t*>(target.bits) +
            (std::size_t(copy.y) * std::size_t(target.pitch) + std::size_t(copy.x)) * std::size_t(bytes);
        ConvertPlanes(planes, destination, int(target.pitch) * bytes, green, m_width, m_height);
        return;
    }
    // Clipped or enlarged: the whole picture first, in the target's format or in 32 bits.
    const bool scaled = m_scaleSetting != 0;
    // The scalers expect the target's own format, while Present reads only 3- or 4-byte pixels,
    // hence 32 bits for the clipped case.
    m_scalingImage.Recreate(DWORD(m_width), DWORD(m_height),
                            scaled ? static_cast<EPixelFormat>(target.format) : PF_A8R8G8B8, 0, 1);

    Tarnwel::CSurfaceLocks locks;
    locks.Lock(m_scalingImage.IsEmpty() ? nullptr : &m_scalingImage, Tarnwel::SurfaceLockWrite);
    if (!m_scalingImage.bits)
        return;
    const int workBytes = scaled ? bytes : 4;
    // A green width of 8 selects the BGRA output that matches the 32-bit work image.
    if (!ConvertPlanes(planes, m_scalingImage.bits, int(m_scalingImage.pitch) * workBytes, scaled ? green : 8, m_width,
                       m_height))
        return;
    if (scaled) {
        if (m_width == int(MovieFrameWidth) && m_height <= 480)
            EnlargeMoviePicture(m_scalingImage.bits, m_height, target, m_scaleSetting == 1024);
        return;
    }
    const MoviePicture picture{static_cast<const std::uint8_t*>(m_scalingImage.bits), m_width, m_height, 4,
                               int(m_scalingImage.pitch)};
    // Present clamps again and does the cutting; a picture wholly outside the target also ends
    // here and draws nothing.
    picture.Present(target, rectangle);
}
