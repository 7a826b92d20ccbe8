#pragma once

// The engine's abstract movie: a frame source with a size, a frame rate, a clock position, a
// play state, and a way to put its current picture on a display surface. The owner calls
// Open, Play, then once a frame Update and PresentFrame, and Stop; deleting it closes it.

#include "display/device/Vector4.h"
#include "display/image/ImageBuffer.h"
#include "display/surface/ClipRect.h"
#include "foundation/Exception.h"

namespace Tarnwel {

// What the movies throw; handlers for any base down to std::exception catch it.
class CMovieException : public CException {
public:
    using CException::CException;
};

} // namespace Tarnwel

class CMovie {
public:
    enum State : int { Paused = 0, Stopped = 1, Playing = 2 };

    CMovie() = default;
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;
    virtual ~CMovie() = default;

    virtual DWORD GetFlags() const = 0;
    virtual void SetFlags(DWORD bits) = 0;
    // Keeps the track; a movie may refuse to change it by throwing.
    virtual int SoundTrack(int track) = 0;
    virtual int GetSoundTrack() const = 0;
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual int GetFrameCount() const = 0;
    virtual int GetCurrentFrame() const = 0;
    // In seconds.
    virtual float GetCurrentTime() const = 0;
    virtual float GetDuration() const = 0;
    virtual float GetFrameRate() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    // The decoded picture; null when closed.
    virtual CImageBuffer* GetImage() = 0;
    // The part of a power-of-two texture the picture covers: left, top, right, bottom.
    virtual void GetTexRect(CVector4& rectangle) const = 0;
    virtual void Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Pause(bool pause) = 0;
    virtual int GetState() const = 0;
    virtual void Stop() = 0;
    // The current picture at the rectangle of the target surface (top, bottom, right, left,
    // inclusive), with opaque black bands around it on the screen when clearBorders is set.
    // Nothing before the first frame.
    virtual void PresentFrame(Tarnwel::CSurface* target, const CClipRect& rectangle, bool clearBorders);
    // Waits for the next frame of a playing movie.
    virtual void Update() = 0;

    // The power-of-two texture rectangle of a picture: (0, 0, width / w2, height / h2).
    static CVector4 TextureRectangle(int width, int height);
    // The owner releases it when the movie stops on a screen that needed it.
    CImageBuffer& GetScalingImage() { return m_scalingImage; }

protected:
    // The opaque black bands around the rectangle, each only when it is not empty; lastRow
    // and lastColumn are where the bottom and right bands end.
    static void FillBorders(Tarnwel::CSurface& target, const CClipRect& rectangle, LONG lastColumn, LONG lastRow,
                            LONG bottomFrom, LONG rightFrom);

    // The intermediate picture of a scaled or clipped presentation.
    CImageBuffer m_scalingImage;
    CVector4 m_texRect;
    int m_soundTrack = 1;
    int m_height = 0;
    int m_width = 0;
    DWORD m_flags = 0;
    float m_frameRate = 0.0f;
    float m_volume = 1.0f;
    bool m_open = false;
    int m_frameCount = 0;
    int m_currentFrame = 0;
    int m_state = Stopped;
    // 0: presented at the movie's size; 800 or 1024: enlarged through the scaling image.
    int m_scaleSetting = 0;
};
