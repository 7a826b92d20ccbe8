#pragma once

// A ".qmv" movie over the movie player: the player decodes into the movie's image on its own
// threads, and the main thread waits once a frame for the next decoded frame (Update) and
// converts it onto the screen surface (PresentFrame). The player keeps MPEG-4 pictures in its
// own YV12 planes and JPEG pictures as 3-byte pixels; both are converted at presentation.

#include "sound/movie/QmvPlayer.h"
#include "ui/video/Movie.h"

#include <memory>

namespace Tarnwel {

class CQmvMovieException : public CMovieException {
public:
    using CMovieException::CMovieException;
};

} // namespace Tarnwel

class CSoundLibrary;

class CQmvMovie : public CMovie {
public:
    // How long Update waits at most for one frame while the player runs, and how long without
    // a frame makes the movie count as ended.
    static constexpr DWORD UpdateSlice = 100;
    static constexpr DWORD SilentLimit = 5000;

    // The library is lent to the player; null: the program's.
    explicit CQmvMovie(CSoundLibrary* library = nullptr);
    ~CQmvMovie() override;

    DWORD GetFlags() const override { return m_flags; }
    void SetFlags(DWORD bits) override { m_flags |= bits; }
    // Keeps the track and only flag bit 2, then throws: a movie's track cannot be changed.
    int SoundTrack(int track) override;
    int GetSoundTrack() const override { return m_soundTrack; }
    float GetVolume() const override { return m_volume; }
    void SetVolume(float volume) override;
    int GetFrameCount() const override { return m_frameCount; }
    int GetCurrentFrame() const override { return m_currentFrame; }
    float GetCurrentTime() const override;
    float GetDuration() const override;
    float GetFrameRate() const override { return m_frameRate; }
    int GetHeight() const override { return m_height; }
    int GetWidth() const override { return m_width; }
    CImageBuffer* GetImage() override { return m_image.get(); }
    void GetTexRect(CVector4& rectangle) const override { rectangle = m_texRect; }
    // Throws Tarnwel::CQmvMovieException when the player cannot open the file.
    void Open(const char* path) override;
    void Close() override;
    void Play() override;
    void Pause(bool pause) override;
    int GetState() const override { return m_state; }
    void Stop() override;
    // Once for each decoded frame; the borders go to the screen's last row and column.
    void PresentFrame(Tarnwel::CSurface* target, const CClipRect& rectangle, bool clearBorders) override;
    void Update() override;

    // The player while open; null when closed.
    QmvPlayer* GetPlayer() const { return m_player.get(); }
    // The source of the next Open: as QmvPlayer::SetSource (host file by default).
    void SetSource(int kind, CBigFile* archive);

private:
    // The player's YV12 planes of an MPEG-4 frame into the target, through a work picture when clipped.
    void PresentPlanes(Tarnwel::CSurface& target, const CClipRect& rectangle, const QmvPlayer::VideoImage& planes);

    CSoundLibrary* m_library;
    int m_sourceKind = 0;
    CBigFile* m_archive = nullptr;
    HANDLE m_frameEvent = nullptr;
    std::unique_ptr<QmvPlayer> m_player;
    std::unique_ptr<CImageBuffer> m_image;
    bool m_newFrame = false;
    // The clock of Update's waits; no frame for SilentLimit ends the movie.
    DWORD m_waited = 0;
};
