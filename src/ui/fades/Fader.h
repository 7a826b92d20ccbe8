#pragma once

// The screen transition's base: a picture of the screen taken when the transition starts (the
// source) laid over the new frames with an opacity that falls from 1 to 0 over the duration.
// Under it lies the target, the frame being drawn, copied at every draw.

#include "core/ui/Fader.h"
#include "display/surface/ClipRect.h"

#include <cstdint>

class CDirect3D2DTexture;

class CFader : public IFader {
public:
    static constexpr std::int32_t DefaultDuration = 1000;
    static constexpr std::int32_t NotStarted = -1;

    // Makes the two textures at the screen's size in the back buffer's format, cleared to
    // opaque black; one the device refuses stays missing, with the display's line.
    CFader();
    ~CFader() override;
    CFader(const CFader&) = delete;
    CFader& operator=(const CFader&) = delete;

    // Captures the source, waits for the first Update to enable the fade.
    void Reset() override;
    void Finish() override;
    void Update(std::uint32_t time) override;
    // Draws the source over the target. True, after the fade has been drawn fully faded,
    // once the progress has left 0 to 1, the duration is not above 0, a texture is missing or
    // a capture was refused.
    bool Draw() override;
    void SetEnabled(std::uint8_t enabled) override { m_enabled = enabled != 0; }
    // The duration only; the handle is the script fader's.
    void SetDuration(const CFaderDuration& duration) override { m_duration = duration.duration; }
    // The textures live in the device's memory, which the device makes again by itself after a
    // reset; their contents do not survive it, so they come back black.
    void Refresh() override;
    // Copies the frame into the target texture.
    virtual void CaptureTarget();

    std::int32_t GetDuration() const { return m_duration; }
    float GetProgress() const { return m_progress; }
    std::int32_t GetStartTime() const { return m_startTime; }
    bool IsFinished() const { return m_finished; }
    bool IsEnabled() const { return m_enabled; }
    CDirect3D2DTexture* GetSource() const { return m_source; }
    CDirect3D2DTexture* GetTarget() const { return m_target; }

protected:
    // The first step of every Draw: whether the fade is over. An over fade is finished first,
    // so that it is drawn at progress 1.0.
    bool EndsNow();
    // The same, whatever became of the textures and their captures.
    bool EndsWithoutCapture();
    // Copies the frame into a texture. A refused copy is logged and ends the fade at its next
    // done test; the caller draws nothing after it.
    void Capture(CDirect3D2DTexture* texture);
    // Both textures made and no capture refused since the last Reset.
    bool CanDraw() const;
    // Draw, the target captured first when asked.
    bool DrawFade(bool captureTarget);
    // The states the fade's quads share, on a pushed level that the caller pops: the display
    // mode's rectangle, no culling, white at the fade's opacity as the vertex colour, the
    // screen's orthographic projection, solid fill, the texture modulated by that colour and
    // point-sampled.
    CClipRect BeginFade() const;
    // The target as the frame, the source blended over it at the fade's opacity.
    void DrawCrossFade() const;
    // Opacity of the source: 255 at progress 0, 0 at progress 1.
    std::uint32_t Opacity() const;
    void SetProgress(float progress) { m_progress = progress; }

private:
    void CaptureSource() { Capture(m_source); }

    std::int32_t m_duration = DefaultDuration;
    float m_progress = 0.0f;
    std::int32_t m_startTime = NotStarted;
    bool m_finished = true;
    bool m_enabled = true;
    bool m_captureRefused = false;
    CDirect3D2DTexture* m_source = nullptr; // held by reference
    CDirect3D2DTexture* m_target = nullptr; // held by reference
};
