#pragma once

#include "core/Item.h"
#include "platform/win32/Types.h"

#include <cstdint>

// What the core uses of the video item, which lives above it: one movie played over the
// screen while the frame shows nothing else.
class CVideoItemBase : public CItem {
public:
    // What GetState answers.
    enum State : std::uint32_t { Stopped, Playing, NoMovie };
    static constexpr float DefaultSubTitleBaseTime = 100.0f;

    CVideoItemBase() : CItem(ItemVideo) {}

    // Opens the movie file in the rectangle (pixels) of the window; false when it cannot be
    // played.
    virtual bool Create(const char* name, HWND window, const char* file, float x, float y, float width, float height,
                        std::int32_t flagA, std::int32_t flagB) = 0;
    virtual std::uint32_t GetState() = 0;
    // Whether the movie now plays.
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    // Shows the subtitle file's lines over the movie in the font of that index, timed from the
    // subtitle base time; false when the subtitle text cannot be made.
    virtual bool SetSubTitle(const char* file, std::uint8_t font) = 0;

    void SetSubTitleBaseTime(float time) { m_subTitleBaseTime = time; }
    float GetSubTitleBaseTime() const { return m_subTitleBaseTime; }

private:
    float m_subTitleBaseTime = DefaultSubTitleBaseTime;
};
