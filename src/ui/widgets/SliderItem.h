#pragma once

// The list box's scroll bar: a vertical bar of three sprites, an up arrow at the top, a down
// arrow at the bottom and a thumb between them, whose integer value runs from a minimum to a
// maximum. The thumb follows a mouse drag; an arrow held down steps the value at once and then
// each time more than 200 ms have gathered. It tells nobody: its owner reads the value.

#include "core/Item.h"

#include <cstdint>
#include <memory>

class CSprItem;

class CSliderItem : public CItem {
public:
    // The sprites' sizes are their images' over this reference screen.
    static constexpr std::int32_t ReferenceWidth = 800;
    static constexpr std::int32_t ReferenceHeight = 600;
    // An arrow held down steps once each time more than this many milliseconds have gathered.
    static constexpr std::uint32_t StepDelay = 200;

    CSliderItem();
    ~CSliderItem() override;

    // CItem::Reset, then the three sprites are reset and deleted.
    void Reset() override;
    // The arrows, then the thumb while the range is not empty.
    void OnPaint() override;
    // Only while enabled: the update clock, the held time, then the mouse.
    void UpdateTime(std::int32_t now) override;
    // The sprites move with the slider.
    void SetPosition(float x, float y) override;
    // The down arrow goes to the new bottom and the thumb is placed again.
    void SetSize(float width, float height) override;

    // Places the slider and loads its sprites in the order up arrow, down arrow, thumb; false
    // at the first that cannot be loaded, which is dropped with those after it. The value
    // becomes 0.
    virtual bool Create(const char* name, float x, float y, float width, float height, const char* upFile,
                        const char* downFile, const char* thumbFile);
    // Where the value lies in the range, 0 to 1; 0 for an empty range.
    virtual float GetRatio();
    virtual std::int32_t GetValue() { return m_value; }
    // The maximum is raised to the minimum when below it; an empty range ends a drag. The
    // value and the thumb stay.
    virtual void SetRange(std::int32_t minimum, std::int32_t maximum);
    // Clamps the value into the range and places the thumb.
    virtual void SetValue(std::int32_t value);
    virtual bool IsDragging() { return m_dragging; }
    // The thumb's drag and the arrows, once a frame.
    virtual void UpdateMouse();
    // Puts the thumb on the track by the ratio; nothing for an empty range.
    virtual void PlaceThumb();

    std::int32_t GetMinimum() const { return m_minimum; }
    std::int32_t GetMaximum() const { return m_maximum; }
    std::uint32_t GetHeldTime() const { return m_heldTime; }
    // The parts, null when not loaded.
    CSprItem* GetUpArrow() const { return m_up.get(); }
    CSprItem* GetDownArrow() const { return m_down.get(); }
    CSprItem* GetThumb() const { return m_thumb.get(); }

private:
    // An arrow's frame and step: -1 for the up arrow, +1 for the down arrow.
    void UpdateArrow(CSprItem* arrow, std::int32_t step, float x, float y, bool down);
    void UpdateThumb(float x, float y, bool down);
    // The length the thumb's top runs along, screen fraction.
    float TrackLength();

    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    std::int32_t m_value = 0;
    std::uint32_t m_heldTime = 0;
    bool m_dragging = false;
    float m_grabOffset = 0;
    std::unique_ptr<CSprItem> m_up;
    std::unique_ptr<CSprItem> m_down;
    std::unique_ptr<CSprItem> m_thumb;

    // One clock for every slider: each update adds the time since any slider's last one.
    static bool s_updated;
    static std::int32_t s_previousUpdate;
};
