#pragma once

#include "core/Item.h"

#include <cstdint>

// What the core uses of the sprite widget, which lives above it: the cursor sprites.
class CSprItemBase : public CItem {
public:
    CSprItemBase() : CItem(ItemSprite) {}

    // Loads the sprite file; it animates when period (milliseconds) is above 0 and the file
    // has more than one image. x and y are screen fractions, the widget's size a fraction of
    // the reference screen. With frameRectHitArea non-zero the item's rectangle is the drawn
    // image's. False when the file cannot be loaded.
    virtual bool Create(const char* name, const char* file, std::int32_t period, float x, float y,
                        std::int32_t referenceWidth, std::int32_t referenceHeight, bool flag,
                        std::int32_t frameRectHitArea) = 0;
    // The current image's rectangle on the screen, in pixels.
    virtual void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) = 0;

    // The animation loops unless this is cleared: it then stays on its last image.
    void SetLooping(bool looping) { m_looping = looping; }
    bool IsLooping() const { return m_looping; }

    //-- The animation: the image shown, how many there are, the time on the current one
    std::int32_t GetCurFrame() const { return m_curFrame; }
    void SetCurFrame(std::int32_t frame) { m_curFrame = frame; }
    std::int32_t GetFrameCount() const { return m_frameCount; }
    // The time left before the next image, in milliseconds; -1 until the period starts.
    std::int32_t GetFrameTime() const { return m_frameTime; }
    bool IsAnimating() const { return m_animating; }
    // From its first image again, animating, the period started afresh at the next update.
    void RestartAnimation()
    {
        m_frameTime = RestartPeriod;
        m_animating = true;
        if (m_frameCount > 0)
            m_curFrame = 0;
    }

protected:
    // The countdown's value that starts the frame period at the next update.
    static constexpr std::int32_t RestartPeriod = -1;

    std::int32_t m_curFrame = 0;
    std::int32_t m_frameCount = 0;
    std::int32_t m_frameTime = 0;
    bool m_animating = false;

private:
    bool m_looping = true;
};
